#pragma once
// The counter window's count field: a number field that remembers its value
// when it gets the focus and, when it loses the focus with another value,
// tells its parent (WM_COUNTER_EDITED); so does a commit of the entry
// while the focus stays (CommitEntry). A count set from outside becomes the
// remembered value, so leaving the field afterwards tells nothing.
#include "controls/RichEditCtrl.h"

class CCounterRichEditCtrl : public CNumberRichEditCtrl {
    Q_OBJECT

public:
    // Shows the count and takes it as the value the field started from.
    void ShowCount(int count);

protected:
    void OnSetFocus(CWnd* oldWnd) override;
    void AfterFocusLost() override;

private:
    double m_dFocusValue = 0.0;
};
