/*
 * Writes and removes the per-user desktop files for the program: a desktop entry, a
 * shared-mime-info package and PNG icons at every size in kIconSizes, all under UserDataHome().
 * RegisterDesktopIntegration takes the entry text from DesktopEntryText, which quotes the program
 * path with QuoteExecArgument. It writes that text and the MIME XML through WriteFile, then draws
 * each icon twice, once for the program and once for the file type, and last refreshes the desktop
 * caches. UnregisterDesktopIntegration walks RegisteredFiles(), which must name the same paths
 * that Register writes, and removes those that exist.
 */
#include "shell/DesktopIntegration.h"

#include "platform/base/SaveFile.h"
#include "shell/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Each size gives two PNG files, a program icon and a file-type icon, and both Register and
// RegisteredFiles loop over this array; the 8 sizes give 16 icon files.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The folder is made first; then Open, Write and Commit run in that order, and a failing step
// skips the later ones, so Commit runs only after a full write. The error text is set only when
// the caller passed a pointer.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot make the folder of %1").arg(path);
        return false;
    }
    CSaveFile f;
    if (!f.Open(path) || !f.Write(bytes.constData(), size_t(bytes.size())) || !f.Commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, f.ErrorString());
        return false;
    }
    return true;
}

// QProcess::execute waits for each tool and its exit code is dropped, so a failed refresh never
// makes Register or Unregister fail.
void RefreshCaches(const QString& home)
{
    // Fixed tools with fixed arguments; missing tools are no error.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
        QProcess::execute("update-mime-database", {home + "/mime"});
    if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty())
        QProcess::execute("update-desktop-database", {home + "/applications"});
}

} // namespace

// A '%' is always doubled, since it starts a field code in an Exec value; quoting follows only
// when the argument holds a reserved character. For example "50%" becomes 50%%, and a$b becomes
// "a\\$b": first $ gets a backslash (a\$b), then that backslash is doubled.
QString QuoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The test reads the original argument; '%' is not reserved, so doubling it never changes the
    // choice.
    bool needsQuotes = false;
    for (QChar c : argument)
        if (reserved.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Inside a desktop entry's string value a backslash is itself escaped.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The two-argument arg fills %1 and %2 in one pass, so text inside the quoted path is not searched
// again for markers, and %f stays for the launcher to replace with one file.
QString DesktopEntryText(const QString& program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kestrum\n"
                          "GenericName=Laboratory Timers and Calculators\n"
                          "Comment=Timers, counters and calculators for laboratory bench work\n"
                          "Exec=%1 %f\n"
                          "Icon=kestrum\n"
                          "Terminal=false\n"
                          "Categories=Science;Chemistry;\n"
                          "MimeType=%2;\n"
                          "Keywords=timer;countdown;alarm;stopwatch;molarity;dilution;laboratory;\n"
                          "StartupWMClass=kestrum\n")
        .arg(QuoteExecArgument(program), QString::fromLatin1(KESTRUM_MIME_TYPE));
}

// The type is matched by the *.kest glob and by a fixed string at offset 0; its icon name matches
// the mimetypes icons that Register writes.
QString MimeTypeXml()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>Kestrum sheet</comment>\n"
                          "    <icon name=\"application-x-kestrum\"/>\n"
                          "    <magic priority=\"50\">\n"
                          "      <match type=\"string\" offset=\"0\" value=\"halvorenkestrum0001\"/>\n"
                          "    </magic>\n"
                          "    <glob pattern=\"*.kest\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(QString::fromLatin1(KESTRUM_MIME_TYPE));
}

// XDG_DATA_HOME counts only when it is set and absolute; a relative value such as "data" falls
// back to ~/.local/share.
QString UserDataHome()
{
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The paths are relative to UserDataHome(): two text files plus two icons per size, 18 paths in
// all.
QStringList RegisteredFiles()
{
    QStringList files = {QStringLiteral("applications/kestrum.desktop"), QStringLiteral("mime/packages/kestrum.xml")};
    for (int size : kIconSizes) {
        files << QStringLiteral("icons/hicolor/%1x%1/apps/kestrum.png").arg(size)
              << QStringLiteral("icons/hicolor/%1x%1/mimetypes/application-x-kestrum.png").arg(size);
    }
    return files;
}

// The path is made absolute so the entry works from any working folder. The first failing write
// ends the call and leaves the earlier files in place; the caches are refreshed only when every
// file was written.
bool RegisterDesktopIntegration(const QString& program, QString* error)
{
    const QString home = UserDataHome();
    const QString absolute = QFileInfo(program).absoluteFilePath();
    if (!WriteFile(home + "/applications/kestrum.desktop", DesktopEntryText(absolute).toUtf8(), error))
        return false;
    if (!WriteFile(home + "/mime/packages/kestrum.xml", MimeTypeXml().toUtf8(), error))
        return false;
    for (int size : kIconSizes) {
        for (bool mime : {false, true}) {
            const QString path = mime ? QStringLiteral("%1/icons/hicolor/%2x%2/mimetypes/application-x-kestrum.png")
                                      : QStringLiteral("%1/icons/hicolor/%2x%2/apps/kestrum.png");
            // home fills %1, then size fills both %2 markers; for size 48 the result ends in
            // icons/hicolor/48x48/apps/kestrum.png.
            const QString file = path.arg(home).arg(size);
            if (!QDir().mkpath(QFileInfo(file).absolutePath()) ||
                !(mime ? SheetFileIconImage(size) : KestrumIconImage(size)).save(file, "PNG")) {
                if (error)
                    *error = QStringLiteral("Cannot write %1").arg(file);
                return false;
            }
        }
    }
    RefreshCaches(home);
    return true;
}

// A missing file is skipped. A failed removal clears ok, but the loop goes on, so the other files
// are still removed and the error holds the last failure. The caches are refreshed even then.
bool UnregisterDesktopIntegration(QString* error)
{
    const QString home = UserDataHome();
    bool ok = true;
    for (const QString& rel : RegisteredFiles()) {
        QFile f(home + QLatin1Char('/') + rel);
        if (f.exists() && !f.remove()) {
            ok = false;
            if (error)
                *error = QStringLiteral("Cannot remove %1").arg(f.fileName());
        }
    }
    RefreshCaches(home);
    return ok;
}
