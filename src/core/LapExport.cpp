// The CSV text of a timer's log, for a file or the clipboard.
#include "core/TimerModel.h"

#include "core/ProductLinks.h"
#include "core/TimeFormat.h"

#include <QStringList>

#include <memory>

namespace {

// CSV quoting doubles every quote: a"b becomes "a""b".
QString TextCell(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The leading "=" before the quoted text lets a spreadsheet show the date as written instead of
// parsing it.
QString DateCell(int tenths, const CMsTime& time, const CTimeTextSettings& settings)
{
    QString text;
    FormatDateTime(tenths, time, text, 0, settings);
    return u'=' + TextCell(text);
}

} // namespace

// "%lld" of the seconds and, with milliseconds, ".%03d"; negative values as 0.
QString FormatExportSeconds(const CMsTimeSpan& span, bool withMs)
{
    // Negative spans print as zero; 12 s 5 ms with milliseconds prints "12.005".
    if (span.seconds < 0)
        return withMs ? QStringLiteral("0.000") : QStringLiteral("0");
    if (!withMs)
        return QString::asprintf("%lld", static_cast<long long>(span.seconds));
    const int ms = span.milliseconds < 0 ? 0 : span.milliseconds;
    return QString::asprintf("%lld.%03d", static_cast<long long>(span.seconds), ms);
}

QString CTimerModel::BuildLapCsv(const CMsTime& savedOnIn) const
{
    const bool counter = m_nWndType == WND_TYPE_COUNTER;
    const QString word = counter ? QStringLiteral("Counter") : QStringLiteral("Lap");
    const QString crlf = QStringLiteral("\r\n");
    const CMsTime savedOn(savedOnIn.seconds, TenthsOf(savedOnIn.milliseconds));
    // Only count-up and count-down timers get elapsed and frequency values.
    const bool timed = m_nKind == KIND_COUNT_UP || m_nKind == KIND_COUNT_DOWN;
    const CTimeTextSettings timeTexts = TimeTextSettings();
    QString out;
    const auto line = [&](const QStringList& cells) { out += cells.join(u',') + crlf; };

    line({TextCell(QStringLiteral("Kestrum %1 Data").arg(word))});
    line({TextCell(QString::fromLatin1(KESTRUM_HOME_URL))});
    line({TextCell(QStringLiteral("Saved On:")), DateCell(m_nShowMs, savedOn, timeTexts)});
    line({TextCell(QStringLiteral("Window Name:")), TextCell(m_fx->Title())});
    static const char* const kTypes[] = {"Count Up Timer", "Count Down Timer", "Alarm Timer", "No Timer"};
    // An unknown kind falls back to the No Timer entry, which keeps kTypes[k - 1] in range.
    const int k = IsTimerKind(m_nKind) ? m_nKind : KIND_NO_TIMER;
    line({TextCell(QStringLiteral("Timer Type:")), TextCell(QString::fromLatin1(kTypes[k - 1]))});

    // A temporary lap record for the save moment on the ' ' key supplies the current elapsed,
    // total, remaining and step values; it is never added to m_records and is freed on return.
    const std::unique_ptr<CLapData> now = MakeLapData(u' ', savedOn, LAP_KIND_LAP, true, GetLapCount(u' '), QString());
    if (m_nKind == KIND_COUNT_UP) {
        // The count-up summary always shows milliseconds; the other kinds follow m_nShowMs.
        line({TextCell(QStringLiteral("Elapsed:")), FormatExportSeconds(now->m_elapsed, true)});
        line({TextCell(QStringLiteral("Total Elapsed:")), FormatExportSeconds(now->m_total, true)});
    } else if (m_nKind == KIND_COUNT_DOWN) {
        line({TextCell(QStringLiteral("Step (Cycle):")),
              TextCell(QString::asprintf("%d/%d (%d/%d)", now->m_nStepIndex + 1, now->m_nStepCount,
                                         now->m_nCycleIndex + 1, now->m_nCycleCount)),
              TextCell(now->m_strStepTitle)});
        line({TextCell(QStringLiteral("Elapsed:")), FormatExportSeconds(now->m_elapsed, m_nShowMs)});
        line({TextCell(QStringLiteral("Remaining:")), FormatExportSeconds(now->m_remaining, m_nShowMs)});
    } else if (m_nKind == KIND_ALARM) {
        line({TextCell(QStringLiteral("Remaining:")), FormatExportSeconds(now->m_remaining, m_nShowMs)});
    }

    // Blank lines separate the header, the per-key summary and the record table.
    out += crlf;
    QStringList head{TextCell(QStringLiteral("Lap Type")), TextCell(QStringLiteral("Final Lap"))};
    if (timed)
        head << TextCell(QStringLiteral("Final Frequency"));
    line(head);
    // One summary row per used lap key, in key-table order, with name, count, final frequency for
    // timed kinds, and default note; 'B' and 'P' are skipped because LapKeyAt still returns them.
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        const char16_t key = LapKeyAt(i);
        if (key == u'B' || key == u'P' || !m_keyInUse[size_t(i)])
            continue;
        QString name;
        FormatLapKey(key, name);
        QStringList cells{TextCell(name), QString::number(m_lapCounts[size_t(i)])};
        if (timed) {
            QString freq;
            GetFrequency(&savedOn, m_lapCounts[size_t(i)], &freq);
            cells << freq;
        }
        cells << TextCell(m_defaultNotes[size_t(i)]);
        line(cells);
    }

    out += crlf;
    // The columns depend on the kind. Count-up: Action, Value, Date & Time, Elapsed, Frequency,
    // Notes. Count-down adds step and remaining columns. Alarm: Action, Value, Date & Time,
    // Remaining, Notes. No timer: only Value, Date & Time and Notes.
    const bool hasAction = m_nKind != KIND_NO_TIMER;
    const bool hasStep = m_nKind == KIND_COUNT_DOWN;
    const bool hasElapsed = timed;
    const bool hasRemaining = m_nKind == KIND_COUNT_DOWN || m_nKind == KIND_ALARM;
    const bool hasFrequency = timed;
    QStringList columns;
    if (hasAction)
        columns << TextCell(QStringLiteral("Action"));
    columns << TextCell(QStringLiteral("Value")) << TextCell(QStringLiteral("Date & Time"));
    if (hasStep)
        columns << TextCell(QStringLiteral("Step Name")) << TextCell(QStringLiteral("Step (Cycle)"));
    if (hasElapsed)
        columns << TextCell(QStringLiteral("Elapsed (s)"));
    if (hasRemaining)
        columns << TextCell(QStringLiteral("Remaining (s)"));
    if (hasFrequency)
        columns << TextCell(QStringLiteral("Frequency"));
    columns << TextCell(QStringLiteral("Notes"));
    line(columns);

    // Note rows fill every column but Action and Notes with an empty quoted cell, so each row
    // keeps the header's column count.
    const QString empty = TextCell(QString());
    for (const auto& r : m_records) {
        const bool note = r->m_nKind == LAP_KIND_NOTE;
        QStringList cells;
        QString action;
        r->GetActionText(action);
        if (hasAction)
            cells << TextCell(action);
        cells << (note ? empty : QString::number(r->m_nLapNumber));
        cells << (note ? empty : DateCell(r->m_nShowMs, r->m_time, timeTexts));
        if (hasStep) {
            cells << (note ? empty : TextCell(r->m_strStepTitle));
            cells << (note ? empty
                           : TextCell(QString::asprintf("%d/%d (%d/%d)", r->m_nStepIndex + 1, r->m_nStepCount,
                                                        r->m_nCycleIndex + 1, r->m_nCycleCount)));
        }
        // Record rows always show milliseconds, whatever the summary used.
        if (hasElapsed)
            cells << (note ? empty : FormatExportSeconds(r->m_elapsed, true));
        if (hasRemaining)
            cells << (note ? empty : FormatExportSeconds(r->m_remaining, true));
        if (hasFrequency) {
            // As in GetFrequencyText, "--" stands in when elapsed time is zero or negative.
            QString freq = QStringLiteral("--");
            if (!r->m_elapsed.IsZeroOrNegative())
                freq = QString::asprintf("%0.5f", r->m_dFrequency);
            cells << (note ? empty : freq);
        }
        cells << TextCell(r->m_strNote);
        line(cells);
    }
    return out;
}
