#pragma once
// How a record, or a block of records, of the program's files was written or
// read. The numbers are the ones the sheet's readers have always answered.

enum class RecordResult : int {
    Done = 0,
    Failed = 1,   // damaged, cut short or not written: the caller discards it
    Skipped = -1, // read, but a part written by a newer version was passed over
};
