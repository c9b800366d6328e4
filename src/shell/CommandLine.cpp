#include "shell/CommandLine.h"

void CKestrumCommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast)
{
    (void)isLast;
    if (!isFlag) {
        if (m_strFileName.isEmpty()) {
            m_strFileName = param;
            if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        }
        return;
    }
    const QString flag = param.toLower();
    if (flag == QLatin1String("top")) {
        m_bTop = true;
        if (m_onTop) m_onTop();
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

void CKestrumCommandLineInfo::Parse(const QStringList& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool isLast = i + 1 == arguments.size();
        // "-top" and "/TOP" are flags; "/home/x.kest" is a path, not a flag.
        static const QStringList kSwitches = {"top", "embedding", "automation", "register", "regserver",
                                              "unregister", "unregserver"};
        const bool slashFlag = a.startsWith(QLatin1Char('/')) && kSwitches.contains(a.mid(1).toLower());
        if ((a.startsWith(QLatin1Char('-')) && a.size() > 1) || slashFlag)
            ParseParam(a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1), true, isLast);
        else
            ParseParam(a, false, isLast);
    }
}
