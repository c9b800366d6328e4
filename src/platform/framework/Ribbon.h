#pragma once
// The ribbon: a flat, data-driven command bar built from a table.
//
//   RibbonDesc desc;
//   desc.appButton = "File";
//   desc.appMenu = {Ribbon::Button(ID_FILE_NEW, "&New"), ...};
//   desc.categories = {{"Home", {{"File", {Ribbon::LargeButton(ID_FILE_SAVE, "Save", icon), ...}}}}};
//   CRibbonBar bar(desc);
//   bar.SetCommandSink([&](unsigned id) { RouteCommand(frame, id); });
//   bar.UpdateStates([&](CCmdUI& ui) { QueryCommandState(frame, ui); });
//
// Element kinds: large and small buttons with images, split buttons (a
// command of their own and sub-items), menu buttons (sub-items only), check
// boxes, labels, separators, drop-down lists with item data, edits with spin
// buttons and a range, colour buttons (palette, automatic colour, "More
// Colors..." dialog) and slots for custom widgets. Every element sends its
// id through the command sink and shows the state the update query gives
// (enabled, checked, text). Elements with the same id share that state.
//
// The widgets of a category are made when it is first shown (or when an
// element's widget is asked for); until then its elements keep their
// texts, list items, edit texts, colours and custom widgets themselves, and
// their enabled and checked state is asked of the update query when read.
//
// The application button opens the application menu with the recent
// documents beside it; a recent document sends ID_FILE_MRU_FILE1 + index.
// Key tips (RibbonKeyTips.h) reach every element from the keyboard: the
// table may name an element's tip, the others are chosen from its text.
//
// The quick-access bar and the tab-row elements (a menu button, the help
// button) sit in the tab row. Looks (215-219) are palettes (FrameLook.h).
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"
#include "platform/framework/FrameLook.h"
#include "platform/system/Accessible.h"
#include "platform/system/Geometry.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CRibbonKeyTips;
class CRibbonPage;
struct KeyTipTarget;
class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QToolButton;

enum class RibbonKind {
    Button,
    SplitButton,
    MenuButton,
    CheckBox,
    Label,
    Separator,
    ComboBox,
    Edit,
    ColorButton,
    Custom
};

struct RibbonColor {
    QString name;
    COLORREF color = 0;
};

struct RibbonItemDesc {
    RibbonKind kind = RibbonKind::Button;
    unsigned id = 0;
    QString text; // "&" marks the access letter
    QIcon image;
    bool large = false;
    int width = 0; // drop-down lists, edits and custom slots
    QString toolTip;
    std::vector<RibbonItemDesc> subItems;               // split and menu buttons
    std::vector<std::pair<QString, qintptr>> listItems; // drop-down lists
    bool spin = false;                                  // edits
    int spinMin = 0, spinMax = 0;
    std::vector<RibbonColor> palette; // colour buttons
    QString paletteTitle;
    int columns = 5;
    QString automaticText;                 // empty: no automatic button
    COLORREF automaticColor = 0xFFFFFFFFu; // what "automatic" means
    QString otherText;                     // empty: no "More Colors..." button
    QString keyTip;                        // empty: one is chosen from the text
    QString menuKeyTip;                    // split buttons: the tip that drops the menu down
};

// Builders for terse tables.
namespace Ribbon {
RibbonItemDesc LargeButton(unsigned id, const QString& text, const QIcon& image = {});
RibbonItemDesc Button(unsigned id, const QString& text, const QIcon& image = {});
RibbonItemDesc SplitButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems,
                           const QIcon& image = {}, bool large = true);
RibbonItemDesc MenuButton(unsigned id, const QString& text, std::vector<RibbonItemDesc> subItems,
                          const QIcon& image = {}, bool large = true);
RibbonItemDesc CheckBox(unsigned id, const QString& text);
RibbonItemDesc Label(const QString& text);
RibbonItemDesc Separator();
RibbonItemDesc ComboBox(unsigned id, const QString& text, int width,
                        std::vector<std::pair<QString, qintptr>> items = {});
RibbonItemDesc Edit(unsigned id, const QString& text, int width, int spinMin, int spinMax);
RibbonItemDesc ColorButton(unsigned id, const QString& text, std::vector<RibbonColor> palette,
                           const QString& paletteTitle, const QString& automaticText, COLORREF automaticColor,
                           const QString& otherText, std::vector<RibbonItemDesc> subItems = {},
                           const QIcon& image = {});
RibbonItemDesc Custom(unsigned id, int width);
// A flat square image with a glyph, for elements without artwork; drawn
// when first shown, at the size shown.
QIcon GlyphIcon(const QString& glyph, const QColor& color);
// The glyph icons among `icons` drawn at their sizes on a second thread,
// ahead of their first showing, while the program's warm-up takes jobs
// (CStartWarmUp::RunBeside); else nothing is drawn ahead.
void DrawIconsAhead(const std::vector<std::pair<QIcon, int>>& icons);
// How many pictures drawn ahead wait to be shown.
int IconsDrawnAheadWaiting();
void ForgetIconsDrawnAheadForTesting();
} // namespace Ribbon

struct RibbonPanelDesc {
    QString title;
    std::vector<RibbonItemDesc> items;
};

struct RibbonCategoryDesc {
    QString title;
    std::vector<RibbonPanelDesc> panels;
    QString keyTip = {}; // empty: one is chosen from the title
};

struct RibbonDesc {
    QString appButton = "File";
    QString appButtonKeyTip = "F";
    std::vector<RibbonItemDesc> appMenu;       // the application menu's commands
    std::vector<RibbonItemDesc> appMenuBottom; // its bottom row (e.g. Exit)
    QString recentLabel = "Recent Documents";  // empty: no recent list
    int recentWidth = 300;
    std::vector<unsigned> quickAccess;  // ids of elements found elsewhere in the table
    std::vector<RibbonItemDesc> tabRow; // elements at the right end of the tab row
    std::vector<RibbonCategoryDesc> categories;
};

class CRibbonBar;

// One element of the ribbon. Kind-specific calls do nothing on other kinds.
class CRibbonElement {
public:
    CRibbonElement(CRibbonBar* bar, const RibbonItemDesc& desc);
    ~CRibbonElement();

    unsigned GetID() const { return m_desc.id; }
    RibbonKind Kind() const { return m_desc.kind; }
    void SetText(const QString& text);
    bool IsEnabled() const;
    bool IsChecked() const;
    // The element's widget; makes its category's widgets when not made yet.
    QWidget* GetWidget() const;
    // The interactive part of the widget (button, list, edit), made if need be.
    QWidget* Control() const
    {
        GetWidget();
        return m_control ? m_control.data() : m_widget.data();
    }
    const RibbonItemDesc& Desc() const { return m_desc; }
    bool IsBuilt() const { return m_built; }

    // Split and menu buttons.
    void RemoveAllSubItems() { m_desc.subItems.clear(); }
    void AddSubItem(const RibbonItemDesc& item) { m_desc.subItems.push_back(item); }
    const std::vector<RibbonItemDesc>& SubItems() const { return m_desc.subItems; }

    // Drop-down lists. Selecting by code sends no command.
    int AddItem(const QString& text, qintptr data);
    void RemoveAllItems();
    int GetCount() const;
    bool SelectItem(int index);
    bool SelectItemByData(qintptr data);
    int GetCurSel() const;
    qintptr GetItemData(int index) const;
    QString GetItemText(int index) const;
    void SetDropDownHeight(int height);

    // Edits.
    QString GetEditText() const;
    void SetEditText(const QString& text);

    // Colour buttons: the chosen colour, or automaticColor after "automatic".
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color);
    bool IsAutomaticColor() const { return m_automatic; }

    // Custom slots: the widget is placed in the slot and owned by the ribbon.
    void SetCustomWidget(QWidget* widget);
    QWidget* CustomWidget() const { return m_custom; }

    void ApplyState(const CCmdUI& ui);

    // The side of the image an element of this description shows; 0 for
    // kinds that show none.
    static int ImageSize(const RibbonItemDesc& desc);
    // The side its description's image is drawn at within that.
    static int GlyphSize(const RibbonItemDesc& desc);

private:
    friend class CRibbonBar;
    void Build(QWidget* parent);
    QWidget* BuildNow(QWidget* parent);
    void FillMenu(QMenu* menu, const std::vector<RibbonItemDesc>& items);
    void FillColorMenu(QMenu* menu);
    void ChooseColor(COLORREF color, bool automatic);
    void Spin(int step);
    void RefreshColorIcon();

    CRibbonBar* m_bar;
    RibbonItemDesc m_desc;
    QPointer<QWidget> m_widget;  // what the panel shows
    QPointer<QWidget> m_control; // the interactive part (button, list, edit)
    QPointer<QWidget> m_custom;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_settingByCode = false;
    bool m_inPanel = false;
    bool m_built = false;
    int m_category = -1; // -1: the tab row and quick-access bar, made at once
    // What the widget shows, kept while it is not made.
    std::vector<std::pair<QString, qintptr>> m_items;
    int m_curSel = -1;
    int m_dropDownHeight = 0;
    QString m_editText;
    COLORREF m_color = 0;
    bool m_automatic = true;
};

class CRibbonBar : public QWidget, public IAccessibleControl {
    Q_OBJECT

public:
    explicit CRibbonBar(const RibbonDesc& desc, QWidget* parent = nullptr);
    ~CRibbonBar() override;

    // --- IAccessibleControl: the tool bar named "Ribbon" that F6 and F10 reach
    QAccessible::Role AccessibleRole() const override { return QAccessible::ToolBar; }
    QString AccessibleName() const override { return QStringLiteral("Ribbon"); }

    using CommandSink = std::function<void(unsigned id)>;
    using StateQuery = std::function<void(CCmdUI& ui)>;
    void SetCommandSink(CommandSink sink) { m_sink = std::move(sink); }
    // Kept for menus opened later; UpdateStates asks it for every element now.
    void SetStateQuery(StateQuery query) { m_query = std::move(query); }
    void UpdateStates();
    // What a command acts on (a window, a document; nullptr when nothing in
    // particular). "More Colors..." asks it as its dialog opens and again
    // once it returns: a colour chosen while its subject went or another
    // took its place (a timer's question brings another window forward) is
    // dropped rather than given to the other one.
    using SubjectQuery = std::function<QObject*(unsigned id)>;
    void SetSubjectQuery(SubjectQuery query) { m_subject = std::move(query); }
    QObject* CommandSubject(unsigned id) const { return m_subject ? m_subject(id) : nullptr; }

    // The first element with the id in the panels, else in the quick-access
    // bar or the tab row; nullptr when none.
    CRibbonElement* FindByID(unsigned id) const;

    int GetCategoryCount() const;
    int GetActiveCategory() const;
    // Shows a category, making its widgets the first time.
    void SetActiveCategory(int index);
    bool IsCategoryBuilt(int index) const;
    // The row of panels of a category (null for a bad index).
    CRibbonPage* CategoryPage(int index) const;
    QString GetCategoryName(int index) const;

    // The recent documents of the application menu, in list order.
    void SetRecentFiles(const QStringList& displayNames);
    QStringList RecentFiles() const { return m_recent; }

    void SetLook(int look);
    const FrameLook& Look() const { return m_look; }

    // Sends `id` through the sink (what a click does).
    void SendCommand(unsigned id);
    // State of `id` as the query gives it (enabled when there is no query).
    CCmdUI QueryState(unsigned id) const;

    // Opens the application menu; returns its popup (for tests and key tips).
    QWidget* ShowApplicationMenu();
    QToolButton* ApplicationButton() const { return m_appButton; }
    QWidget* ApplicationMenu() const { return m_appMenu; }
    void CloseApplicationMenu();
    // Drops the menu of an application menu item down from the keyboard:
    // the item keeps the focus and the menu's first command is active.
    static void DropDown(QToolButton* button);

    // Key tips (shown by the frame on Alt or F10).
    void ShowKeyTips();
    void HideKeyTips();
    // Closes the tips for a click: the focus and an open menu stay.
    void DismissKeyTips();
    bool KeyTipsShown() const;
    // A key pressed while the tips are shown; false when it goes on.
    bool HandleKeyTipKey(unsigned vk);
    QStringList ShownKeyTips() const;

    // "More Colors..." asks this instead of the colour dialog (tests).
    static void SetColorDialogForTesting(std::function<bool(QColor* color)> dialog);
    static bool RunColorDialog(QColor* color);

private:
    friend class CRibbonElement;
    friend class CRibbonKeyTips;
    // The tips of a level of CRibbonKeyTips, tips chosen for all.
    std::vector<KeyTipTarget> KeyTipTargets(int level);
    struct Category {
        CRibbonPage* page = nullptr;
        std::vector<std::vector<CRibbonElement*>> panels; // the elements of each panel
        bool built = false;
    };
    void BuildCategory(int index);
    QWidget* BuildPanel(const RibbonPanelDesc& panel, const std::vector<CRibbonElement*>& elements, QWidget* parent);
    CRibbonElement* Add(const RibbonItemDesc& desc, QWidget* parent, bool inPanel);
    const RibbonItemDesc* FindDesc(unsigned id) const;

    RibbonDesc m_desc;
    FrameLook m_look;
    CommandSink m_sink;
    StateQuery m_query;
    SubjectQuery m_subject;
    std::vector<std::unique_ptr<CRibbonElement>> m_elements; // panels, tab row, quick access
    std::vector<QToolButton*> m_tabs;
    std::vector<Category> m_categories;
    QButtonGroup* m_tabGroup = nullptr;
    QWidget* m_row = nullptr;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_appButton = nullptr;
    QStringList m_recent;
    QPointer<QWidget> m_appMenu;
    std::vector<CRibbonElement*> m_quickAccess;
    std::vector<CRibbonElement*> m_tabRow;
    CRibbonKeyTips* m_keyTips = nullptr;
};
