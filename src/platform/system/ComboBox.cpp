/*
 * Wraps a QComboBox in a CWnd and turns its signals into CBN_ notifications for the parent. Each
 * method that changes the widget from code holds a SilentScope on m_silent, so the handlers set up
 * in the constructor stay quiet. m_changeUntold carries a selection move from currentIndexChanged
 * to the next activated, and only activated reports it. Create fixes the two heights that OnCreate
 * and WindowProc then use.
 */
#include "platform/system/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>

#include <algorithm>

// The combo box widget, reporting its list opening and closing.
class CComboPopupWatcher final : public QComboBox {
public:
    explicit CComboPopupWatcher(CComboBox* owner) : m_owner(owner) {}
    // CBN_DROPDOWN goes out before the list is shown, and only once the window exists.
    void showPopup() override
    {
        if (m_owner->GetSafeHwnd())
            m_owner->NotifyParent(CBN_DROPDOWN);
        m_owner->m_dropped = true;
        QComboBox::showPopup();
    }
    // The list is hidden first; CBN_CLOSEUP follows only when m_dropped was set, so a hide without
    // a show before it sends nothing.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        const bool was = m_owner->m_dropped;
        m_owner->m_dropped = false;
        if (was && m_owner->GetSafeHwnd())
            m_owner->NotifyParent(CBN_CLOSEUP);
    }

private:
    CComboBox* m_owner;
};

namespace {
// A counter rather than a flag, so nested silent calls (SetWindowText calling SetCurSel) stay
// silent until the outermost scope ends.
class SilentScope {
public:
    explicit SilentScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~SilentScope() { --m_counter; }

private:
    int& m_counter;
};
} // namespace

CComboBox::CComboBox()
{
    m_combo = new CComboPopupWatcher(this);
    m_combo->setContextMenuPolicy(Qt::NoContextMenu);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    HostWidget(m_combo);
    // Only the user's own choice is told: the widget signals `activated` for
    // a pick from the list, the arrow keys, the wheel and a typed search, but
    // never for a change made by code, also when the code works on the widget
    // itself (filling it moves the selection on its own).
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { m_changeUntold = !m_silent; });
    connect(m_combo, &QComboBox::activated, this, [this] {
        if (m_silent || !GetSafeHwnd())
            return;
        // CBN_SELCHANGE is sent only when the index really moved since the last report; picking
        // the item already selected sends only CBN_SELENDOK.
        const bool changed = m_changeUntold;
        m_changeUntold = false;
        const QPointer<CComboBox> alive(this); // the owner may close the list's window on the change
        if (changed)
            NotifyParent(CBN_SELCHANGE);
        if (alive && GetSafeHwnd())
            NotifyParent(CBN_SELENDOK);
    });
    connect(m_combo, &QComboBox::editTextChanged, this, [this] {
        if (!m_silent && m_combo->isEditable() && GetSafeHwnd())
            NotifyParent(CBN_EDITCHANGE);
    });
}

BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // Example: a rect 200 high with a size hint of 24 gives a dropped height of 200 and a window
    // 24 high; a field height set earlier by SetItemHeight is kept.
    m_droppedHeight = rect.Height();
    if (!m_fieldHeight)
        m_fieldHeight = std::min(rect.Height(), m_combo->sizeHint().height());
    return CWnd::Create(QString(), style, CRect(rect.left, rect.top, rect.right, rect.top + m_fieldHeight), parent, id);
}

int CComboBox::OnCreate(LPCREATESTRUCT cs)
{
    SilentScope silent(m_silent);
    // The low two style bits pick the kind: 1 (CBS_SIMPLE) and 2 (CBS_DROPDOWN) are editable, 3
    // (CBS_DROPDOWNLIST) is not.
    m_combo->setEditable((cs->style & 0x3) == CBS_DROPDOWN || (cs->style & 0x3) == CBS_SIMPLE);
    const int rowHeight = std::max(1, m_combo->fontMetrics().height() + 2);
    // As many rows as fit below the field: (200 - 24) / 18 gives 9 for a font 16 high; at least
    // one row even when the dropped height is no taller than the field.
    m_combo->setMaxVisibleItems(std::max(1, (m_droppedHeight - m_fieldHeight) / rowHeight));
    return 0;
}

LRESULT CComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A height given to the window is the extent of the dropped list; the
    // window keeps the selection field's height.
    if (msg == WM_SIZE && m_fieldHeight > 0) {
        // A size of another height becomes the new dropped extent, and the window shrinks back to
        // the field height; that message is swallowed, and only a size at the field height reaches
        // CWnd.
        const int h = HIWORD(static_cast<uintptr_t>(lParam));
        if (h != m_fieldHeight) {
            m_droppedHeight = h;
            resize(width(), m_fieldHeight);
            return 0;
        }
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CComboBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS: NotifyParent(CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(CBN_KILLFOCUS); return 0;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

int CComboBox::InsertString(int index, const QString& text)
{
    SilentScope silent(m_silent);
    // Inserting into an empty widget makes the first item current, so when nothing was selected
    // before, the selection is cleared again.
    const int before = m_combo->currentIndex();
    if (index < 0 || index > m_combo->count())
        index = m_combo->count();
    m_combo->insertItem(index, text);
    if (before < 0)
        m_combo->setCurrentIndex(-1); // adding never selects
    return index;
}

int CComboBox::AddString(const QString& text)
{
    int index = m_combo->count();
    if (GetStyle() & CBS_SORT) {
        index = 0;
        // Inserts after every item that compares less or equal, ignoring case, so equal strings
        // keep the order they were added in: "banana" added to "apple", "Cherry" lands at 1.
        while (index < m_combo->count() && QString::compare(m_combo->itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

void CComboBox::ResetContent()
{
    SilentScope silent(m_silent);
    m_combo->clear();
}

int CComboBox::GetCount() const { return m_combo->count(); }

int CComboBox::GetCurSel() const { return m_combo->currentIndex() < 0 ? CB_ERR : m_combo->currentIndex(); }

int CComboBox::SetCurSel(int index)
{
    SilentScope silent(m_silent);
    // An index out of range clears the selection and reports CB_ERR.
    if (index < 0 || index >= m_combo->count()) {
        m_combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    m_combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, QString& text) const
{
    if (index < 0 || index >= m_combo->count())
        return CB_ERR;
    text = m_combo->itemText(index);
    return static_cast<int>(text.size());
}

QString CComboBox::GetLBText(int index) const
{
    QString s;
    GetLBText(index, s);
    return s;
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    if (index < 0 || index >= m_combo->count())
        return CB_ERR;
    // Stored as qulonglong so a pointer-sized value round-trips through QVariant.
    m_combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    if (index < 0 || index >= m_combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(m_combo->itemData(index).toULongLong());
}

int CComboBox::FindString(int startAfter, const QString& prefix) const
{
    const int n = m_combo->count();
    for (int k = 1; k <= n; ++k) {
        // Starts just after startAfter and wraps, checking startAfter itself last: with 5 items
        // and startAfter 3 the order is 4, 0, 1, 2, 3. An empty list runs no iteration and gives
        // CB_ERR.
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
        if (m_combo->itemText(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int startAfter, const QString& text) const
{
    const int n = m_combo->count();
    for (int k = 1; k <= n; ++k) {
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
        if (QString::compare(m_combo->itemText(i), text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

BOOL CComboBox::GetDroppedState() const { return m_dropped; }

int CComboBox::SetDroppedWidth(int width)
{
    m_combo->view()->setMinimumWidth(width);
    return width;
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    // Only the selection field (-1) is handled; other indexes are ignored and still return 0.
    if (index != -1)
        return 0;
    m_fieldHeight = static_cast<int>(height) + 6;
    if (GetSafeHwnd())
        resize(width(), m_fieldHeight);
    return 0;
}

void CComboBox::SetWindowText(const QString& text)
{
    SilentScope silent(m_silent);
    CWnd::SetWindowText(text);
    // A non-editable box selects the exact match, or clears the selection when none matches, since
    // CB_ERR reaches SetCurSel as -1.
    if (m_combo->isEditable())
        m_combo->setEditText(text);
    else
        SetCurSel(FindStringExact(-1, text));
}

// Read from the widget, so it gives the current item or the edited text.
QString CComboBox::GetWindowText() const { return m_combo->currentText(); }
