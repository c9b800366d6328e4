#pragma once
// The program on a Linux desktop: its desktop entry, the sheet file type
// (application/x-kestrum, *.kest) and their icons. "cmake --install" puts
// the same files under the install prefix; /Register puts them into the
// user's own data folder ($XDG_DATA_HOME, else ~/.local/share) for a
// program run from where it was built, and /Unregister takes them away.
#include <QString>
#include <QStringList>

inline constexpr char KESTRUM_MIME_TYPE[] = "application/x-kestrum";
inline constexpr char KESTRUM_DESKTOP_FILE[] = "kestrum.desktop";

// The desktop entry that starts `program` (an absolute path, quoted as the
// desktop entry rules ask) with a file.
QString DesktopEntryText(const QString& program);
// The shared-mime-info description of the sheet file type.
QString MimeTypeXml();
// An argument of a desktop entry's Exec key, quoted when it must be.
QString QuoteExecArgument(const QString& argument);

// The files /Register writes, relative to the data folder.
QStringList RegisteredFiles();
// Writes them (and refreshes the desktop's caches when their tools exist).
bool RegisterDesktopIntegration(const QString& program, QString* error = nullptr);
// Removes them; files already gone are no error.
bool UnregisterDesktopIntegration(QString* error = nullptr);
// The data folder used ($XDG_DATA_HOME or ~/.local/share).
QString UserDataHome();
