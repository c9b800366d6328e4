#pragma once
// Small rules of the controls that need no window.
#include "platform/base/Messages.h"
#include "platform/system/Geometry.h"

#include <QString>
#include <QStringList>

class QFontMetrics;

// A link's text colour while hovered: each channel below 185 gains 70, the
// others become 255.
COLORREF LightenForHover(COLORREF colour);

// Enter or Space pressed on a focused control acts when that same key is let
// go there, as a click acts when the mouse button is let go. A key taken on
// its way down (by the current timer, a dialog) leaves the control alone.
class CKeyClick {
public:
    void Down(UINT key, bool focused)
    {
        if ((key == VK_RETURN || key == VK_SPACE) && focused)
            m_key = key;
    }
    // True when the key let go is the one pressed and the control still has
    // the focus.
    bool Up(UINT key, bool focused)
    {
        const bool pressed = m_key != 0 && key == m_key;
        if (pressed)
            m_key = 0;
        return pressed && focused;
    }
    void Cancel() { m_key = 0; }

private:
    UINT m_key = 0;
};

// The address a link opens: http:// is put in front of an address without a
// scheme. Only http and https addresses are opened; false for anything else
// (another scheme, or no usable host).
bool PrepareLinkAddress(const QString& address, QString* url);

// What inserting a text into a field would do.
struct CInsertPlan {
    QString wouldBe; // the text after the insertion (and the removal of a moved source)
    bool isMove = false;
    int sourceStart = 0; // the moved source, in the current text
    int sourceEnd = 0;
    int caret = 0; // where the caret ends
};
// `inserted` replaces [start, end) of `current`; with isMove the source
// [s, e) is removed as well, unless the two ranges overlap or touch.
CInsertPlan PlanInsert(const QString& current, const QString& inserted, int start, int end, bool isMove, int s, int e);

// The entry of an up/down text list that a key chooses: the first non-empty
// string whose first character matches the key, ignoring case; -1 when none.
int MatchFirstLetter(const QStringList& strings, QChar key);

// The text shortened with an ellipsis only when it does not fit the width.
QString ElideToFit(const QFontMetrics& fm, const QString& text, int width);
