/*
 * Implements the counter tool window: a timer window whose count is the space key's lap count in
 * the timer model. It adds increase and decrease buttons with their steps, four kind buttons that
 * switch the attached timer, and a frequency worked out from the laps. Buttons, keys, a typed
 * count and the step fields all change the model and end in ShowCount. m_nShownCount caches the
 * count on screen so model notifications refill the field only on change. m_bFilling marks text
 * the code writes itself so the edit handlers ignore it.
 */
#include "timers/AdvCounterWnd.h"

#include "core/ControlFile.h"
#include "foundation/KestrumMessages.h"
#include "controls/Validators.h"
#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "platform/system/UiServices.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/SheetHost.h"
#include "shell/WndFactory.h"
#include "platform/system/Accessible.h"

#include <QLineEdit>
#include <QPainter>

namespace {

// The kind buttons in creation order (commands 200 to 203).
struct KindButton {
    int kind;
    int image;
    int selectedImage;
};
// Index i is the button created with command ID_COUNTER_KIND_UP + i, and OnCommand turns that
// command into kind i + 1, so each entry's kind has to match its position for the highlighted
// button to be the one clicked.
constexpr KindButton kKindButtons[4] = {
    {KIND_COUNT_UP, kImageKindCountUp, kImageKindCountUpSelected},
    {KIND_COUNT_DOWN, kImageKindCountDown, kImageKindCountDownSelected},
    {KIND_ALARM, kImageKindAlarm, kImageKindAlarmSelected},
    {KIND_NO_TIMER, kImageKindNone, kImageKindNoneSelected},
};
// The count is held within plus or minus this value both when typed and when loaded from a file.
constexpr int kCountLimit = 999999999;
// The timer display of a counter is this wide; the counter's labels take
// this colour of the colour table.
constexpr int kCounterDisplayWidth = 252;
constexpr int kCounterLabelColour = 14;

// Whole numbers only; maxLength 0 keeps the validator's own length, and a field without a
// validator is left as it is.
void SetRange(CNumberRichEditCtrl& f, bool sign, double lo, double hi, int maxLength)
{
    if (CNumberValidator* v = f.GetNumberValidator()) {
        v->m_bAllowSign = sign;
        v->m_bAllowDecimal = false;
        v->m_dMinimum = lo;
        v->m_dMaximum = hi;
        if (maxLength > 0)
            v->m_nMaxLength = maxLength;
    }
}

} // namespace

// The settings bar shown for each counter kind; any other kind gives 0.
int CounterBarId(int kind)
{
    switch (kind) {
    case WK_COUNT_UP: return BAR_COUNT_UP_COUNTER;
    case WK_COUNT_DOWN: return BAR_COUNT_DOWN_COUNTER;
    case WK_ALARM: return BAR_ALARM_COUNTER;
    case WK_NO_TIMER: return BAR_NO_TIMER_COUNTER;
    default: return 0;
    }
}

// The counter's labels and its painted frequency: Arial 13 px.
static QFont CounterLabelFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

// The button of the window's current kind gets its selected picture; a kind not in the table gives
// -1.
int CounterKindImage(int buttonKind, int currentKind)
{
    for (const KindButton& b : kKindButtons)
        if (b.kind == buttonKind)
            return buttonKind == currentKind ? b.selectedImage : b.image;
    return -1;
}

CAdvCounterWnd::CAdvCounterWnd(int kind, CAppSettings& settings) : CTimerWnd(kind, settings)
{
    m_strCaption = QStringLiteral("Counter");
    // The window and its model both take the counter type, so titles, the factory and saving treat
    // it as a counter rather than a plain timer.
    SetTypeAndKind(WT_COUNTER, kind);
    Model().SetWndType(WT_COUNTER);
}

int CAdvCounterWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Any child that fails to create fails the whole window with -1.
    if (CTimerWnd::OnCreate(cs) == -1)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (!m_kindButtons[size_t(i)].Create(QString(), this, ID_COUNTER_KIND_UP + UINT(i), kKindButtons[i].image))
            return -1;
    if (!m_increase.Create(QString(), this, ID_COUNTER_INCREASE, kImageCounterIncrease) ||
        !m_decrease.Create(QString(), this, ID_COUNTER_DECREASE, kImageCounterDecrease))
        return -1;
    // Runs after the buttons exist, because UpdateKindButtons stops at the first button that has
    // no window yet.
    UpdateKindButtons();
    // The frequency field starts hidden (no WS_VISIBLE); UpdateFrequencyField shows it only when
    // the frequency stands still.
    if (!m_count.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 80, 20), this, IDC_COUNTER_COUNT) ||
        !m_incStep.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 30, 20), this, IDC_COUNTER_INC_STEP) ||
        !m_decStep.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 30, 20), this, IDC_COUNTER_DEC_STEP) ||
        !m_frequency.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 80, 20), this, IDC_COUNTER_FREQUENCY))
        return -1;
    // The buttons show pictures and the labels are painted: both named here.
    const char* const kindNames[4] = {"Count Up Timer", "Count Down Timer", "Alarm Timer", "No Timer"};
    for (int i = 0; i < 4; ++i)
        m_kindButtons[size_t(i)].setAccessibleName(QString::fromLatin1(kindNames[i]));
    m_increase.setAccessibleName(QStringLiteral("Increase"));
    m_decrease.setAccessibleName(QStringLiteral("Decrease"));
    SetFieldName(&m_count, QStringLiteral("Count"));
    SetFieldName(&m_incStep, QStringLiteral("Increase Step"));
    SetFieldName(&m_decStep, QStringLiteral("Decrease Step"));
    SetFieldName(&m_frequency, QStringLiteral("Frequency:"));
    // The frequency is worked out from the laps; it is never typed.
    m_frequency.SetReadOnly(TRUE);
    m_count.SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The half beyond the limit lets a typed 999999999 pass the range check; the steps take 0 to
    // 999 in at most three characters.
    SetRange(m_count, true, -999999999.5, 999999999.5, 0);
    SetRange(m_incStep, false, 0, 999, 3);
    SetRange(m_decStep, false, 0, 999, 3);
    // The flag makes the change notifications from these two texts return early in ReadSteps
    // instead of writing the same steps back as a user edit.
    m_bFilling = true;
    m_incStep.SetWindowText(QString::number(Model().GetLapIncrement()));
    m_decStep.SetWindowText(QString::number(Model().GetLapDecrement()));
    m_bFilling = false;
    ShowCount();
    LayoutControls(1);
    return 0;
}

void CAdvCounterWnd::UpdateKindButtons()
{
    // Returns, rather than skipping, at the first button without a window, leaving the later
    // buttons untouched.
    for (size_t i = 0; i < m_kindButtons.size(); ++i) {
        CCustomButton& button = m_kindButtons[i];
        if (!button.IsWindow())
            return;
        button.m_nImageRow = CounterKindImage(kKindButtons[i].kind, GetWndKind());
        button.Invalidate();
    }
}

int CAdvCounterWnd::Activate(int focusFirst)
{
    (void)focusFirst;
    // The argument is ignored: a counter always activates with 0.
    return CTimerWnd::Activate(0);
}

// The field's number is truncated to int; before the field exists the count reads 0.
int CAdvCounterWnd::GetCount() const { return m_count.IsWindow() ? int(m_count.GetNumber()) : 0; }

QString CAdvCounterWnd::CountText(const CMsTime* at) const
{
    // Gives e.g. "Count = 12"; only count-up and count-down kinds append ", Freq = ..." because
    // only they have a running duration to divide by.
    QString text = QString::asprintf("Count = %d", Model().GetLapCount(u' '));
    const int kind = GetWndKind();
    if (kind == KIND_COUNT_UP || kind == KIND_COUNT_DOWN) {
        QString freq;
        Model().GetFrequency(at, Model().GetLapCount(u' '), &freq);
        text += QStringLiteral(", Freq = ") + freq;
    }
    return text;
}

void CAdvCounterWnd::AppendNotificationDetails(QString& text) const
{
    text += QStringLiteral(", ") + CountText(&Model().GetShownTime());
}

void CAdvCounterWnd::FillListCells(CKestrumListEntry& row)
{
    if (!m_count.IsWindow())
        return;
    // Grows the row to two cells so both indices exist; a longer row keeps its extra cells.
    if (row.m_cells.size() < 2)
        row.m_cells.resize(2);
    switch (GetWndKind()) {
    case KIND_COUNT_UP: row.m_cells[0] = QStringLiteral("Count Up Counter"); break;
    case KIND_COUNT_DOWN: row.m_cells[0] = QStringLiteral("Count Down Counter"); break;
    case KIND_ALARM: row.m_cells[0] = QStringLiteral("Alarm Counter"); break;
    // Covers the no-timer kind and anything else.
    default: row.m_cells[0] = QStringLiteral("Counter"); break;
    }
    row.m_cells[1] = CountText();
}

void CAdvCounterWnd::ShowCount()
{
    if (!m_count.IsWindow())
        return;
    // Set while the field is filled so that its own edit notification does not come back through
    // CommitTypedCount as a typed count.
    m_bFilling = true;
    m_nShownCount = Model().GetLapCount(u' ');
    m_count.ShowCount(m_nShownCount);
    m_bFilling = false;
    UpdateFrequencyField();
    RefreshListEntry();
}

void CAdvCounterWnd::RecordAdded(CLapData* record)
{
    CTimerWnd::RecordAdded(record);
    // The field is rewritten only when the count actually moved, so laps of other keys leave it
    // alone.
    if (Model().GetLapCount(u' ') != m_nShownCount)
        ShowCount();
}

void CAdvCounterWnd::LapsChanged()
{
    CTimerWnd::LapsChanged();
    if (Model().GetLapCount(u' ') != m_nShownCount)
        ShowCount();
}

QString CAdvCounterWnd::FrequencyText() const
{
    QString freq;
    Model().GetFrequency(&Model().GetShownTime(), Model().GetLapCount(u' '), &freq);
    return freq;
}

bool CAdvCounterWnd::FrequencyFieldShown() const
{
    const CTimerModel& m = Model();
    // While the timer is not playing the frequency stands still and the field shows it; while it
    // plays the text is painted into the frame on each tick instead.
    if (m.GetState() != TIMER_PLAYING)
        return true;
    // A count-down that has reached its whole duration stands still too.
    return m.GetKind() == KIND_COUNT_DOWN && m.GetCountDownTimes(m.GetShownTime(), true).toFinal.TotalMilliseconds() <= 0;
}

// Where the painted frequency text goes: the field's rectangle, its top
// 2 px lower and its right edge 2 px to the left.
static CRect FrequencyTextRect(const CWnd& field, const CWnd& owner)
{
    CRect r = field.GetWindowRect();
    owner.ScreenToClient(&r);
    r.top += 2;
    r.right -= 2;
    return r;
}

void CAdvCounterWnd::UpdateFrequencyField()
{
    if (!m_frequency.IsWindow())
        return;
    if (FrequencyFieldShown()) {
        m_paintedFrequency.reset(); // the field covers the painted text
        m_frequency.SetWindowText(FrequencyText());
        if (!m_frequency.IsWindowVisible())
            m_frequency.ShowWindow(SW_SHOWNA);
        return;
    }
    if (m_frequency.IsWindowVisible())
        m_frequency.ShowWindow(SW_HIDE);
    // A tick that leaves the frequency as it stands on screen repaints none of it.
    if (m_paintedFrequency && *m_paintedFrequency == FrequencyText())
        return;
    const CRect r = FrequencyTextRect(m_frequency, *this);
    // FALSE: no erase; ComposeFrame paints the text into the frame.
    InvalidateRect(&r, FALSE);
}

void CAdvCounterWnd::DisplayChanged(bool refreshListRow)
{
    CTimerWnd::DisplayChanged(refreshListRow);
    // ShowCount updates the frequency itself, so only one of the two runs.
    if (m_count.IsWindow() && Model().GetLapCount(u' ') != m_nShownCount)
        ShowCount();
    else
        UpdateFrequencyField();
}

void CAdvCounterWnd::ComposeFrame(const CSize* size)
{
    CTimerWnd::ComposeFrame(size);
    // Painting happens only while the field is hidden.
    if (m_imgFrame.isNull() || !m_frequency.IsWindow() || FrequencyFieldShown())
        return;
    QPainter p(&m_imgFrame);
    // Clips to the compose region when there is one; an empty region paints unclipped.
    if (!ComposeRegion().isEmpty())
        p.setClipRegion(ComposeRegion());
    p.setFont(CounterLabelFont(true));
    p.setPen(KitQColor(kCounterLabelColour));
    const CRect r = FrequencyTextRect(m_frequency, *this);
    const QRect area(r.left, r.top, r.Width(), r.Height());
    const QString text = FrequencyText();
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    // On screen once a paint covers the whole of it (what is out of sight
    // is painted afresh when it comes into sight).
    const QRegion covered = PaintRegion() + (QRegion(rect()) - visibleRegion());
    // The text is remembered only when this paint covered its whole area, counting what is out of
    // sight as covered; after a partial paint UpdateFrequencyField would otherwise skip a repaint
    // still needed.
    if (IsPainting() && covered.intersected(area) == QRegion(area))
        m_paintedFrequency = text;
}

void CAdvCounterWnd::Step(bool up)
{
    // The model adds the increase step when (up XOR reverse) holds.
    Model().RecordLapKey(u' ', up);
    MarkModified(MOD_VALUE_CHANGED);
    // Each step marks the document changed and refreshes the field, frequency and list row.
    ShowCount();
}

bool CAdvCounterWnd::HandleCounterKey(UINT key, bool shift, bool ctrlOrAlt, bool repeat)
{
    // Ctrl and Alt combinations are left to menus and accelerators.
    if (ctrlOrAlt)
        return false;
    // Keys typed into a text field (its own title, a pane's note) stay there.
    if (!OwnsKeyboard())
        return false;
    const CTimerModel& m = Model();
    // Only timer kinds lock: a no-timer counter always counts. A locking counter refuses keys
    // while paused, waiting or ended.
    const bool locked = m.LocksLapKeys() && GetWndKind() != KIND_NO_TIMER &&
                        (m.GetState() == TIMER_PAUSED || m.GetState() == TIMER_WAITING || m.GetState() == TIMER_ENDED);
    switch (key) {
    case VK_UP:
    case VK_SPACE:
    case VK_PRIOR:
        // Shift reverses the key: Shift+Up counts down. Locked or auto-repeated presses are still
        // consumed, so holding a key counts only once.
        if (!locked && !repeat)
            Model().RecordLapKey(u' ', !shift), MarkModified(MOD_VALUE_CHANGED), ShowCount();
        return true;
    case VK_DOWN:
    case VK_NEXT:
        if (!locked && !repeat)
            Model().RecordLapKey(u' ', shift), MarkModified(MOD_VALUE_CHANGED), ShowCount();
        return true;
    case 'B':
    // Both keys read the count aloud.
    case VK_OEM_PERIOD: SpeakCount(); return true;
    default: return false;
    }
}

void CAdvCounterWnd::SpeakCount()
{
    // The voice is made once on first use; if that fails it is not tried again.
    if (!m_voice && !m_bVoiceTried) {
        m_bVoiceTried = true;
        m_voice = SpeechVoice::Create();
    }
    // Without a voice the key is still taken and nothing is spoken.
    if (m_voice && m_voice->IsDone())
        m_voice->Speak(QString::number(Model().GetLapCount(u' ')));
}

void CAdvCounterWnd::CommitTypedCount()
{
    // Edits made by ShowCount itself, or before the field exists, are not user input.
    if (m_bFilling || !m_count.IsWindow())
        return;
    const double v = m_count.GetNumber();
    // Clamped, then truncated toward zero: 12.7 becomes 12 and 2e9 becomes 999999999.
    const int typed = int(std::clamp(v, double(-kCountLimit), double(kCountLimit)));
    // An unchanged count adds no record and does not mark the document.
    if (typed == Model().GetLapCount(u' '))
        return;
    std::array<int, LAP_KEY_TABLE_SIZE> counts = Model().GetLapCounts();
    // Only the space key's slot (index 0) is replaced; the other keys keep their counts.
    counts[0] = typed;
    Model().SetLapCounts(counts);
    // A no-timer counter has no clock, so the record takes the wall time; other kinds take the
    // time on their display.
    const CMsTime at = GetWndKind() == KIND_NO_TIMER ? CMsTime::Now() : Model().GetShownTime();
    // A lap record for the space key carrying the typed count, so history shows the jump.
    Model().AddRecord(u' ', at, LAP_KIND_LAP, true, typed);
    MarkModified(MOD_VALUE_CHANGED);
    ShowCount();
}

void CAdvCounterWnd::SetTimerKind(int kind)
{
    // The same kind or a kind outside count up to no timer does nothing.
    if (kind == GetWndKind() || kind < KIND_COUNT_UP || kind > KIND_NO_TIMER)
        return;
    // The old timer is stopped and its laps cleared before the kind changes, so nothing recorded
    // under the old kind survives into the new one.
    Model().SetState(TIMER_NONE, true);
    MarkModified(MOD_VALUE_CHANGED);
    Model().ClearLaps();
    SetTypeAndKind(WT_COUNTER, kind);
    Model().SetKind(kind);
    Model().SetStartTime(CMsTime::Now());
    if (kind == KIND_ALARM) {
        // The alarm is set again from now: a time that passed while the
        // counter was of another kind is over and does not go off.
        if (Model().GetAlarmTime().seconds == 0) {
            Model().SetAlarm(CMsTime::Now(), nullptr);
        } else {
            const std::array<int, 7> weekdays = Model().GetWeekdays();
            Model().SetAlarm(Model().GetAlarmTime(), Model().RepeatsOnWeekdays() ? weekdays.data() : nullptr);
        }
    }
    Reset();
    // A no-timer counter has nothing to tick; every other kind gets its tick armed again.
    if (kind == KIND_NO_TIMER)
        Model().KillTick();
    else
        Model().ArmTick();
    Model().UpdateTexts();
    UpdateKindButtons();
    ShowCount();
    LayoutControls(1);
    // The settings pane shows the bar of the new kind.
    IToolWindowFrame* frame = GetToolWindowFrame();
    // Only the frame's current window owns the settings pane, so only then does the pane switch to
    // the new kind's bar.
    if (frame && frame->GetCurrentWindow() == this) {
        if (CKestrumPane* pane = frame->GetSettingsPane())
            pane->ShowBar(GetSettingsBarId());
        ShowSettingsBar(1);
    }
}

void CAdvCounterWnd::SetCounterOptions(bool lock, bool reverse)
{
    CTimerModel& m = Model();
    // The document is marked only on an actual change, while the options are set either way.
    if (m.LocksLapKeys() != lock || m.ReversesLapKeys() != reverse)
        MarkModified(MOD_VALUE_CHANGED);
    m.SetLapKeyOptions(lock, reverse);
}

void CAdvCounterWnd::ReadSteps()
{
    if (m_bFilling)
        return;
    // toInt gives 0 for empty or non-numeric text, so clearing a step field makes that step 0.
    const int inc = m_incStep.GetWindowText().toInt();
    const int dec = m_decStep.GetWindowText().toInt();
    if (inc != Model().GetLapIncrement() || dec != Model().GetLapDecrement())
        MarkModified(MOD_VALUE_CHANGED);
    Model().SetLapSteps(inc, dec);
}

void CAdvCounterWnd::LayoutControls(int redraw)
{
    // The base lays out without redrawing; the redraw comes at the end, once the counter's own
    // parts are placed.
    CTimerWnd::LayoutControls(0);
    if (!m_count.IsWindow())
        return;
    // The timer's display keeps its right edge at its own width; the
    // counter takes the room to its left.
    m_rcContent.left = m_rcContent.right - kCounterDisplayWidth;
    const CRect display = m_rcContent;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    const bool expanded = GetExpandState() == EXPAND_FULL;
    // Tab follows the fields as they stand: the count first when expanded,
    // left to right in the one row when compact; the title last.
    CTabOrderList& order = FocusOrder();
    // Rebuilt on each layout because the field order differs between the two states.
    order.RemoveAll();
    if (expanded) {
        for (QWidget* field : {static_cast<QWidget*>(&m_count), static_cast<QWidget*>(&m_decStep),
                               static_cast<QWidget*>(&m_incStep), static_cast<QWidget*>(&m_frequency)})
            order.Add(field);
    } else {
        for (QWidget* field : {static_cast<QWidget*>(&m_decStep), static_cast<QWidget*>(&m_count),
                               static_cast<QWidget*>(&m_incStep), static_cast<QWidget*>(&m_frequency)})
            order.Add(field);
    }
    order.Add(GetTitleField());
    if (expanded) {
        // The counter area runs from x 10 to 78 px left of the display; the 58 px kind column sits
        // between, 10 px from each.
        m_rcCounter = CRect(10, display.top, display.left - 78, display.bottom);
        m_rcKindColumn = CRect(display.left - 68, display.top, display.left - 10, display.bottom);
        // Bottom-up: no timer, count down, alarm, count up.
        const int above[4] = {108, 56, 82, 30};
        for (size_t i = 0; i < m_kindButtons.size(); ++i) {
            m_kindButtons[i].SetWindowPos(nullptr, display.left - 64, display.bottom - above[i], 50, 20, flags);
            m_kindButtons[i].ShowWindow(SW_SHOWNA);
        }
        m_count.SetBold(0);
        if (QLineEdit* edit = m_count.GetLineEdit())
            edit->setFont(g_fontLarge.GetQFont());
        const int x = m_rcCounter.left, y = m_rcCounter.top, w = m_rcCounter.Width();
        // Widths are held at 0 or more so a narrow window gives no negative size.
        m_count.SetWindowPos(nullptr, x + 10, y + 10, std::max(0, w - 20), 30, flags);
        m_decrease.SetWindowPos(nullptr, x + 10, y + 50, 40, 20, flags);
        m_decStep.SetWindowPos(nullptr, x + 60, y + 50, 40, 20, flags);
        // The increase step and button are aligned to the area's right, 10 px in.
        m_incStep.SetWindowPos(nullptr, x + w - 100, y + 50, 40, 20, flags);
        m_increase.SetWindowPos(nullptr, x + w - 50, y + 50, 40, 20, flags);
        // Just under the painted "Frequency:" label, which ends at y + 100.
        m_frequency.SetWindowPos(nullptr, x + 10, y + 105, std::max(0, w - 20), 20, flags);
    } else {
        m_rcCounter = CRect(10, display.top, display.left - 10, display.bottom);
        m_rcKindColumn = CRect();
        for (CCustomButton& button : m_kindButtons)
            button.ShowWindow(SW_HIDE);
        m_count.SetBold(1);
        // One row, left to right, 10 pixels apart.
        const int countWidth = std::max(0, m_rcCounter.Width() - 200);
        const CWndLayout::Item row[5] = {{&m_decrease, 0, 40},
                                         {&m_decStep, 10, 30},
                                         {&m_count, 10, countWidth},
                                         {&m_incStep, 10, 30},
                                         {&m_increase, 10, 40}};
        // Compact row 0 puts the whole row at y 44 to 64.
        m_layout.LayoutRow(EXPAND_COMPACT, 0, row, 5);
        const CRect count = m_count.GetWindowRect();
        CPoint topLeft = count.TopLeft();
        ScreenToClient(&topLeft);
        // The frequency sits under the count with the same left edge and width, at y 68.
        m_frequency.SetWindowPos(nullptr, topLeft.x, 68, count.Width(), 20, flags);
    }
    m_paintedFrequency.reset(); // its place may have moved
    UpdateFrequencyField();
    m_increase.ShowWindow(SW_SHOWNA);
    m_decrease.ShowWindow(SW_SHOWNA);
    if (redraw) {
        RebuildBackBuffer(0);
        Invalidate();
    }
}

int CAdvCounterWnd::RebuildBackBuffer(int redraw)
{
    // Nothing is drawn over a back buffer the base failed to build.
    if (!CTimerWnd::RebuildBackBuffer(0))
        return 0;
    if (!m_rcCounter.IsRectEmpty() && !m_imgBack.isNull()) { // laid out, and a buffer to draw in
        QPainter p(&m_imgBack);
        DrawShade(p, 200, m_rcCounter.left, m_rcCounter.top, m_rcCounter.right, m_rcCounter.bottom);
        if (GetExpandState() == EXPAND_FULL && !m_rcKindColumn.IsRectEmpty()) {
            DrawShade(p, 200, m_rcKindColumn.left, m_rcKindColumn.top, m_rcKindColumn.right, m_rcKindColumn.bottom);
            const QFont font = CounterLabelFont(false);
            p.setFont(font);
            p.setPen(KitQColor(kCounterLabelColour));
            const int h = QFontMetrics(font).height();
            // The label's bottom is at top + 100, just above the frequency field at top + 105.
            p.drawText(QRect(m_rcCounter.left, m_rcCounter.top + 100 - h, m_rcCounter.Width(), h),
                       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QStringLiteral("Frequency:"));
            const CRect display = GetContentRect();
            // "Timer:" is centred across the span from the counter area's right edge to the
            // content rectangle's left, over the kind column.
            p.drawText(QRect(m_rcCounter.right, m_rcCounter.top + 6, display.left - m_rcCounter.right, 50),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Timer:"));
        }
    }
    if (redraw)
        RepaintWhole();
    return 1;
}

bool CAdvCounterWnd::SaveRecords(CControlFile& file, QString* error)
{
    if (!CTimerWnd::SaveRecords(file, error))
        return false;
    // Written after the timer's own records, in the order LoadRecords reads them: count, lock,
    // reverse, increase, decrease.
    const int32_t count = Model().GetLapCount(u' ');
    const uint8_t lock = uint8_t(Model().LocksLapKeys()), reverse = uint8_t(Model().ReversesLapKeys());
    const int32_t inc = Model().GetLapIncrement(), dec = Model().GetLapDecrement();
    const bool ok =
        file.AddData(&count, CF_TYPE_INT, KEY_COUNTER_COUNT) && file.AddData(&lock, CF_TYPE_BYTE, KEY_COUNTER_LOCK) &&
        file.AddData(&reverse, CF_TYPE_BYTE, KEY_COUNTER_REVERSE) &&
        file.AddData(&inc, CF_TYPE_INT, KEY_COUNTER_INCREASE) && file.AddData(&dec, CF_TYPE_INT, KEY_COUNTER_DECREASE);
    // Any failed write is turned into the error result by RecordFailure.
    return ok || RecordFailure(file, false, error);
}

bool CAdvCounterWnd::LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error)
{
    if (!CTimerWnd::LoadRecords(file, progressDialog, error))
        return false;
    // The && chain stops at the first missing record, so the records after it keep these defaults.
    // The values read are applied anyway before the failure is reported.
    int32_t count = 0, inc = 1, dec = 1;
    uint8_t lock = 0, reverse = 0;
    const bool ok =
        file.GetData(&count, CF_TYPE_INT, KEY_COUNTER_COUNT) && file.GetData(&lock, CF_TYPE_BYTE, KEY_COUNTER_LOCK) &&
        file.GetData(&reverse, CF_TYPE_BYTE, KEY_COUNTER_REVERSE) &&
        file.GetData(&inc, CF_TYPE_INT, KEY_COUNTER_INCREASE) && file.GetData(&dec, CF_TYPE_INT, KEY_COUNTER_DECREASE);
    // Record 1400 sets the space bar's lap count, the counter's count; values are held within their ranges.
    std::array<int, LAP_KEY_TABLE_SIZE> counts = Model().GetLapCounts();
    counts[0] = std::clamp(int(count), -kCountLimit, kCountLimit);
    Model().SetLapCounts(counts);
    Model().SetLapKeyOptions(lock != 0, reverse != 0);
    Model().SetLapSteps(std::clamp(int(inc), 0, 999), std::clamp(int(dec), 0, 999));
    // Before creation there are no step fields to fill; OnCreate fills them from the model
    // instead.
    if (m_incStep.IsWindow()) {
        m_bFilling = true;
        m_incStep.SetWindowText(QString::number(Model().GetLapIncrement()));
        m_decStep.SetWindowText(QString::number(Model().GetLapDecrement()));
        m_bFilling = false;
    }
    ShowCount();
    return ok || RecordFailure(file, true, error);
}

BOOL CAdvCounterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_COUNTER_INCREASE:
    case ID_COUNTER_DECREASE:
        // The buttons take no focus: a count being typed in the field keeps
        // it, and is taken first, so that the step starts from it.
        if (CMainFrame* frame = GetMainFrame())
            frame->CommitFocusedEntry();
        // Increase when exactly one of "increase button" and "reverse" holds: with reverse set,
        // the increase button counts down.
        Model().RecordLapKey(u' ', (id == ID_COUNTER_INCREASE) != Model().ReversesLapKeys());
        MarkModified(MOD_VALUE_CHANGED);
        ShowCount();
        return TRUE;
    case ID_COUNTER_KIND_UP:
    case ID_COUNTER_KIND_DOWN:
    case ID_COUNTER_KIND_ALARM:
    // Command offset 0 to 3 becomes kind 1 to 4.
    case ID_COUNTER_KIND_NONE: SetTimerKind(int(id - ID_COUNTER_KIND_UP) + 1); return TRUE;
    case IDC_COUNTER_INC_STEP:
    case IDC_COUNTER_DEC_STEP:
        // Only text changes of the step fields are handled here; their other notifications go to
        // the base.
        if (HIWORD(wParam) == EN_CHANGE) {
            ReadSteps();
            return TRUE;
        }
        break;
    default: break;
    }
    return CTimerWnd::OnCommand(wParam, lParam);
}

BOOL CAdvCounterWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        CWnd* focus = CWnd::GetFocus();
        // While a count or step field has focus, keys are left to it so digits and arrows edit the
        // text.
        const bool inField = focus && (focus == &m_count || m_count.IsChild(focus) || focus == &m_incStep ||
                                       m_incStep.IsChild(focus) || focus == &m_decStep || m_decStep.IsChild(focus));
        // The high bit of GetKeyState means the key is down; bit 30 of lParam means it was already
        // down, an auto-repeat.
        if (!inField && HandleCounterKey(UINT(msg->wParam), GetKeyState(VK_SHIFT) & 0x8000,
                                         (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000),
                                         (msg->lParam & (1 << 30)) != 0))
            return TRUE;
    }
    return CTimerWnd::PreTranslateMessage(msg);
}

void CAdvCounterWnd::OnClick()
{
    CTimerWnd::OnClick();
    CWnd* focus = CWnd::GetFocus();
    // A click takes focus from a child field back to the window, so the next keys count instead of
    // editing.
    if (focus && IsChild(focus))
        SetFocus();
}

LRESULT CAdvCounterWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The count field posts this once its text is edited; the typed value becomes the new count.
    if (msg == WM_COUNTER_EDITED) {
        CommitTypedCount();
        return 0;
    }
    return CTimerWnd::WindowProc(msg, wParam, lParam);
}

void RegisterCounterWindows(CAppSettings& settings, TimerWndConnector connect)
{
    WndClassEntry entry;
    // settings is held by reference, so it has to outlive the registration; connect is copied into
    // the function.
    entry.create = [connect, &settings](int kind) -> CBaseWnd* {
        // Kinds outside count up to no timer make no window.
        if (kind < KIND_COUNT_UP || kind > KIND_NO_TIMER)
            return nullptr;
        auto* wnd = new CAdvCounterWnd(kind, settings);
        if (connect)
            connect(*wnd);
        return wnd;
    };
    // A new counter with its start flag presets its clock; its timer then
    // waits, quietly reset.
    entry.prepareNew = [](CBaseWnd* w, bool startTimer) {
        auto* t = dynamic_cast<CAdvCounterWnd*>(w);
        if (!t)
            return;
        if (startTimer)
            StartNewTimer(*t);
        // Runs after StartNewTimer so that the timer is left waiting.
        t->Model().ResetState(false);
    };
    entry.clearLaps = [](CBaseWnd* w) {
        if (auto* t = dynamic_cast<CAdvCounterWnd*>(w)) {
            const bool hadRecords = !t->Model().GetRecords().empty();
            t->Model().ClearLaps();
            // Only a counter that had records is marked changed.
            if (hadRecords)
                t->MarkModified(MOD_LAP_RECORDED);
        }
    };
    // The return value is not checked; the counter type is within the range Register accepts.
    WndFactory::Register(WT_COUNTER, entry);
}
