#pragma once
// Documents and document templates.
//
// CDocument: a file path, a title, a modified flag, its views, and the usual
// questions: "Save changes to %1?" before it closes, "%1 already exists. Do
// you want to replace it?" when a save would replace another file. It saves
// to a temporary file that replaces the old one only when the whole document
// was written, so a failed save keeps the old file and the old path. File
// names come from CFileDialog and answers from AfxMessageBox (UiServices.h),
// so tests answer through their hooks.
//
// CDocTemplate: the document strings ("\nKestrum\nKestrum\nKestrum Files
// (*.kest)\n.kest\nKestrum.Document\nKestrum Document"), the open documents
// (it owns them), and how a document gets its frame and views (a function the
// frame installs). Commands handled by the document: ID_FILE_SAVE,
// ID_FILE_SAVE_AS, ID_FILE_CLOSE.
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class CDocTemplate;
class CView;

// Whether the two paths name one file (through a link, "..", or another hard
// link of it); paths of missing files are compared as written, cleaned.
bool IsSameFile(const QString& a, const QString& b);

class CDocument : public QObject, public CCmdTarget {
    Q_OBJECT

public:
    CDocument();
    ~CDocument() override;

    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path and makes its file name the title; with `addToMRU` the
    // path goes to the application's recent files.
    virtual void SetPathName(const QString& path, bool addToMRU = true);
    void ClearPathName() { m_strPathName.clear(); }
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true);

    // Views (added and removed by the views themselves).
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

    // The life of a document; overridable like the class library's.
    virtual bool OnNewDocument();
    // Reads through ReadDocument; "Failed to open document." on failure.
    virtual bool OnOpenDocument(const QString& path);
    // Writes through WriteDocument into a temporary file that replaces `path`
    // only after everything was written. "Incorrect filename." when the
    // file cannot be made, "Failed to save document." when writing fails,
    // each followed by the path and the system's reason.
    virtual bool OnSaveDocument(const QString& path);
    // Closes the document's frames and deletes the document (later, from
    // the event loop).
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    // The file's contents. The defaults read and write nothing.
    virtual bool ReadDocument(QIODevice& in);
    virtual bool WriteDocument(QIODevice& out);

    // "Save changes to %1?" when modified: Yes saves (false if that fails),
    // No goes on, Cancel returns false.
    virtual bool SaveModified();
    // Saves under `path`; with an empty path asks for one in the save dialog
    // (default name: the title with the template's extension) and, when the
    // file chosen exists, whether to replace it; a file that another open
    // document has is refused. `replace`: the document takes the new path
    // (Save As) or not (save a copy).
    bool DoSave(const QString& path, bool replace = true);
    // Save: under the present path, or asks for one when there is none.
    bool DoFileSave();

signals:
    // Title, path or modified flag changed.
    void changed();

protected:
    // True when another document of the template has `path` open (or is
    // reading it).
    bool IsOpenElsewhere(const QString& path) const;
    // Shows one of the standard failure messages for `path`.
    virtual void ReportSaveLoadError(const QString& path, const QString& message);

private:
    friend class CDocTemplate;
    QString m_strPathName;
    QString m_openingPath; // while it is read and takes its path
    QString m_strTitle;
    bool m_bModified = false;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
};

class CDocTemplate : public QObject, public CCmdTarget {
    Q_OBJECT

public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    // Makes the frame and view(s) of a new document; false on failure.
    using FrameFactory = std::function<bool(CDocument* doc)>;
    // Shows a document's frame once the document is loaded (activation).
    using FrameActivator = std::function<void(CDocument* doc)>;
    // Closes and destroys the frames of a document.
    using FrameCloser = std::function<void(CDocument* doc)>;

    CDocTemplate(const QString& docStrings, DocumentFactory factory);
    ~CDocTemplate() override;

    QString GetDocString(DocStringIndex index) const;
    // The filter of the file dialogs: "Kestrum Files (*.kest)|*.kest|All Files (*.*)|*.*||".
    QString FileDialogFilter() const;

    void SetFrameFunctions(FrameFactory make, FrameActivator activate, FrameCloser close);

    // A new untitled document (empty path) or the document of `path`.
    // Returns nullptr when it could not be made or read (the document then
    // showed its message and is gone).
    CDocument* OpenDocumentFile(const QString& path);
    // The document open with this file, by whatever name, or still being
    // read from it, or nullptr.
    CDocument* FindOpenDocument(const QString& path) const;
    // True while the document is being read (its frame is not shown yet).
    static bool IsOpening(const CDocument* doc) { return !doc->m_openingPath.isEmpty(); }
    std::vector<CDocument*> Documents() const;
    int DocumentCount() const { return static_cast<int>(m_docs.size()); }
    // Asks each modified document whether to save it; false when the user
    // cancelled (or a save failed).
    bool SaveAllModified();
    void CloseAllDocuments();

    // Removes and deletes the document (called by CDocument::OnCloseDocument).
    void RemoveDocument(CDocument* doc);
    void ActivateFrame(CDocument* doc);

signals:
    void documentAdded(CDocument* doc);
    void documentRemoved(CDocument* doc);

private:
    void SetDefaultTitle(CDocument* doc);

    QStringList m_strings;
    DocumentFactory m_factory;
    FrameFactory m_makeFrame;
    FrameActivator m_activateFrame;
    FrameCloser m_closeFrame;
    std::vector<std::unique_ptr<CDocument, void (*)(CDocument*)>> m_docs;
    int m_untitledCount = 0;
};

// The application's recent files: at most `size` paths, most recent first,
// kept in the profile section "Recent File List" as "File1", "File2", ...
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 8, QString section = "Recent File List", QString entryFormat = "File%1");

    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    QString operator[](int index) const;
    // The name shown in menus: the file name without its folder, or with
    // as much of it as tells it from another entry of the same name.
    QString GetDisplayName(int index) const;
    // Puts `path` first (moving it up when already listed) and writes the list.
    void Add(const QString& path);
    void Remove(int index);
    void ReadList();
    void WriteList() const;

private:
    int m_size;
    QString m_section;
    QString m_entryFormat;
    QStringList m_paths;
};
