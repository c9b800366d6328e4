// The desktop entry, the sheet file type and the AppStream metainfo: the
// installed files agree with what /Register writes, the desktop's own
// validators accept them (when installed), and /Register and /Unregister
// put the files into the user's data folder and take them away.
#include "shell/DesktopIntegration.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString SourceFile(const char* name) { return QStringLiteral(KESTRUM_SOURCE_DIR "/data/desktop/") + name; }

QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs a validator; empty when it accepts, else its complaint.
QString Validate(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000)) return "did not finish";
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

struct ScopedDataHome {
    QString previous = qEnvironmentVariable("XDG_DATA_HOME");
    QString dir = TestSupport::ScratchDir() + "/data home";
    ScopedDataHome()
    {
        QDir(dir).removeRecursively();
        qputenv("XDG_DATA_HOME", dir.toUtf8());
    }
    ~ScopedDataHome()
    {
        if (previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous.toUtf8());
    }
};

} // namespace

TEST(DesktopFiles, InstalledFilesAreWhatRegisterWrites)
{
    EXPECT_EQ(ReadAll(SourceFile("kestrum.desktop")), DesktopEntryText("kestrum"));
    EXPECT_EQ(ReadAll(SourceFile("kestrum.xml")), MimeTypeXml());
}

TEST(DesktopFiles, ExecArgumentsAreQuotedAsTheRulesAsk)
{
    EXPECT_EQ(QuoteExecArgument("/usr/bin/kestrum"), "/usr/bin/kestrum");
    EXPECT_EQ(QuoteExecArgument("/opt/my apps/kestrum"), "\"/opt/my apps/kestrum\"");
    EXPECT_EQ(QuoteExecArgument("/opt/a$b/kestrum"), "\"/opt/a\\\\$b/kestrum\"");
    EXPECT_EQ(QuoteExecArgument("/opt/100%/kestrum"), "/opt/100%%/kestrum");
}

TEST(DesktopFiles, ValidatorsAcceptThem)
{
    const QString desktopValidate = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (desktopValidate.isEmpty() && appstream.isEmpty()) GTEST_SKIP() << "no validator installed";
    if (!desktopValidate.isEmpty()) {
        EXPECT_EQ(Validate(desktopValidate, {SourceFile("kestrum.desktop")}), QString());
        // The entry /Register writes for a program in a folder with a blank.
        const QString written = TestSupport::ScratchDir() + "/kestrum.desktop";
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DesktopEntryText("/home/ann/my builds/kestrum").toUtf8());
        f.close();
        EXPECT_EQ(Validate(desktopValidate, {written}), QString());
    }
    if (!appstream.isEmpty()) {
        EXPECT_EQ(Validate(appstream, {"validate", "--no-net", SourceFile("com.halvoren.kestrum.metainfo.xml")}),
                  QString());
    }
}

TEST(DesktopFiles, RegisterWritesAndUnregisterRemovesTheUsersFiles)
{
    ScopedDataHome home;
    QString error;
    ASSERT_TRUE(RegisterDesktopIntegration("/opt/kestrum test/kestrum", &error)) << error.toStdString();
    for (const QString& rel : RegisteredFiles()) EXPECT_TRUE(QFile::exists(home.dir + "/" + rel)) << rel.toStdString();
    EXPECT_TRUE(ReadAll(home.dir + "/applications/kestrum.desktop").contains("Exec=\"/opt/kestrum test/kestrum\" %f"));
    const QImage icon(home.dir + "/icons/hicolor/48x48/apps/kestrum.png");
    EXPECT_EQ(icon.size(), QSize(48, 48));
    ASSERT_TRUE(UnregisterDesktopIntegration(&error)) << error.toStdString();
    for (const QString& rel : RegisteredFiles()) EXPECT_FALSE(QFile::exists(home.dir + "/" + rel)) << rel.toStdString();
    // Unregistering twice is no error.
    EXPECT_TRUE(UnregisterDesktopIntegration(&error));
}
