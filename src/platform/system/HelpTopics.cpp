#include "platform/system/HelpTopics.h"

#include "platform/base/KnownFolders.h"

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

bool Open(const QString& page)
{
    if (page.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(page);
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

} // namespace

QString HelpFolder() { return KnownFolders::ProgramDataFolder() + QStringLiteral("/help"); }

QString TopicPage(uint32_t contextId) { return PageInFolder(QString::number(contextId, 16) + QStringLiteral(".html")); }

bool ShowTopic(uint32_t contextId) { return Open(TopicPage(contextId)); }

bool ShowContents() { return Open(PageInFolder(QStringLiteral("index.html"))); }

void SetOpenerForTesting(std::function<bool(const QUrl&)> opener) { g_opener = std::move(opener); }

} // namespace HelpTopics
