/*
 * Turns the Win32 button kinds into Qt widgets. OnCreate reads the BS_ type bits of the create
 * style and hosts a group box, check box, radio button or push button inside the CButton window.
 * The hosted button's clicks go to OnClicked, which keeps the plain kinds' state, checks and
 * unchecks automatic radio buttons across a ControlGroupOf run, and then sends BN_CLICKED.
 * SetCheck and GetCheck translate BST_ values to Qt check states without emitting signals.
 */
#include "platform/system/Button.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QPointer>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The face of a push button inside its frame: the platform's buttons draw
// their captions across all of it, so a short caption on a narrow button of
// a dialog template ("Play", "Stop") stays whole instead of losing its ends
// to the style's padding.
QRect PushCaptionRect(const QPushButton& button, const QStyleOptionButton& option)
{
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    return button.rect().adjusted(frame, frame, -frame, -frame);
}

class CFacePushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Draws the bevel, the caption and the focus frame one by one, so that only the caption's
    // rectangle is widened to the face inside the frame.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        p.drawControl(QStyle::CE_PushButtonBevel, option);
        QStyleOptionButton label = option;
        label.rect = PushCaptionRect(*this, option);
        p.drawControl(QStyle::CE_PushButtonLabel, label);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the base QStyleOption part (state, palette, rect), which is all the
            // focus primitive reads.
            focus.QStyleOption::operator=(option);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

} // namespace

CButton::CButton() = default;

BOOL CButton::Create(const QString& caption, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(caption, style, rect, parent, id);
}

int CButton::OnCreate(LPCREATESTRUCT cs)
{
    const DWORD kind = cs->style & BS_TYPEMASK;
    switch (kind) {
    case BS_GROUPBOX:
        // A group box sets no m_button and returns before the focus and click wiring, so GetCheck
        // reports unchecked, Click does nothing and CaptionRect is empty.
        m_group = new QGroupBox(cs->name);
        HostWidget(m_group);
        // The group box's window lets mouse clicks through to the controls it frames.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return 0;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(cs->name);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        m_button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(cs->name);
        // Exclusivity is kept by OnClicked over the WS_GROUP run, not by Qt's rule that groups
        // every radio button under one parent.
        radio->setAutoExclusive(false);
        m_button = radio;
        break;
    }
    default: {
        auto* push = new CFacePushButton(cs->name);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        // Only BS_DEFPUSHBUTTON is the default button; no push button takes that role just by
        // getting focus.
        push->setAutoDefault(false);
        m_button = push;
        break;
    }
    }
    // Only WS_TABSTOP buttons are reached with Tab; the others still take focus when clicked.
    m_button->setFocusPolicy((cs->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HostWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    return 0;
}

std::vector<CWnd*> ControlGroupOf(CWnd* member)
{
    CWnd* start = member;
    // Walks back to the nearest WS_GROUP sibling, or to the first sibling if there is none. With
    // A(WS_GROUP), B, C, D(WS_GROUP), member C starts at A and the group is A, B, C.
    while (!(start->GetStyle() & WS_GROUP)) {
        CWnd* prev = start->GetWindow(GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    std::vector<CWnd*> group;
    for (CWnd* w = start; w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (w != start && (w->GetStyle() & WS_GROUP))
            break;
        group.push_back(w);
    }
    return group;
}

namespace {

// The enabled automatic radio button chosen in `member`'s group, other than
// `member`; nullptr when there is none.
CButton* ChosenRadioBeside(CButton* member)
{
    for (CWnd* w : ControlGroupOf(member))
        if (auto* b = qobject_cast<CButton*>(w); b && b != member && b->GetButtonStyle() == BS_AUTORADIOBUTTON &&
                                                 b->GetCheck() == BST_CHECKED && b->IsWindowEnabled())
            return b;
    return nullptr;
}

} // namespace

bool CButton::eventFilter(QObject* watched, QEvent* e)
{
    // (The hosted button's events come here first.) Tab into a group of
    // automatic radio buttons lands on the one chosen, wherever the group's
    // tab stop is. The focus moves once this change of focus is over.
    if (watched == m_button && e->type() == QEvent::FocusIn && GetButtonStyle() == BS_AUTORADIOBUTTON &&
        GetCheck() != BST_CHECKED) {
        // Only Tab and Backtab are redirected; a click or a programmatic focus lands where it was
        // aimed.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        CButton* chosen = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ? ChosenRadioBeside(this)
                                                                                           : nullptr;
        if (chosen)
            QMetaObject::invokeMethod(
                this, [chosen = QPointer<CButton>(chosen)] {
                    // The QPointer is null if the chosen button was destroyed before the queued
                    // call ran.
                    if (chosen)
                        chosen->SetFocus();
                },
                Qt::QueuedConnection);
    }
    return CWnd::eventFilter(watched, e);
}

void CButton::OnClicked()
{
    const DWORD kind = GetButtonStyle();
    if (kind == BS_CHECKBOX || kind == BS_3STATE || kind == BS_RADIOBUTTON) {
        // The plain kinds leave their state to the owner.
        m_button->blockSignals(true);
        // Qt flips a checkable button before it emits clicked; for a two-state button, toggling
        // again with signals blocked restores the state it had before the click.
        m_button->toggle();
        m_button->blockSignals(false);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // The clicked button is checked first, and then every other automatic radio button in its
        // group is cleared; plain radio buttons in the group are left as they are.
        SetCheck(BST_CHECKED);
        // Clear the other automatic radio buttons of the group.
        for (CWnd* w : ControlGroupOf(this)) {
            auto* b = qobject_cast<CButton*>(w);
            if (b && b != this && b->GetButtonStyle() == BS_AUTORADIOBUTTON)
                b->SetCheck(BST_UNCHECKED);
        }
    }
    NotifyParent(BN_CLICKED);
}

int CButton::GetCheck() const
{
    auto* box = qobject_cast<QCheckBox*>(m_button);
    if (box)
        return box->checkState() == Qt::Checked            ? BST_CHECKED
               : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                           : BST_UNCHECKED;
    return m_button && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (!m_button)
        return;
    // Blocking signals keeps the change from emitting toggled or clicked, so no BN_CLICKED
    // follows.
    m_button->blockSignals(true);
    if (auto* box = qobject_cast<QCheckBox*>(m_button))
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    else if (m_button->isCheckable())
        m_button->setChecked(check == BST_CHECKED);
    m_button->blockSignals(false);
}

void CButton::SetWindowText(const QString& text)
{
    CWnd::SetWindowText(text);
    if (m_button)
        m_button->setText(text);
    if (m_group)
        m_group->setTitle(text);
}

QString CButton::GetWindowText() const { return CWnd::GetWindowText(); }

void CButton::Click()
{
    if (m_button)
        m_button->click();
}

QRect CButton::CaptionRect() const
{
    if (!m_button)
        return QRect();
    QStyleOptionButton option;
    option.initFrom(m_button);
    option.text = m_button->text();
    QRect r;
    if (qobject_cast<QCheckBox*>(m_button))
        r = m_button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, m_button);
    else if (qobject_cast<QRadioButton*>(m_button))
        r = m_button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, m_button);
    else if (auto* push = qobject_cast<QPushButton*>(m_button))
        r = PushCaptionRect(*push, option);
    // Subelement rectangles are measured in the hosted button's coordinates; offsetting by its
    // position puts them in the CButton's coordinates.
    return r.translated(m_button->pos());
}
