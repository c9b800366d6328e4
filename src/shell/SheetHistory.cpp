/*
 * Keeps the registered history store in a pointer local to this file. It also provides the empty
 * history block used when no store is registered.
 */
#include "shell/SheetHistory.h"

#include "core/ControlFile.h"

namespace {
ISheetHistoryStore* g_pHistoryStore = nullptr;
}

void SetSheetHistoryStore(ISheetHistoryStore* store) { g_pHistoryStore = store; }

ISheetHistoryStore* GetSheetHistoryStore() { return g_pHistoryStore; }

RecordResult SerializeEmptyHistory(CFileObject& file, bool saving)
{
    if (saving) {
        const int32_t head[3] = {SHEET_HISTORY_TAG, SHEET_HISTORY_VERSION, 0};
        file.Write(head, sizeof head);
        WriteReservedBlock(file);
        const int32_t end = CF_END_MARKER;
        file.Write(&end, sizeof end);
        return RecordResult::Done;
    }
    // Reading starts after the tag, so the two ints are the version and the row count, which must
    // be 0.
    int32_t head[2];
    if (file.Read(head, sizeof head) != sizeof head || head[0] != SHEET_HISTORY_VERSION || head[1] != 0)
        return RecordResult::Failed;
    const int length = SkipReservedBlock(file);
    int32_t end = 0;
    if (length < 4 || file.Read(&end, sizeof end) != sizeof end || end != CF_END_MARKER)
        return RecordResult::Failed;
    // A reserved block longer than 4 held data that was passed over.
    return length > 4 ? RecordResult::Skipped : RecordResult::Done;
}
