/*
 * Tests the sheet's file format and the document and view behaviour around it. A Sheet pairs a
 * document with its view: Save and Load run the view's LoadSave over memory files, while the
 * document's open and save calls use real files in a scratch folder. Header and Typed build files
 * by hand as sequences of tag, type and payload. The golden, edge-case and clamp tests feed these
 * to the loader. Message boxes, dialogs, history stores and load hooks are replaced by scoped
 * hooks that restore the previous hook when they go out of scope. WindowClasses makes every window
 * type a FileTestWnd whose saving can fail on request and whose loading can report a running
 * timer.
 */
#include "TestSupport.h"
#include "core/ControlFile.h"
#include "foundation/KestrumMessages.h"
#include "core/ModeFile.h"
#include "platform/framework/App.h"
#include "platform/system/Desktop.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/SheetDialogs.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace {

using TestSupport::Ints;

// A tool window of any type; one that says so counts as a running timer
// while it loads.
class FileTestWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
    // When `failSave` is set, this returns false before the base class writes anything for the
    // window.
    bool SaveRecords(CControlFile& file, QString* error) override
    {
        return !failSave && CBaseWnd::SaveRecords(file, error);
    }
    // When the static flag is set and the parent is the sheet view, the view is told about a
    // running timer before the base records are read. The resume question depends on that count.
    bool LoadRecords(CControlFile& file, CWnd* progress, QString* error) override
    {
        if (auto* view = dynamic_cast<CWimbrellTimerView*>(GetParent()); view && runningWhenLoaded)
            view->AddRunningTimer();
        return CBaseWnd::LoadRecords(file, progress, error);
    }
    bool failSave = false;
    // Static, so one setting covers every instance. WindowClasses resets it on destruction so a
    // test cannot leave it set for the next.
    static inline bool runningWhenLoaded = false;
};

struct WindowClasses {
    WindowClasses()
    {
        // All seven types the tests use get a FileTestWnd, so any window can be cast to
        // FileTestWnd.
        for (int type : {1, 2, 3, 5, 6, 7, 8})
            WndFactory::Register(type, {[](int) { return new FileTestWnd; }, {}, {}});
    }
    ~WindowClasses()
    {
        WndFactory::ClearRegistrations();
        FileTestWnd::runningWhenLoaded = false;
    }
};

// Answers every message box with OK and keeps their captions.
struct Boxes {
    std::vector<QString> captions;
    std::vector<QString> texts;
    MessageBoxHook old;
    // Captions and texts are kept in the order the boxes appeared. Every box is answered with OK.
    Boxes()
    {
        old = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            captions.push_back(r.caption);
            texts.push_back(r.text);
            return IDOK;
        });
    }
    ~Boxes() { SetMessageBoxHook(old); }
};

// Closes every modal dialog, answering with `answer`; keeps their captions.
struct Dialogs {
    std::vector<QString> captions;
    int answer = IDCANCEL;
    DialogHook old;
    // `answer` defaults to Cancel. The hook closes each modal dialog at once, before the user
    // could act.
    Dialogs()
    {
        old = SetDialogHook([this](CDialog& d) {
            captions.push_back(d.GetWindowText());
            d.EndDialog(answer);
        });
    }
    ~Dialogs() { SetDialogHook(old); }
};

struct Sheet {
    // Declared before `view`, which is built with a reference to it, since members are built in
    // declaration order.
    CAppSettings settings; // the sheet's own
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view{settings};
    Sheet()
    {
        // The document is attached before the view window is created.
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 1000, 700), nullptr);
    }
    // Passing true to LoadSave means saving. A failed save is reported through EXPECT, but the
    // bytes written so far are still returned.
    QByteArray Save()
    {
        CMemoryFile f;
        EXPECT_TRUE(view.LoadSave(f, true));
        return f.Data();
    }
    // Passing false means loading. The tests treat 1 as loaded and 0 as refused.
    int Load(const QByteArray& bytes)
    {
        CMemoryFile f(bytes);
        return view.LoadSave(f, false);
    }
    // Uses default options and ignores the result code. It returns null when no window was added.
    CBaseWnd* Add(int type, int kind)
    {
        AddWindowOptions o;
        WndResult code = WndResult::Done;
        return view.AddWindow(type, kind, o, &code);
    }
};

// 20 bytes of MAGIC_SHEET followed by the ints 1 and 1, each 4 bytes, makes a 28-byte header. That
// is why the first record sits at offset 28.
QByteArray Header() { return QByteArray(MAGIC_SHEET, 20) + Ints({1, 1}); }

// Writes the tag and the type as two 4-byte ints, then the payload bytes as given.
QByteArray Typed(int tag, int type, const QByteArray& payload) { return Ints({tag, type}) + payload; }

} // namespace

TEST(SheetFile, EmptySheetGoldenBytesAndRecordOffsets)
{
    // A fixed clock makes the saved time record the same on every run.
    TestSupport::ScopedClock clock({1700000000, 250});
    Sheet sheet;
    sheet.view.SetBackgroundColor(RGB(1, 2, 3));
    const QByteArray bytes = sheet.Save();
    QByteArray expected = Header();
    expected += Typed(301, 2, Ints({1}));
    // RGB(1, 2, 3) packs red into the low byte, giving 0x030201.
    expected += Typed(300, 4, Ints({0x030201}));
    expected += Typed(302, 6, QByteArray::fromHex("00f1536500000000") + Ints({250}));
    expected += Typed(2200, 3, QByteArray(1, '\0'));
    expected += Typed(2201, 3, QByteArray(1, '\1'));
    for (int tag : {2202, 2203, 2204, 2205})
        expected += Typed(tag, 2, Ints({0}));
    expected += Ints({11000, 1});
    expected += Ints({11001, 2, 0, 10000, 2, 4, 1, 1});
    expected += Ints({1});
    // The sizes add up: 28 for the header, 12 each for 301 and 300 (to 52), 20 for 302 (to 72), 9
    // each for 2200 and 2201 (to 90), 12 each for 2202 to 2205 (to 138), 8 for 11000 (to 146), 32
    // for 11001 (to 178), and 4 for the end tag, 182 in all.
    EXPECT_EQ(bytes.size(), 182);
    EXPECT_EQ(bytes, expected);
    const std::pair<int, int> offsets[] = {{301, 28},  {300, 40},  {302, 52},  {2200, 72},   {2201, 81},   {2202, 90},
                                           {2203, 102}, {2204, 114}, {2205, 126}, {11000, 138}, {11001, 146}, {1, 178}};
    for (auto [tag, at] : offsets)
        EXPECT_EQ(bytes.mid(at, 4), Ints({tag})) << tag;
}

TEST(SheetFile, EdgeCases)
{
    const QByteArray empty = [] {
        Sheet s;
        return s.Save();
    }();
    // Cuts off the 28-byte header and the final 4-byte end tag, leaving only the records of an
    // empty sheet.
    const QByteArray body = empty.mid(28, empty.size() - 28 - 4); // records without the end tag
    struct Case {
        const char* name;
        QByteArray file;
        int result;
        bool incomplete;
    } cases[] = {
        {"only the end tag", Header() + Ints({1}), 1, false},
        {"tag 5000, type 2", Header() + body + Typed(5000, 2, Ints({7})) + Ints({1}), 1, true},
        {"tag 20000, length 3", Header() + body + Ints({20000, 3}) + "abc" + Ints({1}), 1, true},
        // A length past the end is a file cut short: what came before stays.
        {"tag 20000, length past the end", Header() + body + Ints({20000, 1000000}) + "abc" + Ints({1}), 1, true},
        {"tag 20000, length -1", Header() + body + Ints({20000, -1}) + Ints({1}), 1, true},
        {"record 300 with type 2", Header() + Typed(300, 2, Ints({5})) + Ints({1}), 0, false},
        {"4 bytes after the end tag", empty + "junk", 1, true},
        {"no end tag", Header() + body, 1, true},
        {"cut inside a record", Header() + body.left(30), 1, true},
        {"not a sheet", QByteArray("halvorenconv___0001", 20) + Ints({1, 1, 1}), 0, false},
        {"versions cut short", Header().left(24), 0, false},
    };
    // In each case the result is 0 exactly when one "Load Error" box appears; a load that returns
    // 1 shows no box. In both outcomes the view ends neither busy nor unfinished.
    for (const Case& c : cases) {
        Boxes boxes;
        Sheet sheet;
        EXPECT_EQ(sheet.Load(c.file), c.result) << c.name;
        EXPECT_EQ(sheet.view.IsIncomplete(), c.incomplete) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(boxes.captions, std::vector<QString>{QStringLiteral("Load Error")}) << c.name;
        } else {
            EXPECT_TRUE(boxes.captions.empty()) << c.name;
        }
        EXPECT_FALSE(sheet.view.IsBusy());
        EXPECT_TRUE(sheet.view.IsLoadDone());
    }

    // Only the end tag: a new sheet's colour and layout.
    Sheet plain;
    ASSERT_EQ(plain.Load(Header() + Ints({1})), 1);
    // A file with no records leaves the sheet with a fresh settings object's default background
    // and layout mode 1.
    EXPECT_EQ(plain.view.GetBackgroundColor(), CAppSettings().defaultBackground()); // the compiled-in default
    EXPECT_EQ(plain.view.GetLayoutMode(), 1);
}

TEST(SheetFile, PoppedRectangleOrderAndClamp)
{
    // Fixes the work area at 1920 by 1040 so the clamp has known bounds. The override is removed
    // at the end of the test.
    Desktop::SetWorkAreaForTesting(CRect(0, 0, 1920, 1040));
    // Width and height before the position: the size is measured from the
    // edges current then (0, 0), the position moves the rectangle.
    const QByteArray file = Header() + Typed(2204, 2, Ints({300})) + Typed(2205, 2, Ints({200})) +
                            Typed(2202, 2, Ints({100})) + Typed(2203, 2, Ints({50})) + Ints({1});
    Sheet sheet;
    ASSERT_EQ(sheet.Load(file), 1);
    EXPECT_EQ(sheet.view.GetPoppedRect(), CRect(100, 50, 400, 250));

    // Far off the desktop and huge: brought back inside it.
    Sheet far;
    // An x of two billion, a y of -5000, a width of two billion and a height of 3 come back with
    // the corner on the desktop, the right edge within it and a height of at least 60.
    ASSERT_EQ(far.Load(Header() + Typed(2202, 2, Ints({2000000000})) + Typed(2203, 2, Ints({-5000})) +
                       Typed(2204, 2, Ints({2000000000})) + Typed(2205, 2, Ints({3})) + Ints({1})),
              1);
    const CRect r = far.view.GetPoppedRect();
    EXPECT_TRUE(CRect(0, 0, 1920, 1040).PtInRect(r.TopLeft()));
    EXPECT_LE(r.right, 1920);
    EXPECT_GE(r.Height(), 60);
    Desktop::SetWorkAreaForTesting(std::nullopt);
}

TEST(SheetFile, RoundTripOfEveryWindowType)
{
    TestSupport::ScopedClock clock;
    WindowClasses classes;
    Sheet sheet;
    // Each registered type, with kinds 1 and 4 for type 6 and kinds 1 to 3 for type 7: ten windows
    // in all.
    const std::pair<int, int> pairs[] = {{1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 1}, {6, 4}, {7, 1}, {7, 2}, {7, 3}, {8, 0}};
    for (auto [type, kind] : pairs)
        ASSERT_NE(sheet.Add(type, kind), nullptr) << type << "," << kind;
    sheet.view.SetLayoutMode(2);
    sheet.view.SetBackgroundColor(RGB(200, 10, 10));
    // The windows in the rows of the large layout, as the Large Mode command
    // leaves them (a loaded sheet is laid out so).
    sheet.view.Motion().StopAnimation();
    sheet.view.Motion().PlaceAllAtOnce();
    const QByteArray bytes = sheet.Save();

    Sheet back;
    ASSERT_EQ(back.Load(bytes), 1);
    EXPECT_FALSE(back.view.IsIncomplete());
    ASSERT_EQ(back.view.Collection().GetCount(), 10);
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const CBaseWnd* a = sheet.view.Collection().GetWindows()[i];
        const CBaseWnd* b = back.view.Collection().GetWindows()[i];
        EXPECT_EQ(b->GetWndType(), pairs[i].first);
        EXPECT_EQ(b->GetWndKind(), pairs[i].second);
        EXPECT_EQ(b->GetTitleText(), a->GetTitleText());
        EXPECT_EQ(b->GetWndId(), a->GetWndId());
    }
    EXPECT_EQ(back.view.GetLayoutMode(), 2);
    EXPECT_EQ(back.view.GetBackgroundColor(), RGB(200, 10, 10));
    EXPECT_NE(back.view.GetCurrentWindow(), nullptr);
    // A freshly loaded sheet is not marked modified.
    EXPECT_FALSE(back.doc.IsModified());
    // Saving the loaded sheet must give back the same bytes. The loop finds the first differing
    // byte so the failure message can show the area around it.
    const QByteArray again = back.Save();
    int at = 0;
    while (at < bytes.size() && at < again.size() && bytes[at] == again[at])
        ++at;
    EXPECT_EQ(again, bytes) << "first difference at " << at << ": " << again.mid(at - 16, 40).toHex().toStdString() << " / " << bytes.mid(at - 16, 40).toHex().toStdString();
}

TEST(SheetFile, FailedSaveKeepsTheOldFileAndPath)
{
    WindowClasses classes;
    Boxes boxes;
    Sheet sheet;
    sheet.Add(7, 2);
    const QString oldPath = TestSupport::ScratchDir() + "/kept.kest";
    const QString newPath = TestSupport::ScratchDir() + "/other.kest";
    // A good save of one window sets up the file whose bytes must survive the failed saves below.
    ASSERT_TRUE(sheet.doc.OnSaveDocument(oldPath));
    sheet.doc.SetPathName(oldPath, false);
    QFile f(oldPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The second window fails half-way through the window block; the box
    // names it.
    CBaseWnd* failing = sheet.Add(7, 1);
    static_cast<FileTestWnd*>(failing)->failSave = true;
    // Marks the document modified, as adding a window would, so the check at the end shows the
    // failed saves did not clear it.
    sheet.view.MarkModified(MOD_WINDOW_ADDED);
    EXPECT_FALSE(sheet.doc.DoSave(oldPath));
    // The save fails both over the existing path and to a new one. The old file keeps its bytes,
    // the new file is never created, and the path stays the old one.
    EXPECT_FALSE(sheet.doc.DoSave(newPath));
    EXPECT_EQ(boxes.captions, (std::vector<QString>{QStringLiteral("Save Error"), QStringLiteral("Save Error")}));
    const QString named = QStringLiteral("\nThe window \"%1\" could not be written.").arg(failing->GetTitleText());
    // Every error box names the failing window by its title.
    for (const QString& text : boxes.texts)
        EXPECT_TRUE(text.contains(named)) << text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(newPath));
    EXPECT_EQ(sheet.doc.GetPathName(), QFileInfo(oldPath).absoluteFilePath());
    EXPECT_TRUE(sheet.doc.IsModified());
}

namespace {
// A history store that only notes what it was asked.
class NotingStore : public ISheetHistoryStore {
public:
    int AddSheet(ISheetWindows*) override { return 0; }
    void RemoveSheet(ISheetWindows*) override {}
    void ShowSheet(ISheetWindows*) override {}
    // Notes each sheet whose history is read back, and writes or reads an empty history so the
    // file stays well formed.
    RecordResult SerializeHistory(ISheetWindows* sheet, CFileObject& file, bool saving) override
    {
        if (!saving)
            loaded.push_back(sheet);
        return SerializeEmptyHistory(file, saving);
    }
    void ClearSheetHistory(ISheetWindows*) override {}
    std::vector<ISheetWindows*> loaded;
};
} // namespace

TEST(SheetFile, WindowLimitKeepsTheHistoryAndMarksTheSheetIncomplete)
{
    WindowClasses classes;
    QByteArray file;
    {
        Sheet full;
        // Fills the sheet to exactly the limit before saving.
        for (int i = 0; i < kMaxSheetWindows; ++i)
            ASSERT_NE(full.Add(7, 1), nullptr);
        file = full.Save();
    }
    // One more window entry: a copy of the last one, before the block's end.
    const int blockEnd = file.indexOf(Ints({1, 11001}));
    ASSERT_GT(blockEnd, 0);
    const int lastEntry = file.lastIndexOf(Ints({200, 100, 2}), blockEnd);
    // Copies that last entry in just before the block's end, so the file holds one window more
    // than the limit.
    file.insert(blockEnd, file.mid(lastEntry, blockEnd - lastEntry));

    NotingStore store;
    SetSheetHistoryStore(&store);
    Boxes boxes;
    Sheet sheet;
    // The load still succeeds with the count held at the limit. The history is still read, once,
    // for this view, the sheet is marked incomplete, and a single "Too Many Windows!" box is
    // shown.
    EXPECT_EQ(sheet.Load(file), 1);
    SetSheetHistoryStore(nullptr);
    EXPECT_EQ(sheet.view.Collection().GetCount(), kMaxSheetWindows);
    EXPECT_EQ(store.loaded, std::vector<ISheetWindows*>{&sheet.view});
    EXPECT_TRUE(sheet.view.IsIncomplete());
    EXPECT_EQ(boxes.captions, std::vector<QString>{QStringLiteral("Too Many Windows!")});
}

TEST(SheetFile, ResumeQuestionYesCatchesUpAndNoResets)
{
    WindowClasses classes;
    QByteArray file;
    {
        Sheet s;
        s.Add(7, 2);
        s.Add(7, 3);
        file = s.Save();
    }
    // The '&' and '%' in the file name check that the resume question shows the name as it stands.
    const QString path = TestSupport::ScratchDir() + "/R&D 100%.kest";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    // For each answer, the hooks count which of the three load actions ran. With the flag set,
    // both loaded windows register as running, so the view counts 2.
    for (int answer : {IDOK, IDCANCEL}) {
        int caughtUp = 0, reset = 0, ticks = 0;
        SheetLoadHooks hooks;
        hooks.catchUpTimers = [&](CWimbrellTimerView&) { ++caughtUp; };
        hooks.resetTimers = [&](CWimbrellTimerView&) { ++reset; };
        hooks.restartTicks = [&](CWimbrellTimerView&) { ++ticks; };
        SetSheetLoadHooks(hooks);
        FileTestWnd::runningWhenLoaded = true;
        QString question;
        const DialogHook old = SetDialogHook([&](CDialog& d) {
            question = d.GetDlgItem(IDC_ASKRESUME_TEXT)->GetWindowText();
            d.EndDialog(answer);
        });
        Sheet sheet;
        EXPECT_TRUE(sheet.doc.OnOpenDocument(path));
        SetDialogHook(old);
        SetSheetLoadHooks({});
        EXPECT_EQ(sheet.view.GetRunningTimerCount(), 2);
        EXPECT_TRUE(question.contains(QStringLiteral("\n\nR&D 100%.kest\n\n"))) << question.toStdString();
        // OK catches the timers up and Cancel resets them instead; the ticks restart once either
        // way, and the sheet is not marked modified.
        EXPECT_EQ(caughtUp, answer == IDOK ? 1 : 0);
        EXPECT_EQ(reset, answer == IDOK ? 0 : 1);
        EXPECT_EQ(ticks, 1);
        EXPECT_FALSE(sheet.doc.IsModified());
    }

    // Nothing running: no question at all.
    FileTestWnd::runningWhenLoaded = false;
    Dialogs dialogs;
    Sheet quiet;
    EXPECT_TRUE(quiet.doc.OnOpenDocument(path));
    EXPECT_TRUE(dialogs.captions.empty());
}

TEST(SheetFile, IncompleteLoadDropsThePath)
{
    Sheet source;
    const QByteArray bytes = source.Save();
    const QString path = TestSupport::ScratchDir() + "/Week 12.kest";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Four extra bytes after the end tag make the load incomplete, though it still opens.
    out.write(bytes + "more");
    out.close();

    Dialogs dialogs;
    Sheet sheet;
    ASSERT_TRUE(sheet.doc.OnOpenDocument(path));
    // Even after the path is set as usual, the incomplete sheet drops it. Its title loses ".kest"
    // and gains " (Incomplete)", it stays modified, and one "Load Error" dialog is shown.
    sheet.doc.SetPathName(path);
    EXPECT_EQ(sheet.doc.GetTitle(), QStringLiteral("Week 12 (Incomplete)"));
    EXPECT_TRUE(sheet.doc.GetPathName().isEmpty());
    EXPECT_TRUE(sheet.doc.IsModified());
    EXPECT_EQ(dialogs.captions, std::vector<QString>{QStringLiteral("Load Error")});

    // Saved under a name, it is an ordinary sheet again.
    const QString saved = TestSupport::ScratchDir() + "/Week 12 again.kest";
    // Saving under a new name gives the sheet that path again and clears the modified flag.
    ASSERT_TRUE(sheet.doc.DoSave(saved));
    EXPECT_EQ(sheet.doc.GetPathName(), QFileInfo(saved).absoluteFilePath());
    EXPECT_FALSE(sheet.doc.IsModified());
}

TEST(SheetView, StateCountsAndExportNames)
{
    Sheet sheet;
    CWimbrellTimerView& v = sheet.view;
    // The arguments read as old then new state. The same state twice changes nothing, and 0 to 1
    // adds one to state 1.
    v.OnTimerStateChanged(1, 1);
    EXPECT_EQ(v.GetStateCount(1), 0);
    v.OnTimerStateChanged(0, 1);
    EXPECT_EQ(v.GetStateCount(1), 1);
    // Moving from state 4, which had no count, still reads 0 afterwards rather than going below
    // zero, while state 3 goes to 1.
    v.OnTimerStateChanged(4, 3);
    EXPECT_EQ(v.GetStateCount(4), 0);
    EXPECT_EQ(v.GetStateCount(3), 1);

    sheet.doc.SetTitle(QStringLiteral("Week 12.kest"));
    // ':' and '/' in a window title become '-' in the file name.
    EXPECT_EQ(v.GetExportFileName(QStringLiteral("Laps"), QStringLiteral("3) Count: A/B")),
              QStringLiteral("Laps - 3) Count- A-B.csv"));
    EXPECT_EQ(v.GetExportFileName(QStringLiteral("History"), QString()), QStringLiteral("History - Week 12.csv"));
    sheet.doc.SetTitle(QStringLiteral("Week 12.KEST"));
    // Only a lower-case ".kest" is dropped from the sheet title; ".KEST" stays in the name.
    EXPECT_EQ(v.GetExportFileName(QStringLiteral("History"), QString()), QStringLiteral("History - Week 12.KEST.csv"));

    // Changes are not recorded while the file is read.
    Sheet loading;
    // The load changes the view's state, yet the document stays unmodified.
    loading.Load(Header() + Ints({1}));
    EXPECT_FALSE(loading.doc.IsModified());
}

TEST(SheetFile, OpeningAnOpenFileActivatesItsSheet)
{
    Sheet source;
    const QString path = TestSupport::ScratchDir() + "/twice.kest";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(source.Save());
    out.close();

    CWinApp app{"Kestrum"};
    CAppSettings settings; // the sheets'
    std::vector<std::unique_ptr<CWimbrellTimerView>> views;
    int activated = 0;
    auto tmpl = std::make_unique<CDocTemplate>("\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest",
                                               [] { return std::make_unique<CWimbrellTimerDoc>(); });
    // Each opened document gets a new view built over the shared settings. The second function
    // counts activations.
    tmpl->SetFrameFunctions(
        [&](CDocument* doc) {
            auto view = std::make_unique<CWimbrellTimerView>(settings);
            view->SetDocument(doc);
            view->CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr);
            views.push_back(std::move(view));
            return true;
        },
        [&](CDocument*) { ++activated; }, {});
    app.AddDocTemplate(std::move(tmpl));
    CDocument* first = app.OpenDocumentFile(path);
    ASSERT_NE(first, nullptr);
    // The path with "/./" names the same file, so the existing document is returned and no second
    // one is made.
    EXPECT_EQ(app.OpenDocumentFile(TestSupport::ScratchDir() + "/./twice.kest"), first);
    EXPECT_EQ(app.GetFirstDocTemplate()->DocumentCount(), 1);
    // Each of the two opens activates the document, once each.
    EXPECT_EQ(activated, 2);
    // The documents are closed before the views they use are destroyed.
    app.GetFirstDocTemplate()->CloseAllDocuments();
    views.clear();
}

TEST(SheetView, ClearDataClearsWhatIsTicked)
{
    struct Store : ISheetHistoryStore {
        int AddSheet(ISheetWindows*) override { return 0; }
        void RemoveSheet(ISheetWindows*) override {}
        void ShowSheet(ISheetWindows*) override {}
        RecordResult SerializeHistory(ISheetWindows*, CFileObject& f, bool s) override
        {
            return SerializeEmptyHistory(f, s);
        }
        void ClearSheetHistory(ISheetWindows*) override { ++cleared; }
        int cleared = 0;
    } store;
    SetSheetHistoryStore(&store);
    Sheet sheet;
    const struct {
        int history, laps, answer, cleared;
    } cases[] = {{1, 1, IDOK, 1}, {0, 0, IDOK, 0}, {1, 1, IDCANCEL, 0}};
    for (const auto& c : cases) {
        store.cleared = 0;
        // The hook ticks the boxes as the case says, then clicks OK or Cancel.
        const DialogHook old = SetDialogHook([&](CDialog& d) {
            d.GetDlgItemAs<CButton>(IDC_CLEAR_HISTORY)->SetCheck(c.history);
            d.GetDlgItemAs<CButton>(IDC_CLEAR_LAPS)->SetCheck(c.laps);
            d.GetDlgItemAs<CButton>(c.answer)->Click();
        });
        sheet.view.ClearHistoryAndLaps();
        SetDialogHook(old);
        // History is cleared only when its box is ticked and OK is clicked. No case marks the
        // sheet modified.
        EXPECT_EQ(store.cleared, c.cleared);
        EXPECT_FALSE(sheet.doc.IsModified());
    }
    SetSheetHistoryStore(nullptr);
}

// A field inside a tool window asks the view, by the field's handle, to bring
// its window into sight.
TEST(SheetView, ScrollIntoViewTakesTheHandleOfAControlInAWindow)
{
    TestSupport::ScopedClock clock;
    WindowClasses classes;
    Sheet sheet;
    CBaseWnd* last = nullptr;
    // Forty windows are more than the 700-pixel-high view shows, so there is room to scroll.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(last = sheet.Add(1, 0), nullptr);
    // Stops the animation so the windows sit at their final places before the scroll is measured.
    sheet.view.Motion().StopAnimation();
    ASSERT_EQ(sheet.view.GetScrollPosition().y, 0);
    CWnd* field = last->GetWindow(GW_CHILD);
    ASSERT_NE(field, nullptr);

    // Sends the handle of the last window's first child. The view finds the window that holds it
    // and scrolls down to it.
    sheet.view.SendMessage(WM_SCROLL_INTO_VIEW, 0, HandleToLParam(field->GetSafeHwnd()));
    EXPECT_GT(sheet.view.GetScrollPosition().y, 0);
    // A handle that names no window is ignored.
    sheet.view.SendMessage(WM_SCROLL_INTO_VIEW, 0, 0x7fff0000);
}
