// The bare main window that the start-up benchmark starts as its anchor: Qt
// alone, so the process loads and links what any Qt program must and nothing
// of Kestrum's. Shows a 1600x1000 main window with a menu bar until ended.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* m : {"&File", "&Edit", "&View", "&Help"})
        window.menuBar()->addMenu(m)->addAction("Item");
    window.resize(1600, 1000);
    window.show();
    return app.exec();
}
