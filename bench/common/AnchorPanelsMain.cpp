// The memory benchmark's anchor process for a full sheet: the bare main
// window of anchor_mainwindow (Qt alone, a menu bar, 1600x1000) holding a
// scroll area of framed panels the size of a count-down, in rows of four, each
// with as many fields as the program's window in its place. The arguments are
// the panels' field counts, one a panel. Shows the window until ended.
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* m : {"&File", "&Edit", "&View", "&Help"})
        window.menuBar()->addMenu(m)->addAction("Item");
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    auto* grid = new QGridLayout(content);
    const QStringList counts = app.arguments().mid(1);
    for (int i = 0; i < counts.size(); ++i) {
        auto* panel = new QFrame(content);
        panel->setFrameShape(QFrame::Box);
        panel->setFixedSize(331, 102);
        auto* fields = new QGridLayout(panel);
        const int n = counts[i].toInt();
        for (int k = 0; k < n; ++k)
            fields->addWidget(new QLineEdit(QStringLiteral("%1) Count Down Timer").arg(i + 1), panel), k / 4, k % 4);
        grid->addWidget(panel, i / 4, i % 4);
    }
    area->setWidget(content);
    window.setCentralWidget(area);
    window.resize(1600, 1000);
    window.show();
    return app.exec();
}
