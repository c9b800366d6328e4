/*
 * Writes and reads a sheet file: a signature and two version ints, then tagged records and an end
 * tag. The writer puts the sheet's own values out in a fixed order, then hands the window and
 * history blocks to the caller's ISheetFileBlocks. The reader takes tags in any order. It stores
 * each value in SheetFileValues, reports some of them through the On callbacks, and gives each
 * block back to the same interface. The outcome counts the records that were passed over and flags
 * a window limit or a cut-short file. ClampPoppedRect then fits the popped rectangle that was read
 * into a work area.
 */
#include "shell/SheetFile.h"

#include "core/ByteCodec.h"
#include "core/ControlFile.h"

#include <algorithm>

bool WriteSheetFile(CFileObject& file, const SheetFileValues& v, ISheetFileBlocks& blocks, QString* error)
{
    // The signature and the versions are raw, with no tag, so a reader checks them before it
    // starts reading records.
    file.Write(MAGIC_SHEET, FILE_MAGIC_SIZE);
    const int32_t versions[2] = {v.major, v.minor};
    file.Write(versions, sizeof versions);
    WriteIntValue(SHEET_TAG_LAYOUT, file, v.layoutMode);
    WriteColorValue(SHEET_TAG_BACKGROUND, file, v.background);
    WriteTimeValue(SHEET_TAG_SAVED_TIME, file, v.savedTime);
    WriteByteValue(SHEET_TAG_POPPED_VISIBLE, file, v.poppedVisible);
    WriteByteValue(SHEET_TAG_POPPED_PENDING, file, v.poppedPending);
    WriteIntValue(SHEET_TAG_POPPED_LEFT, file, v.popped.left);
    WriteIntValue(SHEET_TAG_POPPED_TOP, file, v.popped.top);
    // Width and height are stored instead of right and bottom. For example, a popped rectangle
    // (100,50,500,350) is written as left 100, top 50, width 400, height 300.
    WriteIntValue(SHEET_TAG_POPPED_WIDTH, file, v.popped.right - v.popped.left);
    WriteIntValue(SHEET_TAG_POPPED_HEIGHT, file, v.popped.bottom - v.popped.top);
    // When this fails, the block has already filled *error, and the file is left with only the
    // bytes written so far.
    if (!blocks.SaveWindowBlock(file, error))
        return false;
    // Only Failed stops the save; any other result carries on to the end tag.
    if (blocks.SerializeHistoryBlock(file, true) == RecordResult::Failed) {
        if (error)
            *error = QStringLiteral("The sheet history could not be written.");
        return false;
    }
    // The end tag comes last, so a reader that reaches it has seen every record.
    const int32_t end = SHEET_TAG_END;
    file.Write(&end, sizeof end);
    return true;
}

namespace {

// True only when all four bytes arrived; a short read counts as a failure.
bool ReadInt(CFileObject& file, int32_t& out) { return file.Read(&out, sizeof out) == sizeof out; }

} // namespace

SheetReadOutcome ReadSheetFile(CFileObject& file, SheetFileValues& v, ISheetFileBlocks& blocks)
{
    SheetReadOutcome out;
    int32_t major = 0, minor = 0;
    // A failure in any of these three reads gives NotASheet, including a file that ends partway
    // through the versions.
    if (!CheckFileMagic(file, MAGIC_SHEET) || !ReadInt(file, major) || !ReadInt(file, minor)) {
        out.result = SheetReadResult::NotASheet;
        return out;
    }
    v.major = major;
    v.minor = minor;
    // Every later failure that failed() does not turn into Done returns this result.
    out.result = SheetReadResult::ReadError;
    // Past the window limit the sheet is incomplete already: a damaged rest
    // of the file ends the load there instead of refusing the windows read.
    // A file that ends before its end tag (every reader that runs out of
    // bytes stands at the end) keeps what was read before the cut.
    auto failed = [&out, &file] {
        // The window limit is checked first. After the limit, a damaged record still gives Done.
        // Without the limit, a failure with no bytes left gives Done with cut set; any other
        // failure stays ReadError.
        if (out.windowLimit) {
            out.result = SheetReadResult::Done;
        } else if (file.BytesLeft() == 0) {
            out.result = SheetReadResult::Done;
            out.cut = true;
        }
        return out;
    };
    for (;;) {
        // Called once per record, so the detail returns to "Data" after the history block.
        blocks.OnProgress("Data");
        int32_t tag = 0;
        if (!ReadInt(file, tag))
            return failed();
        bool ok = true;
        switch (tag) {
        case SHEET_TAG_END:
            // Bytes after the end tag are counted as one skipped item: the load is Done but the
            // sheet is incomplete.
            if (file.BytesLeft() > 0)
                ++out.skipped;
            out.result = SheetReadResult::Done;
            return out;
        case SHEET_TAG_BACKGROUND: {
            uint32_t colour = 0;
            // The value must carry the colour type code; any other code makes ok false and ends
            // the read.
            ok = ReadColorValue(CF_TYPE_COLOR, file, colour);
            if (ok) {
                v.background = colour;
                blocks.OnBackgroundRead(colour);
            }
            break;
        }
        case SHEET_TAG_LAYOUT:
            ok = ReadIntValue(CF_TYPE_INT, file, v.layoutMode);
            if (ok)
                blocks.OnLayoutModeRead(v.layoutMode);
            break;
        case SHEET_TAG_SAVED_TIME:
            ok = ReadTimeValue(CF_TYPE_TIME, file, v.savedTime);
            if (ok)
                blocks.OnSavedTimeRead(v.savedTime);
            break;
        // No callback is made for popped values; the caller finds them in v.
        case SHEET_TAG_POPPED_VISIBLE: ok = ReadByteValue(CF_TYPE_BYTE, file, v.poppedVisible); break;
        case SHEET_TAG_POPPED_PENDING: ok = ReadByteValue(CF_TYPE_BYTE, file, v.poppedPending); break;
        case SHEET_TAG_POPPED_LEFT:
        case SHEET_TAG_POPPED_TOP:
        case SHEET_TAG_POPPED_WIDTH:
        case SHEET_TAG_POPPED_HEIGHT: {
            int32_t value = 0;
            ok = ReadIntValue(CF_TYPE_INT, file, value);
            if (!ok)
                break;
            // Left and top move the rectangle but keep its width or height; width and height set
            // right or bottom from the current left or top. So the order of the four tags does not
            // matter. Starting from (0,0,0,0), width 400 then left 100 gives right 400, then left
            // 100 and right 500. Left first gives right 100, then width sets right to 500.
            CRect& r = v.popped;
            // Computed in 64 bits and kept in range: the values are the file's.
            auto clampInt = [](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); };
            if (tag == SHEET_TAG_POPPED_LEFT) {
                const int64_t w = int64_t(r.right) - r.left;
                r.left = value;
                r.right = clampInt(value + w);
            } else if (tag == SHEET_TAG_POPPED_TOP) {
                const int64_t h = int64_t(r.bottom) - r.top;
                r.top = value;
                r.bottom = clampInt(value + h);
            } else if (tag == SHEET_TAG_POPPED_WIDTH) {
                r.right = clampInt(int64_t(r.left) + value);
            } else {
                r.bottom = clampInt(int64_t(r.top) + value);
            }
            break;
        }
        case SHEET_TAG_WINDOWS: {
            // The window block reads its own contents after the tag.
            const WndResult result = blocks.LoadWindowBlock(file);
            if (result == WndResult::Skipped) {
                ++out.skipped;
            } else if (result == WndResult::TooMany) {
                // The rest of the block was passed over; the history and the
                // rest of the file are still read, and the sheet is incomplete.
                out.windowLimit = true;
                blocks.OnWindowLimit();
            } else if (result != WndResult::Done) {
                ok = false;
            }
            break;
        }
        case SHEET_TAG_HISTORY: {
            blocks.OnProgress("Sheet history");
            const RecordResult result = blocks.SerializeHistoryBlock(file, false);
            if (result == RecordResult::Failed)
                ok = false;
            else if (result == RecordResult::Skipped)
                ++out.skipped;
            break;
        }
        default:
            // A typed value is skipped by its type code; a result of 0 means the skip failed.
            if (tag <= SHEET_TYPED_TAG_LIMIT) {
                ok = SkipTypedValue(file) != 0;
            } else {
                uint32_t length = 0;
                // The length is checked against the bytes left before seeking, so a length longer
                // than the rest of the file fails here.
                ok = file.Read(&length, sizeof length) == sizeof length && ByteCodec::CountFits(file, length);
                if (ok && length > 0)
                    file.Seek(length);
            }
            // Each record passed over makes the sheet incomplete.
            if (ok)
                ++out.skipped;
            break;
        }
        if (!ok)
            return failed();
    }
}

// Works in 64 bits. It first clamps the size between minSize and the work area, then clamps the
// position. For example, with work area (0,0,1920,1080) and min (200,100), the rectangle
// (1800,50,2300,350) keeps w 500 and h 300, x becomes 1420, and the result is (1420,50,1920,350).
CRect ClampPoppedRect(const CRect& rect, const CRect& workArea, CSize minSize)
{
    // When minSize is larger than the work area, the maximum becomes minSize, so the clamp's lower
    // bound never exceeds its upper bound.
    const int64_t maxW = std::max(workArea.Width(), minSize.cx);
    const int64_t maxH = std::max(workArea.Height(), minSize.cy);
    const int w = static_cast<int>(std::clamp<int64_t>(int64_t(rect.right) - rect.left, minSize.cx, maxW));
    const int h = static_cast<int>(std::clamp<int64_t>(int64_t(rect.bottom) - rect.top, minSize.cy, maxH));
    const int x = static_cast<int>(
        std::clamp<int64_t>(rect.left, workArea.left, std::max<int64_t>(workArea.left, int64_t(workArea.right) - w)));
    const int y = static_cast<int>(
        std::clamp<int64_t>(rect.top, workArea.top, std::max<int64_t>(workArea.top, int64_t(workArea.bottom) - h)));
    return CRect(x, y, x + w, y + h);
}
