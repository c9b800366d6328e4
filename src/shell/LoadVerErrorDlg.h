#pragma once
// The dialog shown after a sheet loaded with parts this version did not
// recognise: which version wrote the file, which version runs, and a link
// to the maker's page for new versions.
#include "controls/KestrumLink.h"
#include "platform/system/Dialog.h"

enum : int {
    IDD_LOADVERERROR = 487,
    IDC_LOADVER_FILE = 1108,
    IDC_LOADVER_RUNNING = 1109,
    IDC_LOADVER_LINK = 1121, // placeholder the link takes the place of
    IDC_LOADVER_PICTURE = 1122,
};

// The version of the running program, as it is written into sheet files.
inline constexpr int RUNNING_VERSION_MAJOR = 1;
inline constexpr int RUNNING_VERSION_MINOR = 1;

// Set the file's version, then DoModal.
class CLoadVerErrorDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CLoadVerErrorDlg(CWnd* parent = nullptr);

    int m_nFileMajor = 0;
    int m_nFileMinor = 0;

    CKestrumLink& GetLink() { return m_link; }

protected:
    BOOL OnInitDialog() override;

private:
    CKestrumLink m_link;
};
