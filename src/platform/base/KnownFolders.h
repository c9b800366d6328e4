#pragma once
// The folders the program finds its own and the user's files in.
//
//   Documents         the user's documents folder (XDG_DOCUMENTS_DIR)
//   LocalAppData      the user's local application data (XDG_DATA_HOME,
//                     usually ~/.local/share)
//   Program           the folder of the running executable
//   ProgramData       the data delivered with the program: <prefix>/share/kestrum
//                     for an installed program (executable in <prefix>/bin),
//                     otherwise the executable's own folder, where the build
//                     places the generated data
//
// Paths use '/' and carry no trailing separator. Tests redirect any folder
// with SetForTesting.
#include <QString>

namespace KnownFolders {

enum class Folder { Documents, LocalAppData, Program, ProgramData };

QString Path(Folder folder);

inline QString Documents() { return Path(Folder::Documents); }
inline QString LocalAppData() { return Path(Folder::LocalAppData); }
inline QString ProgramDataFolder() { return Path(Folder::ProgramData); }


// The program's own folder inside the local application data:
// <LocalAppData>/Halvoren Rovidizozo/Kestrum, whether it exists or not.
// Empty when there is no local application data folder.
QString ApplicationDataPath();
// The same folder, made when missing (mode 0700). Empty when it cannot be
// made.
QString ApplicationDataFolder();

// Use `path` for `folder` from now on; an empty path restores the default.
void SetForTesting(Folder folder, const QString& path);

} // namespace KnownFolders
