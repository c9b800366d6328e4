#pragma once
// The record behind one row of a sheet's history list: a copy of a timer's
// End, Alarm or Start record (or a note) with the window it came from, as it
// was at that moment.
#include "platform/system/Wnd.h"
#include "core/LapData.h"
#include "core/TimeFormat.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class CFileObject;
class CWnd;
class ISheetWindows;

class CHistoryRecord {
public:
    // The tool window that made the record; null for a note, once the window
    // closed, and when no window of the sheet had its id on load.
    QPointer<CWnd> m_pWindow;
    uint32_t m_idLow = 0;
    uint32_t m_idHigh = 0;
    // Whether the date shows tenths; follows the window while it exists.
    int m_nShowMs = 1;
    CLapData m_record;
    COLORREF m_crIcon = 0;
    QString m_strTitle;

    bool IsNote() const { return m_record.m_nKind == LAP_KIND_NOTE && m_idLow == 0 && m_idHigh == 0 && !m_pWindow; }

    // The date and time of the record (tenths when shown) in the form given;
    // the flag is first refreshed from the window through its sheet when it
    // still exists.
    QString GetDateText(const ISheetWindows* sheet, const CTimeTextSettings& timeTexts);
    // The flag refresh of GetDateText alone.
    void TakeShowMs(const ISheetWindows* sheet);
    // "" without steps and cycles, else "step/steps (cycle/cycles)".
    QString GetStepText() const;

    // Write can only fail by the file's own exception, which passes
    // through. Read: Skipped when a newer version left more than this one
    // reads.
    void Write(CFileObject& file) const;
    RecordResult Read(CFileObject& file);

    // Fewer bytes than any record takes in a file: a count of records read
    // from a file is checked against the bytes left with it.
    static constexpr int64_t kMinFileSize = 64;
};
