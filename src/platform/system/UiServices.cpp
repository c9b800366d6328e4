/*
 * Provides the program's modal and desktop services: message boxes, file dialogs, the clipboard,
 * popup menus, key state and opening web links. Each service calls a hook when one is set, and
 * each Set…Hook swaps the hook in and returns the one before so tests can restore it; otherwise
 * the real Qt widget is shown. Each real widget runs its own exec loop beside a CLoopOwnerWatch
 * and a CModalLoopScope, each given a callback that rejects or closes it. The result is checked
 * again afterwards, because the owner may have ended meanwhile. CMenu keeps its items as a tree
 * whose popups are shared CMenu objects.
 */
#include "platform/system/UiServices.h"

#include "platform/base/KnownFolders.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

MessageBoxHook g_messageBoxHook;
FileDialogHook g_fileDialogHook;
IClipboard* g_clipboard = nullptr;
MenuHook g_menuHook;
KeyStateHook g_keyStateHook;
OpenUrlHook g_openUrlHook;

// With no owner, the widget stands above whatever window is active, if any.
QWidget* OwnerWidget(CWnd* owner)
{
    if (owner)
        return owner->window();
    return QApplication::activeWindow();
}

// Boxes, file dialogs and menus are not Qt children of their owner's window:
// a window that ends while one is up would free it a second time. The owner's
// window only stands above them on the screen.
void StandAbove(QWidget* loopWidget, CWnd* owner)
{
    QWidget* above = OwnerWidget(owner);
    if (!above || !above->windowHandle())
        return;
    // winId forces the native window; without it windowHandle is null and no transient parent
    // could be set.
    loopWidget->winId();
    if (QWindow* handle = loopWidget->windowHandle())
        handle->setTransientParent(above->windowHandle());
}

// While a box waits for the user, the pointer is the ordinary one over every
// window, also when the box came from work that shows the wait cursor; the
// cursors set before are set again once the box has closed.
class OverrideCursorsSuspended {
public:
    // Qt keeps override cursors as a stack; this pops each one, saving the top first, until none
    // is left.
    OverrideCursorsSuspended()
    {
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            m_cursors.push_back(*c);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~OverrideCursorsSuspended()
    {
        // Setting them back in reverse order restores the stack: saved [A, B], with A the old top,
        // is set B first and then A, so A is on top again.
        for (auto it = m_cursors.rbegin(); it != m_cursors.rend(); ++it)
            QGuiApplication::setOverrideCursor(*it);
    }
    OverrideCursorsSuspended(const OverrideCursorsSuspended&) = delete;
    OverrideCursorsSuspended& operator=(const OverrideCursorsSuspended&) = delete;

private:
    std::vector<QCursor> m_cursors;
};

int ShowRealMessageBox(const MessageBoxRequest& r)
{
    // Declared first so it is destroyed last, after the box and its loop scopes are gone, which
    // restores the cursors only then.
    const OverrideCursorsSuspended ordinaryPointer;
    QMessageBox box;
    StandAbove(&box, r.owner);
    // If the owner ends during exec the box is rejected; alive then reads false below, which
    // yields NoButton.
    const CLoopOwnerWatch alive(r.owner, [&box] { box.reject(); });
    const CModalLoopScope loop([&box] { box.reject(); });
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    box.setWindowTitle(r.caption);
    switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<B> buttons;
    switch (r.type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons)
        all |= b.button;
    box.setStandardButtons(all);
    // The default-button field starts at bit 8: a value of 1 there picks the second listed button,
    // No in a Yes/No box, and a value past the list leaves Qt's choice.
    const size_t def = (r.type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    // MB_SETFOREGROUND alone sets the stay-on-top hint to false; only MB_TOPMOST turns it on.
    if (r.type & (MB_TOPMOST | MB_SETFOREGROUND))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, (r.type & MB_TOPMOST) != 0);
    // A box whose owner ended is answered as closed without a button.
    if (alive)
        box.exec();
    const auto clicked = alive ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
    for (const B& b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Closed without a button.
    switch (r.type & MB_TYPEMASK) {
    // So a lone OK box closed that way counts as OK, a Yes/No box as No, and every other kind as
    // Cancel.
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

QString ShowRealFileDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(nullptr, r.title.isEmpty() ? (r.open ? QStringLiteral("Open") : QStringLiteral("Save As")) : r.title);
    StandAbove(&dlg, r.owner);
    const CLoopOwnerWatch alive(r.owner, [&dlg] { dlg.reject(); });
    const CModalLoopScope loop([&dlg] { dlg.reject(); });
    dlg.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // ExistingFile is used only when opening with OFN_FILEMUSTEXIST; a save, or an open without
    // that flag, accepts any name.
    dlg.setFileMode(r.open && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    // ConvertFileFilter joins its entries with ";;", so splitting here gives one Qt name filter
    // per entry.
    const QString filters = ConvertFileFilter(r.filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters.split(QStringLiteral(";;")));
    // Qt asks before overwriting by default, so the question is turned off unless the caller asked
    // for it.
    if (!(r.flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.initialDir.isEmpty())
        dlg.setDirectory(r.initialDir);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    // An owner that ended while the dialog was being set up gets no dialog and an empty name.
    if (!alive)
        return {};
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // alive is checked again because the owner may end while exec runs; an empty string means
    // cancelled to DoModal.
    if (!accepted || !alive || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front();
}

class SystemClipboard final : public IClipboard {
public:
    bool SetText(const QString& text) override
    {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb)
            return false;
        cb->setText(text);
        // The platform reports no failure; reading back tells whether the text arrived.
        return cb->text() == text;
    }
};

IClipboard& Clipboard()
{
    static SystemClipboard system;
    // A clipboard set through SetClipboardForTesting takes precedence over the system one, which
    // is made on first use.
    return g_clipboard ? *g_clipboard : system;
}

// Builds Qt menu entries from CMenu items, recursing into popups; each action's data holds the
// command id that ShowRealMenu reads back.
void AddItems(QMenu* menu, const std::vector<CMenu::Item>& items)
{
    for (const CMenu::Item& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            QMenu* sub = menu->addMenu(item.text);
            // A disabled popup disables its whole submenu; a popup with no CMenu attached opens
            // empty.
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            if (item.popup)
                AddItems(sub, item.popup->Items());
            continue;
        }
        QAction* a = menu->addAction(item.text);
        a->setData(item.id);
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        // Only checked items become checkable, so unchecked ones show no check indicator.
        if (item.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (item.flags & MF_DEFAULT) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
    }
}

// Where a menu of `size` opens for the point `pt`, kept clear of `exclude`:
// below the point when it fits on the screen there, else above the
// rectangle (the screen would otherwise push it up over the rectangle).
QPoint MenuPlaceClearOf(QPoint pt, QSize size, const QRect& exclude)
{
    QScreen* screen = QGuiApplication::screenAt(pt);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return pt;
    const QRect avail = screen->availableGeometry();
    // Example: with the available area spanning 0..1079, point y 1000, a menu 200 high and a
    // rectangle whose top is 980, the menu would end at 1199. Since 780 is on screen, it opens at
    // y 780 with its last row at 979, just above the rectangle. When the space above does not fit
    // either, the point is kept.
    if (pt.y() + size.height() - 1 > avail.bottom() && exclude.top() - size.height() >= avail.top())
        pt.setY(exclude.top() - size.height());
    return pt;
}

// Returns the chosen action's command id, or 0 when the menu is dismissed or its owner ends before
// or while it is open.
UINT ShowRealMenu(const CMenu& menu, CPoint pt, CWnd* owner, const CRect* exclude)
{
    QMenu qmenu;
    StandAbove(&qmenu, owner);
    AddItems(&qmenu, menu.Items());
    const CLoopOwnerWatch alive(owner, [&qmenu] { qmenu.close(); });
    if (!alive)
        return 0;
    const CModalLoopScope loop([&qmenu] { qmenu.close(); });
    QPoint at = pt.ToQPoint();
    if (exclude)
        at = MenuPlaceClearOf(at, qmenu.sizeHint(), exclude->ToQRect());
    QAction* chosen = qmenu.exec(at);
    return chosen && alive ? chosen->data().toUInt() : 0;
}

// Stores the new value and hands back the old one, so each Set…Hook caller can put the previous
// hook back.
template <class T>
T Swap(T& slot, T value)
{
    T old = std::move(slot);
    slot = std::move(value);
    return old;
}

} // namespace

// --- Message boxes ---------------------------------------------------------------

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return Swap(g_messageBoxHook, std::move(hook)); }

QString ApplicationCaption() { return QStringLiteral("Kestrum"); }

int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type)
{
    // The hook, when set, answers instead of a real box and gets this same request.
    const MessageBoxRequest r{owner, text, caption, type};
    // A mouse capture does not outlive a modal box.
    if (CWnd::GetCapture())
        ReleaseCapture();
    return g_messageBoxHook ? g_messageBoxHook(r) : ShowRealMessageBox(r);
}

// Owned by no window, so the box stands above the active one.
int AfxMessageBox(const QString& text, UINT type) { return MessageBox(nullptr, text, ApplicationCaption(), type); }

// --- File dialogs ------------------------------------------------------------------

FileDialogHook SetFileDialogHook(FileDialogHook hook) { return Swap(g_fileDialogHook, std::move(hook)); }

// Turns description|patterns pairs into Qt name filters joined by ";;". Example: "Text
// (*.txt)|*.txt;*.log|All|*.*|" splits into five parts and gives "Text (*.txt *.log);;All (*)";
// the trailing empty part has no partner and is skipped.
QString ConvertFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // The first empty description ends the list, and later pairs are ignored.
        if (desc.isEmpty())
            break;
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // *.* becomes * so that files without an extension match too.
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        // The description's own pattern list is replaced by the real one.
        const int paren = desc.lastIndexOf(QLatin1Char('('));
        // paren > 0 leaves alone a description that is only a parenthesised text.
        if (paren > 0 && desc.endsWith(QLatin1Char(')')))
            desc = desc.left(paren).trimmed();
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

CFileDialog::CFileDialog(BOOL open, const QString& defaultExt, const QString& fileName, DWORD flags,
                         const QString& filter, CWnd* owner)
{
    // initialDir is left empty here; DoModal fills it.
    m_ofn.open = open != FALSE;
    m_ofn.defaultExt = defaultExt;
    m_ofn.fileName = fileName;
    m_ofn.flags = flags;
    m_ofn.filter = filter;
    m_ofn.owner = owner;
}

namespace {
QString g_documentFolder;
} // namespace

void SetDocumentFolder(const QString& folder) { g_documentFolder = folder; }

QString DocumentFolder()
{
    // A folder set by SetDocumentFolder counts only while it still exists as a directory.
    // Otherwise the Documents folder is used, then the home folder.
    if (!g_documentFolder.isEmpty() && QFileInfo(g_documentFolder).isDir())
        return g_documentFolder;
    // Without a documents folder the dialog would open in the working folder.
    const QString documents = KnownFolders::Documents();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

int CFileDialog::DoModal()
{
    if (CWnd::GetCapture())
        ReleaseCapture();
    // An initial folder the caller set wins; otherwise the dialog opens in DocumentFolder.
    if (m_ofn.initialDir.isEmpty())
        m_ofn.initialDir = DocumentFolder();
    // The hook, when set, replaces the real dialog and gets the same request, including the filled
    // initial folder. A save name such as notes with default extension txt then becomes notes.txt.
    m_path = g_fileDialogHook ? g_fileDialogHook(m_ofn) : ShowRealFileDialog(m_ofn);
    // A name typed without an extension gets the default one.
    if (!m_ofn.open && !m_path.isEmpty() && !m_ofn.defaultExt.isEmpty() && QFileInfo(m_path).suffix().isEmpty())
        m_path += QLatin1Char('.') + m_ofn.defaultExt;
    // An empty path, from a cancel or an ended owner, answers IDCANCEL.
    return m_path.isEmpty() ? IDCANCEL : IDOK;
}

// --- Clipboard ------------------------------------------------------------------------

IClipboard* SetClipboardForTesting(IClipboard* clipboard) { return Swap(g_clipboard, clipboard); }

bool SetClipboardText(const QString& text) { return Clipboard().SetText(text); }

// --- Menus ---------------------------------------------------------------------------------

MenuHook SetMenuHook(MenuHook hook) { return Swap(g_menuHook, std::move(hook)); }

// Reads a flat table in which each MF_POPUP entry opens a nested menu and an MF_END entry closes
// the innermost one, using a stack of the menus being filled. Example: File (popup), Open, END,
// Help gives a root of File and Help, with Open under File.
CMenu CMenu::FromTable(const MenuTableItem* items, size_t count)
{
    CMenu root;
    std::vector<CMenu*> stack{&root};
    for (size_t i = 0; i < count; ++i) {
        const MenuTableItem& t = items[i];
        if (t.flags == MF_END) {
            // The root is never popped, so surplus MF_END entries are ignored.
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        Item item;
        item.id = t.id;
        item.text = QString::fromUtf8(t.text ? t.text : "");
        item.flags = t.flags;
        if (t.flags & MF_POPUP)
            item.popup = std::make_shared<CMenu>();
        // The pointer is taken before the item moves into the vector. It stays valid because the
        // popup lives on the heap under its shared_ptr, even if the vector reallocates.
        CMenu* popup = item.popup.get();
        stack.back()->m_items.push_back(std::move(item));
        if (popup)
            stack.push_back(popup);
    }
    return root;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const QString& text)
{
    // Separators are stored with id 0 whatever id was passed, and the call always succeeds.
    m_items.push_back(Item{flags & MF_SEPARATOR ? 0 : id, text, flags, {}});
    return TRUE;
}

CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags)
{
    // Shares the const search; casting the constness away is sound because this object is not
    // const.
    return const_cast<Item*>(static_cast<const CMenu*>(this)->Find(idOrPosition, flags));
}

const CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags) const
{
    // By position, only the top-level items count. By command, the search goes depth-first into
    // popups and returns the first match; a popup entry itself is never matched by id.
    if (flags & MF_BYPOSITION)
        return idOrPosition < m_items.size() ? &m_items[idOrPosition] : nullptr;
    // By command, searching popups as well.
    std::function<const Item*(const std::vector<Item>&)> search = [&](const std::vector<Item>& items) -> const Item* {
        for (const Item& it : items) {
            if (it.flags & MF_POPUP) {
                if (!it.popup)
                    continue;
                if (const Item* found = search(it.popup->m_items))
                    return found;
            } else if (!(it.flags & MF_SEPARATOR) && it.id == idOrPosition) {
                return &it;
            }
        }
        return nullptr;
    };
    return search(m_items);
}

BOOL CMenu::DeleteMenu(UINT idOrPosition, UINT flags)
{
    // By command, the first match found depth-first is removed, popups included; returning right
    // after erase keeps the invalidated iterator unused.
    if (flags & MF_BYPOSITION) {
        if (idOrPosition >= m_items.size())
            return FALSE;
        m_items.erase(m_items.begin() + idOrPosition);
        return TRUE;
    }
    std::function<bool(std::vector<Item>&)> erase = [&](std::vector<Item>& items) {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->flags & MF_POPUP) {
                if (it->popup && erase(it->popup->m_items))
                    return true;
            } else if (!(it->flags & MF_SEPARATOR) && it->id == idOrPosition) {
                items.erase(it);
                return true;
            }
        }
        return false;
    };
    return erase(m_items) ? TRUE : FALSE;
}

BOOL CMenu::ModifyMenu(UINT idOrPosition, UINT flags, UINT newId, const QString& text)
{
    Item* item = Find(idOrPosition, flags);
    if (!item)
        return FALSE;
    item->id = newId;
    item->text = text;
    // The old item's MF_POPUP bit is kept, so a popup stays one with its submenu. The rest of the
    // flags, except MF_BYPOSITION, come from the call and replace the check and enable state.
    item->flags = (item->flags & MF_POPUP) | (flags & ~MF_BYPOSITION);
    return TRUE;
}

int CMenu::EnableMenuItem(UINT idOrPosition, UINT flags)
{
    Item* item = Find(idOrPosition, flags);
    if (!item)
        return -1;
    // Returns the previous grayed and disabled bits, or -1 when no item matches; only those two
    // bits change.
    const int prev = static_cast<int>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return prev;
}

int CMenu::CheckMenuItem(UINT idOrPosition, UINT flags)
{
    Item* item = Find(idOrPosition, flags);
    if (!item)
        return -1;
    // Same pattern for the check mark: the previous MF_CHECKED bit is returned, or -1 when the
    // item is missing.
    const int prev = static_cast<int>(item->flags & MF_CHECKED);
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return prev;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const
{
    const Item* item = Find(idOrPosition, flags);
    // A missing item answers with all bits set, the UINT form of -1.
    return item ? item->flags : 0xFFFFFFFFu;
}

QString CMenu::GetMenuString(UINT idOrPosition, UINT flags) const
{
    const Item* item = Find(idOrPosition, flags);
    return item ? item->text : QString();
}

CMenu* CMenu::GetSubMenu(int position)
{
    // Only by position; a position out of range or a plain command item gives null.
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    Item& it = m_items[static_cast<size_t>(position)];
    if (!(it.flags & MF_POPUP))
        return nullptr;
    return it.popup.get();
}

int CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const
{
    return Track(flags, CPoint(x, y), owner, nullptr);
}

int CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect& exclude) const
{
    return Track(flags, CPoint(x, y), owner, &exclude);
}

int CMenu::Track(UINT flags, CPoint pt, CWnd* owner, const CRect* exclude) const
{
    if (CWnd::GetCapture())
        ReleaseCapture();
    const QPointer<CWnd> alive(owner);
    // Recorded before the menu opens, so that an owner that never had a window is not mistaken for
    // one whose window ended while the menu was up.
    const bool hadWindow = owner && owner->GetSafeHwnd();
    const UINT chosen = g_menuHook ? g_menuHook(*this, pt, owner) : ShowRealMenu(*this, pt, owner, exclude);
    if (owner && (!alive || (hadWindow && !owner->GetSafeHwnd())))
        return 0; // the owner ended while its menu was up: nothing to send it
    // Only enabled commands can be chosen.
    const Item* item = chosen ? Find(chosen, MF_BYCOMMAND) : nullptr;
    // The hook may return any id, so it is checked against this menu: an unknown or grayed id
    // becomes 0.
    const UINT id = item && !(item->flags & (MF_GRAYED | MF_DISABLED)) ? chosen : 0;
    // With TPM_RETURNCMD the id is returned and nothing is posted. Otherwise the command is posted
    // to the owner, and the return is TRUE only when an enabled command was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<int>(id);
    if (id && owner)
        owner->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return id ? TRUE : FALSE;
}

// --- Keyboard state ------------------------------------------------------------------

KeyStateHook SetKeyStateHook(KeyStateHook hook) { return Swap(g_keyStateHook, std::move(hook)); }

// A key-state hook answers for every key. Without it, only Shift, Control, Alt and the three mouse
// buttons are read from Qt, and every other key reads as up.
static bool KeyDown(int vk)
{
    if (g_keyStateHook)
        return g_keyStateHook(vk);
    const auto mods = QGuiApplication::keyboardModifiers();
    const auto buttons = QGuiApplication::mouseButtons();
    switch (vk) {
    case VK_SHIFT: return mods & Qt::ShiftModifier;
    case VK_CONTROL: return mods & Qt::ControlModifier;
    case VK_MENU: return mods & Qt::AltModifier;
    case VK_LBUTTON: return buttons & Qt::LeftButton;
    case VK_RBUTTON: return buttons & Qt::RightButton;
    case VK_MBUTTON: return buttons & Qt::MiddleButton;
    default: return false;
    }
}

// Only the high bit is set, making the SHORT negative when the key is down; the toggle bit is
// never reported.
SHORT GetKeyState(int vk) { return KeyDown(vk) ? static_cast<SHORT>(0x8000) : 0; }

// --- Links ------------------------------------------------------------------------------

OpenUrlHook SetOpenUrlHook(OpenUrlHook hook) { return Swap(g_openUrlHook, std::move(hook)); }

// True only for an enabled, writable line edit, text edit or plain text edit under the point.
bool IsEditableTextAt(CPoint screenPoint)
{
    QWidget* w = QApplication::widgetAt(screenPoint.ToQPoint());
    if (!w || !w->isEnabled())
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    // A text edit's press arrives at its viewport.
    QWidget* area = w->parentWidget();
    if (auto* text = qobject_cast<QTextEdit*>(area))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
        return !plain->isReadOnly();
    return false;
}

bool IsOpenableUrl(const QString& address)
{
    // StrictMode refuses malformed input. Relative addresses, any scheme but http or https, and
    // addresses with no host are refused too.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool OpenUrlInBrowser(const QString& address)
{
    if (!IsOpenableUrl(address))
        return false;
    // Parsed again the same way, so the URL opened is the one just checked.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // The hook stands in for the desktop launch, so tests open nothing; a false from either leads
    // to the message below.
    if (g_openUrlHook ? g_openUrlHook(url) : QDesktopServices::openUrl(url))
        return true;
    // Where the desktop has no browser to start, the user is told, with the
    // address to use by hand.
    AfxMessageBox(QStringLiteral("No web browser could be started to open %1").arg(url.toString()),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}
