/*
 * Documents, their template and the recent-file list. A template owns its documents, builds each
 * with its factory, gives it a frame through the frame functions and either reads it or starts it
 * empty; closing goes back through the template, which deletes documents from the event loop.
 * Saving runs DoFileSave, then DoSave (name, dialog, replace questions), then OnSaveDocument,
 * which builds the whole content in memory before it writes. Files are compared by device and
 * inode when both exist, else by cleaned absolute path.
 */
#include "platform/framework/Doc.h"

#include "platform/framework/App.h"
#include "platform/system/UiServices.h"
#include "platform/base/Profile.h"
#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>

#include <sys/stat.h>

namespace {
const char* const kFailedToOpen = "Failed to open document.";
const char* const kFailedToSave = "Failed to save document.";
const char* const kInvalidFileName = "Incorrect filename.";

// The message, then the path and the system's reason on lines of their own.
QString WithReason(const char* message, const QString& path, const QString& reason)
{
    // The message, an empty line, the path, then the reason on the last line.
    return QStringLiteral("%1\n\n%2\n%3").arg(QString::fromLatin1(message), path, reason);
}
} // namespace

bool IsSameFile(const QString& a, const QString& b)
{
    // An empty path never matches, not even another empty one, so two untitled documents are never
    // taken for one file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // One file by any of its names: a link to it, a path through "..", a
    // second hard link. A missing file is told by its path alone.
    struct stat sa {}, sb {};
    // Only when both paths can be read by stat; if either fails, the paths themselves are
    // compared.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Relative paths are resolved against the current folder and ".." removed before a
    // case-sensitive comparison.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// ---------------------------------------------------------------- document

CDocument::CDocument()
{
    // Save As is DoSave with an empty path, which always asks for a name.
    MapCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
    MapCommand(ID_FILE_CLOSE, [this] {
        // Closes only when SaveModified lets it: not after a Cancel or a failed save.
        if (SaveModified())
            OnCloseDocument();
    });
}

CDocument::~CDocument() = default;

void CDocument::SetPathName(const QString& path, bool addToMRU)
{
    // The stored path is absolute; the title is the file name alone.
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (addToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    // Emitted on every call, even when neither path nor title changed.
    emit changed();
}

void CDocument::SetTitle(const QString& title)
{
    // No change, no signal.
    if (m_strTitle == title)
        return;
    m_strTitle = title;
    emit changed();
}

void CDocument::SetModifiedFlag(bool modified)
{
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit changed();
}

void CDocument::AddView(CView* view)
{
    // A view already in the list is not added twice.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocument::RemoveView(CView* view) { std::erase(m_views, view); }

bool CDocument::OnNewDocument()
{
    // The title is left as it is (the template gives a new document its default title before
    // this).
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened leaves the present contents untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        ReportSaveLoadError(path, WithReason(kFailedToOpen, path, file.errorString()));
        return false;
    }
    DeleteContents();
    SetModifiedFlag(true); // dirty while half read
    // A failed read wipes the contents again, so no half-read data stays.
    if (!ReadDocument(file)) {
        DeleteContents();
        ReportSaveLoadError(path, WithReason(kFailedToOpen, path, QStringLiteral("The contents cannot be read.")));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path)
{
    CSaveFile file;
    // A file that cannot be opened for saving is reported as a bad name, with the file's reason.
    if (!file.Open(path)) {
        ReportSaveLoadError(path, WithReason(kInvalidFileName, path, file.ErrorString()));
        return false;
    }
    // The whole document is written to memory first; a WriteDocument failure discards the save
    // file before any byte reaches it.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (!WriteDocument(bytes)) {
        file.Discard();
        ReportSaveLoadError(path, kFailedToSave);
        return false;
    }
    // A short write or a failed commit keeps the document modified and its path unchanged.
    if (!file.Write(bytes.data().constData(), size_t(bytes.data().size())) || !file.Commit()) {
        ReportSaveLoadError(path, WithReason(kFailedToSave, path, file.ErrorString()));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::IsOpenElsewhere(const QString& path) const
{
    // Without a template there is no other document to clash with.
    if (!m_pDocTemplate)
        return false;
    CDocument* open = m_pDocTemplate->FindOpenDocument(path);
    return open && open != this;
}

// The base reads and writes nothing and always succeeds.
bool CDocument::ReadDocument(QIODevice&) { return true; }
bool CDocument::WriteDocument(QIODevice&) { return true; }

void CDocument::OnCloseDocument()
{
    // With a template, it closes the frame and schedules the deletion; without one the document
    // schedules its own.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    else
        deleteLater();
}

void CDocument::ReportSaveLoadError(const QString&, const QString& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    // Named by its file name, or by its title while it has no path.
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (AfxMessageBox(QString("Save changes to %1?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    // Yes returns whether the save worked, so a cancelled Save As dialog counts as Cancel.
    case IDYES: return DoFileSave();
    case IDNO: return true;
    default: return false;
    }
}

bool CDocument::DoFileSave()
{
    // An untitled document asks for a name.
    if (m_strPathName.isEmpty())
        return DoSave(QString());
    QFileInfo info(m_strPathName);
    // An existing read-only file asks for another name; a path whose file is gone is saved to
    // again.
    if (info.exists() && !info.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CDocument::DoSave(const QString& path, bool replace)
{
    QString newName = path;
    // No path given: the name comes from the dialog.
    if (newName.isEmpty()) {
        QString suggested = m_strPathName;
        const QString ext = m_pDocTemplate ? m_pDocTemplate->GetDocString(CDocTemplate::filterExt) : QString();
        if (suggested.isEmpty()) {
            suggested = m_strTitle;
            // Characters a file name cannot hold become dashes: a title "Q1/Q2" with extension
            // ".txt" is offered as "Q1-Q2.txt".
            for (QChar bad : QStringLiteral("/\\:*?\"<>|"))
                suggested.replace(bad, '-');
            if (!ext.isEmpty() && !suggested.endsWith(ext, Qt::CaseInsensitive))
                suggested += ext;
        }
        const QString filter =
            m_pDocTemplate ? m_pDocTemplate->FileDialogFilter() : QStringLiteral("All Files (*.*)|*.*||");
        // The replace question is asked below, so that it names the file as
        // this document does and a "No" cancels the save.
        CFileDialog dialog(FALSE, ext.mid(1), suggested, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter);
        dialog.m_ofn.title = replace ? QStringLiteral("Save As") : QStringLiteral("Save Copy As");
        if (dialog.DoModal() != IDOK)
            return false;
        newName = dialog.GetPathName();
        if (newName.isEmpty())
            return false;
        // Added only when the name has no suffix at all: "plate" becomes "plate.txt", while
        // "plate.old" stays.
        if (!ext.isEmpty() && QFileInfo(newName).suffix().isEmpty())
            newName += ext;
        // Another open document with this file would write over this one's
        // work at its next save (and this one over its): refused.
        if (IsOpenElsewhere(newName)) {
            AfxMessageBox(QString("%1\nis open in another tab.\nClose it there first, or save under another name.")
                              .arg(QDir::toNativeSeparators(QFileInfo(newName).absoluteFilePath())),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // Saving over this document's own file, by any of its names, asks nothing.
        const bool other = !IsSameFile(newName, m_strPathName);
        if (other && QFileInfo::exists(newName)) {
            const int answer = AfxMessageBox(
                QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(newName).fileName()),
                MB_YESNO | MB_ICONEXCLAMATION);
            if (answer != IDYES)
                return false;
        }
    }
    if (!OnSaveDocument(newName))
        return false; // the old file and the old path stay
    // The folder is recorded for a copy as well.
    SetDocumentFolder(QFileInfo(newName).absolutePath());
    // A copy keeps this document's path and title; OnSaveDocument has already cleared the modified
    // flag in both cases.
    if (replace)
        SetPathName(newName);
    return true;
}

// ---------------------------------------------------------------- template

CDocTemplate::CDocTemplate(const QString& docStrings, DocumentFactory factory)
    : m_strings(docStrings.split('\n')), m_factory(std::move(factory))
{
}

// Each document is handed to deleteLater by the deleter its entry was created with.
CDocTemplate::~CDocTemplate() { m_docs.clear(); }

QString CDocTemplate::GetDocString(DocStringIndex index) const
{
    // The strings are the constructor's text split at newlines; an index past the last gives an
    // empty string.
    return index < m_strings.size() ? m_strings[index] : QString();
}

QString CDocTemplate::FileDialogFilter() const
{
    const QString name = GetDocString(filterName);
    const QString ext = GetDocString(filterExt);
    QString filter;
    // Name "Text files" with ".txt" gives "Text files|*.txt|All Files (*.*)|*.*||"; either empty
    // leaves only the all-files part.
    if (!name.isEmpty() && !ext.isEmpty())
        filter = QString("%1|*%2|").arg(name, ext);
    return filter + "All Files (*.*)|*.*||";
}

void CDocTemplate::SetFrameFunctions(FrameFactory make, FrameActivator activate, FrameCloser close)
{
    m_makeFrame = std::move(make);
    m_activateFrame = std::move(activate);
    m_closeFrame = std::move(close);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    QString base = GetDocString(docName);
    if (base.isEmpty())
        base = "Untitled";
    // The counter belongs to the template and never goes back: after Untitled1 and Untitled2 are
    // closed, the next is Untitled3.
    doc->SetTitle(base + QString::number(++m_untitledCount));
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path)
{
    if (!m_factory)
        return nullptr;
    // A factory may decline by returning null.
    std::unique_ptr<CDocument> owned = m_factory();
    if (!owned)
        return nullptr;
    CDocument* doc = owned.get();
    doc->m_pDocTemplate = this;
    // Owned from here on with deleteLater as its deleter, so every failure below has to go through
    // RemoveDocument.
    m_docs.emplace_back(owned.release(), [](CDocument* d) { d->deleteLater(); });
    auto discard = [this, doc] { RemoveDocument(doc); };
    // A frame factory is optional; a failing one discards the document before any read.
    if (m_makeFrame && !m_makeFrame(doc)) {
        discard();
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            discard();
            return nullptr;
        }
    } else {
        // A second request for the same file while this one is read (from a
        // dialog's event loop) finds it instead of opening another copy.
        // It is being read until it has taken its path, whose notices (a
        // sheet read in part) belong to the read as well.
        doc->m_openingPath = QFileInfo(path).absoluteFilePath();
        // While the read runs, FindOpenDocument matches this document through m_openingPath.
        const bool read = doc->OnOpenDocument(path);
        if (!read) {
            doc->m_openingPath.clear();
            discard();
            return nullptr;
        }
        doc->SetPathName(path);
        doc->m_openingPath.clear();
        SetDocumentFolder(QFileInfo(path).absolutePath());
    }
    // Announced only after a successful start or read, then its frame is activated.
    emit documentAdded(doc);
    if (m_activateFrame)
        m_activateFrame(doc);
    return doc;
}

CDocument* CDocTemplate::FindOpenDocument(const QString& path) const
{
    // An empty path never names an open document.
    if (path.isEmpty())
        return nullptr;
    for (const auto& d : m_docs)
        if (IsSameFile(d->GetPathName(), path) || IsSameFile(d->m_openingPath, path))
            return d.get();
    return nullptr;
}

std::vector<CDocument*> CDocTemplate::Documents() const
{
    // A copy, so OnCloseDocument can erase entries from m_docs while the caller's loop goes on.
    std::vector<CDocument*> out;
    for (const auto& d : m_docs)
        out.push_back(d.get());
    return out;
}

bool CDocTemplate::SaveAllModified()
{
    // One still being read is not offered for saving half-read.
    for (CDocument* d : Documents())
        if (!IsOpening(d) && !d->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments()
{
    // Each document is closed without being asked; a caller that wants the questions calls
    // SaveAllModified first.
    for (CDocument* d : Documents())
        d->OnCloseDocument();
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    // A document not owned here, or removed already, is ignored.
    if (it == m_docs.end())
        return;
    // The frame is closed while the document is still listed and alive.
    if (m_closeFrame)
        m_closeFrame(doc);
    // Deleted from the event loop: the caller may be one of its handlers.
    m_docs.erase(it);
    // The pointer stays valid for receivers until the event loop deletes the document.
    emit documentRemoved(doc);
}

void CDocTemplate::ActivateFrame(CDocument* doc)
{
    if (m_activateFrame)
        m_activateFrame(doc);
}

// ---------------------------------------------------------------- recent files

CRecentFileList::CRecentFileList(int size, QString section, QString entryFormat)
    : m_size(std::max(0, size)), m_section(std::move(section)), m_entryFormat(std::move(entryFormat))
{
}

QString CRecentFileList::operator[](int index) const
{
    // Out of range gives an empty path.
    return index >= 0 && index < m_paths.size() ? m_paths[index] : QString();
}

QString CRecentFileList::GetDisplayName(int index) const
{
    const QString path = (*this)[index];
    const QString name = QFileInfo(path).fileName();
    // An empty entry shows as an empty name.
    if (path.isEmpty())
        return name;
    // The file name alone, unless another entry has the same: then as much
    // of the folder as tells the two apart ("…/2024/week/plate.kest"), from
    // "~" for the home folder.
    auto parts = [](const QString& p) {
        QString shown = QDir::toNativeSeparators(p);
        const QString home = QDir::toNativeSeparators(QDir::homePath());
        // The home folder's length test keeps a home of "/" from turning every path into "~".
        if (home.size() > 1 && (shown == home || shown.startsWith(home + QDir::separator())))
            shown = QStringLiteral("~") + shown.mid(home.size());
        return shown.split(QDir::separator());
    };
    const QStringList mine = parts(path);
    // With ~/a/plate.kest and ~/b/plate.kest, one trailing part agrees, so two are shown:
    // "…/a/plate.kest".
    int shown = 1; // trailing parts of the path shown
    for (int j = 0; j < m_paths.size(); ++j) {
        if (j == index || QFileInfo(m_paths[j]).fileName() != name)
            continue;
        const QStringList theirs = parts(m_paths[j]);
        int same = 0;
        while (same < mine.size() && same < theirs.size() &&
               mine[mine.size() - 1 - same] == theirs[theirs.size() - 1 - same])
            ++same;
        shown = std::max(shown, same + 1);
    }
    if (shown == 1)
        return name;
    // When the agreeing tail covers this whole path, the full path is shown with no ellipsis.
    if (shown >= mine.size())
        return mine.join(QDir::separator());
    return QStringLiteral("\u2026") + QDir::separator() + mine.mid(mine.size() - shown).join(QDir::separator());
}

void CRecentFileList::Add(const QString& path)
{
    // A list of size 0 keeps nothing.
    if (path.isEmpty() || m_size == 0)
        return;
    const QString abs = QFileInfo(path).absoluteFilePath();
    // Already first (a sheet opened again): the stored list stands as it is,
    // and the settings file is not written again during a start.
    if (!m_paths.isEmpty() && m_paths.front() == abs)
        return;
    // A path already listed moves to the front instead of appearing twice.
    m_paths.removeAll(abs);
    m_paths.prepend(abs);
    // The oldest entries drop off past the list's size.
    while (m_paths.size() > m_size)
        m_paths.removeLast();
    // The whole list is written back at once.
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_paths.size())
        return;
    m_paths.removeAt(index);
    WriteList();
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    // Entries are numbered from 1 by the entry format; empty and duplicate entries are skipped, so
    // gaps close up.
    for (int i = 0; i < m_size; ++i) {
        const QString p = Profile::GetString(m_section, m_entryFormat.arg(i + 1));
        if (!p.isEmpty() && !m_paths.contains(p))
            m_paths.append(p);
    }
}

void CRecentFileList::WriteList() const
{
    // Slots past the current list are removed, so a shorter list leaves no old entries in the
    // profile.
    for (int i = 0; i < m_size; ++i) {
        const QString entry = m_entryFormat.arg(i + 1);
        if (i < m_paths.size())
            Profile::WriteString(m_section, entry, m_paths[i]);
        else
            Profile::Remove(m_section, entry);
    }
}
