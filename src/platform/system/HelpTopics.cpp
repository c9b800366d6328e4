#include "platform/system/HelpTopics.h"

#include "platform/base/KnownFolders.h"
#include "platform/system/UiServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace HelpTopics {
namespace {

std::function<bool(const QUrl&)> g_opener;

// The canonical path of `name` when it is a regular file inside the help folder.
QString PageInFolder(const QString& name)
{
    const QString folder = QFileInfo(HelpFolder()).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QFileInfo page(folder + QLatin1Char('/') + name);
    QString canonical = page.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !canonical.startsWith(folder + QLatin1Char('/')))
        return {};
    return canonical;
}

// Opens an existing page; when the desktop cannot show it, the user is told
// where the page is, so that it can be opened by hand.
bool Open(const QString& page)
{
    const QUrl url = QUrl::fromLocalFile(page);
    if (g_opener ? g_opener(url) : QDesktopServices::openUrl(url))
        return true;
    AfxMessageBox(QStringLiteral("The help page could not be shown: no web browser could be started for it.\n\n"
                                 "The page is %1")
                      .arg(QDir::toNativeSeparators(page)),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace

QString HelpFolder() { return KnownFolders::ProgramDataFolder() + QStringLiteral("/help"); }

QString TopicPage(uint32_t contextId) { return PageInFolder(QString::number(contextId, 16) + QStringLiteral(".html")); }

bool ShowTopic(uint32_t contextId)
{
    const QString page = TopicPage(contextId);
    return !page.isEmpty() && Open(page);
}

bool ShowContents()
{
    const QString page = PageInFolder(QStringLiteral("index.html"));
    if (page.isEmpty()) {
        AfxMessageBox(QStringLiteral("The help could not be shown: its pages are missing from %1.")
                          .arg(QDir::toNativeSeparators(HelpFolder())),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return Open(page);
}

void SetOpenerForTesting(std::function<bool(const QUrl&)> opener) { g_opener = std::move(opener); }

} // namespace HelpTopics
