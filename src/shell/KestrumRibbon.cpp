/*
 * Builds the program's ribbon as data: BuildKestrumRibbon fills a RibbonDesc with the application
 * menu, the quick-access ids, the tab row and four categories of panels, each element made by the
 * Ribbon factory helpers and given tool tips and key tips here. The colour palette and the
 * mouse-command items are function-local statics, built on the first call and returned by
 * reference, so every caller sees the same table. FillMouseCommandList and DateFormatSamples turn
 * these tables into the contents of ribbon lists. KestrumAcceleratorTable gives the main frame's
 * keyboard shortcuts, several of which bind the same command ids as ribbon elements.
 */
#include "shell/KestrumRibbon.h"

#include "core/MsTime.h"
#include "platform/framework/CmdRouting.h"
#include "platform/framework/FrameLook.h"
#include "shell/CommandIds.h"

#include <QDateTime>

namespace {

// Turns a UTF-8 glyph text and a QRgb into an icon through Ribbon::GlyphIcon; the text may be
// several characters, as the calculator buttons pass "A:B" or "g/mol".
QIcon G(const char* glyph, QRgb color) { return Ribbon::GlyphIcon(QString::fromUtf8(glyph), QColor::fromRgb(color)); }

// Icon colours as QRgb values, alpha byte first.
constexpr QRgb kBlue = 0xff2B579A;
constexpr QRgb kGreen = 0xff3C7D3E;
constexpr QRgb kOrange = 0xffC07A1E;
constexpr QRgb kTeal = 0xff0E7C86;
constexpr QRgb kRed = 0xffC05030;
constexpr QRgb kPurple = 0xff6A4C9C;
constexpr QRgb kGrey = 0xff6E6E6E;

// Takes the element by value and returns the changed copy, so calls nest around a factory result,
// as the Print split button does with Tip(WithToolTip(...)).
RibbonItemDesc WithToolTip(RibbonItemDesc item, const QString& tip)
{
    item.toolTip = tip;
    return item;
}

// The key tip of an element (shown on Alt); a split button's second tip drops its menu down.
RibbonItemDesc Tip(RibbonItemDesc item, const QString& tip, const QString& menuTip = {})
{
    item.keyTip = tip;
    // With the default empty menuTip the drop-down gets an empty key tip.
    item.menuKeyTip = menuTip;
    return item;
}

// Month abbreviations indexed 0 to 11 for the date-format samples; they are fixed English texts,
// not the locale's names.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

const std::vector<RibbonColor>& KestrumColorPalette()
{
    // Built once on the first call; both colour buttons get this same vector, so reordering it
    // reorders both palettes.
    static const std::vector<RibbonColor> palette = {
        {"Light Grey", RGB(236, 236, 236)}, {"Grey", RGB(128, 128, 128)},         {"Black", RGB(0, 0, 0)},
        {"Brown", RGB(92, 64, 51)},         {"Light Green", RGB(119, 254, 184)},  {"Light Blue", RGB(180, 180, 255)},
        {"Blue", RGB(90, 90, 189)},         {"Light Purple", RGB(210, 100, 255)}, {"Purple", RGB(114, 50, 157)},
        {"Green", RGB(0, 208, 99)},         {"Light Red", RGB(255, 20, 24)},      {"Red", RGB(139, 0, 0)},
        {"Yellow", RGB(255, 255, 49)},      {"Orange", RGB(255, 191, 40)},        {"Dark Green", RGB(0, 85, 0)}};
    return palette;
}

const std::vector<MouseCommandItem>& MouseCommandItems()
{
    // Each entry is {text, type, kind}. The three timer entries share type 7 and differ only in
    // kind, which FillMouseCommandList relies on when it falls back to type 7; "Do Nothing" is the
    // pair 0, 0, and CKestrumSheetView::AddAtClick adds no window for type 0.
    static const std::vector<MouseCommandItem> items = {
        {"Timer (Alarm)", 7, 3},
        {"Timer (Count Down)", 7, 2},
        {"Timer (Count Up)", 7, 1},
        {"Calculator (Dilution)", 2, 0},
        {"Calculator (Molar Mass)", 8, 0},
        {"Calculator (Molarity)", 1, 0},
        {"Calculator (Unit Converter)", 5, 0},
        {"Calculator (A:B Dilution)", 3, 0},
        {"Counter (Alarm Timer)", 6, 3},
        {"Counter (Count Down Timer)", 6, 2},
        {"Counter (Count Up Timer)", 6, 1},
        {"Counter (No Timer)", 6, 4},
        {"Do Nothing", 0, 0},
    };
    return items;
}

void FillMouseCommandList(CRibbonElement* list, int& type, int& kind, int defaultKind)
{
    // A null list returns here and leaves type and kind untouched.
    if (!list)
        return;
    // Clearing first lets the list be refilled without duplicate items.
    list->RemoveAllItems();
    list->SetDropDownHeight(800);
    // Each item carries its pair packed by MouseItemData: type 7, kind 3 becomes 7 + 3 * 65536 =
    // 196615, and MouseItemType and MouseItemKind unpack 7 and 3 again.
    for (const MouseCommandItem& item : MouseCommandItems())
        list->AddItem(item.text, MouseItemData(item.type, item.kind));
    // A stored pair the table does not hold, such as type 9, falls back to type 7 with
    // defaultKind; the references carry the new pair back to the caller to store.
    if (!list->SelectItemByData(MouseItemData(type, kind))) {
        type = 7;
        kind = defaultKind;
        list->SelectItemByData(MouseItemData(type, kind));
    }
}

QStringList DateFormatSamples(const CMsTime& now)
{
    // The moment's seconds are read as time since the epoch and turned into a date in local time.
    const QDate date = QDateTime::fromSecsSinceEpoch(now.seconds).date();
    // date.month() runs 1 to 12, so month 1 reads kMonths[0].
    const QString month = QString::fromLatin1(kMonths[(date.month() - 1) % 12]);
    // The last two samples differ only in order: month, day, year, then day, month, year. The day
    // is not padded and the year is padded to four digits with zeros, so year 987 prints as 0987.
    return {QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"),
            QStringLiteral("%1 %2 %3").arg(month).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0')),
            QStringLiteral("%1 %2 %3").arg(date.day()).arg(month).arg(date.year(), 4, 10, QLatin1Char('0'))};
}

RibbonDesc BuildKestrumRibbon()
{
    // Only fills and returns a RibbonDesc; no window or setting is read here.
    RibbonDesc d;
    d.appButton = QStringLiteral("File");
    // The Print split button's first entry is a label, followed by its three print commands; its
    // key tips are "P" for the button and "W" for its drop-down.
    d.appMenu = {
        Ribbon::Button(ID_FILE_NEW, "&New", G("+", kBlue)),
        Ribbon::Button(ID_FILE_OPEN, "&Open...", G("O", kBlue)),
        Ribbon::Button(ID_FILE_SAVE, "&Save", G("S", kBlue)),
        Ribbon::Button(ID_FILE_SAVE_AS, "Save &As...", G("A", kBlue)),
        Tip(WithToolTip(Ribbon::SplitButton(ID_FILE_PRINT, "Print",
                                            {Ribbon::Label("Preview and print the document"),
                                             Ribbon::Button(ID_FILE_PRINT_DIRECT, "&Quick Print"),
                                             Ribbon::Button(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                                             Ribbon::Button(ID_FILE_PRINT_SETUP, "Print Set&up")},
                                            G("P", kBlue), false),
                        "Preview and print the document"),
            "P", "W"),
        Ribbon::Separator(),
        Ribbon::Button(ID_FILE_CLOSE, "&Close"),
    };
    d.appMenuBottom = {Ribbon::Button(ID_APP_EXIT, "E&xit")};
    d.recentLabel = QStringLiteral("Recent Documents");
    d.recentWidth = 300;
    // Quick-access entries are given by command id; all four ids are also elements of the
    // application menu above.
    d.quickAccess = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT};
    d.appButtonKeyTip = QStringLiteral("F");
    // The tab row holds the style menu, whose five entries carry the ID_VIEW_APPLOOK command ids,
    // and a help button with key tip "A".
    d.tabRow = {
        Tip(Ribbon::MenuButton(ID_STYLE_MENU, "Style",
                               {Ribbon::Button(ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 (&Blue Style)"),
                                Ribbon::Button(ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 (B&lack Style)"),
                                Ribbon::Button(ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 (&Silver Style)"),
                                Ribbon::Button(ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 (&Aqua Style)"),
                                Ribbon::Button(ID_VIEW_APPLOOK_WINDOWS_7, "Win&dows 7")},
                               {}, false),
            "S"),
        Tip(Ribbon::Button(ID_HELP_FINDER, "?"), "A"),
    };

    // One palette serves both the icon-colour and the background-colour button.
    const std::vector<RibbonColor>& palette = KestrumColorPalette();

    RibbonCategoryDesc timers{"Timers and Controls", {}};
    // The File panel repeats the save, new and open command ids of the application menu; its Open
    // split button holds a single entry with command id 0.
    timers.panels.push_back(
        {"File",
         {Ribbon::SplitButton(ID_FILE_SAVE, "Save", {Ribbon::Button(ID_FILE_SAVE_AS, "Save As...")}, G("S", kBlue)),
          Ribbon::Button(ID_FILE_NEW, "New", G("+", kGreen)),
          Ribbon::SplitButton(ID_FILE_OPEN, "Open", {Ribbon::Button(0, "Blank")}, G("O", kOrange), false)}});
    // Key tips 1 to 3 follow the button order in this panel.
    timers.panels.push_back(
        {"Timers",
         {Tip(Ribbon::LargeButton(ID_BUTTON_ADDCOUNTUP, "Count Up", G("\u25B2", kTeal)), "1"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDALARM, "Alarm", G("\u25D5", kRed)), "2"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDCOUNTDOWN, "Count Down", G("\u25BC", kPurple)), "3")}});
    // The All Timers menu holds the ...ALL command ids, with a label heading the two millisecond
    // entries; the panel ends with a check box and a custom element of ID_TIMER_SLIDER.
    timers.panels.push_back(
        {"Timer Controls",
         {Ribbon::Button(ID_BUTTON_PLAY, "Play", G("\u25B6", kGreen)),
          Ribbon::Button(ID_BUTTON_PAUSE, "Pause", G("II", kOrange)),
          Ribbon::Button(ID_BUTTON_STOP, "Reset", G("\u25A0", kGrey)),
          Ribbon::Button(ID_BUTTON_ENDALERT, "End Alert", G("!", kRed)),
          Ribbon::MenuButton(
              ID_BUTTON_ALLTIMERS, "All Timers",
              {Ribbon::Button(ID_BUTTON_PLAYALL, "Play All"), Ribbon::Button(ID_BUTTON_PAUSEALL, "Pause All"),
               Ribbon::Button(ID_BUTTON_STOPALL, "Reset All"), Ribbon::Button(ID_BUTTON_ENDALERTALL, "End All Alerts"),
               Ribbon::Label("Milliseconds"), Ribbon::Button(ID_BUTTON_SHOWMSALL, "Show All ms"),
               Ribbon::Button(ID_BUTTON_HIDEMSALL, "Hide All ms")},
              G("\u2261", kBlue)),
          Ribbon::Separator(), Ribbon::CheckBox(ID_CHECK_SHOWMS, "Show Milliseconds"),
          Ribbon::Custom(ID_TIMER_SLIDER, 100)}});
    timers.panels.push_back({"General Controls",
                             {Tip(Ribbon::Button(ID_BUTTON_SHOWCURRENT, "Show Active", G("\u25CE", kBlue)), "D"),
                              Ribbon::Button(ID_BUTTON_REPLICATE, "Replicate Window", G("\u2750", kTeal)),
                              Ribbon::CheckBox(ID_CHECK_SHOWINPOPUP, "Show In Popup"),
                              Ribbon::CheckBox(ID_CHECK_DISPLAYPOPUP, "Display Popup")}});
    timers.panels.push_back(
        {"Mouse Commands",
         {Ribbon::ComboBox(ID_COMBO_MSELBUTTON, "Left", 128), Ribbon::ComboBox(ID_COMBO_MSERBUTTON, "Right", 128),
          Ribbon::Edit(ID_SPIN_ADDLEFT, "Change Left Add", 83, 1, 150), Ribbon::Button(ID_BUTTON_ADDLEFT, "Add Left"),
          Ribbon::Edit(ID_SPIN_ADDRIGHT, "Change Right Add", 77, 1, 150),
          Ribbon::Button(ID_BUTTON_ADDRIGHT, "Add Right")}});
    timers.panels.push_back(
        {"Icon Color",
         {Ribbon::ColorButton(ID_BUTTON_ICONCOLOR, "Icon Color", palette, "Icon Colors", "No Color", RGB(255, 255, 255),
                              "More Colors...",
                              {Ribbon::Button(ID_DEFAULT_ICON_COLOR, "Use Current Color As Default"),
                               Ribbon::Button(ID_ICON_COLOR_ALL, "Set All To Current Color")},
                              G("\u25A0", 0xff5A5ABD))}});

    RibbonCategoryDesc calculators{"Calculators", {}};
    // Key tips here do not follow the button order: the first button has tip 2 and the second tip
    // 1.
    calculators.panels.push_back(
        {"Rovidizozo Calculators",
         {Tip(Ribbon::LargeButton(ID_BUTTON_ADDSERIALDILUTION, "A:B Dilution", G("A:B", kTeal)), "2"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDDILUTION, "Dilution Calculator", G("C1V1", kBlue)), "1"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDFWCALC, "Molar Mass", G("g/mol", kPurple)), "4"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDMOLARITY, "Molarity Calculator", G("M", kGreen)), "3"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDCONVERTER, "Unit Converter", G("\u21C4", kOrange)), "5"),
          Tip(Ribbon::LargeButton(ID_BUTTON_ADDCOUNTER, "Counter", G("123", kRed)), "6")}});
    calculators.panels.push_back({"Number Settings",
                                  {Ribbon::CheckBox(ID_CHECK_SCINOTATION, "Rovidizozo Notation"),
                                   Tip(Ribbon::Edit(ID_SPIN_SIGDIGITS, "Significant Digits", 40, 1, 25), "G")}});

    RibbonCategoryDesc sheet{"Current Sheet", {}};
    // The menu texts name the shortcuts that KestrumAcceleratorTable binds to the same command
    // ids; ID_FILE_PRINT appears again here as Print Sheet.
    sheet.panels.push_back(
        {"Sheet Commands",
         {Ribbon::MenuButton(ID_BUTTON_SORT, "Sort Windows",
                             {Ribbon::Button(ID_BUTTON_SORTASC, "Sort Ascending (Ctrl+Alt+A)"),
                              Ribbon::Button(ID_BUTTON_SORTDES, "Sort Descending (Ctl+Alt+D)"), Ribbon::Separator(),
                              Ribbon::Button(ID_BUTTON_RANDOMIZE, "Environmental Enrichment (Ctrl+Alt+E)"),
                              Ribbon::Button(ID_BUTTON_RANDOMIZETRACK, "Enrich and Follow (Ctrl+Alt+Shift+E)")},
                             G("\u21C5", kBlue)),
          Ribbon::LargeButton(ID_BUTTON_LAYOUTLARGE, "Large Mode", G("\u25A3", kTeal)),
          Ribbon::LargeButton(ID_BUTTON_CLEARDATA, "Clear History/Laps", G("\u2715", kRed)), Ribbon::Separator(),
          Ribbon::LargeButton(ID_FILE_PRINT, "Print Sheet", G("P", kGrey))}});
    sheet.panels.push_back(
        {"Background Color",
         {Ribbon::ColorButton(ID_BUTTON_BACKGROUNDCOLOR, "Background Colors", palette, "Background", "Automatic",
                              RGB(255, 255, 255), "More Colors...",
                              {Ribbon::Button(ID_DEFAULT_BACKGROUND_COLOR, "Use Current Color As Default")},
                              G("\u25A7", 0xff00D063))}});

    RibbonCategoryDesc settings{"Kestrum Settings", {}};
    // In "Lists, History && Laps" the doubled ampersand shows one ampersand, since a single one
    // marks a mnemonic, as in "&New".
    settings.panels.push_back({"View",
                               {Tip(Ribbon::CheckBox(ID_CHECK_SHOWPANE, "Settings Sidebar"), "S"),
                                Ribbon::CheckBox(ID_CHECK_WINDOWLIST, "Lists, History && Laps"),
                                Tip(Ribbon::CheckBox(ID_VIEW_STATUS_BAR, "Status Bar"), "B")}});
    settings.panels.push_back(
        {"Kestrum Settings",
         {Ribbon::LargeButton(ID_BUTTON_DEFAULTALERTS, "Default Alerts", G("\u266A", kOrange)),
          Ribbon::LargeButton(ID_BUTTON_POPUPNOTIFICATIONS, "Popup Notifications", G("\u2709", kBlue)),
          Ribbon::LargeButton(ID_BUTTON_EMAILSETTINGS, "Email Account", G("@", kTeal)),
          Ribbon::CheckBox(ID_CHECK_HIDEFROMTASKBAR, "Hide When Minimized"),
          Ribbon::CheckBox(ID_CHECK_MSBYDEFAULT, "Use ms By Default")}});
    // No items are given for the Date Format combo box here.
    settings.panels.push_back({"Date/Time Settings",
                               {Ribbon::ComboBox(ID_COMBO_DATEFORMAT, "Date Format", 70),
                                Tip(Ribbon::CheckBox(ID_CHECK_24HOURFORMAT, "24-Hour Time Format"), "H")}});

    // The four categories are stored in this order: timers, calculators, sheet, settings.
    d.categories = {timers, calculators, sheet, settings};
    return d;
}

CAcceleratorTable KestrumAcceleratorTable()
{
    // Single-letter names for the accelerator flags: virtual key, Ctrl, Shift, Alt.
    constexpr uint8_t V = FVIRTKEY, C = FCONTROL, S = FSHIFT, A = FALT;
    // The command id is cut to 16 bits to fit ACCEL's field, so every id bound here must be below
    // 65536.
    auto k = [](uint8_t f, uint16_t key, unsigned cmd) { return ACCEL{f, key, static_cast<uint16_t>(cmd)}; };
    // Letter keys are given as upper-case characters, which equal their virtual-key codes; other
    // keys use their codes with the key's name beside. Ctrl+W and Ctrl+Shift+W both close the
    // current window, while Ctrl+D and Ctrl+Alt+D differ only by Alt yet run different commands.
    return CAcceleratorTable({
        k(V | C, 'W', ID_CLOSE_CURRENT_WINDOW),
        k(V | C | S, 'W', ID_CLOSE_CURRENT_WINDOW),
        k(V | C, 'E', ID_EXPAND_CURRENT_WINDOW),
        k(V | C, 'L', ID_BUTTON_LAYOUTLARGE),
        k(V | C | A, 'E', ID_BUTTON_RANDOMIZE),
        k(V | C | A | S, 'E', ID_BUTTON_RANDOMIZETRACK),
        k(V | C, 'R', ID_BUTTON_REPLICATE),
        k(V | C, 'D', ID_BUTTON_SHOWCURRENT),
        k(V | C | A, 'A', ID_BUTTON_SORTASC),
        k(V | C | A, 'D', ID_BUTTON_SORTDES),
        k(V | C, 'U', ID_CHECK_DISPLAYPOPUP),
        k(V | C, 'I', ID_CHECK_SHOWINPOPUP),
        k(V | C, 'M', ID_CHECK_SHOWMS),
        k(V | S, 0x70 /* F1 */, ID_CONTEXT_HELP),
        k(V | C, 'C', ID_EDIT_COPY),
        k(V | C, 0x2D /* Insert */, ID_EDIT_COPY),
        k(V | S, 0x2E /* Delete */, ID_EDIT_CUT),
        k(V | C, 'X', ID_EDIT_CUT),
        k(V | C, 'V', ID_EDIT_PASTE),
        k(V | S, 0x2D /* Insert */, ID_EDIT_PASTE),
        k(V | A, 0x08 /* Backspace */, ID_EDIT_UNDO),
        k(V | C, 'Z', ID_EDIT_UNDO),
        k(V | C, 'N', ID_FILE_NEW),
        k(V | C, 'O', ID_FILE_OPEN),
        k(V | C, 'P', ID_FILE_PRINT),
        k(V | C, 'S', ID_FILE_SAVE),
        k(V, 0x70 /* F1 */, ID_HELP),
        k(V, 0x75 /* F6 */, ID_NEXT_PANE),
        k(V | S, 0x75 /* F6 */, ID_PREV_PANE),
    });
}
