#pragma once
// User-interface services of the platform: message boxes, file open and save
// dialogs, the clipboard, context menus built from tables of command ids,
// keyboard state and opening a link in the browser.
//
// Each service goes through a hook that tests set to answer without showing
// anything (Set...Hook returns the hook it replaced; nullptr restores the real
// service). User-interface thread only.
#include "platform/system/Geometry.h"
#include "platform/base/Messages.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class CWnd;

// --- Message boxes -------------------------------------------------------------

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Answers of message boxes and dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
    CWnd* owner = nullptr;
    QString text; // shown as plain text, never interpreted as markup
    QString caption;
    UINT type = MB_OK;
};
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a modal box and returns the button pressed (IDOK, IDYES, IDNO, ...).
// Closing the box without a button gives IDCANCEL, or IDOK for MB_OK, IDNO
// for MB_YESNO.
int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type = MB_OK);
// The same with the program's name as caption.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
// The program's name, the caption of boxes without one: "Kestrum".
QString ApplicationCaption();

// --- File dialogs ----------------------------------------------------------------

inline constexpr DWORD OFN_READONLY = 0x1;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x8;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD OFN_EXPLORER = 0x80000;

struct FileDialogRequest {
    bool open = true; // open (true) or save (false)
    CWnd* owner = nullptr;
    QString title;      // empty: "Open" or "Save As"
    QString defaultExt; // without the dot, added to a name typed without one
    QString fileName;   // the name (or path) the dialog starts with
    QString initialDir;
    QString filter; // "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    DWORD flags = 0;
};
// Returns the chosen path, empty when cancelled.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The file open and save dialog in the class library's shape.
class CFileDialog {
public:
    CFileDialog(BOOL open, const QString& defaultExt = {}, const QString& fileName = {},
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = {},
                CWnd* owner = nullptr);
    // IDOK with a chosen path, IDCANCEL otherwise. Starts in DocumentFolder()
    // unless m_ofn.initialDir names a folder; a save dialog adds the default
    // extension to a name chosen without one.
    int DoModal();
    QString GetPathName() const { return m_path; }
    FileDialogRequest m_ofn;     // adjustable before DoModal (title, initial folder)

private:
    QString m_path;
};

// The folder file dialogs start in when their caller names none: the folder
// where the user last opened or saved a document (SetDocumentFolder), or the
// user's documents folder before that.
void SetDocumentFolder(const QString& folder);
QString DocumentFolder();

// Turns "Desc|*.a;*.b|All Files (*.*)|*.*||" into Qt's "Desc (*.a *.b);;All Files (*)".
QString ConvertFileFilter(const QString& filter);

// --- Clipboard -----------------------------------------------------------------------

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual bool SetText(const QString& text) = 0;
};
// nullptr restores the system clipboard. The caller keeps ownership.
IClipboard* SetClipboardForTesting(IClipboard* clipboard);
// Replaces the clipboard's contents with text; false when that failed.
bool SetClipboardText(const QString& text);

// --- Menus -------------------------------------------------------------------------------

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// One row of a menu table: a command, a separator (id 0, MF_SEPARATOR) or a
// popup whose items follow up to the matching end row (MF_POPUP ... {0,{},0xFFFF}).
struct MenuTableItem {
    UINT id;
    const char* text;
    UINT flags;
};
constexpr UINT MF_END = 0xFFFF; // closes the popup opened by the last MF_POPUP row

// A menu (popup) of items with ids, texts, enabled and checked states.
class CMenu {
public:
    struct Item {
        UINT id = 0;
        QString text;                 // '&' marks the mnemonic, "\t" precedes the shortcut text
        UINT flags = 0;               // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT
        std::shared_ptr<CMenu> popup; // the items of an MF_POPUP entry
    };

    CMenu() = default;
    // Builds the menu from a table (see MenuTableItem).
    static CMenu FromTable(const MenuTableItem* items, size_t count);

    BOOL AppendMenu(UINT flags, UINT id = 0, const QString& text = {});
    BOOL DeleteMenu(UINT idOrPosition, UINT flags = MF_BYCOMMAND);
    BOOL ModifyMenu(UINT idOrPosition, UINT flags, UINT newId, const QString& text);
    // Return the previous state, or -1 when there is no such item.
    int EnableMenuItem(UINT idOrPosition, UINT flags);
    int CheckMenuItem(UINT idOrPosition, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags = MF_BYCOMMAND) const; // 0xFFFFFFFF when missing
    QString GetMenuString(UINT idOrPosition, UINT flags = MF_BYCOMMAND) const;
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The popup at a position; changes made through it change this menu.
    CMenu* GetSubMenu(int position);
    const std::vector<Item>& Items() const { return m_items; }

    // Shows the menu at a screen point. With TPM_RETURNCMD the chosen id is
    // returned (0 when dismissed) and nothing is sent; otherwise the choice is
    // posted to `owner` as WM_COMMAND (id, 0) and the result is whether
    // something was chosen.
    int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const;
    // The same, keeping clear of `exclude` (screen coordinates): a menu that
    // does not fit below the point on its screen opens above the rectangle.
    int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect& exclude) const;

private:
    int Track(UINT flags, CPoint pt, CWnd* owner, const CRect* exclude) const;
    Item* Find(UINT idOrPosition, UINT flags);
    const Item* Find(UINT idOrPosition, UINT flags) const;

    std::vector<Item> m_items;
};

// Answers a shown menu: the chosen id, or 0 for a dismissed menu.
using MenuHook = std::function<UINT(const CMenu& menu, CPoint screenPoint, CWnd* owner)>;
MenuHook SetMenuHook(MenuHook hook);

// --- Keyboard state ---------------------------------------------------------------------

// Whether a key or mouse button (VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON,
// VK_RBUTTON, VK_MBUTTON) was down when the message being handled was made:
// the result is negative (high bit set) when it was down, 0 otherwise.
SHORT GetKeyState(int vk);
// Answers key-state questions: true when the key is down.
using KeyStateHook = std::function<bool(int vk)>;
KeyStateHook SetKeyStateHook(KeyStateHook hook);

// --- Text fields ----------------------------------------------------------------------------

// Whether the widget at the screen point is a text field the user may type
// in: an enabled line edit or text edit that is not read-only (where a
// middle click pastes the desktop's selection).
bool IsEditableTextAt(CPoint screenPoint);

// --- Links ----------------------------------------------------------------------------------

// Opens an http or https address in the browser. Any other scheme, a
// relative address or one without a host is refused and nothing is opened.
// Returns whether the request was handed on; when no browser could be
// started, a message box tells the user so, with the address.
bool OpenUrlInBrowser(const QString& address);
// Whether an address may be opened (http or https with a host).
bool IsOpenableUrl(const QString& address);
using OpenUrlHook = std::function<bool(const QUrl& url)>;
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook);
