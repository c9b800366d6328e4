#pragma once
// The program's command line: a sheet file to open and the switches the
// program accepts ("top" raises the new main window; "Embedding" and
// "Automation" start without a window; "Register" and "Unregister" add and
// remove the desktop entry and the sheet file type, then end).
#include <QString>
#include <QStringList>

#include <functional>

struct CKestrumCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, AppRegister, AppUnregister, Automation };
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    bool m_bTop = false;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;

    // Called for each flag "top" as it is met (it raises the main window).
    std::function<void()> m_onTop;

    // One parameter: a flag starts with '-' or '/' (compared in lower case).
    void ParseParam(const QString& param, bool isFlag, bool isLast);
    // Every argument after the program's name.
    void Parse(const QStringList& arguments);
};

// What the command line asks of a terminal before any window: the help text or
// the version (printed, the program ends with 0), or an option the program does
// not know (named on standard error, the program ends with 2).
struct CTerminalRequest {
    enum Kind { None, Help, Version, UnknownOption };
    Kind kind = None;
    QString option; // the unknown option as typed
};
CTerminalRequest ParseTerminalRequest(const QStringList& arguments);
QString CommandLineHelpText();
QString CommandLineVersionText();
