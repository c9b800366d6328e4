// Reads arbitrary bytes as a sheet file into a sheet view (offscreen), with
// a tool window registered for every window type and the history pane as
// the sheet's history store. Whatever loads must save, and the saved file
// must load again into the same number of windows and history rows.
// links: timers shell controls alerts foundation
#include "core/ModeFile.h"
#include "platform/system/Dialog.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {

class FuzzToolWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
};

CAppSettings* g_settings = nullptr; // the sheets' and the history pane's
CHistoryContainer* g_history = nullptr;

struct Loaded {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view{*g_settings};
    Loaded()
    {
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr);
    }
    int Rows() const
    {
        CHistoryListCtrl* list = g_history->FindList(&view);
        return list ? list->GetRowCount() : 0;
    }
};

} // namespace

// Font configuration keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_sheet";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    for (int type : {1, 2, 3, 5, 6, 7, 8})
        WndFactory::Register(type, {[](int) { return new FuzzToolWnd; }, {}, {}});
    g_settings = new CAppSettings;
    g_history = new CHistoryContainer(*g_settings);
    RegisterHistoryStore(g_history);
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    SetDialogHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
    // One sheet with every window type made, saved and loaded first, so that
    // what the toolkit sets up once is not taken for a leak of an input.
    Loaded warm;
    for (int type : {1, 2, 3, 5, 6, 7, 8}) {
        AddWindowOptions o;
        WndResult code = WndResult::Done;
        warm.view.AddWindow(type, type >= 6 ? 2 : 0, o, &code);
    }
    CMemoryFile out;
    warm.view.LoadSave(out, true);
    Loaded again;
    CMemoryFile in(out.Data());
    again.view.LoadSave(in, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Loaded first;
    CMemoryFile in(bytes);
    try {
        if (!first.view.LoadSave(in, false))
            return 0;
    } catch (const CFileException&) {
        return 0; // reported by the document as a failed open
    }
    CMemoryFile out;
    if (!first.view.LoadSave(out, true))
        __builtin_trap();
    Loaded second;
    CMemoryFile again(out.Data());
    if (!second.view.LoadSave(again, false) ||
        second.view.Collection().GetCount() != first.view.Collection().GetCount() || second.Rows() != first.Rows() ||
        second.view.IsIncomplete())
        __builtin_trap();
    return 0;
}
