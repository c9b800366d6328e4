/*
 * Provides key handling for the two spin-like fields. The number field turns Up and Down into
 * Step: Step normalises the text, steps its leading integer within the validator's range using the
 * wrap flag, and writes it back. The text field cycles through its list on Up and Down, jumps by
 * first letter, and lets only Tab, Enter and Escape through.
 */
#include "controls/UpDownEdit.h"

#include "controls/ControlLogic.h"
#include "controls/SpinLogic.h"

#include <QApplication>

#include <algorithm>

namespace {
bool CtrlOrAlt() { return QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier); }
} // namespace

bool CUpDownNumberEdit::PreKeyDown(UINT vk)
{
    // Up and Down with Ctrl or Alt held go to the base handler unchanged.
    if (!CtrlOrAlt() && (vk == VK_UP || vk == VK_DOWN)) {
        Step(vk == VK_UP ? 1 : -1);
        return true;
    }
    return CNumberRichEditCtrl::PreKeyDown(vk);
}

void CUpDownNumberEdit::Step(int delta)
{
    if (!IsWindow() || !m_pValidator)
        return;
    const double before = GetNumber();
    QString t = GetWindowText();
    // Spaces and leading zeros are removed before reading: for example, " 07" becomes "7".
    m_pValidator->Normalise(t);
    const CNumberValidator* v = GetNumberValidator();
    const int value = StepWithin(LeadingInt(t), delta, v->m_dMinimum, v->m_dMaximum, m_bWrap);
    const QString text = FormatSpinNumber(value, m_bLeadingZeros, GetTextLimit());
    // The text is written only if the validator accepts it. When the value is unchanged (for
    // example "7" reformatted as "07"), notices are suspended so no change is reported.
    if (m_pValidator->Validate(text)) {
        const bool same = static_cast<double>(value) == before;
        if (same)
            SuspendChangeNotifications(true);
        SetWindowText(text);
        if (same)
            SuspendChangeNotifications(false);
    }
    SetSel(0, -1);
}

void CUpDownNumberEdit::AfterFocusLost()
{
    const auto hasDigit = [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    };
    // A field emptied of digits gets back its text from focus time, provided that text had digits.
    // Step(0) then brings whatever is left into range.
    if (!hasDigit(GetWindowText()) && hasDigit(m_strTextAtFocus))
        SetWindowText(m_strTextAtFocus);
    Step(0);
}

void CUpDownNumberEdit::SetValue(int n)
{
    if (!IsWindow())
        return;
    SetValidatedText(FormatSpinNumber(n, m_bLeadingZeros, GetTextLimit()));
}

void CUpDownTextEdit::ShowCurrent()
{
    // value() yields an empty string for an index outside the list.
    SetWindowText(m_strings.value(m_nCurrent));
    SetSel(0, -1);
}

void CUpDownTextEdit::SelectString(const QString& text)
{
    const int i = static_cast<int>(m_strings.indexOf(text));
    if (i < 0)
        return;
    m_nCurrent = i;
    ShowCurrent();
}

bool CUpDownTextEdit::PreKeyDown(UINT vk)
{
    const int n = static_cast<int>(m_strings.size());
    if (vk == VK_UP || vk == VK_DOWN) {
        if (n > 0) {
            // Wraps round in both directions. For example, with two strings, Up at 0 gives (0 − 1
            // + 2) % 2 = 1.
            m_nCurrent = vk == VK_UP ? (m_nCurrent - 1 + n) % n : (m_nCurrent + 1) % n;
            ShowCurrent();
        }
        return true;
    }
    // A printable key code selects the first string that MatchFirstLetter finds for it; no match
    // leaves the current string.
    if (vk >= 0x20 && vk < 0x80) {
        const int match = MatchFirstLetter(m_strings, QChar(static_cast<char16_t>(vk)));
        if (match >= 0) {
            m_nCurrent = match;
            ShowCurrent();
        }
    }
    // All keys other than Tab, Enter and Escape are consumed here.
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        return CCustomRichEditCtrl::PreKeyDown(vk);
    return true; // the text can never be typed
}

void CUpDownTextEdit::OnChar(UINT nChar, UINT repeat, UINT flags)
{
    // Only tab, return and escape characters are passed on, so no other character can be typed
    // into the field.
    if (nChar == '\t' || nChar == '\r' || nChar == 0x1b)
        CCustomRichEditCtrl::OnChar(nChar, repeat, flags);
}
