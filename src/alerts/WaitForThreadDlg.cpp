#include "alerts/WaitForThreadDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CWaitForThreadDlg::CWaitForThreadDlg(int total, std::function<int()> runningCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_total(total), m_runningCount(std::move(runningCount))
{
    auto* text = new QLabel(QStringLiteral("Waiting for email/text message notifications to finish sending..."), this);
    m_progress = new QLabel(this);
    m_progress->setObjectName("progress");
    m_cancel = new QPushButton(QStringLiteral("Cancel Sending"), this);
    m_cancel->setObjectName("cancelSending");
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(CancelSending); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    column->addLayout(row);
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
    if (running == 0)
        accept();
}
