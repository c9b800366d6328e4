#pragma once
// The mark of a view that shows a sheet. The sheet view carries it, so that
// the shell's dialogs can tell sheets from the other views of the open
// documents without depending on the sheet view itself.
class ISheetView {
public:
    virtual ~ISheetView() = default;
};
