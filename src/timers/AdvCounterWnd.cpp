#include "timers/AdvCounterWnd.h"

#include "foundation/ControlFile.h"
#include "foundation/KestrumMessages.h"
#include "controls/Validators.h"
#include "platform/system/UiServices.h"
#include "shell/SheetHost.h"
#include "shell/WndFactory.h"

namespace {

const char* const kKindTexts[4] = {"Up", "Down", "Alarm", "None"};
constexpr int kCountLimit = 999999999;
constexpr int kDisplayWidth = 252;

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

int CounterBarId(int kind)
{
    switch (kind) {
    case 1:
        return 368;
    case 2:
        return 369;
    case 3:
        return 455;
    case 4:
        return 378;
    default:
        return 0;
    }
}

CAdvCounterWnd::CAdvCounterWnd(int kind) : CTimerWnd(kind)
{
    m_strCaption = QStringLiteral("Counter");
    SetTypeAndKind(WND_TYPE_COUNTER, kind);
    Model().m_nWndType = WND_TYPE_COUNTER;
}

int CAdvCounterWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CTimerWnd::OnCreate(cs) == -1)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (!m_kindButtons[size_t(i)].Create(QString::fromLatin1(kKindTexts[i]), WS_CHILD, CRect(0, 0, 50, 20), this,
                                             ID_COUNTER_KIND_UP + UINT(i)))
            return -1;
    if (!m_increase.Create(QStringLiteral("+"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), this, ID_COUNTER_INCREASE) ||
        !m_decrease.Create(QStringLiteral("-"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), this, ID_COUNTER_DECREASE))
        return -1;
    if (!m_count.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 80, 20), this, IDC_COUNTER_COUNT) ||
        !m_incStep.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 30, 20), this, IDC_COUNTER_INC_STEP) ||
        !m_decStep.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 30, 20), this, IDC_COUNTER_DEC_STEP) ||
        !m_frequency.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 80, 20), this, IDC_COUNTER_FREQUENCY))
        return -1;
    SetRange(m_count, true, -999999999.5, 999999999.5, 0);
    SetRange(m_incStep, false, 0, 999, 3);
    SetRange(m_decStep, false, 0, 999, 3);
    m_bFilling = true;
    m_incStep.SetWindowText(QString::number(Model().m_nLapIncrement));
    m_decStep.SetWindowText(QString::number(Model().m_nLapDecrement));
    m_bFilling = false;
    ShowCount();
    LayoutControls(1);
    return 0;
}

int CAdvCounterWnd::GetCount() const
{
    return m_count.IsWindow() ? int(m_count.GetNumber()) : 0;
}

QString CAdvCounterWnd::CountText() const
{
    QString text = QString::asprintf("Count = %d", Model().GetLapCount(u' '));
    const int kind = GetWndKind();
    if (kind == KIND_COUNT_UP || kind == KIND_COUNT_DOWN) {
        QString freq;
        Model().GetFrequency(nullptr, Model().GetLapCount(u' '), &freq);
        text += QStringLiteral(", Freq = ") + freq;
    }
    return text;
}

void CAdvCounterWnd::ShowCount()
{
    if (!m_count.IsWindow())
        return;
    m_bFilling = true;
    m_count.SetWindowText(QString::number(Model().GetLapCount(u' ')));
    m_bFilling = false;
    QString freq;
    Model().GetFrequency(nullptr, Model().GetLapCount(u' '), &freq);
    m_frequency.SetWindowText(freq);
}

void CAdvCounterWnd::Step(bool up)
{
    // The model adds the increase step when (up XOR reverse) holds.
    Model().RecordLapKey(u' ', up);
    MarkModified(MOD_VALUE_CHANGED);
    ShowCount();
}

bool CAdvCounterWnd::HandleCounterKey(UINT key, bool shift, bool ctrlOrAlt, bool repeat)
{
    if (ctrlOrAlt)
        return false;
    const CTimerModel& m = Model();
    const bool locked = m.m_nLockLapKeys && GetWndKind() != KIND_NO_TIMER &&
                        (m.m_nState == TIMER_PAUSED || m.m_nState == TIMER_WAITING || m.m_nState == TIMER_ENDED);
    switch (key) {
    case VK_UP:
    case VK_SPACE:
    case VK_PRIOR:
        if (!locked && !repeat)
            Model().RecordLapKey(u' ', !shift), MarkModified(MOD_VALUE_CHANGED), ShowCount();
        return true;
    case VK_DOWN:
    case VK_NEXT:
        if (!locked && !repeat)
            Model().RecordLapKey(u' ', shift), MarkModified(MOD_VALUE_CHANGED), ShowCount();
        return true;
    case 'B':
    case VK_OEM_PERIOD:
        SpeakCount();
        return true;
    default:
        return false;
    }
}

void CAdvCounterWnd::SpeakCount()
{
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
    if (m_bFilling || !m_count.IsWindow())
        return;
    const double v = m_count.GetNumber();
    const int typed = int(std::clamp(v, double(-kCountLimit), double(kCountLimit)));
    if (typed == Model().GetLapCount(u' '))
        return;
    std::array<int, LAP_KEY_TABLE_SIZE> counts = Model().m_lapCounts;
    counts[0] = typed;
    Model().SetLapCounts(counts);
    const CMsTime at = GetWndKind() == KIND_NO_TIMER ? CMsTime::Now() : Model().m_shownTime;
    Model().AddRecord(u' ', at, LAP_KIND_LAP, true, typed);
    MarkModified(MOD_VALUE_CHANGED);
    ShowCount();
}

void CAdvCounterWnd::SetTimerKind(int kind)
{
    if (kind == GetWndKind() || kind < KIND_COUNT_UP || kind > KIND_NO_TIMER)
        return;
    Model().SetState(TIMER_NONE, true);
    MarkModified(MOD_VALUE_CHANGED);
    Model().ClearLaps();
    SetTypeAndKind(WND_TYPE_COUNTER, kind);
    Model().m_nKind = kind;
    Model().SetStartTime(CMsTime::Now());
    if (kind == KIND_ALARM && Model().m_alarmTime.seconds == 0)
        Model().SetAlarm(CMsTime::Now(), nullptr);
    Reset();
    if (kind == KIND_NO_TIMER)
        Model().KillTick();
    else
        Model().ArmTick();
    Model().UpdateTexts();
    ShowCount();
    LayoutControls(1);
}

void CAdvCounterWnd::SetCounterOptions(bool lock, bool reverse)
{
    CTimerModel& m = Model();
    if (m.m_nLockLapKeys != int(lock) || m.m_nReverseLapKeys != int(reverse))
        MarkModified(MOD_VALUE_CHANGED);
    m.m_nLockLapKeys = lock ? 1 : 0;
    m.m_nReverseLapKeys = reverse ? 1 : 0;
}

void CAdvCounterWnd::ReadSteps()
{
    if (m_bFilling)
        return;
    const int inc = m_incStep.GetWindowText().toInt();
    const int dec = m_decStep.GetWindowText().toInt();
    if (inc != Model().m_nLapIncrement || dec != Model().m_nLapDecrement)
        MarkModified(MOD_VALUE_CHANGED);
    Model().m_nLapIncrement = inc;
    Model().m_nLapDecrement = dec;
}

CRect CAdvCounterWnd::DisplayRect() const
{
    CRect r = GetContentRect();
    r.left = std::max(r.left, r.right - kDisplayWidth);
    return r;
}

void CAdvCounterWnd::LayoutControls(int redraw)
{
    CTimerWnd::LayoutControls(0);
    if (!m_count.IsWindow())
        return;
    const bool expanded = GetExpandState() == EXPAND_FULL;
    // The kind buttons stand 64 px left of the display; the counter area ends 10 px left of it.
    const int right = std::max(220, DisplayRect().left - (expanded ? 14 : 10));
    for (int i = 0; i < 4; ++i) {
        m_kindButtons[size_t(i)].SetWindowPos(nullptr, right - 50, 30 + 24 * i, 50, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        m_kindButtons[size_t(i)].ShowWindow(expanded ? SW_SHOWNA : SW_HIDE);
    }
    const int areaRight = expanded ? right - 60 : right;
    const int countWidth = std::max(40, areaRight - 10 - 200);
    int x = 10;
    const int y = 44;
    m_decrease.SetWindowPos(nullptr, x, y, 40, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    x += 50;
    m_decStep.SetWindowPos(nullptr, x, y, 30, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    x += 40;
    m_count.SetWindowPos(nullptr, x, y, countWidth, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    m_frequency.SetWindowPos(nullptr, x, 68, countWidth, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    x += countWidth + 10;
    m_incStep.SetWindowPos(nullptr, x, y, 30, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    x += 40;
    m_increase.SetWindowPos(nullptr, x, y, 40, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    m_frequency.ShowWindow(SW_SHOWNA);
    if (redraw)
        Invalidate();
}

int CAdvCounterWnd::SaveRecords(CControlFile& file)
{
    const int base = CTimerWnd::SaveRecords(file);
    if (base > 0)
        return base;
    const int32_t count = Model().GetLapCount(u' ');
    const uint8_t lock = uint8_t(Model().m_nLockLapKeys), reverse = uint8_t(Model().m_nReverseLapKeys);
    const int32_t inc = Model().m_nLapIncrement, dec = Model().m_nLapDecrement;
    const bool ok = file.AddData(&count, CF_TYPE_INT, KEY_COUNTER_COUNT) && file.AddData(&lock, CF_TYPE_BYTE, KEY_COUNTER_LOCK) &&
                    file.AddData(&reverse, CF_TYPE_BYTE, KEY_COUNTER_REVERSE) &&
                    file.AddData(&inc, CF_TYPE_INT, KEY_COUNTER_INCREASE) && file.AddData(&dec, CF_TYPE_INT, KEY_COUNTER_DECREASE);
    return ok ? 0 : 1;
}

int CAdvCounterWnd::LoadRecords(CControlFile& file, CWnd* progressDialog)
{
    const int base = CTimerWnd::LoadRecords(file, progressDialog);
    if (base > 0)
        return base;
    int32_t count = 0, inc = 1, dec = 1;
    uint8_t lock = 0, reverse = 0;
    const bool ok = file.GetData(&count, CF_TYPE_INT, KEY_COUNTER_COUNT) && file.GetData(&lock, CF_TYPE_BYTE, KEY_COUNTER_LOCK) &&
                    file.GetData(&reverse, CF_TYPE_BYTE, KEY_COUNTER_REVERSE) &&
                    file.GetData(&inc, CF_TYPE_INT, KEY_COUNTER_INCREASE) && file.GetData(&dec, CF_TYPE_INT, KEY_COUNTER_DECREASE);
    // Record 1400 sets the space bar's lap count, the counter's count; values are held within their ranges.
    std::array<int, LAP_KEY_TABLE_SIZE> counts = Model().m_lapCounts;
    counts[0] = std::clamp(int(count), -kCountLimit, kCountLimit);
    Model().SetLapCounts(counts);
    Model().m_nLockLapKeys = lock ? 1 : 0;
    Model().m_nReverseLapKeys = reverse ? 1 : 0;
    Model().m_nLapIncrement = std::clamp(int(inc), 0, 999);
    Model().m_nLapDecrement = std::clamp(int(dec), 0, 999);
    if (m_incStep.IsWindow()) {
        m_bFilling = true;
        m_incStep.SetWindowText(QString::number(Model().m_nLapIncrement));
        m_decStep.SetWindowText(QString::number(Model().m_nLapDecrement));
        m_bFilling = false;
    }
    ShowCount();
    return ok ? 0 : 1;
}

BOOL CAdvCounterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_COUNTER_INCREASE:
        Model().RecordLapKey(u' ', Model().m_nReverseLapKeys == 0);
        MarkModified(MOD_VALUE_CHANGED);
        ShowCount();
        return TRUE;
    case ID_COUNTER_DECREASE:
        Model().RecordLapKey(u' ', Model().m_nReverseLapKeys != 0);
        MarkModified(MOD_VALUE_CHANGED);
        ShowCount();
        return TRUE;
    case ID_COUNTER_KIND_UP:
    case ID_COUNTER_KIND_DOWN:
    case ID_COUNTER_KIND_ALARM:
    case ID_COUNTER_KIND_NONE:
        SetTimerKind(int(id - ID_COUNTER_KIND_UP) + 1);
        return TRUE;
    case IDC_COUNTER_INC_STEP:
    case IDC_COUNTER_DEC_STEP:
        if (HIWORD(wParam) == EN_CHANGE) {
            ReadSteps();
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CTimerWnd::OnCommand(wParam, lParam);
}

BOOL CAdvCounterWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        CWnd* focus = CWnd::GetFocus();
        const bool inField = focus && (focus == &m_count || m_count.IsChild(focus) || focus == &m_incStep ||
                                       m_incStep.IsChild(focus) || focus == &m_decStep || m_decStep.IsChild(focus));
        if (!inField && HandleCounterKey(UINT(msg->wParam), GetKeyState(VK_SHIFT) & 0x8000,
                                         (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000),
                                         (msg->lParam & (1 << 30)) != 0))
            return TRUE;
    }
    return CTimerWnd::PreTranslateMessage(msg);
}

LRESULT CAdvCounterWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_EDIT_FOCUS_LOST) {
        CommitTypedCount();
        return 0;
    }
    return CTimerWnd::WindowProc(msg, wParam, lParam);
}

void RegisterCounterWindows()
{
    WndClassEntry entry;
    entry.create = [](int kind) -> CBaseWnd* {
        if (kind < KIND_COUNT_UP || kind > KIND_NO_TIMER)
            return nullptr;
        return new CAdvCounterWnd(kind);
    };
    entry.clearLaps = [](CBaseWnd* w) {
        if (auto* t = dynamic_cast<CAdvCounterWnd*>(w))
            t->Model().ClearLaps();
    };
    WndFactory::Register(WND_TYPE_COUNTER, entry);
}
