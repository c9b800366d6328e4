#pragma once
// The sheet document: a thin shell around its one sheet view, which writes
// and reads the file. Files are opened and saved through CModeFile: a save
// replaces the old file only once every byte was written, and the document
// takes the new path only then.
#include "platform/framework/Doc.h"

class CModeFile;
class CWimbrellTimerView;

class CWimbrellTimerDoc : public CDocument {
    Q_OBJECT

public:
    CWimbrellTimerDoc();
    ~CWimbrellTimerDoc() override;

    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void SetPathName(const QString& path, bool addToMRU = true) override;
    void SetTitle(const QString& title) override;
    // Before a close asks whether to save: the entry being typed in a field
    // is committed first, so that a value typed and not yet left is offered
    // for saving with the rest of the sheet.
    bool SaveModified() override;

    CWimbrellTimerView* GetSheetView() const;
    // The file's path as this document last opened or saved it; empty once
    // the sheet was marked incomplete.
    const QString& GetFilePath() const { return m_strFilePath; }
    void ClearFilePath() { m_strFilePath.clear(); }

private:
    // The "Save Error" box: what failed, the path and the system's reason.
    void ReportSaveFailure(const QString& path, const QString& reason);
    // The "Failed to open document." box with the path and the reason.
    void ReportOpenFailure(const QString& path, const QString& reason);

    QString m_strFilePath;
};

// While on, a sheet that cannot be opened is also named on standard error
// with the reason (the sheet given on the command line, during start-up).
void EchoSheetOpenFailures(bool on);
void EchoSheetOpenFailure(const QString& path, const QString& reason);
