#pragma once
// The tool windows of one sheet, at most 100: the factory that makes them by
// window type and kind, their removal, and the window block of the sheet
// file (record 11000).
//
// The window block: int32 11000; per window int32 200 and the window's
// record block (int32 100, int32 2, int32 total, the records, int32 1);
// int32 1 at the end.
#include "shell/SheetCanvas.h"
#include "shell/WindowTypes.h"

#include <memory>
#include <vector>

class CAnimatedWindow;
class CBaseWnd;
class CControlFile;
class CFileObject;
class CModeFile;
class CWnd;

inline constexpr int kWindowBlockTag = 11000;
inline constexpr int kWindowEntryMarker = 200;

class CSheetWndCollection {
public:
    explicit CSheetWndCollection(ISheetCanvas* sheet = nullptr) : m_pSheet(sheet) {}
    ~CSheetWndCollection();
    CSheetWndCollection(const CSheetWndCollection&) = delete;
    CSheetWndCollection& operator=(const CSheetWndCollection&) = delete;

    void SetSheet(ISheetCanvas* sheet) { m_pSheet = sheet; }

    static bool IsValidTypeAndKind(int type, int kind);

    // Makes a window of (type, kind) with its top-left at `point` (canvas
    // coordinates) on the sheet; returns its animation entry (which the
    // caller hands to the arranger) or nullptr, with the result in *result
    // (Done, TooMany or Unsupported).
    CAnimatedWindow* CreateWnd(int type, int kind, CPoint point, WndResult* result, bool activate, bool startTimer);
    // Removes, destroys and deletes a window of the sheet; nothing for one
    // that is not.
    void RemoveWnd(CBaseWnd* window);

    // The window block, written from or read into the sheet. Load follows
    // the record tag, which the caller has read. A load that reaches the
    // window limit (TooMany) still reads past the remaining entries by their
    // block totals to the block's end (past a damaged rest: to the file's
    // end), so that the rest of the file can be read. A window that cannot
    // write or read its records puts the reason into *error.
    WndResult Save(CFileObject& file, QString* error = nullptr);
    WndResult Load(CFileObject& file, CWnd* progressDialog, QString* error = nullptr);
    // Save or Load by the file's mode.
    WndResult Serialize(CModeFile& file, CWnd* progressDialog);
    // Makes one window from a record block (through the sheet's AddWindow)
    // and lets it read its records (the reason of a failure in *error).
    WndResult LoadWindow(CControlFile& records, CBaseWnd** windowOut, CWnd* progressDialog, QString* error = nullptr);

    // Empties the laps of every window that keeps laps.
    void ClearLaps();

    // The number the next window's title takes: one more than the largest
    // leading number of the sheet's titles (1 on an empty sheet).
    int NextTitleNumber() const;

    int GetCount() const { return static_cast<int>(m_windows.size()); }
    int GetTypeCount(int type) const;
    const std::vector<CBaseWnd*>& GetWindows() const { return m_windows; }
    bool Contains(const CBaseWnd* window) const;

private:
    // Passes over one record block whose marker was read: 100, 2, total,
    // the records, 1. False when the block is damaged or the file ends.
    static bool SkipEntryBlock(CFileObject& file);
    WndResult SkipRemainingEntries(CFileObject& file);

    ISheetCanvas* m_pSheet = nullptr;
    int m_typeCounts[9] = {};
    std::vector<CBaseWnd*> m_windows; // creation order; owned
};
