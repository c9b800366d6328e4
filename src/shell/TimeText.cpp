#include "shell/TimeText.h"

#include "foundation/ModeFile.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"
#include "shell/AppSettings.h"

#include <QPointer>
#include <ctime>

namespace {

QPointer<CWnd> g_saveErrorMainWindow;

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool LocalFields(int64_t seconds, std::tm& tm)
{
    const time_t t = static_cast<time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds || !localtime_r(&t, &tm))
        return false;
    return tm.tm_year + 1900 != 0;
}

QString TimeOfDay(int tenths, const std::tm& tm, int ms)
{
    const int hour = To12Hour(tm.tm_hour);
    QString s;
    if (g_n24HourFormat)
        s = tenths ? QString::asprintf("%02d:%02d:%02d.%1d", hour, tm.tm_min, tm.tm_sec, ms / 100)
                   : QString::asprintf("%02d:%02d:%02d", hour, tm.tm_min, tm.tm_sec);
    else
        s = tenths ? QString::asprintf("%d:%02d:%02d.%1d", hour, tm.tm_min, tm.tm_sec, ms / 100)
                   : QString::asprintf("%d:%02d:%02d", hour, tm.tm_min, tm.tm_sec);
    if (!g_n24HourFormat)
        s += tm.tm_hour > 11 ? QStringLiteral(" PM") : QStringLiteral(" AM");
    return s;
}

} // namespace

int To12Hour(int hour)
{
    if (g_n24HourFormat)
        return hour;
    if (hour > 12)
        return hour - 12;
    return hour == 0 ? 12 : hour;
}

void FormatDuration(int tenths, const CMsTimeSpan& span, QString& out, int zeroIsValue)
{
    if (span.seconds == 0 && span.milliseconds == 0 && !zeroIsValue) {
        out = tenths ? QStringLiteral("--:--:--.-") : QStringLiteral("--:--:--");
        return;
    }
    if (span.seconds < 0 || (span.seconds == 0 && span.milliseconds <= 0)) {
        out = tenths ? QStringLiteral("00:00:00.0") : QStringLiteral("00:00:00");
        return;
    }
    const int64_t s = span.seconds;
    const int64_t days = s / 86400;
    const QString prefix = days > 0 ? QString::asprintf("%lld.", static_cast<long long>(days)) : QString();
    const int hours = static_cast<int>(s / 3600 - days * 24);
    const int minutes = static_cast<int>(s / 60 - (s / 3600) * 60);
    const int secs = static_cast<int>(s - (s / 60) * 60);
    out = prefix + (tenths ? QString::asprintf("%02d:%02d:%02d.%1d", hours, minutes, secs, span.milliseconds / 100)
                           : QString::asprintf("%02d:%02d:%02d", hours, minutes, secs));
}

void FormatDateTime(int tenths, const CMsTime& time, QString& out, int dateOnly)
{
    std::tm tm{};
    if (!LocalFields(time.seconds, tm)) {
        out = QStringLiteral("Date too high");
        return;
    }
    if (time.IsZero()) {
        switch (g_nDateFormat) {
        case 0:
        case 1:
            out = QStringLiteral("--/--/----");
            break;
        case 2:
            out = QStringLiteral("--- -- ----");
            break;
        default:
            out = QStringLiteral("-- --- ----");
            break;
        }
        if (!dateOnly)
            out += tenths ? QStringLiteral(" --:--:--.-") : QStringLiteral(" --:--:--");
        return;
    }
    const int year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    switch (g_nDateFormat) {
    case 0:
        out = QString::asprintf("%02d/%02d/%04d", month, day, year);
        break;
    case 1:
        out = QString::asprintf("%02d/%02d/%04d", day, month, year);
        break;
    case 2:
        out = QString::asprintf("%s %d %04d", kMonths[tm.tm_mon], day, year);
        break;
    default:
        out = QString::asprintf("%d %s %04d", day, kMonths[tm.tm_mon], year);
        break;
    }
    if (!dateOnly)
        out += QLatin1Char(' ') + TimeOfDay(tenths, tm, time.milliseconds);
}

void FormatTimeOfDay(int tenths, const CMsTime& time, QString& out)
{
    std::tm tm{};
    if (time.IsZero()) {
        out = tenths ? QStringLiteral("--:--:--.--") : QStringLiteral("--:--:--");
        return;
    }
    if (!LocalFields(time.seconds, tm)) {
        out = QStringLiteral("Date too high");
        return;
    }
    out = TimeOfDay(tenths, tm, time.milliseconds);
}

QString SaveErrorText(const QString& text, const QString* errorMessage)
{
    if (!errorMessage)
        return text;
    QString result = text;
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, errorMessage->left(1024));
    return result;
}

void SetSaveErrorMainWindow(CWnd* mainWindow)
{
    g_saveErrorMainWindow = mainWindow;
}

void ReportSaveError(CWnd* owner, const QString& text, const std::exception* error)
{
    if (!owner)
        owner = g_saveErrorMainWindow.data();
    if (!owner)
        return;
    QString message;
    if (error) {
        const auto* fileError = dynamic_cast<const CFileException*>(error);
        message = fileError ? fileError->GetErrorMessage() : QString::fromUtf8(error->what());
    }
    MessageBox(owner, SaveErrorText(text, error ? &message : nullptr), QStringLiteral("Save Error"), MB_OK | MB_ICONERROR);
}
