#pragma once
// Where the program finds its data files (unit-converter definitions,
// element databases, text-message gateways): the user's data folder
// <Documents>/Kestrum Benchwise/<kind folder> first, then <program data
// folder>/<kind folder>. Of two files with the same name the user's copy wins.
//
// User-interface thread only.
#include <QString>
#include <QStringList>

// The folder name of the user's data folder inside the documents folder.
inline constexpr char USER_DATA_FOLDER_NAME[] = "Kestrum Benchwise";

// Kinds of data file: the folder and the extension.
struct DataKind {
    const char* folder;
    const char* extension;
};
inline constexpr DataKind DATA_KIND_CONVERTER{"Converter Calculator", ".conv"};
inline constexpr DataKind DATA_KIND_ELEMENTS{"Molar Mass Calculator", ".elem"};
inline constexpr DataKind DATA_KIND_PERIODIC_TABLES{"Molar Mass Calculator/Periodic Tables", ".elem"};
inline constexpr DataKind DATA_KIND_GATEWAYS{"Gateways", ".gate"};

// <Documents>/Kestrum Benchwise.
QString GetUserDataFolder();
// The folder the program's own data files are installed in (for a program
// run from its build folder, that folder).
QString GetProgramDataFolder();

// The search folders of a kind, user's folder first, from the given
// documents and program data folders.
void GetDataSearchFolders(QStringList& out, const QString& kindFolder, const QString& documentsFolder,
                          const QString& programDataFolder);
// The same from the folders of this installation.
void GetDataSearchFolders(QStringList& out, const QString& kindFolder);

// Appends the full paths of the files with the extension (matched without
// regard to case) in each folder, in name order within a folder. A file
// whose name equals (case-sensitively) the name of a path already in the
// list is skipped. Directories and names beginning with '.' are ignored;
// a missing folder adds nothing.
void EnumerateDataFiles(QStringList& out, const QStringList& folders, const QString& extension, int clearFirst);

// The file-name part of a stored path, split on '/' and '\'.
QString DataFileName(const QString& path);
