// OpenSSL stays out of the program's start: libcrypto is loaded by the first
// secret sealed, libssl by the first e-mail sent over TLS (a process of its
// own, so that no earlier test has loaded them).
#include "alerts/SmtpHostInfo.h"
#include "core/Smtp.h"
#include "platform/base/Profile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

#include "AppProgram.h"
#include "LoopbackSmtp.h"
#include "TestSupport.h"

namespace OpenSslFirstUseTestFile {

namespace {

bool Mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Notes that the main window has received its first paint.
class FirstPaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        painted = painted || e->type() == QEvent::Paint;
        return false;
    }
};

const TestSupport::ChildEntry g_openSslAtFirstUseChild("openssl-at-first-use", [] {
    const auto fail = [](const QString& what) {
        std::fprintf(stderr, "%s\n", qPrintable(what));
        return 1;
    };
    LoopbackSmtp server;
    if (!server.Start({"tls"}))
        return fail("no loopback server: " + server.Error());
    ScopedProgramDesktop desktop(QStringLiteral("instance-openssl"));
    AppProgram program;
    if (!program.Started())
        return fail("the program did not start");
    // Its start: up to the first picture and the work that follows it (the
    // look kept in the profile, the stored password read).
    FirstPaintWatch watch;
    program.Frame()->installEventFilter(&watch);
    if (!TestSupport::WaitFor(
            [&] { return watch.painted && Profile::Exists(QString(), QStringLiteral("ApplicationLook")); }))
        return fail("the main window was not painted");
    program.Frame()->removeEventFilter(&watch);
    TestSupport::RunEventsFor(200);
    if (Mapped("libcrypto") || Mapped("libssl"))
        return fail("OpenSSL was loaded with the program");

    // The account dialog's OK: the password is sealed in the settings file.
    CSmtpHostInfo account = program.Services().EmailSettings().HostInfo();
    account.m_server = "127.0.0.1";
    account.m_port = server.Port("tls");
    account.m_securityType = 2;
    account.m_email = "alice@example.com";
    account.m_password = "s3cret";
    account.m_tlsCaFile = server.CaFile();
    program.Services().EmailSettings().SetHostInfo(account);
    if (!Mapped("libcrypto") || Mapped("libssl"))
        return fail("sealing the password did not load libcrypto alone");

    CSmtp smtp;
    smtp.SetServer("127.0.0.1");
    smtp.SetPort(account.m_port);
    smtp.SetSecurity(CSmtp::SecurityTls);
    smtp.SetCaFile(server.CaFile().toStdString());
    smtp.SetLogin("alice@example.com");
    smtp.SetPassword("s3cret");
    smtp.SetSenderAddress("alice@example.com");
    smtp.AddPrimaryRecipient("alice@example.com");
    smtp.AddBodyLine("Gel done");
    if (SmtpError error; !smtp.DeliverMessage(&error))
        return fail(QStringLiteral("the message was not sent: %1").arg(error.Code()));
    if (!Mapped("libssl"))
        return fail("sending over TLS did not load libssl");
    return 0;
});

} // namespace

TEST(OpenSslFirstUse, LoadedByTheFirstSecretAndTheFirstTlsSendNotByTheStart)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS"); // no keyring: the password goes to the sealed file
    QByteArray output, errors;
    EXPECT_EQ(TestSupport::RunChild("openssl-at-first-use", env, &output, &errors), 0) << errors.toStdString();
}

} // namespace OpenSslFirstUseTestFile
