// Every help context the program opens has its page among the help pages
// delivered with it, and the contents page links them all.
#include "platform/system/HelpTopics.h"
#include "platform/base/KnownFolders.h"
#include "shell/HelpContexts.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Each test runs with the program-data folder set to the source tree's data folder, and TearDown
// undoes that setting again.
class HelpPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_SOURCE_DIR "/data"));
    }
    void TearDown() override { KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString()); }
};

// The contents page is read once. Each table entry must then be unique, map to a page that exists
// and opens, have an h1 heading, and be linked from the contents by its context in hex.
TEST_F(HelpPagesTest, EveryHelpContextHasAPageAndAnEntryInTheContents)
{
    QFile index(HelpTopics::HelpFolder() + QStringLiteral("/index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    QSet<uint32_t> seen;
    for (const HelpContextInfo& info : HelpContextTable()) {
        SCOPED_TRACE(info.topic);
        EXPECT_FALSE(seen.contains(info.context)) << "listed twice";
        seen.insert(info.context);
        const QString page = HelpTopics::TopicPage(info.context);
        // An ASSERT is used here, so the test stops at the first context without a page; the
        // stream prints that context in hex.
        ASSERT_FALSE(page.isEmpty()) << std::hex << info.context;
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>")));
        // arg(context, 0, 16) writes the number in base 16 with no padding, so 0x10080 must appear
        // as href="10080.html".
        EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1.html\"").arg(info.context, 0, 16)));
    }
    // The contexts the windows and dialogs are known to ask for.
    for (uint32_t context : {0x10080u, 0x101ddu, 0x101e5u, 0x20082u, 0x201d0u, 0x20235u, 0x20245u})
        EXPECT_TRUE(seen.contains(context)) << std::hex << context;
    // 0x1ffff is not in the table, so its page path must come back empty.
    EXPECT_TRUE(HelpTopics::TopicPage(0x1ffffu).isEmpty());
}

// The opener is replaced by a lambda that records the URL and reports success, so no page is
// really opened. The opener is cleared at the end.
TEST_F(HelpPagesTest, ShowTopicOpensThePageOfAWindowsHelpId)
{
    QUrl opened;
    HelpTopics::SetOpenerForTesting([&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_TRUE(HelpTopics::ShowTopic(WindowHelpContext(HELP_MOLAR_MASS)));
    // The page opened is named after the window's help context in hex, here 101e3.html.
    EXPECT_TRUE(opened.toLocalFile().endsWith(QStringLiteral("/help/101e3.html")));
    HelpTopics::SetOpenerForTesting(nullptr);
}

} // namespace
