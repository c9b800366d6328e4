#pragma once
// The frame of one sheet in the tabbed document area: its tab icon tells
// whether the sheet has unsaved changes, and the print commands act on the
// print preview while it is shown.
#include "platform/framework/Frame.h"

inline constexpr int kIconSheetSaved = 481;
inline constexpr int kIconSheetModified = 482;

class CChildFrame : public CMDIChildWnd {
    Q_OBJECT

public:
    CChildFrame();
    ~CChildFrame() override;

    // Icon 482 while the active document is modified, else 481.
    QIcon GetFrameIcon() const override;
    // The icon id GetFrameIcon shows.
    int GetFrameIconId() const;

    // Child frames that exist (the sheet view reads it when it goes).
    static int GetFrameCount();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;

    bool IsPreviewShown() const;
    bool m_bCounted = false;
};

// Registers the two sheet icons with the kit's images.
void RegisterSheetIcons();
