/*
 * Builds a benchmark sheet's history-row records and writes and reads them with QDataStream.
 * RowRecord(i) makes one row's lap record from its index. WriteStream writes a window count and
 * each window's fields, then a row count and each row's fields, taking those fields from
 * RowRecord. ReadStream reads the stream back in the same order and with the same widths.
 */
#pragma once
// The records of a benchmark sheet's history rows, and the same records of
// windows and rows written and read with QDataStream: what a plain Qt program
// would store for the same sheet.
#include "core/LapData.h"

#include <QDataStream>
#include <QString>

#include <vector>

// The kind cycles through three values starting at LAP_KIND_END (i = 4 gives LAP_KIND_END + 1),
// and the time and spans grow with i, so each row differs from its neighbours.
inline CLapData RowRecord(int i)
{
    CLapData r;
    r.m_nKind = LAP_KIND_END + i % 3;
    r.m_time = CMsTime(1700000000 + i, 100);
    r.m_elapsed = CMsTimeSpan(i, 0);
    r.m_total = CMsTimeSpan(i + 5, 0);
    r.m_strStepTitle = QStringLiteral("Rinse");
    r.m_nStepCount = 3;
    r.m_nCycleCount = 2;
    r.m_nLapNumber = i;
    r.m_dFrequency = 0.25;
    r.m_strNote = QStringLiteral("buffer B");
    return r;
}

// The same records through QDataStream: per window its common values and
// title, per row the history fields and the lap record.
inline void WriteStream(QDataStream& out, int windows, int rows)
{
    out << qint32(windows);
    for (int i = 0; i < windows; ++i)
        out << qint32(7) << qint32(2) << QStringLiteral("%1) Count Down Timer").arg(i + 1) << quint32(0xff) << qint32(7)
            << qint32(7 + i * 109) << quint8(0) << qint32(0) << quint32(i) << quint32(0) << qint32(1);
    out << qint32(rows);
    for (int i = 0; i < rows; ++i) {
        const CLapData r = RowRecord(i);
        // Each row belongs to window i % windows: with 100 windows, row 105 goes to window 5 and
        // gets the title "6) Count Down Timer".
        out << quint8(1) << quint8(0) << quint8(0) << quint8(255) << quint32(i % windows) << quint32(0)
            << QStringLiteral("%1) Count Down Timer").arg(i % windows + 1) << qint32(r.m_nKind)
            << qint64(r.m_time.seconds) << qint32(r.m_time.milliseconds) << qint64(r.m_elapsed.seconds)
            << qint32(r.m_elapsed.milliseconds) << qint64(r.m_total.seconds) << qint32(r.m_total.milliseconds)
            << qint64(r.m_remaining.seconds) << qint32(r.m_remaining.milliseconds) << r.m_strStepTitle
            << qint32(r.m_nStepIndex) << qint32(r.m_nStepCount) << qint32(r.m_nCycleIndex) << qint32(r.m_nCycleCount)
            << qint32(r.m_nLapNumber) << r.m_dFrequency << quint8(r.m_nShowMs) << r.m_strNote << quint8(' ');
    }
}

inline void ReadStream(QDataStream& in, std::vector<CLapData>& rows, std::vector<QString>& titles)
{
    qint32 n = 0;
    in >> n;
    for (int i = 0; i < n; ++i) {
        qint32 a, b, x, y, popup, more;
        QString title;
        quint32 colour, low, high;
        quint8 inPopup;
        in >> a >> b >> title >> colour >> x >> y >> inPopup >> popup >> low >> high >> more;
        titles.push_back(title);
    }
    in >> n;
    // The rows are sized to the count read and filled in place; the window titles above are only
    // collected.
    rows.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CLapData& r = rows[static_cast<size_t>(i)];
        quint8 ms, red, green, blue, showMs, key;
        quint32 low, high;
        QString title;
        qint64 s1, s2, s3, s4;
        qint32 m1, m2, m3, m4;
        in >> ms >> red >> green >> blue >> low >> high >> title >> r.m_nKind >> s1 >> m1 >> s2 >> m2 >> s3 >> m3 >>
            s4 >> m4 >> r.m_strStepTitle >> r.m_nStepIndex >> r.m_nStepCount >> r.m_nCycleIndex >> r.m_nCycleCount >>
            r.m_nLapNumber >> r.m_dFrequency >> showMs >> r.m_strNote >> key;
        // Of the four time pairs read, only the first is stored back into the record.
        r.m_time = CMsTime(s1, m1);
        // Row titles follow the window titles in the same vector.
        titles.push_back(title);
    }
}
