#pragma once
// The sheet file (.kest): the 20-byte signature "halvorenkestrum0001", int32
// major and minor version (1, 1), then tagged records: 301 layout mode, 300
// background colour, 302 time of saving, 2200-2205 the popped window's
// visibility, placement flag and rectangle, 11000 the window block, 11001
// the history block, and the end tag 1.
//
// A reader takes the records in any order. An unknown tag of 10000 or below
// is followed by a typed value, skipped by its type; from 10001 up by an
// int32 length and that many bytes (never more than the bytes left). Every
// skip marks the sheet incomplete, and so does a file cut short: the records
// read before the cut are kept.
#include "core/MsTime.h"
#include "core/RecordResult.h"
#include "platform/system/Geometry.h"
#include "shell/WindowTypes.h"

#include <QString>
#include <cstdint>

class CFileObject;

enum SheetFileTag : int32_t {
    SHEET_TAG_END = 1,
    SHEET_TAG_BACKGROUND = 300,
    SHEET_TAG_LAYOUT = 301,
    SHEET_TAG_SAVED_TIME = 302,
    SHEET_TAG_POPPED_VISIBLE = 2200,
    SHEET_TAG_POPPED_PENDING = 2201,
    SHEET_TAG_POPPED_LEFT = 2202,
    SHEET_TAG_POPPED_TOP = 2203,
    SHEET_TAG_POPPED_WIDTH = 2204,
    SHEET_TAG_POPPED_HEIGHT = 2205,
    SHEET_TAG_WINDOWS = 11000,
    SHEET_TAG_HISTORY = 11001,
};
// Unknown tags above this carry a byte length instead of a typed value.
inline constexpr int32_t SHEET_TYPED_TAG_LIMIT = 10000;
inline constexpr int32_t SHEET_VERSION_MAJOR = 1;
inline constexpr int32_t SHEET_VERSION_MINOR = 1;

// The sheet's own values in the file.
struct SheetFileValues {
    int32_t major = SHEET_VERSION_MAJOR;
    int32_t minor = SHEET_VERSION_MINOR;
    int32_t layoutMode = 1;
    COLORREF background = 0;
    CMsTime savedTime;
    uint8_t poppedVisible = 0;
    uint8_t poppedPending = 1;
    CRect popped; // screen coordinates
};

// The blocks the sheet keeps elsewhere, and what a reader tells as it goes.
class ISheetFileBlocks {
public:
    virtual ~ISheetFileBlocks() = default;
    // The window block (saving: with its tag, false with the reason in
    // *error when a window could not be written; loading: after its tag).
    virtual bool SaveWindowBlock(CFileObject& file, QString* error) = 0;
    virtual WndResult LoadWindowBlock(CFileObject& file) = 0;
    // The history block.
    virtual RecordResult SerializeHistoryBlock(CFileObject& file, bool saving) = 0;
    // Values as they are read (a background colour, a layout mode, the time
    // the sheet was saved: the windows read after it measure from it).
    virtual void OnBackgroundRead(COLORREF colour) { (void)colour; }
    virtual void OnLayoutModeRead(int mode) { (void)mode; }
    virtual void OnSavedTimeRead(const CMsTime& savedAt) { (void)savedAt; }
    // The window limit was reached in the window block (the rest was passed over).
    virtual void OnWindowLimit() {}
    // The detail line of the progress dialog ("Data", "Sheet history").
    virtual void OnProgress(const char* detail) { (void)detail; }
};

// Writes the whole file; false when a block failed, with the reason in
// *error. The file's exception passes through.
bool WriteSheetFile(CFileObject& file, const SheetFileValues& values, ISheetFileBlocks& blocks, QString* error);

enum class SheetReadResult {
    Done,      // the end tag was read
    NotASheet, // wrong signature or versions cut short
    ReadError, // a short read, a wrong type code, a failed block
};
struct SheetReadOutcome {
    SheetReadResult result = SheetReadResult::ReadError;
    int skipped = 0;          // unknown things passed over (the sheet is then incomplete)
    bool windowLimit = false; // more windows than a sheet holds (incomplete too; anything
                              // damaged after the limit ends the load with Done)
    bool cut = false;         // the file ended before its end tag: what was read before
                              // the end is kept and the sheet is incomplete
};
// Reads the file into `values` (which start as the caller's defaults) and
// the blocks. The file's exception passes through.
SheetReadOutcome ReadSheetFile(CFileObject& file, SheetFileValues& values, ISheetFileBlocks& blocks);

// A popped-window rectangle read from a file, made to fit: at least
// minSize, at most the work area, and moved inside the work area.
CRect ClampPoppedRect(const CRect& rect, const CRect& workArea, CSize minSize);
