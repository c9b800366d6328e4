#pragma once
// The about box: the program's picture, its name and version, OK.
#include "platform/system/Dialog.h"

enum : int { IDC_ABOUT_PICTURE = 1301, IDC_ABOUT_TEXT = 1302 };

class CAboutDlg : public CDialogEx {
    Q_OBJECT

public:
    explicit CAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
