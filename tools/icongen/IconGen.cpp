// Writes the program's icon and its sheet files' icon as PNG files at the
// usual sizes into <out>/hicolor/<n>x<n>/{apps,mimetypes}/.
#include "shell/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrum_icongen <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString base = QStringLiteral("%1/hicolor/%2x%2").arg(out).arg(size);
        if (!QDir().mkpath(base + "/apps") || !QDir().mkpath(base + "/mimetypes")) return 1;
        if (!KestrumIconImage(size).save(base + "/apps/kestrum.png", "PNG")) return 1;
        if (!SheetFileIconImage(size).save(base + "/mimetypes/application-x-kestrum.png", "PNG")) return 1;
    }
    return 0;
}
