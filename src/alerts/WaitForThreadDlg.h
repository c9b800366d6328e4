#pragma once
// The shut-down wait: "Waiting for email/text message notifications to
// finish sending..." with a finished/total count, closing itself once every
// send thread has ended; "Cancel Sending" ends it at once.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class CWaitForThreadDlg : public QDialog {
public:
    enum { CancelSending = 2 };
    CWaitForThreadDlg(int total, std::function<int()> runningCount, QWidget* parent = nullptr);

    QString ProgressText() const;

private:
    void Poll();

    int m_total;
    std::function<int()> m_runningCount;
    int m_lastShown = -1;
    QLabel* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Runs the dialog modally: 1 once every thread has ended, 2 when the user
// cancelled sending.
int RunWaitForThreadDialog(int total, const std::function<int()>& runningCount);
