/*
 * Reads the program's arguments in two ways. Parse walks them in order, sorts each into a flag or
 * a file name, and hands it to ParseParam, which keeps the first file name and records the shell
 * command and switches. ParseTerminalRequest looks only at the arguments before the first "--". It
 * decides whether the run should just print help or the version, or stop at an unknown option, and
 * it skips Qt's own options and their values. CommandLineHelpText and CommandLineVersionText give
 * the texts for those answers.
 */
#include "shell/CommandLine.h"

#include "shell/AppSettings.h"

void CKestrumCommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast)
{
    (void)isLast;
    // Later file names are ignored. A file name turns a plain FileNew start into FileOpen but
    // leaves any other command, so "-register x.kest" still registers.
    if (!isFlag) {
        if (m_strFileName.isEmpty()) {
            m_strFileName = param;
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileOpen;
        }
        return;
    }
    // Flag names compare without regard to case, and a flag not in this list is ignored.
    const QString flag = param.toLower();
    if (flag == QLatin1String("top")) {
        m_bTop = true;
        // m_onTop, when set, is called at once, as the flag is read.
        if (m_onTop)
            m_onTop();
    } else if (flag == QLatin1String("embedding")) {
        m_bRunEmbedded = true;
        m_nShellCommand = Automation;
    } else if (flag == QLatin1String("automation")) {
        m_bRunAutomated = true;
        m_nShellCommand = Automation;
    } else if (flag == QLatin1String("register") || flag == QLatin1String("regserver")) {
        m_nShellCommand = AppRegister;
    } else if (flag == QLatin1String("unregister") || flag == QLatin1String("unregserver")) {
        m_nShellCommand = AppUnregister;
    }
}

namespace {

const QStringList kSwitches = {"top", "embedding", "automation", "register", "regserver", "unregister", "unregserver"};

// A lone "-" is not an option, so it passes as a file name.
bool IsDashOption(const QString& a) { return a.startsWith(QLatin1Char('-')) && a.size() > 1; }

QString OptionName(const QString& a) { return a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).toLower(); }

// Qt's own options, which the application object takes off the command line
// once it is made; the options are checked before that, without a display.
const QStringList kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session",  "display",            "geometry",      "style",  "stylesheet",      "qmljsdebugger", "dialogs",
    "fontengine", "name",             "title",         "visual", "icon"};
const QStringList kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// Qt's option at `a`: 0 when it is none, else how many arguments it takes
// (1 for "-style=fusion" or a flag, 2 for "-style fusion").
int QtOptionLength(const QString& a)
{
    if (!a.startsWith(QLatin1Char('-')))
        return 0;
    // For example, "--style=fusion" gives the name "style=fusion". The "=" at 5 leaves "style", a
    // value option, so the result is 1.
    const QString name = OptionName(a);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals > 0)
        return kQtOptionsWithValue.contains(name.left(equals)) ? 1 : 0;
    if (kQtFlags.contains(name))
        return 1;
    return kQtOptionsWithValue.contains(name) ? 2 : 0;
}

} // namespace

void CKestrumCommandLineInfo::Parse(const QStringList& arguments)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool isLast = i + 1 == arguments.size();
        // "--" ends the options: "kestrum -- -x.kest" opens the file "-x.kest".
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "-top" and "/TOP" are flags; "/home/x.kest" is a path, not a flag.
        const bool slashFlag = a.startsWith(QLatin1Char('/')) && kSwitches.contains(a.mid(1).toLower());
        if (!optionsEnded && (IsDashOption(a) || slashFlag))
            ParseParam(a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1), true, isLast);
        else
            ParseParam(a, false, isLast);
    }
}

CTerminalRequest ParseTerminalRequest(const QStringList& arguments)
{
    // Arguments from the first "--" on are file names and are not checked.
    const int end = arguments.contains(QLatin1String("--")) ? arguments.indexOf(QLatin1String("--")) : arguments.size();
    const QStringList options = arguments.mid(0, end);
    // Help and the version win over a mistyped option beside them.
    for (const QString& a : options) {
        if (!IsDashOption(a))
            continue;
        // "-h" counts only in its one-dash form. "-help", "--help" and any case of them count
        // through OptionName.
        if (OptionName(a) == QLatin1String("help") || a == QLatin1String("-h"))
            return {CTerminalRequest::Help, a};
        if (OptionName(a) == QLatin1String("version"))
            return {CTerminalRequest::Version, a};
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& a = options[i];
        if (const int length = QtOptionLength(a); length > 0) {
            // Together with the loop's ++i this skips the option's whole length: for "-style
            // fusion" (length 2) the value "fusion" is not read as an option.
            i += length - 1;
            continue;
        }
        // Non-dash arguments and slash forms pass here. The first unknown dash option is returned,
        // together with the argument as written.
        if (IsDashOption(a) && !kSwitches.contains(OptionName(a)))
            return {CTerminalRequest::UnknownOption, a};
    }
    return {};
}

QString CommandLineHelpText()
{
    // Options are shown with one dash, though they may also be written with two dashes, and the
    // switches with a slash.
    return QStringLiteral("Usage: kestrum [OPTION]... [FILE]\n"
                          "Kestrum, timers, counters and calculators for laboratory bench work.\n"
                          "Opens FILE, a Kestrum sheet (.kest), in a new tab. When Kestrum is already\n"
                          "running, FILE is handed to the running program, which opens it.\n"
                          "\n"
                          "  -top           bring the main window to the front\n"
                          "  -register      add the desktop entry and the sheet file type, then end\n"
                          "  -unregister    remove the desktop entry and the sheet file type, then end\n"
                          "  -h, --help     show this help and end\n"
                          "      --version  show the version and end\n"
                          "\n"
                          "Settings: $XDG_CONFIG_HOME/Halvoren Rovidizozo/Kestrum.ini\n"
                          "  ($XDG_CONFIG_HOME is ~/.config when it is not set)\n"
                          "Exit status: 0 done, 1 the program could not start (FILE could not be\n"
                          "opened, or the running program did not answer), 2 an unknown option.\n"
                          "Data files: ~/Documents/Kestrum Benchwise, then the program's data folder.\n");
}

// PROGRAM_VERSION is printed with one digit after the decimal point.
QString CommandLineVersionText() { return QStringLiteral("Kestrum %1\n").arg(PROGRAM_VERSION, 0, 'f', 1); }
