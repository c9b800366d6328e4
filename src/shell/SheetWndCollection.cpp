/*
 * Keeps the owned tool windows of one sheet and a per-type tally of them, and moves them to and
 * from the sheet file's window block. CreateWnd builds a window through its type's factory entry,
 * places it on the sheet's canvas and appends it. RemoveWnd and the destructor destroy and delete
 * windows. Save writes each window's records as an entry. Load reads entries back and has the
 * sheet make each window through LoadWindow, passing over blocks it does not know by their stored
 * totals. Each add or removal marks the sheet modified.
 */
#include "shell/SheetWndCollection.h"

#include "controls/KestrumListModel.h"
#include "core/ByteCodec.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "platform/framework/DocView.h"
#include "shell/AnimatedWindow.h"
#include "shell/BaseWnd.h"
#include "shell/WndFactory.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Integers go to the file little-endian whatever the host's byte order, so the bytes on disk do
// not depend on the machine.
void WriteInt32(CFileObject& file, int32_t value)
{
    const int32_t le = qToLittleEndian(value);
    file.Write(&le, sizeof le);
}

// False when fewer than four bytes could be read, leaving value untouched; the block readers treat
// that as a damaged or ended file.
bool ReadInt32(CFileObject& file, int32_t& value)
{
    int32_t le = 0;
    if (file.Read(&le, sizeof le) != sizeof le)
        return false;
    value = qFromLittleEndian(le);
    return true;
}

} // namespace

// The handle is destroyed before the object is deleted, for each window still held; windows are
// owned here from CreateWnd on.
CSheetWndCollection::~CSheetWndCollection()
{
    for (CBaseWnd* w : m_windows) {
        if (w->IsWindow())
            w->DestroyWindow();
        delete w;
    }
}

bool CSheetWndCollection::IsValidTypeAndKind(int type, int kind) { return WndFactory::IsValidTypeAndKind(type, kind); }

// Types outside 0..8 count as 0 rather than indexing past the tally.
int CSheetWndCollection::GetTypeCount(int type) const { return type >= 0 && type < 9 ? m_typeCounts[type] : 0; }

bool CSheetWndCollection::Contains(const CBaseWnd* window) const
{
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

// With titles "3 Timer" and "7 Counter" the largest leading number is 7, so the next title takes
// 8.
int CSheetWndCollection::NextTitleNumber() const
{
    int largest = 0;
    for (const CBaseWnd* w : m_windows)
        largest = std::max(largest, CKestrumListModel::ParseLeadingNumber(w->GetTitleText()));
    return largest + 1;
}

CAnimatedWindow* CSheetWndCollection::CreateWnd(int type, int kind, CPoint point, WndResult* result, bool activate,
                                                bool startTimer)
{
    // Each failure path sets *result when given and returns nullptr; a window built so far is
    // still in the unique_ptr and is deleted on return.
    auto fail = [result](WndResult code) -> CAnimatedWindow* {
        if (result)
            *result = code;
        return nullptr;
    };
    // The window limit is checked before anything is built, so a full sheet reports TooMany even
    // for an unsupported type.
    if (GetCount() >= kMaxSheetWindows)
        return fail(WndResult::TooMany);
    const WndClassEntry* cls = IsValidTypeAndKind(type, kind) ? WndFactory::Find(type) : nullptr;
    if (!cls || !m_pSheet)
        return fail(WndResult::Unsupported);
    // Owned by the unique_ptr until it is listed, so each failure below deletes it.
    std::unique_ptr<CBaseWnd> window(cls->create(kind));
    if (!window || !window->SetTypeAndKind(type, kind))
        return fail(WndResult::Unsupported);
    window->PresetIconColor(m_pSheet->GetNewWindowIconColor());

    const QString title = WndFactory::MakeTitle(type, kind, NextTitleNumber());
    // Only timer and counter windows get their class's new-window preparation, with startTimer
    // passed on.
    if (cls->prepareNew && (type == WT_TIMER || type == WT_COUNTER))
        cls->prepareNew(window.get(), startTimer);

    // Created with height 0; the expand state of the sheet's mode sets it.
    const CRect rect(point.x, point.y, point.x + WndFactory::WindowWidth(type), point.y);
    window->SetTitleText(title, 1);
    if (!window->CreateToolWindow(m_pSheet->GetCanvas(), rect))
        return fail(WndResult::Unsupported);
    // A sheet in LAYOUT_NORMAL gets compact windows and any other layout full ones; this sets the
    // height left at 0.
    window->SetExpandState(m_pSheet->GetLayoutMode() == LAYOUT_NORMAL ? EXPAND_COMPACT : EXPAND_FULL);
    window->ShowWindow(SW_SHOWNOACTIVATE);

    // The animation entry goes back to the caller already marked as arrived.
    auto* entry = new CAnimatedWindow;
    entry->SetWindow(window.get());
    entry->m_bArrived = true;

    // Released only once every step that can fail is behind it, then counted under its type.
    CBaseWnd* raw = window.release();
    m_windows.push_back(raw);
    ++m_typeCounts[type];
    if (activate)
        raw->Activate(1);
    if (result)
        *result = WndResult::Done;
    m_pSheet->MarkModified(MOD_WINDOW_ADDED);
    return entry;
}

void CSheetWndCollection::RemoveWnd(CBaseWnd* window)
{
    // A window not in this collection is left alone: not destroyed, not deleted, tally unchanged.
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it == m_windows.end())
        return;
    const int type = window->GetWndType();
    // The guard keeps a tally from going below zero or past the array.
    if (type >= 0 && type < 9 && m_typeCounts[type] > 0)
        --m_typeCounts[type];
    // Unlisted before destruction, so the list never holds a destroyed window.
    m_windows.erase(it);
    if (window->IsWindow())
        window->DestroyWindow();
    delete window;
    if (m_pSheet)
        m_pSheet->MarkModified(MOD_WINDOW_REMOVED);
}

void CSheetWndCollection::ClearLaps()
{
    // Only windows whose class entry has a clearLaps hook are touched.
    for (CBaseWnd* w : m_windows)
        if (const WndClassEntry* cls = WndFactory::Find(w->GetWndType()); cls && cls->clearLaps)
            cls->clearLaps(w);
}

// --- Window block ------------------------------------------------------------------------

namespace {

// The window is named by its title, or by its caption when the title is empty; a non-empty reason
// follows after a space.
QString WindowFailureText(const CBaseWnd& window, bool reading, const QString& reason)
{
    QString title = window.GetTitleText();
    if (title.isEmpty())
        title = window.GetCaption();
    const QString headline = reading ? QStringLiteral("The window \"%1\" could not be read.")
                                     : QStringLiteral("The window \"%1\" could not be written.");
    return reason.isEmpty() ? headline.arg(title) : headline.arg(title) + QLatin1Char(' ') + reason;
}

} // namespace

// Stops at the first window that fails and returns WriteFailed, leaving what was written so far in
// the file with no end marker.
WndResult CSheetWndCollection::Save(CFileObject& file, QString* error)
{
    WriteInt32(file, kWindowBlockTag);
    for (CBaseWnd* w : m_windows) {
        // Each entry is the marker followed by the record block that CControlFile::Save writes.
        WriteInt32(file, kWindowEntryMarker);
        CControlFile records;
        QString reason;
        if (!w->SaveRecords(records, &reason)) {
            if (error)
                *error = WindowFailureText(*w, false, reason);
            return WndResult::WriteFailed;
        }
        if (!records.Save(file)) {
            if (error)
                *error = WindowFailureText(*w, false, QString());
            return WndResult::WriteFailed;
        }
    }
    WriteInt32(file, CF_END_MARKER);
    return WndResult::Done;
}

bool CSheetWndCollection::SkipEntryBlock(CFileObject& file)
{
    // Each field is checked in order, so a wrong marker or version stops before the total is used.
    int32_t marker = 0, version = 0, total = 0, end = 0;
    if (!ReadInt32(file, marker) || marker != CF_BLOCK_MARKER)
        return false;
    if (!ReadInt32(file, version) || version != CF_BLOCK_VERSION)
        return false;
    if (!ReadInt32(file, total))
        return false;
    // The total is only believed as far as the file goes (and leaves room
    // for the end marker).
    if (total < 0 || !ByteCodec::CountFits(file, int64_t(total) + 4))
        return false;
    file.Seek(total);
    // The block counts as whole only if the end marker follows the records.
    return ReadInt32(file, end) && end == CF_END_MARKER;
}

// Reached after the window limit. Each further entry, window or not, is passed over by its block
// total, and the result stays TooMany so the caller knows windows were left out.
WndResult CSheetWndCollection::SkipRemainingEntries(CFileObject& file)
{
    for (;;) {
        int32_t marker = 0;
        if (!ReadInt32(file, marker) || (marker != CF_END_MARKER && !SkipEntryBlock(file))) {
            // A damaged tail past the windows kept: nothing after it can be
            // told apart any more, and the windows kept stay.
            file.Seek(file.BytesLeft());
            return WndResult::TooMany;
        }
        // The block's end marker: everything after the kept windows has been passed over cleanly.
        if (marker == CF_END_MARKER)
            return WndResult::TooMany;
    }
}

// Reads markers until the block's end marker. An entry marker is a window, and any other marker is
// a block passed over by its total. The result is Skipped when a block was passed over or a window
// could not be made, and Done when each entry became a window.
WndResult CSheetWndCollection::Load(CFileObject& file, CWnd* progressDialog, QString* error)
{
    bool skipped = false;
    for (;;) {
        int32_t marker = 0;
        if (!ReadInt32(file, marker))
            return WndResult::ReadError;
        if (marker == CF_END_MARKER)
            return skipped ? WndResult::Skipped : WndResult::Done;
        if (marker != kWindowEntryMarker) {
            skipped = true;
            if (!SkipEntryBlock(file))
                return WndResult::ReadError;
            continue;
        }
        CControlFile records;
        if (!records.Load(file))
            return WndResult::ReadError;
        CBaseWnd* window = nullptr;
        const WndResult result = LoadWindow(records, &window, progressDialog, error);
        // At the window limit the remaining entries are read past instead of loaded.
        if (result == WndResult::TooMany)
            return SkipRemainingEntries(file);
        // A window that could not be made only counts as skipped; one that was made but failed to
        // read its records ends the load with ReadError.
        if (!window)
            skipped = true;
        else if (WndFailed(result))
            return WndResult::ReadError;
    }
}

WndResult CSheetWndCollection::Serialize(CModeFile& file, CWnd* progressDialog)
{
    // Save is called without an error text pointer, so failure reasons are dropped here.
    return file.GetMode() == CModeFile::modeSave ? Save(file) : Load(file, progressDialog);
}

WndResult CSheetWndCollection::LoadWindow(CControlFile& records, CBaseWnd** windowOut, CWnd* progressDialog,
                                          QString* error)
{
    // Cleared first, so a caller sees nullptr on each path that makes no window.
    if (windowOut)
        *windowOut = nullptr;
    // An entry without its type records keeps type 0 and is skipped.
    int32_t type = 0, kind = 0;
    records.GetData(&type, CF_TYPE_INT, REC_TYPE);
    records.GetData(&kind, CF_TYPE_INT, REC_KIND);
    if (!m_pSheet)
        return WndResult::Skipped;
    WndResult result = WndResult::Done;
    // The sheet makes the window, so its own limit and checks apply; TooMany is passed up so the
    // caller stops loading.
    CBaseWnd* window = m_pSheet->AddWindow(type, kind, AddWindowOptions{}, &result);
    if (result == WndResult::TooMany)
        return WndResult::TooMany;
    if (!window)
        return WndResult::Skipped;
    if (windowOut)
        *windowOut = window;
    QString reason;
    // A made window that fails to read its records is not removed here; only the result and *error
    // tell of it.
    if (window->LoadRecords(records, progressDialog, &reason))
        return WndResult::Done;
    if (error)
        *error = WindowFailureText(*window, true, reason);
    return WndResult::ReadError;
}
