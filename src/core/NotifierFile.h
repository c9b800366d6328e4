#pragma once
// Notifier files (".mofo"): the 20-byte signature, one record block of
// notifier records, the int32 trailer 1.
#include "core/Notifier.h"

enum NotifierFileResult {
    NotifierFileOk = 0,
    NotifierFileNoVersion = 1,    // version records missing
    NotifierFileNewer = 2,        // written by a newer version
    NotifierFileNotNotifiers = 3, // wrong signature or a damaged block
    NotifierFileCannotOpen = 4,
};

// Writes the groups, each notifier once (equal ones are skipped); false with
// the reason in *error when the file cannot be written (the old file stays).
bool WriteNotifierFile(const QString& path, const CNotifierList& groups, QString* error = nullptr);
// The same from an open file at its start.
class CFileObject;
NotifierFileResult ReadNotifiersFrom(CFileObject& file, CNotifierList& out);
// Appends the file's notifiers to `out` (row-less groups the caller owns).
NotifierFileResult ReadNotifierFile(const QString& path, CNotifierList& out, QString* error = nullptr);
