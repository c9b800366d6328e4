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
