/*
 * Keeps a sheet's tool windows in a doubly linked list of slots, in the order they flow across the
 * canvas, and moves them into place. Each slot owns its entry, and m_byWindow maps windows to
 * slots. Append and InsertAtPosition add slots, Remove unlinks a slot and may delete it, and
 * InsertByPosition finds where a slot belongs by comparing its top-left with the others' positions
 * (their targets while animating). Layout replays the flow from the first slot or a given slot,
 * giving later windows new targets and gathering those that must move in m_moving, which
 * AnimateStep advances until all have arrived. Sort and Shuffle only relink, setting no targets.
 */
#include "shell/SheetArranger.h"

#include "controls/KestrumListModel.h"
#include "platform/framework/DocView.h"
#include "platform/system/Rand.h"
#include "platform/system/Wnd.h"
#include "shell/BaseWnd.h"
#include "shell/SheetGeometry.h"

#include <algorithm>

using namespace SheetGeometry;

// Frees every slot still linked, together with its entry.
CSheetArranger::~CSheetArranger()
{
    CArrangeSlot* s = m_pFirst;
    while (s) {
        CArrangeSlot* next = s->next;
        delete s->entry;
        delete s;
        s = next;
    }
}

void CSheetArranger::SetHost(ISheetCanvas* host)
{
    // The flow places windows for the same host, so both are set together.
    m_pHost = host;
    m_flow.m_pView = host;
}

// Without a host, mode 1 is used.
int CSheetArranger::LayoutMode() const { return m_pHost ? m_pHost->GetLayoutMode() : 1; }

// --- Slots ---------------------------------------------------------------------------

void CSheetArranger::Link(CArrangeSlot* slot, CArrangeSlot* before)
{
    // Puts the slot before `before`, or last when `before` is null, and patches m_pFirst or
    // m_pLast when the slot lands at an end. m_nCount is left to the callers.
    slot->next = before;
    slot->prev = before ? before->prev : m_pLast;
    if (slot->prev)
        slot->prev->next = slot;
    else
        m_pFirst = slot;
    if (before)
        before->prev = slot;
    else
        m_pLast = slot;
}

CArrangeSlot* CSheetArranger::Append(CAnimatedWindow* entry)
{
    auto* slot = new CArrangeSlot{entry};
    entry->m_pSlot = slot;
    if (entry->GetWindow())
        m_byWindow[entry->GetWindow()] = slot;
    Link(slot, nullptr);
    ++m_nCount;
    return slot;
}

CArrangeSlot* CSheetArranger::InsertAtPosition(CAnimatedWindow* entry)
{
    auto* slot = new CArrangeSlot{entry};
    entry->m_pSlot = slot;
    if (entry->GetWindow())
        m_byWindow[entry->GetWindow()] = slot;
    InsertByPosition(slot, nullptr, true);
    return slot;
}

bool CSheetArranger::Unlink(CArrangeSlot* slot)
{
    // Unlinked slots have no neighbours and are not first.
    if (!slot->prev && !slot->next && m_pFirst != slot)
        return false;
    // A cursor on the slot moves to its next neighbour, else to its previous one, so it stays on a
    // linked slot when there is one.
    if (m_pCursor == slot)
        m_pCursor = slot->next ? slot->next : slot->prev;
    if (slot->prev)
        slot->prev->next = slot->next;
    else
        m_pFirst = slot->next;
    if (slot->next)
        slot->next->prev = slot->prev;
    else
        m_pLast = slot->prev;
    slot->prev = slot->next = nullptr;
    --m_nCount;
    return true;
}

void CSheetArranger::Remove(CArrangeSlot* slot, bool deleteIt)
{
    if (!slot)
        return;
    // Neighbours are saved before Unlink clears them. They are kept as oldPrev/oldNext only when
    // the slot was linked, so a second Remove keeps the first record. InsertByPosition uses them
    // as the hint and to choose the stretch to lay out.
    CArrangeSlot* const prev = slot->prev;
    CArrangeSlot* const next = slot->next;
    if (Unlink(slot)) {
        slot->oldPrev = prev;
        slot->oldNext = next;
    }
    // A slot taken out also leaves the moving list, so AnimateStep no longer steps it.
    if (slot->entry && slot->entry->m_bInMoving) {
        m_moving.erase(std::remove(m_moving.begin(), m_moving.end(), slot->entry), m_moving.end());
        slot->entry->m_bInMoving = false;
    }
    if (deleteIt) {
        if (slot->entry) {
            m_byWindow.erase(slot->entry->GetWindow());
            delete slot->entry;
        }
        delete slot;
    }
}

CArrangeSlot* CSheetArranger::FindSlot(const CWnd* window) const
{
    const auto it = m_byWindow.find(window);
    return it == m_byWindow.end() ? nullptr : it->second;
}

std::vector<CWnd*> CSheetArranger::GetWindows() const
{
    std::vector<CWnd*> out;
    out.reserve(m_nCount);
    for (CArrangeSlot* s = m_pFirst; s; s = s->next)
        out.push_back(s->entry->GetWindow());
    return out;
}

CRect CSheetArranger::GetCanvasRect(const CArrangeSlot* slot) const
{
    const CWnd* w = slot && slot->entry ? slot->entry->GetWindow() : nullptr;
    return w ? CRect(w->geometry()) : CRect();
}

CPoint CSheetArranger::ComparePoint(const CArrangeSlot* slot) const
{
    // While animating, windows sit between their start and their target, so order is judged by
    // targets; otherwise by where the windows stand.
    return m_bAnimating ? slot->entry->m_target : slot->entry->GetCanvasPos();
}

// True when p begins a row (x at kGap) and nothing else is on that row: the slot after p, skipping
// `moving`, is on another row. Example: p at kGap on row 2, the next slot on row 3, and moving's
// target on row 5 gives true.
bool CSheetArranger::IsLoneRowStart(const CArrangeSlot* p, const CArrangeSlot* moving) const
{
    if (!p)
        return false;
    const int mode = LayoutMode();
    const CPoint pp = ComparePoint(p);
    if (pp.x != kGap)
        return false;
    const int row = RowOf(pp.y, 0, mode);
    const CArrangeSlot* after = p->next == moving ? moving->next : p->next;
    if (after && RowOf(ComparePoint(after).y, 0, mode) == row)
        return false;
    // The moving window's own place on that row, other than its start, means
    // the row is shared.
    const CPoint mt = moving->entry->m_target;
    return !(RowOf(mt.y, 0, mode) == row && mt.x != kGap);
}

bool CSheetArranger::InsertByPosition(CArrangeSlot* s, CArrangeSlot* hint, bool layout)
{
    const int mode = LayoutMode();
    // The count rises first, since every path below links s.
    ++m_nCount;
    CArrangeSlot* const oldPrev = s->oldPrev;
    CArrangeSlot* const oldNext = s->oldNext;
    // Into an empty list s becomes the only slot, and no layout is needed.
    if (!m_pFirst) {
        Link(s, nullptr);
        return false;
    }
    const CRect r = GetCanvasRect(s);
    const CPoint sp = r.TopLeft();
    auto after = [&](const CArrangeSlot* q) { return ComesAtOrAfter(sp, ComparePoint(q), 0, mode); };

    bool movedBack = false;
    // From the hint, walk back while s comes before q, noting that s moved back; then walk forward
    // from there (or from the first slot) past every slot s comes at or after. Example: with the
    // hint at index 4 and s belonging at index 2, the back walk stops at 1, the forward walk stops
    // at 2, s links before it, and movedBack is true.
    CArrangeSlot* q = hint;
    while (q && !after(q)) {
        movedBack = true;
        q = q->prev;
    }
    q = q ? q : m_pFirst;
    while (q && after(q))
        q = q->next;
    // q is the slot s goes before (nullptr: the end).
    CArrangeSlot* p = q ? q->prev : m_pLast;
    // If the slot before is alone at the start of its row and s stands higher on the canvas, s
    // goes before that slot instead of after it.
    if (p && IsLoneRowStart(p, s) && r.top < GetCanvasRect(p).top) {
        if (p == hint)
            movedBack = true;
        q = p;
    }
    Link(s, q);

    if (!layout)
        return movedBack;
    // With the same predecessor as before removal, no window changes place, so nothing is laid
    // out.
    if (s->prev == oldPrev)
        return false;
    // A move back relays from s's new predecessor to its old next slot; a move forward relays from
    // its old predecessor to its new next slot, covering the windows between the old and new
    // places.
    if (movedBack)
        Layout(true, s->prev, oldNext, true);
    else
        Layout(true, oldPrev, s->next, true);
    return movedBack;
}

// --- Layout ------------------------------------------------------------------------

void CSheetArranger::ResetFlow()
{
    // The flow starts kGap inside the flow bounds, with the row bottom at their top.
    const CRect client = m_pHost ? SheetFlowBounds(m_pHost->GetCanvas()) : CRect();
    m_flow.m_bounds = client;
    m_flow.m_x = client.left + kGap;
    m_flow.m_y = client.top + kGap;
    m_flow.m_rowBottom = client.top;
    m_flow.m_lastPlaced = CRect();
}

void CSheetArranger::Layout(bool updateMarker, CArrangeSlot* fromSlot, CArrangeSlot* stopSlot, bool partial,
                            int animationStep)
{
    ResetFlow();
    CArrangeSlot* s = m_pFirst;
    // From a given slot, the flow resumes at that slot's target. The slot itself is placed again
    // only to advance the flow; its target is left as it is.
    if (fromSlot) {
        s = fromSlot;
        m_flow.m_x = fromSlot->entry->m_target.x;
        m_flow.m_y = fromSlot->entry->m_target.y;
        m_flow.m_rowBottom = m_flow.m_y;
    }
    bool stopPassed = false;
    for (; s; s = s->next) {
        CAnimatedWindow* e = s->entry;
        const CWnd* w = e->GetWindow();
        CRect placed;
        m_flow.PlaceSize(w ? CSize(w->width(), w->height()) : CSize(), &placed);
        const CPoint target = placed.TopLeft();
        if (s != fromSlot) {
            // In a partial layout, once stopSlot is passed, the first slot whose target is
            // unchanged ends the pass. Each slot that is changed before then joins the moving list
            // from step 0.
            if (partial) {
                if (target == e->m_target && stopPassed)
                    break;
                if (!e->m_bInMoving) {
                    e->m_nCurStep = 0;
                    AddToMoving(s);
                }
            }
            e->m_target = target;
            e->m_bNeedsMove = true;
            e->m_bArrived = false;
            // A non-negative step restarts the entry's animation at that step; otherwise the move
            // runs from where the window stands now to the target.
            if (animationStep >= 0) {
                e->Restart(animationStep);
            } else {
                e->m_start = e->GetCanvasPos();
                e->m_delta = e->m_target - e->m_start;
            }
            // The marker callback runs once for each held entry that is given a new target.
            if (updateMarker && e->m_bHeld && m_onMarker)
                m_onMarker();
        }
        if (s == stopSlot)
            stopPassed = true;
    }
}

void CSheetArranger::JumpAll()
{
    for (CArrangeSlot* s = m_pFirst; s; s = s->next)
        s->entry->JumpToTarget();
}

void CSheetArranger::RebuildOrder()
{
    std::vector<CArrangeSlot*> order;
    order.reserve(m_nCount);
    for (CArrangeSlot* s = m_pFirst; s; s = s->next)
        order.push_back(s);
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    for (CArrangeSlot* s : order) {
        s->prev = s->next = nullptr;
        s->oldPrev = s->oldNext = nullptr;
        // Each slot goes back in by position with no layout; InsertByPosition counts m_nCount back
        // up.
        InsertByPosition(s, nullptr, false);
    }
}

void CSheetArranger::PlaceQueued(const std::vector<CWnd*>& windows)
{
    std::vector<CArrangeSlot*> queuedSlots;
    for (CWnd* w : windows)
        if (CArrangeSlot* s = FindSlot(w))
            queuedSlots.push_back(s);
    if (queuedSlots.empty())
        return;
    // A single window goes back in with its old predecessor as the hint and lays out only the
    // stretch its move affected.
    if (queuedSlots.size() == 1) {
        CArrangeSlot* s = queuedSlots.front();
        Remove(s, false);
        InsertByPosition(s, s->oldPrev, true);
        return;
    }
    // When there are several windows, all are taken out first, then inserted without hints, and
    // one partial layout runs from the start.
    for (CArrangeSlot* s : queuedSlots)
        Remove(s, false);
    for (CArrangeSlot* s : queuedSlots) {
        s->oldPrev = s->oldNext = nullptr;
        InsertByPosition(s, nullptr, false);
    }
    Layout(true, nullptr, nullptr, true);
}

CRect CSheetArranger::GetBounds(bool skipDragged, const CRect* marker, bool useTargets) const
{
    CRect b = marker ? *marker : CRect();
    const CRect client = m_pHost ? SheetClientRect(m_pHost->GetCanvas()) : CRect();
    for (CArrangeSlot* s = m_pFirst; s; s = s->next) {
        const CAnimatedWindow* e = s->entry;
        if (skipDragged && e->m_bHeld)
            continue;
        CRect r = GetCanvasRect(s);
        // Targets are used when asked for or while animating.
        if (useTargets || m_bAnimating)
            r.MoveToXY(e->m_target.x, e->m_target.y);
        // Left and top are kept no less than the client's; right and bottom only grow.
        b.left = std::max(std::min(b.left, r.left), client.left);
        b.top = std::max(std::min(b.top, r.top), client.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// --- Moving list -----------------------------------------------------------------------

void CSheetArranger::AddToMoving(CArrangeSlot* slot)
{
    if (!slot || !slot->entry || slot->entry->m_bInMoving)
        return;
    // The m_bInMoving flag keeps an entry from being added twice.
    slot->entry->m_bInMoving = true;
    m_moving.push_back(slot->entry);
}

void CSheetArranger::MoveAllToMoving()
{
    for (CArrangeSlot* s = m_pFirst; s; s = s->next) {
        s->entry->m_nCurStep = 0;
        AddToMoving(s);
    }
}

void CSheetArranger::ClearMoving()
{
    for (CAnimatedWindow* e : m_moving)
        e->m_bInMoving = false;
    m_moving.clear();
}

void CSheetArranger::SkipFarMoves()
{
    if (!m_pHost)
        return;
    const CScrollView* view = m_pHost->GetCanvas();
    const CPoint scroll = view ? view->GetScrollPosition() : CPoint();
    const CSize client = SheetClientRect(view).Size();
    const int rh = RowHeight(LayoutMode());
    auto jumpIfFar = [&](CAnimatedWindow* e) {
        // Entries not yet arrived, whose move IsFarMove judges far for the current scroll, client
        // size and row height, jump straight to their targets and leave the list.
        if (e->m_bArrived || !IsFarMove(e->m_start, e->m_target, scroll, client, rh))
            return false;
        e->JumpToTarget();
        e->m_bInMoving = false;
        return true;
    };
    m_moving.erase(std::remove_if(m_moving.begin(), m_moving.end(), jumpIfFar), m_moving.end());
}

bool CSheetArranger::AnimateStep()
{
    // Each entry takes its next step, and those that stop moving are dropped. The result is true
    // while any remain.
    auto done = [](CAnimatedWindow* e) {
        const bool moving = e->Step(e->m_nCurStep);
        ++e->m_nCurStep;
        if (!moving)
            e->m_bInMoving = false;
        return !moving;
    };
    m_moving.erase(std::remove_if(m_moving.begin(), m_moving.end(), done), m_moving.end());
    return !m_moving.empty();
}

// --- Over all windows ------------------------------------------------------------------------

void CSheetArranger::ApplyLayoutMode(int mode)
{
    CWnd* previous = nullptr;
    for (CArrangeSlot* s = m_pFirst; s; s = s->next) {
        CWnd* w = s->entry->GetWindow();
        if (auto* tool = dynamic_cast<CBaseWnd*>(w))
            tool->SetExpandState(mode == LAYOUT_NORMAL ? EXPAND_COMPACT : EXPAND_FULL);
        if (w && previous)
            w->SetWindowPos(previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = w;
    }
}

bool CSheetArranger::SetIconColorAll(COLORREF colour)
{
    bool changed = false;
    for (CArrangeSlot* s = m_pFirst; s; s = s->next) {
        auto* tool = dynamic_cast<CBaseWnd*>(s->entry->GetWindow());
        if (!tool || tool->GetIconColor() == colour)
            continue;
        tool->SetIconColor(colour);
        tool->RebuildBackBuffer(1);
        changed = true;
    }
    return changed;
}

// --- Reordering ----------------------------------------------------------------------------

void CSheetArranger::Relink(const std::vector<CArrangeSlot*>& order)
{
    // Relinks the given slots in order and leaves m_nCount as it is, so `order` must hold every
    // slot.
    m_pFirst = m_pLast = nullptr;
    for (CArrangeSlot* s : order) {
        s->prev = s->next = nullptr;
        Link(s, nullptr);
    }
}

bool CSheetArranger::Sort(bool ascending, const std::function<int(CWnd*)>& listOf,
                          const std::function<QString(CWnd*)>& titleOf)
{
    // The four window lists, each in title order (numbered titles first by
    // their number, then by text), as the lists pane keeps them.
    struct Row {
        CArrangeSlot* slot;
        int number;
        QString key;
    };
    std::vector<Row> lists[4];
    for (CArrangeSlot* s = m_pFirst; s; s = s->next) {
        CWnd* w = s->entry->GetWindow();
        const int list = std::clamp(listOf(w), 0, 3);
        const QString key = titleOf(w).trimmed().toUpper();
        lists[list].push_back({s, CKestrumListModel::ParseLeadingNumber(key), key});
    }
    // a sorts before b (the lists' own comparison).
    auto before = [](const Row& a, const Row& b) {
        // A number of -1 means no leading number; such rows come only before other unnumbered
        // rows, by key. Example: keys "2 X", "10 A" and "B" sort as 2, then 10, then B. Equal
        // numbers fall back to the key.
        if (a.number == -1)
            return b.number == -1 && a.key < b.key;
        if (b.number == -1 || b.number > a.number)
            return true;
        if (b.number < a.number)
            return false;
        return a.key < b.key;
    };
    for (auto& l : lists)
        std::stable_sort(l.begin(), l.end(), before);

    std::vector<CArrangeSlot*> order;
    order.reserve(m_nCount);
    int cursor[4];
    for (int i = 0; i < 4; ++i)
        cursor[i] = ascending ? 0 : static_cast<int>(lists[i].size()) - 1;
    auto hasRows = [&](int i) { return cursor[i] >= 0 && cursor[i] < static_cast<int>(lists[i].size()); };
    // Merges the four sorted lists. Each round takes the head (ascending) or the tail (descending)
    // that sorts first, or last, across the lists. On equal rows, ascending takes the later list
    // and descending keeps the earlier one.
    for (int n = 0; n < m_nCount; ++n) {
        int choice = -1;
        for (int i = 0; i < 4; ++i) {
            if (!hasRows(i))
                continue;
            if (choice < 0) {
                choice = i;
                continue;
            }
            const bool choiceFirst = before(lists[choice][cursor[choice]], lists[i][cursor[i]]);
            if (ascending ? !choiceFirst : choiceFirst)
                choice = i;
        }
        if (choice < 0)
            break;
        order.push_back(lists[choice][cursor[choice]].slot);
        cursor[choice] += ascending ? 1 : -1;
    }
    // The result is changed when any position differs from the current links. The list is relinked
    // only when the merge produced every slot.
    bool changed = false;
    const CArrangeSlot* s = m_pFirst;
    for (CArrangeSlot* o : order) {
        if (s != o)
            changed = true;
        s = s ? s->next : nullptr;
    }
    if (changed && static_cast<int>(order.size()) == m_nCount)
        Relink(order);
    return changed;
}

bool CSheetArranger::Shuffle()
{
    // One draw picks the direction: forward from the first slot or backward from the last.
    const bool forwards = Rand::rand() / 16383 == 1;
    auto neighbour = [forwards](CArrangeSlot* s) { return forwards ? s->next : s->prev; };
    CArrangeSlot* a = forwards ? m_pFirst : m_pLast;
    CArrangeSlot* b = a ? neighbour(a) : nullptr;
    bool changed = false;
    while (b) {
        if (Rand::rand() < 16383) {
            // a and b change places; a travels on.
            Unlink(b);
            // Each pair is swapped on a draw below 16383, with b linked before a going forward or
            // after a going backward. Unlink lowers m_nCount and Link does not raise it, hence the
            // increment.
            Link(b, forwards ? a : a->next);
            ++m_nCount;
            b = neighbour(a);
            changed = true;
        } else {
            a = b;
            b = neighbour(a);
        }
    }
    return changed;
}
