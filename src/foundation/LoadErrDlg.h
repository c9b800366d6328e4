#pragma once
// The dialog that tells the user which data files of a kind could not be
// loaded, or that a file comes from a newer version of the program, with a
// link to the maker's download page.
#include <QString>

// The maker's download pages.
inline constexpr char KESTRUM_DOWNLOAD_URL[] = "https://www.halvoren.com/kestrum/download";
// The page for data files of a kind ("Converter", "Elements", "Gateway", "Notifiers").
QString LoadErrLinkForKind(const QString& kind);

// The texts the dialog shows, worked out from its settings.
struct LoadErrTexts {
    QString caption; // "<kind> File Error"
    QString heading; // "There was a problem loading the following <kind> file[s]:"
    QString message;
    QString link;    // the address the link shows and opens
    bool severalFiles = false;
};

class CLoadErrDlg {
public:
    CLoadErrDlg() = default;

    QString m_strFiles;      // one name per line
    int m_nNewerVersion = 0; // the file comes from a newer version
    int m_nSingleImport = 0; // a file the user imported could not be read
    QString m_strKind;
    QString m_strLink;

    LoadErrTexts GetTexts() const;
};
