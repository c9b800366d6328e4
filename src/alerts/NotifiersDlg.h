#pragma once
// The notifiers dialog: exports a timer's notifiers to a notifier file, or
// picks the notifiers to import from one. The list holds copies; nothing of
// the timer changes while the dialog runs, and an import is applied by the
// caller after OK (CollectChecked).
#include "foundation/KestrumMessages.h"
#include "alerts/NotifiersListCtrl.h"
#include "platform/system/Dialog.h"

#include <QString>

enum : int {
    IDD_NOTIFIERS = 471,
    IDC_NOTIFIERS_APPEND = 1099,
    IDC_NOTIFIERS_REPLACE = 1100,
    IDC_NOTIFIERS_INSTRUCTIONS = 1101,
    IDC_NOTIFIERS_SUBMIT = 1103,
    IDC_NOTIFIERS_CHECK_ALL = 1137,
    IDC_NOTIFIERS_UNCHECK_ALL = 1138,
};

inline constexpr char kNotifierFileFilter[] = "Kestrum Notifier Files (*.mofo)|*.mofo|All Files (*.*)|*.*||";

// A notifier taken from a file, cleaned as a typed one: texts trimmed, and a
// gateway template that is not a usable one (see IsValidGatewayTemplate)
// dropped, so that nothing is sent for it.
CNotifierElement CleanImportedNotifier(const CNotifierElement& element);

class CNotifiersDlg : public CDialogEx {
    Q_OBJECT

public:
    enum Mode { Export = 0, Import = 1 };
    static constexpr int kMinWidth = 455;
    static constexpr int kMinHeight = 250;

    explicit CNotifiersDlg(CWnd* parent = nullptr);

    QString m_strPath;
    int m_nMode = Export;
    int m_nReplace = 0; // import: 0 append, 1 replace
    CNotifiersListCtrl m_list;

    // Copies of the ticked notifiers to import, each once, cleaned.
    void CollectChecked(CNotifierList& out) const;

    void OnSubmit();
    void RecalcLayout();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool save) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void LoadImportFile();
    void UpdateCheckButtons();
};
