/*
 * Saves and loads notifier files. The writer drops duplicate notifiers, then writes the signature,
 * the record block built by WriteNotifierGroups and an int32 trailer of 1, and aborts the file
 * when any step fails. The readers check the signed block and turn ReadNotifierGroups's result
 * into a NotifierFileResult.
 */
#include "core/NotifierFile.h"

#include "core/ControlFile.h"
#include "core/ModeFile.h"

bool WriteNotifierFile(const QString& path, const CNotifierList& groups, QString* error)
{
    // Deduplication through operator== keeps the first of each set of equal notifiers, in list
    // order; this takes quadratic time in the list length.
    CNotifierList unique;
    for (const auto& g : groups) {
        bool seen = false;
        for (const auto& u : unique)
            seen = seen || u->m_element == g->m_element;
        if (!seen)
            AppendNotifier(unique, g->m_element);
    }
    CModeFile file;
    if (!file.OpenForSave(path)) {
        if (error)
            *error = file.GetErrorString();
        return false;
    }
    try {
        // The records are built in memory before anything is written, so a failed AddData is
        // reported only after the signature has been written, and then the file is aborted.
        CControlFile records;
        const bool added = WriteNotifierGroups(unique, records);
        file.Write(MAGIC_NOTIFIERS, FILE_MAGIC_SIZE);
        if (!added || !records.Save(file)) {
            file.Abort();
            if (error)
                *error = QStringLiteral("An error occurred while saving the notifiers.");
            return false;
        }
        const int32_t trailer = 1;
        // The trailer follows the record block and closes the file format.
        file.Write(&trailer, sizeof trailer);
    } catch (const CFileException& e) {
        file.Abort();
        if (error)
            *error = e.GetErrorMessage();
        return false;
    }
    if (!file.Close()) {
        if (error)
            *error = file.GetErrorString();
        return false;
    }
    return true;
}

NotifierFileResult ReadNotifierFile(const QString& path, CNotifierList& out, QString* error)
{
    CModeFile file;
    // *error is filled only when the file cannot be opened; the other results carry no text.
    if (!file.OpenForLoad(path)) {
        if (error)
            *error = file.GetErrorString();
        return NotifierFileCannotOpen;
    }
    return ReadNotifiersFrom(file, out);
}

NotifierFileResult ReadNotifiersFrom(CFileObject& file, CNotifierList& out)
{
    CControlFile records;
    // Both a wrong signature and a damaged block give NotifierFileNotNotifiers. Nothing is
    // appended in that case.
    if (!ReadSignedRecordBlock(file, MAGIC_NOTIFIERS, records))
        return NotifierFileNotNotifiers;
    switch (ReadNotifierGroups(out, records)) {
    case NotifierRecordsResult::Read: return NotifierFileOk;
    case NotifierRecordsResult::Newer: return NotifierFileNewer;
    case NotifierRecordsResult::NoVersion: break;
    }
    return NotifierFileNoVersion;
}
