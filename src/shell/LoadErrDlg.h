#pragma once
// The dialog that tells the user which data files of a kind could not be
// loaded, or that a file comes from a newer version of the program, with a
// link to the maker's download page.
#include "controls/KestrumLink.h"
#include "core/DataLoadError.h"
#include "platform/system/Dialog.h"
#include "core/ProductLinks.h"

#include <QString>

// The page for data files of a kind ("Converter", "Elements", "Gateway", "Notifiers").
QString LoadErrLinkForKind(const QString& kind);

// The texts the dialog shows, worked out from its settings.
struct LoadErrTexts {
    QString caption; // "<kind> File Error"
    QString heading; // "There was a problem loading the following <kind> file[s]:"
    QString message;
    QString link; // the address the link shows and opens
    bool severalFiles = false;
};

// Control ids of the dialog.
enum : int {
    IDC_LOADERR_FILES = 1115,
    IDC_LOADERR_MESSAGE = 1117,
    IDC_LOADERR_HEADING = 1118,
    IDC_LOADERR_LINK = 1121, // placeholder the link is centred on
    IDC_LOADERR_PICTURE = 1122,
};

// Set the fields, then DoModal.
class CLoadErrDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CLoadErrDlg(CWnd* parent = nullptr);
    // How much taller the files list and the dialog grow for several files.
    static constexpr int SEVERAL_FILES_EXTRA = 50;

    QString m_strFiles;      // one name per line
    int m_nNewerVersion = 0; // the file comes from a newer version
    int m_nSingleImport = 0; // a file the user imported could not be read
    QString m_strKind;
    QString m_strLink;

    LoadErrTexts GetTexts() const;
    CKestrumLink& GetLink() { return m_link; }

protected:
    BOOL OnInitDialog() override;

private:
    CKestrumLink m_link;
};

// Shows a data file's load error in the dialog, modally.
void ShowDataLoadErrorDialog(const CDataLoadError& error);
// Makes the dialog the place where data-file load errors go (at start-up).
void InstallDataLoadErrorDialog();
