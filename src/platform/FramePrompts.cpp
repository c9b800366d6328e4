/*
 * Shows message boxes and file dialogs parented to the active window, unless a test has installed
 * a replacement function, which is then called instead and its answer returned unchanged. Each
 * setter stores its function in a file-level std::function, and an empty one brings back the Qt
 * dialog.
 */
#include "platform/FramePrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace FramePrompts {
namespace {
std::function<int(const QString&, unsigned)> g_box;
std::function<QString(const QString&, const QString&)> g_open;
std::function<QString(const QString&, const QString&, const QString&)> g_save;

// With no active window this is null and the dialog opens without a parent.
QWidget* Owner() { return QApplication::activeWindow(); }
} // namespace

int MessageBox(const QString& text, unsigned type)
{
    // The test function gets the raw type, with button and icon bits together.
    if (g_box) return g_box(text, type);
    QMessageBox box(Owner());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    // The high nibble picks the icon, and kIconExclamation or any unknown value gives the warning
    // icon. For example, kYesNo | kIconQuestion is 0x24: 0x20 gives the question icon and 0x04
    // gives Yes and No.
    switch (type & 0xF0) {
    case kIconError: box.setIcon(QMessageBox::Critical); break;
    case kIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    // The low nibble picks the buttons, and kOk or any unlisted value shows Ok alone.
    switch (type & 0x0F) {
    case kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // The Qt button is mapped back to the ID values, and Cancel or any other result gives
    // kIdCancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    case QMessageBox::Ok: return kIdOk;
    default: return kIdCancel;
    }
}

QString GetOpenFileName(const QString& title, const QString& filter, const QString& folder)
{
    // The test function is given no folder.
    if (g_open) return g_open(title, filter);
    return QFileDialog::getOpenFileName(Owner(), title, folder, filter);
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultPath)
{
    if (g_save) return g_save(title, filter, defaultPath);
    // Overwrite confirmation is off so that the caller asks instead, and no selected-filter result
    // is requested.
    return QFileDialog::getSaveFileName(Owner(), title, defaultPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void SetMessageBoxForTesting(std::function<int(const QString&, unsigned)> box) { g_box = std::move(box); }
void SetOpenFileDialogForTesting(std::function<QString(const QString&, const QString&)> dialog)
{
    g_open = std::move(dialog);
}
void SetSaveFileDialogForTesting(std::function<QString(const QString&, const QString&, const QString&)> dialog)
{
    g_save = std::move(dialog);
}

} // namespace FramePrompts
