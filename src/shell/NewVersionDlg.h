#pragma once
// The notice that a newer version of the program exists, with a link to the
// maker's download page. Shown once per start by the main frame when
// "AskDownload" is set and "LatestVersion" is above the program's version.
#include "controls/KestrumLink.h"
#include "platform/system/Dialog.h"

class CAppSettings;

enum : int {
    IDC_NEWVERSION_MESSAGE = 1219,
    IDC_NEWVERSION_DONTASK = 1220,
    IDC_NEWVERSION_LINK = 1121,
    IDC_NEWVERSION_PICTURE = 1222,
};

// The download page: its text (host and path, no scheme) and the address opened.
QString NewVersionLinkText();
QString NewVersionLinkAddress();
// The message with both versions, each passed through single precision and
// shown with two decimals.
QString NewVersionMessage(double latest, double own);
// Versions compared on hundredths: true when `latest` is above `own`.
bool IsNewerVersion(double latest, double own);

class CNewVersionDlg : public CDialogEx {
    Q_OBJECT

public:
    // settings: where "LatestVersion" is read and "AskDownload" kept.
    explicit CNewVersionDlg(CAppSettings& settings, CWnd* parent = nullptr);
    int m_bDontAsk = 0;
    CKestrumLink& GetLink() { return m_link; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool save) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The box's choice becomes "AskDownload"; both version values are saved.
    void StoreChoice();
    CAppSettings& m_settings;
    CKestrumLink m_link;
    bool m_stored = false;
};
