#pragma once
// Spin fields without spin buttons, driven by the Up and Down keys.
#include "controls/RichEditCtrl.h"

#include <QStringList>

// An integer field that steps within its validator's range.
class CUpDownNumberEdit : public CNumberRichEditCtrl {
    Q_OBJECT

public:
    // Steps the value by delta (0 only brings it into range), wrapping or
    // stopping at the ends; then selects all of the text.
    void Step(int delta);
    void SetValue(int n);
    void SetLeadingZeros(int on) { m_bLeadingZeros = on; }
    void SetWrap(int on) { m_bWrap = on; }
    int GetLeadingZeros() const { return m_bLeadingZeros; }
    // The text limit (the digits shown with leading zeros).
    int GetTextLimit() const { return m_pValidator ? m_pValidator->m_nMaxLength : 0; }

    int m_bLeadingZeros = 0;
    int m_bWrap = 0;

protected:
    bool PreKeyDown(UINT vk) override;
    // An emptied field takes back the value it had when it got the focus;
    // any other entry is brought into range.
    void AfterFocusLost() override;
    bool RestoresIncompleteEntry() const override { return false; }
};

// A field that shows one string of a fixed list.
class CUpDownTextEdit : public CCustomRichEditCtrl {
    Q_OBJECT

public:
    void AddString(const QString& text) { m_strings.append(text); }
    void ShowCurrent();
    void SelectString(const QString& text);
    int GetCurrent() const { return m_nCurrent; }

    QStringList m_strings;
    int m_nCurrent = 0;

protected:
    bool PreKeyDown(UINT vk) override;
    void OnChar(UINT nChar, UINT repeat, UINT flags) override;
    // It shows only the strings of its list: its menu, a paste or a drop
    // neither empties it nor puts other text in it.
    bool TakesTypedText() const override { return false; }
};
