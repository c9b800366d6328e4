/*
 * Holds notifier elements, the groups that own a panel row, the gateway-address templates and the
 * control-file records for a list of notifiers. A group links itself to its row when built and
 * closes and deletes that row when destroyed. FormatGatewayAddress and IsValidGatewayTemplate both
 * scan a template through WalkTemplate, which separates literal text from "%x" conversions.
 * WriteNotifierGroups writes a version pair and then each element's fields. ReadNotifierGroups
 * checks that version before it reads all e-mail records, then phone, provider and template
 * triples, and appends row-less groups.
 */
#include "core/Notifier.h"

// Only the text fields and the kind are set; an e-mail address set earlier stays in m_email, where
// operator== ignores it while the kind is Text.
void CNotifierElement::SetText(const QString& provider, const QString& addressTemplate, const QString& phone)
{
    m_provider = provider;
    m_template = addressTemplate;
    m_phone = phone;
    m_kind = Text;
}

void CNotifierElement::SetEmail(const QString& address)
{
    m_email = address;
    m_kind = Email;
}

bool CNotifierElement::operator==(const CNotifierElement& o) const
{
    // Elements of kind None compare equal whatever their fields hold, because neither branch below
    // applies.
    if (m_kind != o.m_kind)
        return false;
    if (m_kind == Text)
        return m_provider == o.m_provider && m_template == o.m_template && m_phone == o.m_phone;
    if (m_kind == Email)
        return m_email == o.m_email;
    return true;
}

CNotifierGroup::CNotifierGroup(CNotifierRow* row) : m_row(row)
{
    // The back link lets a row find its group. The group owns the row from here on: the destructor
    // deletes it.
    if (m_row)
        m_row->m_group = this;
}

CNotifierGroup::~CNotifierGroup()
{
    if (m_row) {
        // The window is ended through the virtual call before the row object is deleted, as the
        // row's declaration requires.
        m_row->DestroyRowWindow();
        delete m_row;
    }
}

void AppendNotifier(CNotifierList& list, const CNotifierElement& element)
{
    // emplace_back returns the new unique_ptr, so the element copy goes straight into the group
    // just added.
    list.emplace_back(std::make_unique<CNotifierGroup>())->m_element = element;
}

void PrependNotifier(CNotifierList& list, const CNotifierElement& element)
{
    // insert returns an iterator to the new unique_ptr; get() reaches the group behind it.
    list.insert(list.begin(), std::make_unique<CNotifierGroup>())->get()->m_element = element;
}

namespace {

// Walks a template: calls piece() for literal text and conversion() for
// each "%x" other than "%%"; returns the number of "%s".
template <typename Literal, typename Conversion>
int WalkTemplate(const QString& t, Literal literal, Conversion conversion)
{
    int count = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A '%' that ends the template has no conversion letter and is passed through as literal
        // text.
        if (t[i] != '%' || i + 1 >= t.size()) {
            literal(QString(t[i]));
            continue;
        }
        const QChar next = t[i + 1];
        ++i;
        if (next == '%') {
            literal(QStringLiteral("%"));
        } else {
            // count is raised before the callback runs, so the first "%s" reaches conversion with
            // 1.
            if (next == 's')
                ++count;
            conversion(next, count);
        }
    }
    return count;
}

} // namespace

QString FormatGatewayAddress(const QString& addressTemplate, const QString& phone)
{
    // Only ASCII digits are kept. For example, "(555) 123-4567" gives "5551234567".
    QString digits;
    for (QChar c : phone)
        if (c >= '0' && c <= '9')
            digits += c;
    QString out;
    bool substituted = false;
    WalkTemplate(
        addressTemplate, [&](const QString& s) { out += s; },
        [&](QChar conv, int) {
            if (conv == 's' && !substituted) {
                out += digits;
                substituted = true;
            } else {
                out += '%';
                out += conv;
            }
        });
    return out;
}

bool IsValidGatewayTemplate(const QString& t)
{
    int others = 0;
    const int count = WalkTemplate(
        t, [](const QString&) {}, [&](QChar conv, int) { others += conv != 's'; });
    // Exactly one "%s" is required, and no conversion other than "%%" is allowed.
    if (count != 1 || others != 0)
        return false;
    for (QChar c : t)
        if (c.isSpace() || c == '\0' || c == '<' || c == '>')
            return false;
    const qsizetype at = t.lastIndexOf('@');
    // At least one character must come before the '@' and one after it. The "%s" must come before
    // the '@', and the template may hold only one '@', because its first and last positions must
    // match.
    return at > 0 && at + 1 < t.size() && t.indexOf("%s") < at && t.indexOf('@') == at;
}

#include "core/ControlFile.h"

namespace {

enum : int {
    kKeyEmail = 1500,
    kKeyMajor = 1501,
    kKeyMinor = 1502,
    kKeyPhone = 1503,
    kKeyProvider = 1504,
    kKeyTemplate = 1505,
};

} // namespace

bool WriteNotifierGroups(const CNotifierList& list, CControlFile& file)
{
    const int32_t major = 1, minor = 0;
    // The '&& written' comes last in each step so that every AddData call is still made after an
    // earlier one fails.
    bool written = file.AddData(&major, CF_TYPE_INT, kKeyMajor) != 0;
    written = file.AddData(&minor, CF_TYPE_INT, kKeyMinor) && written;
    for (const auto& g : list) {
        const CNotifierElement& e = g->m_element;
        // Groups of kind None add no records.
        if (e.m_kind == CNotifierElement::Email) {
            written = file.AddData(&e.m_email, CF_TYPE_TEXT, kKeyEmail) && written;
        } else if (e.m_kind == CNotifierElement::Text) {
            written = file.AddData(&e.m_phone, CF_TYPE_TEXT, kKeyPhone) && written;
            written = file.AddData(&e.m_provider, CF_TYPE_TEXT, kKeyProvider) && written;
            written = file.AddData(&e.m_template, CF_TYPE_TEXT, kKeyTemplate) && written;
        }
    }
    return written;
}

NotifierRecordsResult ReadNotifierGroups(CNotifierList& list, CControlFile& file)
{
    int32_t major = 0, minor = 0;
    if (!file.GetData(&major, CF_TYPE_INT, kKeyMajor) || !file.GetData(&minor, CF_TYPE_INT, kKeyMinor))
        return NotifierRecordsResult::NoVersion;
    // Casting to unsigned makes a negative major count as newer: -1 becomes 4294967295, which is
    // greater than 1.
    if (uint32_t(major) > 1 || (major == 1 && minor > 0))
        return NotifierRecordsResult::Newer;
    QString text;
    while (file.GetData(&text, CF_TYPE_TEXT, kKeyEmail)) {
        CNotifierElement e;
        e.SetEmail(text);
        AppendNotifier(list, e);
    }
    // Reading stops at the first triple that is not complete, and a partly read triple is dropped.
    for (;;) {
        QString phone, provider, tmpl;
        if (!file.GetData(&phone, CF_TYPE_TEXT, kKeyPhone) || !file.GetData(&provider, CF_TYPE_TEXT, kKeyProvider) ||
            !file.GetData(&tmpl, CF_TYPE_TEXT, kKeyTemplate))
            break;
        CNotifierElement e;
        e.SetText(provider, tmpl, phone);
        AppendNotifier(list, e);
    }
    return NotifierRecordsResult::Read;
}
