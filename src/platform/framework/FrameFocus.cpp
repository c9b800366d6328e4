#include "platform/framework/FrameFocus.h"

#include "platform/framework/FocusMark.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace FrameFocus {
namespace {

constexpr WPARAM kKeyF6 = 0x75;

ViewParts& Parts()
{
    static ViewParts parts;
    return parts;
}

// Where the focus last was in each area of one frame.
class AreaMemory : public QObject {
public:
    explicit AreaMemory(QObject* frame) : QObject(frame) {}
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> last; // area, focus
};

AreaMemory* MemoryOf(CMDIFrameWnd* frame)
{
    for (QObject* child : frame->children())
        if (auto* memory = dynamic_cast<AreaMemory*>(child))
            return memory;
    return nullptr;
}

bool IsTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisible() &&
           w->isEnabled();
}

bool Holds(const QWidget* outer, const QWidget* inner)
{
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

// The controls of `area` that take the focus by Tab, in the window's chain.
std::vector<QWidget*> ChainStops(QWidget* area)
{
    std::vector<QWidget*> stops;
    QWidget* top = area->window();
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && IsTabStop(w))
            stops.push_back(w);
    return stops;
}

// In F6's order: the document, the panes, the ribbon.
std::vector<QWidget*> Areas(CMDIFrameWnd* frame)
{
    std::vector<QWidget*> areas;
    if (CPreviewView* preview = frame->GetPreview())
        areas.push_back(preview);
    else if (CView* view = frame->GetActiveView(); view && view->isVisible())
        areas.push_back(view);
    for (CDockablePane* pane : frame->GetPanes())
        if (pane->IsPaneVisible())
            areas.push_back(pane);
    if (CRibbonBar* ribbon = frame->GetRibbonBar(); ribbon && ribbon->isVisible())
        areas.push_back(ribbon);
    return areas;
}

std::vector<QWidget*> PartsOf(QWidget* area)
{
    if (auto* view = qobject_cast<CView*>(area); view && Parts().parts)
        return Parts().parts(view);
    std::vector<QWidget*> stops = ChainStops(area);
    // The print preview's pages take the keys (the pages turn) before its toolbar.
    if (qobject_cast<CPreviewView*>(area))
        stops.insert(stops.begin(), area);
    return stops;
}

void Enter(QWidget* area, QWidget* part, bool forward)
{
    if (qobject_cast<CView*>(area) && Parts().enter) {
        Parts().enter(part, forward);
        return;
    }
    part->setFocus(Qt::TabFocusReason);
    for (QWidget* p = part->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p))
            scroll->ensureWidgetVisible(part, 8, 8);
}

void Remember(CMDIFrameWnd* frame, QWidget* focus)
{
    AreaMemory* memory = MemoryOf(frame);
    if (!memory || !focus || focus->window() != frame->window())
        return;
    for (QWidget* area : Areas(frame))
        if (Holds(area, focus)) {
            std::erase_if(memory->last, [area](const auto& entry) { return !entry.first || entry.first == area; });
            memory->last.emplace_back(area, focus);
            return;
        }
}

// Back where the focus last was in `area`, else at its first part. False
// when the area has nothing to take the focus.
bool FocusArea(CMDIFrameWnd* frame, QWidget* area)
{
    if (AreaMemory* memory = MemoryOf(frame))
        for (const auto& [remembered, focus] : memory->last)
            if (remembered == area && focus && Holds(area, focus) && focus->isVisible() && focus->isEnabled()) {
                focus->setFocus(Qt::TabFocusReason);
                return true;
            }
    const std::vector<QWidget*> parts = PartsOf(area);
    if (parts.empty())
        return false;
    Enter(area, parts.front(), true);
    return true;
}

} // namespace

void SetViewParts(ViewParts parts) { Parts() = std::move(parts); }

void Install(CMDIFrameWnd* frame)
{
    new CFocusMark(frame);
    new AreaMemory(frame);
    QObject::connect(qApp, &QApplication::focusChanged, frame,
                     [frame](QWidget*, QWidget* now) { Remember(frame, now); });
}

void MoveInRing(CMDIFrameWnd* frame, bool forward)
{
    std::vector<std::pair<QWidget*, QWidget*>> ring; // area, part
    for (QWidget* area : Areas(frame))
        for (QWidget* part : PartsOf(area))
            ring.emplace_back(area, part);
    if (ring.empty())
        return;
    const QWidget* focus = QApplication::focusWidget();
    const int n = static_cast<int>(ring.size());
    // The focus is in a part; or on a window that holds parts, or elsewhere
    // in an area: then it stands just before the first of them.
    int at = -1;
    bool before = false;
    for (int i = 0; i < n && at < 0; ++i)
        if (ring[i].second == focus) // a part itself before a part that holds it
            at = i;
    for (int i = 0; i < n && at < 0; ++i)
        if (Holds(ring[i].second, focus))
            at = i;
    for (int i = 0; i < n && at < 0; ++i)
        if (Holds(focus, ring[i].second) || Holds(ring[i].first, focus)) {
            at = i;
            before = true;
        }
    int next = 0;
    if (at < 0)
        next = forward ? 0 : n - 1;
    else if (forward)
        next = before ? at : (at + 1) % n;
    else
        next = (at + n - 1) % n;
    Enter(ring[next].first, ring[next].second, forward);
}

void MoveToArea(CMDIFrameWnd* frame, bool forward)
{
    const std::vector<QWidget*> areas = Areas(frame);
    const int n = static_cast<int>(areas.size());
    if (n == 0)
        return;
    const QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (Holds(areas[i], focus))
            at = i;
    // An area with nothing to take the focus is passed over.
    for (int step = 1; step <= n; ++step) {
        const int i = at < 0 ? (forward ? step - 1 : n - step) : (at + (forward ? step : n - step)) % n;
        if (FocusArea(frame, areas[i]))
            return;
    }
}

bool HandleKeys(CMDIFrameWnd* frame, const MSG* msg)
{
    if (msg->message != WM_KEYDOWN || (msg->wParam != VK_TAB && msg->wParam != kKeyF6))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != frame->window() || QApplication::activePopupWidget())
        return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (ctrl) {
        if (frame->GetPreview() || frame->GetChildFrames().size() < 2)
            return true;
        frame->MDINext(shift);
        if (CView* view = frame->GetActiveView(); view && !FocusArea(frame, view))
            view->SetFocus();
        return true;
    }
    if (msg->wParam != VK_TAB)
        return false; // F6 itself is a command of the accelerator table
    MoveInRing(frame, !shift);
    return true;
}

} // namespace FrameFocus
