// Renders a demo frame - a ribbon with every element kind, two tabbed
// documents, a side pane, a bottom pane and a status bar - to
// frame-demo.png in the build folder for review by eye.
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/Frame.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/Ribbon.h"
#include "platform/framework/DocView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A canvas with a few cards, as a sheet would show them.
class CardView : public CScrollView {
public:
    // A 1400 by 900 canvas, scrolled 300 pixels per page and 20 per line.
    void OnInitialUpdate() override { SetScrollSizes(CSize(1400, 900), CSize(300, 300), CSize(20, 20)); }
    void OnDraw(CDC* dc) override
    {
        CRect client = GetClientRect();
        // The client rectangle is shifted by the scroll position so the background fills the
        // visible part of the canvas wherever it is scrolled.
        client.OffsetRect(GetScrollPosition().x, GetScrollPosition().y);
        CBrush back(RGB(0xEE, 0xF1, 0xF5));
        dc->FillRect(client, &back);
        const COLORREF accents[] = {RGB(0x2B, 0x57, 0x9A), RGB(0x0E, 0x7C, 0x86), RGB(0xC0, 0x50, 0x30),
                                    RGB(0x6A, 0x4C, 0x9C)};
        CBrush card(RGB(255, 255, 255));
        // Six cards in three columns and two rows, 331 by 102 with 7-pixel gaps: card 4 has column
        // 1 and row 1, so x = 345 and y = 116.
        for (int i = 0; i < 6; ++i) {
            const int x = 7 + (i % 3) * 338, y = 7 + (i / 3) * 109;
            CRect r(x, y, x + 331, y + 102);
            dc->FillRect(r, &card);
            // The accent index is offset by the view's seed, so the view with seed 1 paints card 0
            // in the second accent.
            CBrush bar(accents[(i + m_seed) % 4]);
            dc->FillRect(CRect(x, y, x + 5, y + 102), &bar);
            // Transparent so the text does not paint a background box over the white card.
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(RGB(0x33, 0x33, 0x33));
            CRect t(x + 16, y + 10, x + 320, y + 30);
            // Odd-numbered indices are timers and even ones calculators; the shown label counts
            // from 1.
            dc->DrawText(QString("%1) %2").arg(i + 1).arg(i % 2 ? "Count Down Timer" : "Dilution Calculator"), &t,
                         DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            CRect v(x + 16, y + 40, x + 320, y + 80);
            dc->SetTextColor(accents[(i + m_seed) % 4]);
            dc->DrawText(i % 2 ? QString("00:%1:30.0").arg(10 + i) : QString("C2 = 0.25 mol/L"), &v,
                         DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        }
    }
    // Set by the view factory in the test, one higher for each new view.
    int m_seed = 0;
};

class SidePane : public CDockablePane {
protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // A failed base creation is passed on as -1 before any content is built.
        if (CDockablePane::OnCreate(cs) == -1) return -1;
        // The layout is installed on the pane itself, so the labels fill the pane.
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(12, 12, 12, 12);
        auto* title = new QLabel("Count Down Timer Settings", this);
        title->setStyleSheet("font-weight: bold; color: #2B579A;");
        v->addWidget(title);
        for (const char* line : {"Step 1: 00:10:00", "Step 2: 00:05:00", "Cycles: 3", "Sound: <default>"})
            v->addWidget(new QLabel(line, this));
        v->addStretch(1);
        return 0;
    }
};

class BottomPane : public CDockablePane {
protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // Same order as the side pane: base creation first, then the content.
        if (CDockablePane::OnCreate(cs) == -1) return -1;
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(8, 4, 8, 4);
        auto* list = new QListWidget(this);
        list->setFrameShape(QFrame::NoFrame);
        for (const char* row : {"2) Count Down Timer      00:12:30.0   Playing", "4) Count Down Timer      00:14:30.0   Paused",
                                "6) Count Down Timer      00:16:30.0   Waiting"})
            list->addItem(row);
        v->addWidget(list);
        return 0;
    }
};

// The colour is a QRgb written as 0xAARRGGBB, so every glyph colour below is fully opaque.
QIcon G(const char* glyph, QRgb color) { return Ribbon::GlyphIcon(glyph, QColor(color)); }

RibbonDesc DemoRibbon()
{
    // Fifteen named colours for the Icon Color button's palette.
    const std::vector<RibbonColor> palette = {
        {"Light Grey", RGB(236, 236, 236)}, {"Grey", RGB(128, 128, 128)},       {"Black", RGB(0, 0, 0)},
        {"Brown", RGB(92, 64, 51)},         {"Light Green", RGB(119, 254, 184)}, {"Light Blue", RGB(180, 180, 255)},
        {"Blue", RGB(90, 90, 189)},         {"Light Purple", RGB(210, 100, 255)}, {"Purple", RGB(114, 50, 157)},
        {"Green", RGB(0, 208, 99)},         {"Light Red", RGB(255, 20, 24)},     {"Red", RGB(139, 0, 0)},
        {"Yellow", RGB(255, 255, 49)},      {"Orange", RGB(255, 191, 40)},       {"Dark Green", RGB(0, 85, 0)}};
    RibbonDesc d;
    d.appMenu = {Ribbon::Button(ID_FILE_NEW, "&New", G("+", 0xff2B579A)),
                 Ribbon::Button(ID_FILE_OPEN, "&Open...", G("O", 0xff2B579A)),
                 Ribbon::Button(ID_FILE_SAVE, "&Save", G("S", 0xff2B579A)),
                 Ribbon::Separator(), Ribbon::Button(ID_FILE_CLOSE, "&Close")};
    d.appMenuBottom = {Ribbon::Button(ID_APP_EXIT, "E&xit")};
    // Quick access refers to ids of elements defined elsewhere in the table.
    d.quickAccess = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE};
    d.tabRow = {Ribbon::MenuButton(1, "Style", {Ribbon::Button(215, "Blue"), Ribbon::Button(216, "Black")}),
                Ribbon::Button(ID_HELP_FINDER, "?")};
    RibbonCategoryDesc home{"Timers and Controls", {}};
    home.panels.push_back({"File",
                           {Ribbon::SplitButton(ID_FILE_SAVE, "Save", {Ribbon::Button(ID_FILE_SAVE_AS, "Save As...")},
                                                G("S", 0xff2B579A)),
                            Ribbon::Button(ID_FILE_NEW, "New", G("+", 0xff3C7D3E)),
                            Ribbon::Button(ID_FILE_OPEN, "Open", G("O", 0xffC07A1E))}});
    home.panels.push_back({"Timers",
                           {Ribbon::LargeButton(32780, "Count Up", G("\u25B2", 0xff0E7C86)),
                            Ribbon::LargeButton(32782, "Alarm", G("\u25CF", 0xffC05030)),
                            Ribbon::LargeButton(32781, "Count Down", G("\u25BC", 0xff6A4C9C))}});
    home.panels.push_back({"Timer Controls",
                           {Ribbon::Button(32994, "Play", G("\u25B6", 0xff3C7D3E)),
                            Ribbon::Button(32992, "Pause", G("II", 0xffC07A1E)),
                            Ribbon::Button(32990, "Reset", G("\u25A0", 0xff8A8A8A)),
                            Ribbon::MenuButton(20134, "All Timers",
                                               {Ribbon::Button(38478, "Play All"), Ribbon::Label("Milliseconds"),
                                                Ribbon::Button(32986, "Show All ms")},
                                               G("\u2261", 0xff2B579A)),
                            Ribbon::Separator(), Ribbon::CheckBox(33064, "Show Milliseconds"), Ribbon::Label("Count Down:"),
                            Ribbon::Custom(475, 110)}});
    home.panels.push_back({"Mouse Commands",
                           {Ribbon::ComboBox(32962, "Left", 128, {{"Timer (Count Down)", 7 + 2 * 65536}, {"Do Nothing", 0}}),
                            Ribbon::ComboBox(32963, "Right", 128, {{"Timer (Alarm)", 7 + 3 * 65536}, {"Do Nothing", 0}}),
                            Ribbon::Edit(9870, "Change Left Add", 40, 1, 150)}});
    home.panels.push_back({"Icon Color",
                           {Ribbon::ColorButton(32891, "Icon Color", palette, "Icon Colors", "No Color",
                                                RGB(255, 255, 255), "More Colors...",
                                                {Ribbon::Button(0, "Use Current Color As Default")})}});
    RibbonCategoryDesc calc{"Calculators", {{"Rovidizozo Calculators", {Ribbon::LargeButton(32913, "Dilution")}}}};
    RibbonCategoryDesc sheet{"Current Sheet", {{"Sheet Commands", {Ribbon::LargeButton(4277, "Sort Windows")}}}};
    RibbonCategoryDesc settings{"Kestrum Settings", {{"View", {Ribbon::CheckBox(32921, "Settings Sidebar")}}}};
    d.categories = {home, calc, sheet, settings};
    return d;
}

// The frame answers every demo command so that the ribbon shows enabled elements.
class DemoFrame : public CMDIFrameWnd {
public:
    DemoFrame()
    {
        // Every id from 1 to 65000 gets a handler that does nothing, so all demo elements count as
        // handled and are enabled.
        MapCommandRange(1, 65000, [](unsigned) {});
        MapUpdate(33064, [](CCmdUI* ui) { ui->SetCheck(1); });
        // Reset is disabled on purpose so the images show a greyed element.
        MapUpdate(32990, [](CCmdUI* ui) { ui->Enable(false); });
    }
};

} // namespace

TEST(FrameScreenshot, GalleryStepDemoFrame)
{
    CWinApp app("Kestrum");
    // A plain CDocument suffices because the documents' contents are never read or saved.
    app.AddDocTemplate(std::make_unique<CDocTemplate>(
        "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document",
        [] { return std::make_unique<CDocument>(); }));
    DemoFrame frame;
    // The size 1280 by 800 is what the grabbed image is expected to have.
    ASSERT_TRUE(frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1280, 800)));
    // Captured by reference so each view made by the template gets the next seed, 0 then 1.
    int seed = 0;
    frame.ConnectTemplate(app.GetFirstDocTemplate(), nullptr, [&seed] {
        auto v = std::make_unique<CardView>();
        v->m_seed = seed++;
        return v;
    });
    CRibbonBar* ribbon = frame.CreateRibbon(DemoRibbon());
    frame.EnableWindowsDialog(ID_WINDOW_MANAGER, "Kestrum Sheets...");
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    // The slider fills the custom slot 475 defined in the Timer Controls panel.
    ribbon->FindByID(475)->SetCustomWidget(slider);
    ribbon->FindByID(32962)->SelectItem(0);
    ribbon->FindByID(32963)->SelectItem(0);
    ribbon->FindByID(9870)->SetEditText("1");
    ribbon->FindByID(32891)->SetColor(RGB(90, 90, 189));

    SidePane side;
    // The pane may dock left or right and starts on the left; the bottom pane below may dock
    // anywhere and starts at the bottom.
    ASSERT_TRUE(side.Create("Halvoren Kestrum", &frame, CSize(260, 500), 367,
                            Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea));
    BottomPane bottom;
    ASSERT_TRUE(bottom.Create("Count Down Timers", &frame, CSize(800, 150), 368, Qt::AllDockWidgetAreas,
                              Qt::BottomDockWidgetArea));

    CStatusBar* status = frame.GetStatusBar();
    status->AddPane(120, "Active Window", CStatusBar::Part::Left);
    status->AddPane(123, "Emails/Texts in Cue", CStatusBar::Part::Right);
    status->AddPane(131, "Playing", CStatusBar::Part::Right);
    status->AddPane(132, "Paused", CStatusBar::Part::Right);
    status->AddPane(122, "Number of Windows", CStatusBar::Part::Right);
    status->AddPane(121, "Time", CStatusBar::Part::Right, 0, Qt::AlignHCenter);
    // The pane's width is taken from this sample text, so the later time string fits inside it.
    status->SetPaneWidthText(121, "12/12/2000 23:00:00.0X");
    status->SetPaneText(120, "2) Count Down Timer");
    status->SetPaneText(123, "0 Notifications in Queue");
    status->SetPaneText(131, "1 Playing");
    status->SetPaneText(132, "1 Paused");
    status->SetPaneText(122, "6 Windows");
    status->SetPaneText(121, "12/12/2026 14:25:51.3");

    frame.show();
    // Two untitled documents are opened; the first is renamed and marked modified so the tabs show
    // a title and a changed state.
    CDocument* one = app.OpenDocumentFile(QString());
    ASSERT_NE(app.OpenDocumentFile(QString()), nullptr);
    one->SetTitle("Bench A.kest");
    one->SetModifiedFlag();
    // Runs the update handlers so the checked box and the disabled Reset appear in the images.
    frame.OnIdleUpdateCmdUI();
    TestSupport::DeliverPosted();

    const QImage shot = frame.grab().toImage();
    const QString path = QStringLiteral(KESTRUM_BUILD_DIR) + "/frame-demo.png";
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(shot.size(), QSize(1280, 800));
    // The application menu with its recent documents.
    ribbon->SetRecentFiles({"Bench A.kest", "Week 12.kest", "Cell culture timers.kest"});
    // The popup is grabbed alone, with the recent documents set just before.
    QWidget* menu = ribbon->ShowApplicationMenu();
    TestSupport::DeliverPosted();
    ASSERT_TRUE(menu->grab().toImage().save(QStringLiteral(KESTRUM_BUILD_DIR) + "/frame-demo-appmenu.png"));
    menu->close();
    // The dark look, for the same review.
    frame.SetLook(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(frame.grab().toImage().save(QStringLiteral(KESTRUM_BUILD_DIR) + "/frame-demo-black.png"));
    // One child frame per opened document.
    EXPECT_EQ(frame.GetChildFrames().size(), 2u);
    EXPECT_TRUE(side.IsPaneVisible());
    EXPECT_TRUE(bottom.IsPaneVisible());
}
