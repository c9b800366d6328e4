/*
 * Draws and drives a month calendar: a title row with arrows, a row of weekday headings and a 6×7
 * grid of days that starts on the Sunday on or before the 1st. Clicks go through HitTest and keys
 * through PreTranslateMessage and ChooseByKey. Both end in SetSelection and then the virtual
 * OnSelect. ShowMonth and SetSelection keep years within 1970..3000 and refresh the bold-day masks
 * by asking the virtual GetDayStates for one month. paintEvent uses only the first mask.
 * ComputeDayStates is a free helper that builds such masks from one date or from weekday flags.
 */
#include "timers/InfoWndCal.h"

#include "foundation/ColourTable.h"
#include "platform/system/UiServices.h"

#include <QLocale>
#include <QPainter>
#include <stdexcept>

namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 3000;

const char* const kHeadings[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

} // namespace

std::vector<uint32_t> ComputeDayStates(int year, int month, int count, const CivilDate& date, const int* weekdays)
{
    std::vector<uint32_t> masks(size_t(std::max(0, count)), 0u);
    bool anyWeekday = false;
    // A null weekdays pointer, or seven zero flags, falls back to bolding the date's own day.
    for (int i = 0; weekdays && i < 7; ++i)
        anyWeekday = anyWeekday || weekdays[i];
    for (int m = 0; m < count; ++m) {
        // The check runs inside the loop, so a count of zero returns an empty vector without
        // throwing. After a valid first month, the wrap below keeps month within 1..12.
        if (year < 1900 || month < 1 || month > 12)
            throw std::invalid_argument("month out of range");
        if (!anyWeekday) {
            if (date.year == year && date.month == month && date.day >= 1 && date.day <= 31)
                masks[size_t(m)] = 1u << (date.day - 1);
        } else {
            // Days 1..7 cover each weekday once. When a day's weekday is flagged, its bit and
            // every seventh bit after it up to day 31 are set, whatever the month's length. For
            // example, a flagged weekday falling on day 1 sets days 1, 8, 15, 22 and 29.
            for (int d = 1; d <= 7; ++d) {
                if (!weekdays[WeekdayFromDays(DaysFromCivil({year, month, d}))])
                    continue;
                for (int day = d; day <= 31; day += 7)
                    masks[size_t(m)] |= 1u << (day - 1);
            }
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return masks;
}

CInfoWndCal::CInfoWndCal() = default;

BOOL CInfoWndCal::Create(CWnd* parent, UINT id, const CRect& rect)
{
    CRect r = rect;
    // A zero or negative height takes MinHeight: 22 + 18 + 6 × 16 + 4 = 140 pixels.
    if (r.Height() <= 0)
        r.bottom = r.top + MinHeight();
    if (!CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, r, parent, id))
        return FALSE;
    setFocusPolicy(Qt::ClickFocus);
    return TRUE;
}

void CInfoWndCal::ShowMonth(int year, int month)
{
    // Only a one-month step past either end is normalised: ShowMonth(2000, 0) shows December 1999
    // and ShowMonth(2000, 13) January 2001. A year outside the range leaves the shown month and
    // its masks unchanged.
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    if (year < kFirstYear || year > kLastYear)
        return;
    m_nYear = year;
    m_nMonth = month;
    RefreshDayStates();
}

void CInfoWndCal::SetSelection(const CivilDate& date)
{
    if (date.year < kFirstYear || date.year > kLastYear)
        return;
    m_selection = date;
    // A date in another month switches the shown month, which also repaints; otherwise only the
    // selection highlight needs a repaint.
    if (date.year != m_nYear || date.month != m_nMonth)
        ShowMonth(date.year, date.month);
    else
        update();
}

void CInfoWndCal::RefreshDayStates()
{
    m_states = GetDayStates(m_nYear, m_nMonth, 1);
    update();
}

std::vector<uint32_t> CInfoWndCal::GetDayStates(int, int, int count)
{
    return std::vector<uint32_t>(size_t(count), 0u);
}

void CInfoWndCal::OnSelect(const CivilDate&) {}

int CInfoWndCal::CellWidth() const { return std::max(1, width() / 7); }

int64_t CInfoWndCal::FirstCellDay() const
{
    const int64_t first = DaysFromCivil({m_nYear, m_nMonth, 1});
    // Steps back by the weekday number, with Sunday as 0 as the headings are laid out, to the
    // first grid cell. That is the 1st itself when it falls on a Sunday.
    return first - WeekdayFromDays(first);
}

CInfoWndCal::Hit CInfoWndCal::HitTest(CPoint p) const
{
    Hit hit;
    const int cw = CellWidth();
    if (p.x < 0 || p.y < 0 || p.x >= width() || p.y >= height())
        return hit;
    if (p.y < kTitleHeight) {
        // The 24-pixel ends of the title row are the arrows, the same boxes where paintEvent draws
        // "<" and ">".
        hit.part = p.x < 24 ? HIT_PREVIOUS : (p.x >= width() - 24 ? HIT_NEXT : HIT_TITLE);
        return hit;
    }
    // Pixels to the right of seven whole cells, when the width is not a multiple of 7, count as
    // the Saturday column.
    const int col = std::min(6, p.x / cw);
    if (p.y < kTitleHeight + kHeadingHeight) {
        hit.part = HIT_DAY_HEADING;
        hit.weekday = col;
        return hit;
    }
    const int row = (p.y - kTitleHeight - kHeadingHeight) / kRowHeight;
    // The strip below the sixth row (the 4 spare pixels of MinHeight, or more in a taller widget)
    // is nowhere.
    if (row >= 6)
        return hit;
    hit.part = HIT_DAY;
    hit.date = CivilFromDays(FirstCellDay() + int64_t{row} * 7 + col);
    return hit;
}

CPoint CInfoWndCal::DayPoint(const CivilDate& date) const
{
    const int64_t index = DaysFromCivil(date) - FirstCellDay();
    const int cw = CellWidth();
    return CPoint(int(index % 7) * cw + cw / 2,
                  kTitleHeight + kHeadingHeight + int(index / 7) * kRowHeight + kRowHeight / 2);
}

CPoint CInfoWndCal::HeadingPoint(int weekday) const
{
    const int cw = CellWidth();
    return CPoint(weekday * cw + cw / 2, kTitleHeight + kHeadingHeight / 2);
}

void CInfoWndCal::OnLButtonDown(UINT flags, CPoint point)
{
    const Hit hit = HitTest(point);
    switch (hit.part) {
    case HIT_PREVIOUS: ShowMonth(m_nYear, m_nMonth - 1); break;
    case HIT_NEXT: ShowMonth(m_nYear, m_nMonth + 1); break;
    case HIT_DAY:
        // A grid day of the month before or after still selects, and SetSelection then shows its
        // month. Days beyond 1970..3000 are ignored.
        if (hit.date.year >= kFirstYear && hit.date.year <= kLastYear) {
            SetSelection(hit.date);
            OnSelect(hit.date);
        }
        break;
    default: break;
    }
    CWnd::OnLButtonDown(flags, point);
}

BOOL CInfoWndCal::PreTranslateMessage(MSG* msg)
{
    // Only plain key presses aimed at this widget are taken; with Ctrl held, they go on to the
    // usual handling.
    if (msg->message == WM_KEYDOWN && msg->hwnd == GetSafeHwnd() && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        switch (msg->wParam) {
        case VK_LEFT: ChooseByKey(-1, 0); return TRUE;
        case VK_RIGHT: ChooseByKey(1, 0); return TRUE;
        case VK_UP: ChooseByKey(-7, 0); return TRUE;
        case VK_DOWN: ChooseByKey(7, 0); return TRUE;
        case VK_PRIOR: ChooseByKey(0, -1); return TRUE;
        case VK_NEXT: ChooseByKey(0, 1); return TRUE;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CInfoWndCal::ChooseByKey(int days, int months)
{
    CivilDate d = m_selection;
    if (months != 0) {
        // The same day of that month, or its last day when it has fewer.
        const int index = d.year * 12 + d.month - 1 + months;
        const int64_t first = DaysFromCivil({index / 12, index % 12 + 1, 1});
        const int64_t next = DaysFromCivil({(index + 1) / 12, (index + 1) % 12 + 1, 1});
        d = {index / 12, index % 12 + 1, int(std::min<int64_t>(d.day, next - first))};
    } else {
        d = CivilFromDays(DaysFromCivil(d) + days);
    }
    // A step out of the range keeps the current selection and sends no OnSelect.
    if (d.year < kFirstYear || d.year > kLastYear)
        return;
    SetSelection(d);
    OnSelect(d);
}

void CInfoWndCal::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Repaints so that the dotted focus frame around the selected day appears or goes.
    update();
}

void CInfoWndCal::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    update();
}

void CInfoWndCal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), cw = CellWidth();
    p.fillRect(rect(), KitQColor(kColourBack));
    p.fillRect(QRect(0, 0, w, kTitleHeight), KitQColor(kColourTitleBack));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(KitQColor(kColourTitleText));
    p.drawText(QRect(0, 0, w, kTitleHeight), Qt::AlignCenter,
               QString::fromLatin1(kMonths[m_nMonth - 1]) + u' ' + QString::number(m_nYear));
    p.drawText(QRect(0, 0, 24, kTitleHeight), Qt::AlignCenter, QStringLiteral("<"));
    p.drawText(QRect(w - 24, 0, 24, kTitleHeight), Qt::AlignCenter, QStringLiteral(">"));
    font.setBold(false);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(KitQColor(kColourText));
    for (int d = 0; d < 7; ++d)
        p.drawText(QRect(d * cw, kTitleHeight, cw, kHeadingHeight), Qt::AlignCenter, QString::fromLatin1(kHeadings[d]));
    p.drawLine(2, kTitleHeight + kHeadingHeight - 1, w - 3, kTitleHeight + kHeadingHeight - 1);
    // The bold mask applies only to cells of the shown month; trailing days of the neighbouring
    // months are never bold and use the trailing colour.
    const uint32_t mask = DayStateOfShownMonth();
    const int64_t first = FirstCellDay();
    const int64_t selected = DaysFromCivil(m_selection);
    // 42 cells fill the six rows of seven, enough for any month's layout.
    for (int i = 0; i < 42; ++i) {
        const CivilDate d = CivilFromDays(first + i);
        const QRect cell((i % 7) * cw, kTitleHeight + kHeadingHeight + (i / 7) * kRowHeight, cw, kRowHeight);
        const bool inMonth = d.month == m_nMonth;
        if (first + i == selected) {
            p.fillRect(cell.adjusted(1, 0, -1, 0), KitQColor(kColourTitleBack));
            // The day the keys move from, while they reach the calendar.
            if (hasFocus()) {
                p.save();
                p.setPen(QPen(KitQColor(kColourText), 1, Qt::DotLine));
                p.drawRect(cell.adjusted(1, 0, -2, -1));
                p.restore();
            }
        }
        font.setBold(inMonth && (mask & (1u << (d.day - 1))));
        p.setFont(font);
        p.setPen(KitQColor(inMonth ? kColourText : kColourTrailing));
        p.drawText(cell, Qt::AlignCenter, QString::number(d.day));
    }
}
