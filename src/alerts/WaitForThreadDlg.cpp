#include "alerts/WaitForThreadDlg.h"

#include "platform/system/Dialog.h"
#include "shell/DialogArt.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

// Places a child at a rectangle given in dialog units.
void Place(QWidget* child, int x, int y, int cx, int cy)
{
    child->setGeometry(CDialog::DialogToPixels(x, y, cx, cy).ToQRect());
}

} // namespace

CWaitForThreadDlg::CWaitForThreadDlg(int total, std::function<int()> runningCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_total(total), m_runningCount(std::move(runningCount))
{
    // A captionless popup of 323 x 65 dialog units: the program's picture at
    // the left, the text and the progress beside it, the button below them.
    const CRect frame = CDialog::DialogToPixels(0, 0, 323, 65);
    setFixedSize(frame.Width(), frame.Height());

    auto* picture = new QLabel(this);
    picture->setObjectName("picture");
    picture->setPixmap(QPixmap::fromImage(DialogPictureImage()));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(picture, 8, 8, 53, 49);
    auto* text = new QLabel(QStringLiteral("Waiting for email/text message notifications to finish sending..."), this);
    text->setObjectName("text");
    text->setTextFormat(Qt::PlainText);
    Place(text, 74, 8, 242, 15);
    m_progress = new QLabel(this);
    m_progress->setObjectName("progress");
    m_progress->setTextFormat(Qt::PlainText);
    Place(m_progress, 74, 26, 242, 8);
    m_cancel = new QPushButton(QStringLiteral("Cancel Sending"), this);
    m_cancel->setObjectName("cancelSending");
    Place(m_cancel, 191, 44, 125, 14);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(CancelSending); });

    // The send threads post nothing while the program closes, so the dialog
    // looks at them on its own.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CWaitForThreadDlg::Poll);
    timer->start(50);
    QTimer::singleShot(0, this, &CWaitForThreadDlg::Poll);
}

QString CWaitForThreadDlg::ProgressText() const { return m_progress->text(); }

void CWaitForThreadDlg::Poll()
{
    const int running = m_runningCount ? m_runningCount() : 0;
    if (running != m_lastShown) {
        m_lastShown = running;
        m_progress->setText(QStringLiteral("%1/%2").arg(m_total - running).arg(m_total));
        m_progress->repaint();
    }
    // Every send has ended. What one told (a failure, posted to the main
    // window before its thread ended) comes first: the dialog ends behind the
    // messages posted so far, and never while a box stands above it, which
    // ending the dialog would take away before the user has read it.
    if (running == 0 && QApplication::activeModalWidget() == this)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QApplication::activeModalWidget() == this)
                    accept();
            },
            Qt::QueuedConnection);
}

int RunWaitForThreadDialog(int total, const std::function<int()>& runningCount)
{
    CWaitForThreadDlg dlg(total, runningCount);
    return dlg.exec() == CWaitForThreadDlg::CancelSending ? 2 : 1;
}
