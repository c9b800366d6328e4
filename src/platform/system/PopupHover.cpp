#include "platform/system/PopupHover.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

class CPopupHover {
public:
    void WindowShownOrHidden(QWidget* w, bool shown)
    {
        if (!w->isWindow() || w->windowType() != Qt::Popup)
            return;
        if (shown) {
            if (m_hovered.empty())
                RememberHovered();
        } else if (!QApplication::activePopupWidget()) {
            // A popup is closed before it is told it is hidden: none is left.
            EndStaleHover();
        }
    }

private:
    // The control under the pointer in the windows below the popups, and
    // those of its parents, that count the pointer as over them.
    void RememberHovered()
    {
        const QPoint at = QCursor::pos();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowType() == Qt::Popup || !top->geometry().contains(at))
                continue;
            QWidget* leaf = top->childAt(top->mapFromGlobal(at));
            for (QWidget* w = leaf ? leaf : top; w; w = w->parentWidget())
                if (w->underMouse())
                    m_hovered.emplace_back(w);
        }
    }

    // Ends the hover of each remembered control that the pointer is not over
    // any more, innermost first: one still counted as under the pointer is
    // told that the pointer left it, and one that draws a hover look is
    // repainted. The pointer may have been taken from it while the popup was
    // up, which clears the count but repaints nothing outside the popup.
    void EndStaleHover()
    {
        const QPoint at = QCursor::pos();
        std::vector<QPointer<QWidget>> hovered;
        hovered.swap(m_hovered);
        for (const QPointer<QWidget>& w : hovered) {
            if (!w)
                continue;
            if (w->underMouse() && w->isVisible() && w->rect().contains(w->mapFromGlobal(at)))
                break;
            if (w->underMouse()) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(w, &leave);
            }
            if (w && w->testAttribute(Qt::WA_Hover))
                w->update();
        }
    }

    std::vector<QPointer<QWidget>> m_hovered;
};

} // namespace

void PopupHover::WindowShownOrHidden(QWidget* w, bool shown)
{
    static CPopupHover watch;
    watch.WindowShownOrHidden(w, shown);
}
