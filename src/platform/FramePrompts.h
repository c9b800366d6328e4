#pragma once
// The questions and file dialogs of documents and the application: message
// boxes with Yes/No/Cancel answers and the file-open and file-save dialogs.
// Each goes through a replaceable function so that tests answer in place of
// the user.
//
// User-interface thread only.
#include <QString>

#include <functional>

namespace FramePrompts {

// Buttons and icons (the class library's MB_ values) and answers (ID values).
enum : unsigned {
    kOk = 0x0,
    kOkCancel = 0x1,
    kYesNoCancel = 0x3,
    kYesNo = 0x4,
    kIconError = 0x10,
    kIconQuestion = 0x20,
    kIconExclamation = 0x30,
    kIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Shows `text` under the application's name and returns the answer.
int MessageBox(const QString& text, unsigned type = kOk | kIconExclamation);

// The file-open dialog: the chosen path, or empty when cancelled.
// `filter` is in Qt's form: "Kestrum Files (*.kest);;All Files (*)".
QString GetOpenFileName(const QString& title, const QString& filter, const QString& folder = {});
// The file-save dialog, starting with `defaultPath`. It does not ask about
// replacing a file: the caller does, through MessageBox.
QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultPath = {});

// Tests: functions that answer in place of the user; empty restores the
// desktop's dialogs.
void SetMessageBoxForTesting(std::function<int(const QString& text, unsigned type)> box);
void SetOpenFileDialogForTesting(std::function<QString(const QString& title, const QString& filter)> dialog);
void SetSaveFileDialogForTesting(
    std::function<QString(const QString& title, const QString& filter, const QString& defaultPath)> dialog);

} // namespace FramePrompts
