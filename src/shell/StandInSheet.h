#pragma once
// A plain sheet used until the program's own sheet document and view are
// installed (CWimbrellTimerApp::SetSheetFactories): an empty canvas in the
// default background colour.
#include "platform/framework/DocView.h"
#include "shell/SheetViewKind.h"

class CStandInSheetView : public CScrollView, public ISheetView {
    Q_OBJECT

public:
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
};
