// Kestrum: a desktop program for laboratory bench work.
#include "shell/LoadErrDlg.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Halvoren Rovidizozo"));

    InstallDataLoadErrorDialog();

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Kestrum"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
