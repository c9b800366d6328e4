// The shut-down wait dialog's layout: picture at the left, text and progress
// beside it, the button below, all placed in dialog units.
#include "alerts/WaitForThreadDlg.h"
#include "platform/system/Dialog.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

// Every expected rectangle goes through the same DialogToPixels conversion as the frame. The test
// therefore compares the layout in dialog units, not fixed pixel sizes.
TEST(WaitForThreadDlg, LaysOutItsControlsInDialogUnits)
{
    CWaitForThreadDlg dlg(2, [] { return 2; });
    const QRect frame = CDialog::DialogToPixels(0, 0, 323, 65).ToQRect();
    EXPECT_EQ(dlg.size(), frame.size());

    const struct {
        const char* name;
        QRect units;
    } table[] = {
        {"picture", {8, 8, 53, 49}},
        {"text", {74, 8, 242, 15}},
        {"progress", {74, 26, 242, 8}},
        {"cancelSending", {191, 44, 125, 14}},
    };
    // The ASSERT stops at the first child that cannot be found by its object name and reports that
    // name.
    for (const auto& row : table) {
        auto* child = dlg.findChild<QWidget*>(row.name);
        ASSERT_NE(child, nullptr) << row.name;
        const QRect expected =
            CDialog::DialogToPixels(row.units.x(), row.units.y(), row.units.width(), row.units.height()).ToQRect();
        EXPECT_EQ(child->geometry(), expected) << row.name;
    }
    auto* picture = dlg.findChild<QLabel*>("picture");
    EXPECT_FALSE(picture->pixmap().isNull());
    // The picture ends before the text begins, so the two do not overlap.
    EXPECT_LT(picture->geometry().right(), dlg.findChild<QLabel*>("text")->geometry().left());
    EXPECT_EQ(dlg.findChild<QPushButton*>("cancelSending")->text(), "Cancel Sending");
}
