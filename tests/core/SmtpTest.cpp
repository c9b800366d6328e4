// The SMTP client against real loopback servers: plain, STARTTLS and TLS
// from the start, the four authentication methods, certificate checks, the
// message text as a strict server and Python's e-mail parser take it, the
// reply reading and the time limits.
#include "LoopbackSmtpSuite.h"
#include "TestSupport.h"

#include "core/Smtp.h"
#include "platform/base/HostLookup.h"
#include "platform/base/OpenSslLibrary.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Each mode names one kind of loopback server; SetUpTestSuite starts all of them once for the
// suite, and tests reach a server through Port with its mode.
const QStringList kModes{"plain", "plainonly", "cram", "digest", "digestnr", "noauth",
                         "starttls", "tls", "scripted", "reject530", "dropatrcpt",
                         "strict", "trickle", "silentdot", "slow"};

// The failure code of a call of the client, 0 when it succeeded.
int CodeOf(const std::function<bool(SmtpError*)>& f)
{
    // A fresh SmtpError goes to each call, and the call's bool must agree with whether a failure
    // was recorded, so a call that returns true but records a failure, or the reverse, fails the
    // test even when the code matches.
    SmtpError error;
    const bool done = f(&error);
    EXPECT_EQ(done, error.failure == SmtpFailure::None);
    return error.Code();
}

// Alice's notification to herself, as the tests send it.
void FillMessage(CSmtp& c, const std::string& password)
{
    c.SetLogin("alice@example.com");
    c.SetPassword(password);
    c.SetSenderAddress("alice@example.com");
    c.SetSubject("Kestrum Notification");
    c.AddPrimaryRecipient("alice@example.com");
    // The body already holds CR LF pairs and a blank line, which the later checks expect to arrive
    // as separate lines.
    c.AddBodyLine("Count down finished:\r\n\r\nRinse the gel");
}

} // namespace

class SmtpTest : public LoopbackSmtpSuite {
protected:
    // Servers start once for the whole suite; tests that need an empty log for a port call
    // ClearLog first.
    static void SetUpTestSuite() { StartServers(kModes); }

    // Builds a client ready for one server mode: host, that mode's port, security level and the
    // standard message; by the cases below, security 1 goes with the STARTTLS server and 2 with
    // TLS from the start.
    static std::unique_ptr<CSmtp> Client(const QString& mode, int security, const std::string& host = "127.0.0.1",
                                         const std::string& password = "s3cret")
    {
        auto c = std::make_unique<CSmtp>();
        c->SetServer(host);
        c->SetPort(server->Port(mode));
        c->SetSecurity(security);
        FillMessage(*c, password);
        return c;
    }
};

TEST_F(SmtpTest, DeliversWithEachSecurityAndMethod)
{
    struct Case {
        QString mode;
        int security;
        std::string host;
        QString method; // empty: no authentication
        bool tls;
    };
    // Each case names a server mode, the one method the client is expected to choose from what
    // that server offers, and whether the message itself must have gone over TLS.
    const Case cases[] = {
        {"plain", 0, "127.0.0.1", "LOGIN", false},      // LOGIN wins over PLAIN
        {"plainonly", 0, "127.0.0.1", "PLAIN", false},
        {"cram", 0, "127.0.0.1", "CRAM-MD5", false},
        {"digest", 0, "127.0.0.1", "DIGEST-MD5", false},
        {"digestnr", 0, "localhost", "DIGEST-MD5", false},
        {"noauth", 0, "127.0.0.1", "", false},          // no AUTH offered: sent without
        {"starttls", 1, "localhost", "LOGIN", true},    // AUTH offered only after STARTTLS
        {"tls", 2, "127.0.0.1", "LOGIN", true},         // certificate checked against the IP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        auto client = Client(c.mode, c.security, c.host);
        client->SetCaFile(server->CaFile().toStdString());
        EXPECT_EQ(CodeOf([&](SmtpError* e) { return client->DeliverMessage(e); }), 0);
        // Destroying the client ends its session before the server's entries for this port are
        // read.
        client.reset();

        const quint16 port = server->Port(c.mode);
        QList<QJsonObject> auths, mails;
        // The server logs authentication attempts and delivered messages as separate entries;
        // those with an "auth" key are sorted apart from the rest.
        for (const QJsonObject& o : server->Entries(port))
            (o.contains("auth") ? auths : mails) << o;
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(mails[0].value("tls").toBool(), c.tls);
        if (c.method.isEmpty()) {
            EXPECT_TRUE(auths.isEmpty());
            continue;
        }
        ASSERT_EQ(auths.size(), 1);
        EXPECT_EQ(auths[0].value("auth").toString(), c.method);
        EXPECT_TRUE(auths[0].value("ok").toBool());
        if (c.method == "DIGEST-MD5") {
            const QJsonObject f = auths[0].value("fields").toObject();
            EXPECT_EQ(f.value("digest-uri").toString(), "smtp/127.0.0.1");
            EXPECT_EQ(f.contains("realm"), c.mode == "digest");
            EXPECT_EQ(f.value("cnonce").toString().size(), 32); // random, not the clock
        }
    }
}

TEST_F(SmtpTest, RejectedCredentialsGiveTheirCodes)
{
    // A wrong password must give the same code whichever method the server leads the client to, an
    // empty password gives a different code, and no message may be recorded on the port.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("plain", 0, "127.0.0.1", "wrong")->DeliverMessage(e); }), 406);
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("cram", 0, "127.0.0.1", "wrong")->DeliverMessage(e); }), 406);
    // A 535 to the credentials means a wrong password with every method.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("digest", 0, "127.0.0.1", "wrong")->DeliverMessage(e); }), 406);
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("plainonly", 0, "127.0.0.1", "wrong")->DeliverMessage(e); }), 406);
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("plain", 0, "127.0.0.1", "")->DeliverMessage(e); }), 205);
    EXPECT_TRUE(server->Messages(server->Port("plain")).isEmpty());
}

TEST_F(SmtpTest, StartTlsNotOfferedFailsBeforeCredentials)
{
    // Security 1 against a server that does not offer STARTTLS: delivery must stop with its own
    // code, and no auth entry may appear in any server's log.
    auto client = Client("plain", 1);
    client->SetLogin("carol@example.com");
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return client->DeliverMessage(e); }), 416);
    for (const QJsonObject& o : server->Entries())
        EXPECT_FALSE(o.contains("auth")) << "credentials reached the server";
}

TEST_F(SmtpTest, UntrustedCertificateIsRefused)
{
    struct Case {
        QString mode;
        int security;
        std::string host;
        QString caFile;
    };
    // The system store alone, a file holding a different CA, and TLS from the start with no CA
    // file must each refuse the certificate with the same code, before any credentials or message
    // are sent.
    const Case cases[] = {
        {"starttls", 1, "localhost", {}},                    // system store only
        {"starttls", 1, "localhost", server->OtherCaFile()}, // another self-signed CA
        {"tls", 2, "127.0.0.1", {}},
    };
    for (const Case& c : cases) {
        auto client = Client(c.mode, c.security, c.host);
        client->SetCaFile(c.caFile.toStdString());
        EXPECT_EQ(CodeOf([&](SmtpError* e) { return client->DeliverMessage(e); }), 414) << c.mode.toStdString();
    }
    for (const QJsonObject& o : server->Entries())
        EXPECT_FALSE(o.contains("auth"));
    EXPECT_TRUE(server->Messages(server->Port("starttls")).isEmpty());
}

TEST_F(SmtpTest, ExactMessageTextAndEnvelope)
{
    // Fixing the clock makes the Date header predictable, so the whole header can be compared as
    // text.
    TestSupport::ScopedClock clock({1781272441, 250}); // Fri, 12 Jun 2026 13:54:01 UTC
    auto c = std::make_unique<CSmtp>();
    c->SetServer("127.0.0.1");
    c->SetPort(server->Port("noauth"));
    c->SetSenderAddress("lab@example.com");
    c->SetSubject("");
    c->AddPrimaryRecipient("lab@example.com");
    // Blind recipients go into the envelope after the primary one but into no header; the expected
    // text has no Bcc line.
    for (const char* bcc : {"a@example.com", "b@example.org", "5551234567@sms.example.net"})
        c->AddBlindRecipient(bcc);
    // The body has a line that starts with a dot and a bare LF; the stored text shows the LF
    // turned into CR LF and the dot once, because what the server keeps has the stuffing removed.
    c->AddBodyLine("Alarm finished:\r\n\r\n.hidden\nline two");
    c->DeliverMessage();
    c.reset();

    const QList<QJsonObject> e = server->Entries(server->Port("noauth"));
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].value("rcpt_tos").toArray().toVariantList(),
              QVariantList({"lab@example.com", "a@example.com", "b@example.org", "5551234567@sms.example.net"}));
    // An empty display name leaves two spaces after "From:", an empty subject leaves "Subject:"
    // followed by two spaces, an ASCII body is labelled US-ASCII and 7bit, and one more blank line
    // follows the body.
    const QByteArray expected = "Date: Fri, 12 Jun 2026 13:54:01 +0000\r\n"
                                "From:  <lab@example.com>\r\n"
                                "X-Priority: 3 (Normal)\r\n"
                                "To: <lab@example.com>\r\n"
                                "Subject:  \r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-type: text/plain; charset=\"US-ASCII\"\r\n"
                                "Content-Transfer-Encoding: 7bit\r\n"
                                "\r\n"
                                "Alarm finished:\r\n"
                                "\r\n"
                                ".hidden\r\n"
                                "line two\r\n"
                                "\r\n";
    QByteArray message = server->Messages(server->Port("noauth")).value(0);
    // The Message-ID is random: its line is checked and taken out.
    const QRegularExpression id("\r\nMessage-ID: <[0-9a-f]{32}@example\\.com>\r\n");
    const QRegularExpressionMatch m = id.match(QString::fromLatin1(message));
    ASSERT_TRUE(m.hasMatch()) << message.toStdString();
    EXPECT_TRUE(message.indexOf("\r\nSubject:  \r\nMessage-ID: ") > 0);
    message.remove(m.capturedStart() + 2, m.capturedLength() - 2);
    EXPECT_EQ(message.toStdString(), expected.toStdString());
}

TEST_F(SmtpTest, NonAsciiGoesAsUtf8QuotedPrintable)
{
    auto c = Client("noauth", 0);
    c->SetSenderName("Labor Müller");
    c->SetSubject("Brutschrank 37 °C");
    // 75 characters plus the soft-break "=" fill the 76-character limit of quoted-printable, so
    // the break falls just before ".5".
    c->AddBodyLine(std::string(75, 'x') + ".5 °C");
    c->DeliverMessage();
    c.reset();
    const QByteArray m = server->Messages(server->Port("noauth")).value(0);
    EXPECT_TRUE(m.contains("\r\nFrom: =?UTF-8?B?TGFib3IgTcO8bGxlcg==?= <alice@example.com>\r\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\r\nSubject: =?UTF-8?B?QnJ1dHNjaHJhbmsgMzcgwrBD?=\r\n"));
    EXPECT_TRUE(m.contains("charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    // The soft break puts a dot at the start of a line: it must survive.
    EXPECT_TRUE(m.contains("=\r\n.5 =C2=B0C\r\n")) << m.toStdString();
    // Splitting on LF leaves each CR on its piece, so 77 allows 76 characters plus the CR.
    for (const QByteArray& line : m.split('\n'))
        EXPECT_LE(line.size(), 77);
}

TEST_F(SmtpTest, HeaderInjectionIsRefused)
{
    CSmtp c;
    // Empty, no at sign, embedded CR LF or LF, angle brackets, a space and a tab must each be
    // refused with code 209.
    for (const char* bad : {"", "nobody", "a@b.c\r\nRCPT TO:<evil@x.y>", "a@b.c\nBcc: evil@x.y", "<a@b.c>",
                            "a b@c.d", "a@b.c>", "a@b\tc"})
        EXPECT_EQ(CodeOf([&](SmtpError* e) { return c.AddPrimaryRecipient(bad, e); }), 209) << bad;
    // The address is built with an explicit length so the NUL inside it is kept instead of ending
    // the string.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return c.AddBlindRecipient(std::string("a@b\0c", 5), e); }), 209);

    auto client = Client("noauth", 0);
    // Each run of line breaks becomes one space: the words stay apart.
    client->SetSubject("Hi\r\n\nBcc: evil@example.com");
    // Both the bare CR and the trailing LF become spaces, and the colon left in the result makes
    // the name a quoted string, trailing space included.
    client->SetSenderName("Lab\rX-Evil: 1\n");
    client->DeliverMessage();
    client.reset();
    const QByteArray m = server->Messages(server->Port("noauth")).value(0);
    EXPECT_TRUE(m.contains("\r\nSubject: Hi Bcc: evil@example.com\r\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\r\nFrom: \"Lab X-Evil: 1 \" <alice@example.com>\r\n")) << m.toStdString();

    auto sender = Client("noauth", 0);
    // The sender address is not refused when it is set; delivery fails with its own code.
    sender->SetSenderAddress("alice@example.com>\r\nRCPT TO:<evil@x.y");
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return sender->DeliverMessage(e); }), 201);
}

TEST_F(SmtpTest, RepliesSplitAcrossReadsAndBareCodes)
{
    // The scripted server replies in pieces across reads, with a bare "250" and a "251" to RCPT;
    // LastReply must hold the last multi-line reply with its CR LF pairs.
    auto c = Client("scripted", 0);
    c->AddBlindRecipient("b@example.com");
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return c->DeliverMessage(e); }), 0); // "250" alone, "251" for RCPT
    EXPECT_TRUE(c->LastReply() == "250-queued\r\n250 as 1\r\n");
    c.reset(); // QUIT from the destructor
    // QUIT from the destructor may reach the server after reset returns, so the test waits for two
    // entries: the first holds the data in base64, ending with the blank line and the final dot,
    // the second the command names in order, RCPT once for each recipient.
    const QList<QJsonObject> e = server->WaitForEntries(server->Port("scripted"), 2);
    ASSERT_EQ(e.size(), 2);
    EXPECT_TRUE(QByteArray::fromBase64(e[0].value("data").toString().toLatin1()).endsWith("\r\n\r\n.\r\n"));
    EXPECT_EQ(e[1].value("commands").toArray().toVariantList(),
              QVariantList({"EHLO", "MAIL", "RCPT", "RCPT", "DATA", "QUIT"}));
}

TEST_F(SmtpTest, DotStuffingOnTheWire)
{
    auto c = Client("scripted", 0);
    // On the wire each line that starts with a dot gets one more, so "." becomes ".." and "..x"
    // becomes "...x"; a lone dot would otherwise end the message early.
    c->AddBodyLine(".\r\n..x");
    c->DeliverMessage();
    const QByteArray data = QByteArray::fromBase64(server->Entries(server->Port("scripted"))[0]
                                                       .value("data").toString().toLatin1());
    EXPECT_TRUE(data.endsWith("Rinse the gel\r\n..\r\n...x\r\n\r\n.\r\n")) << data.toStdString();
}

TEST_F(SmtpTest, Reply530DuringOpeningClosesWithoutQuit)
{
    // A 530 reply during the opening must end the connection without QUIT, so EHLO is the only
    // command the server logs.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("reject530", 0)->DeliverMessage(e); }), 301);
    const QList<QJsonObject> e = server->WaitForEntries(server->Port("reject530"), 1);
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].value("commands").toArray().toVariantList(), QVariantList({"EHLO"}));
}

TEST_F(SmtpTest, FailedGoodbyeKeepsTheFirstError)
{
    // RCPT refused, then the server hangs up: QUIT fails too, the RCPT error stands.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("dropatrcpt", 0)->DeliverMessage(e); }), 309);
}

TEST_F(SmtpTest, ConnectionFailures)
{
    // Host names go to a resolver of the test's own, never to a name server:
    // one name is unknown, every other is never answered.
    struct Silence {
        std::mutex mutex;
        std::condition_variable cv;
        bool over = false;
    };
    auto silence = std::make_shared<Silence>();
    // SetResolverForTesting installs the resolver and returns the one before it, restored below.
    // This resolver answers the unknown name with no address at once and blocks every other name
    // until over is set; holding Silence through a shared_ptr keeps it alive for a call still
    // blocked when this test ends.
    const HostLookup::Resolver system =
        HostLookup::SetResolverForTesting([silence](const std::string& host) -> std::optional<uint32_t> {
            if (host == "no-such-host.invalid")
                return std::nullopt;
            std::unique_lock lock(silence->mutex);
            silence->cv.wait(lock, [&] { return silence->over; });
            return std::nullopt;
        });
    // An unknown name fails at once with code 105.
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return Client("plain", 0, "no-such-host.invalid")->DeliverMessage(e); }), 105);
    // A lookup that never answers ends with the connect time.
    auto unanswered = Client("plain", 0, "silent.bench.test");
    // With connectSeconds at 1 the blocked lookup is ended by the connect limit and must report
    // the same code as an unknown name.
    SmtpTimeLimits limits;
    limits.connectSeconds = 1;
    unanswered->SetTimeLimits(limits);
    EXPECT_EQ(CodeOf([&](SmtpError* e) { return unanswered->DeliverMessage(e); }), 105);
    {
        // Releasing the blocked lookup before the resolver is restored lets that call return.
        std::lock_guard lock(silence->mutex);
        silence->over = true;
    }
    silence->cv.notify_all();
    HostLookup::SetResolverForTesting(system);

    auto refused = Client("plain", 0);
    // FreePort gives a port with no listener; either of two codes is accepted for the refused
    // connection.
    refused->SetPort(LoopbackSmtp::FreePort());
    const int code = CodeOf([&](SmtpError* e) { return refused->DeliverMessage(e); });
    EXPECT_TRUE(code == 104 || code == 109) << code;
}

TEST_F(SmtpTest, TraceRedactsAuthentication)
{
    // The handler must be a lambda without captures to convert to the function pointer
    // qInstallMessageHandler takes, which is why lines is static.
    static QStringList lines;
    lines.clear();
    // Debug output of the kestrum.smtp category is turned on for these deliveries and off
    // afterwards, and the handler keeps only that category's messages.
    QLoggingCategory::setFilterRules("kestrum.smtp.debug=true");
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (QByteArray(ctx.category) == "kestrum.smtp")
            lines << msg;
    });
    for (const char* mode : {"plain", "plainonly", "cram"})
        Client(mode, 0)->DeliverMessage();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("kestrum.smtp.debug=false");

    const QString all = lines.join('\n');
    EXPECT_TRUE(all.contains("MAIL FROM:<alice@example.com>"));
    EXPECT_TRUE(all.contains("AUTH LOGIN"));
    // The trace must still show the commands but none of the password, its base64, the login's
    // base64 or the PLAIN credential string.
    for (const char* secret : {"s3cret", "czNjcmV0", /* base64 of the password */
                               "YWxpY2VAZXhhbXBsZS5jb20", /* base64 of the login */
                               "AGFsaWNlQGV4YW1wbGUuY29tAHMzY3JldA==" /* PLAIN */})
        EXPECT_FALSE(all.contains(secret)) << secret;
}

namespace {

// What Python's e-mail parser read from each message a port took.
QList<QJsonObject> Parsed(LoopbackSmtp* server, quint16 port)
{
    // Keeps only entries with a "parsed" object, one for each message Python's parser read.
    QList<QJsonObject> list;
    for (const QJsonObject& o : server->Entries(port))
        if (o.contains("parsed"))
            list << o.value("parsed").toObject();
    return list;
}

int LongestLine(const QByteArray& message)
{
    // Each piece after splitting on LF still ends with CR, so one is subtracted; the empty piece
    // after the final LF gives -1, which max ignores.
    int longest = 0;
    for (const QByteArray& line : message.split('\n'))
        longest = std::max(longest, int(line.size()) - 1);
    return longest;
}

// indexOf finds the blank line's CR LF CR LF, and adding 2 keeps the CR LF that ends the last
// header line.
QByteArray HeaderOf(const QByteArray& message) { return message.left(message.indexOf("\r\n\r\n") + 2); }

} // namespace

TEST_F(SmtpTest, LongBodyLinesGoQuotedPrintableAndArriveIntact)
{
    // 998 octets is the longest line that may go as it stands.
    for (const auto& [length, qp] : {std::pair{998, false}, std::pair{999, true}}) {
        CSmtp c;
        c.SetSenderAddress("alice@example.com");
        c.AddPrimaryRecipient("alice@example.com");
        c.AddBodyLine(std::string(size_t(length), 'x'));
        const std::string text = c.BuildMessageText();
        EXPECT_EQ(text.find("Content-Transfer-Encoding: quoted-printable\r\n") != std::string::npos, qp) << length;
        EXPECT_NE(text.find("charset=\"US-ASCII\""), std::string::npos);
    }

    std::string line;
    while (line.size() < 1500)
        line += "pH=7.4 buffer, tube " + std::to_string(line.size()) + "; ";
    line.resize(1500);
    auto c = Client("strict", 0);
    c->SetCaFile(server->CaFile().toStdString());
    c->AddBodyLine(line);
    // A line starting with a dot after a quoted-printable body checks that stuffing still applies
    // and the dot arrives once.
    c->AddBodyLine(".last");
    ASSERT_EQ(CodeOf([&](SmtpError* e) { return c->DeliverMessage(e); }), 0);
    c.reset();
    const QByteArray m = server->Messages(server->Port("strict")).value(0);
    EXPECT_LE(LongestLine(m), 76);
    const QList<QJsonObject> p = Parsed(server, server->Port("strict"));
    ASSERT_EQ(p.size(), 1);
    // The parser's body is compared with CR LF turned into LF and the trailing line break trimmed.
    const QString got = p[0].value("body").toString().replace("\r\n", "\n").trimmed();
    EXPECT_EQ(got.toStdString(), "Count down finished:\n\nRinse the gel\n" + line + "\n.last");
}

TEST_F(SmtpTest, LongSubjectsAreFoldedAndArriveIntact)
{
    std::string words;
    while (words.size() < 1200)
        words += "Rinse the gel in buffer " + std::to_string(words.size()) + " ";
    words.resize(1200);
    std::string umlauts;
    while (umlauts.size() < 1200)
        umlauts += "Brutschrank 37 °C geöffnet ";
    const std::string subjects[] = {words, std::string(1200, 'k'), umlauts, "Kestrum Notification"};
    for (const std::string& subject : subjects) {
        SCOPED_TRACE(subject.substr(0, 30));
        // Clearing the log for each subject makes value(0) and Parsed hold only this delivery,
        // whose subject must read back unchanged and without defects.
        server->ClearLog();
        auto c = Client("strict", 0);
        c->SetSubject(subject);
        ASSERT_EQ(CodeOf([&](SmtpError* e) { return c->DeliverMessage(e); }), 0);
        c.reset();
        const QByteArray header = HeaderOf(server->Messages(server->Port("strict")).value(0));
        // Every one of these has fold points (spaces, or encoded words).
        EXPECT_LE(LongestLine(header), 76) << header.toStdString();
        const QList<QJsonObject> p = Parsed(server, server->Port("strict"));
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].value("subject").toString().toStdString(), subject);
        EXPECT_TRUE(p[0].value("defects").toArray().isEmpty());
    }
    // A short ASCII subject stays on the line as it stands.
    auto c = Client("strict", 0);
    // A fresh client with the standard subject shows the header through BuildMessageText, without
    // a delivery.
    EXPECT_NE(c->BuildMessageText().find("\r\nSubject: Kestrum Notification\r\n"), std::string::npos);
}

TEST_F(SmtpTest, DisplayNamesWithSpecialsStayOneName)
{
    // Commas, colons, semicolons, dots, quotes and backslashes force a quoted string with quote
    // and backslash escaped; non-ASCII gives encoded words; a plain name stays bare. The parser
    // must read each name back exactly.
    const struct {
        std::string name;
        std::string written; // empty: encoded words
    } cases[] = {
        {"Lab, Room 4", "\"Lab, Room 4\""},
        {"Bench: 3; Dr. Sm\"ith\\", "\"Bench: 3; Dr. Sm\\\"ith\\\\\""},
        {"Labor Müller, Raum 4", ""},
        {"Gel Lab", "Gel Lab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearLog();
        auto client = Client("strict", 0);
        client->SetSenderName(c.name);
        ASSERT_EQ(CodeOf([&](SmtpError* e) { return client->DeliverMessage(e); }), 0);
        client.reset();
        const QByteArray m = server->Messages(server->Port("strict")).value(0);
        if (!c.written.empty()) {
            EXPECT_TRUE(m.contains(QByteArray::fromStdString("\r\nFrom: " + c.written + " <alice@example.com>\r\n")))
                << m.toStdString();
        } else {
            EXPECT_TRUE(m.contains("\r\nFrom: =?UTF-8?B?")) << m.toStdString();
        }
        const QList<QJsonObject> p = Parsed(server, server->Port("strict"));
        ASSERT_EQ(p.size(), 1);
        const QJsonArray from = p[0].value("from").toArray();
        ASSERT_EQ(from.size(), 1);
        EXPECT_EQ(from[0].toObject().value("name").toString().toStdString(), c.name);
        EXPECT_EQ(from[0].toObject().value("addr").toString(), "alice@example.com");
    }
}

TEST_F(SmtpTest, EveryMessageHasItsOwnMessageId)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(CodeOf([&](SmtpError* e) { return Client("strict", 0)->DeliverMessage(e); }), 0);
    const QList<QJsonObject> p = Parsed(server, server->Port("strict"));
    ASSERT_EQ(p.size(), 2);
    // Each ID must have 32 hex digits at the sender's domain, and the two messages' IDs must
    // differ.
    const QString a = p[0].value("message_id").toString(), b = p[1].value("message_id").toString();
    EXPECT_TRUE(QRegularExpression("^<[0-9a-f]{32}@example\\.com>$").match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST_F(SmtpTest, TimeLimitsHoldForTheWholeReplyAndMessage)
{
    // Each case shortens one limit and expects code 402; atLeastMs is the least time the call must
    // take, showing the limit was waited out instead of failing early.
    struct Case {
        QString mode;
        std::function<void(SmtpTimeLimits&)> shorten;
        int atLeastMs; // the limit that ends it
    };
    const Case cases[] = {
        // One byte of greeting every 0.2 s: the reply's one deadline ends it.
        {"trickle", [](SmtpTimeLimits& l) { l.Row(SMTP_GREETING).receiveTimeout = 1; }, 1000},
        // No reply to the final dot and none to QUIT: the goodbye is short.
        {"silentdot",
         [](SmtpTimeLimits& l) {
             // goodbyeAfterFailureSeconds bounds the wait for QUIT after the final dot's reply
             // times out, keeping the run under the 20-second cap.
             l.Row(SMTP_DATA_END).receiveTimeout = 1;
             l.goodbyeAfterFailureSeconds = 2;
         },
         1000},
        // Every reply within its own limit, but the message as a whole is not.
        {"slow", [](SmtpTimeLimits& l) { l.messageSeconds = 2; }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        auto client = Client(c.mode, 0);
        SmtpTimeLimits limits;
        c.shorten(limits);
        client->SetTimeLimits(limits);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(CodeOf([&](SmtpError* e) { return client->DeliverMessage(e); }), 402);
        client.reset();
        // Time is read after reset, so the destructor's goodbye counts toward the 20-second cap.
        EXPECT_GE(t.elapsed(), c.atLeastMs);
        EXPECT_LT(t.elapsed(), 20000);
    }
}

// Without OpenSSL, in a process of its own given shared-object names that
// cannot serve: a connection that needs TLS, or random bytes for DIGEST-MD5,
// fails before any credentials go out and says which library or function is
// missing; one that needs neither is sent as before. The child prints a line
// per server: its mode, the failure code (0: sent) and the failure's detail.
const TestSupport::ChildEntry g_withoutOpenSslChild("smtp-without-openssl", [] {
    // Static storage keeps the arrays, and the pointers taken from them, valid for the rest of the
    // child process; an empty value is passed as nullptr.
    static const QByteArray crypto = qgetenv("KESTRUM_TEST_CRYPTO");
    static const QByteArray ssl = qgetenv("KESTRUM_TEST_SSL");
    OpenSsl::SetSharedObjectNamesForTesting(crypto.isEmpty() ? nullptr : crypto.constData(),
                                            ssl.isEmpty() ? nullptr : ssl.constData());
    for (const QString& line : qEnvironmentVariable("KESTRUM_TEST_SERVERS").split(',')) {
        // Each entry is "mode port security"; security 1 connects by the name localhost, as the
        // STARTTLS cases above do.
        const QStringList mode = line.split(' '); // mode, port, security
        CSmtp client;
        client.SetServer(mode[2] == "1" ? "localhost" : "127.0.0.1");
        client.SetPort(quint16(mode[1].toUInt()));
        client.SetSecurity(mode[2].toInt());
        client.SetCaFile(qEnvironmentVariable("KESTRUM_TEST_CA_FILE").toStdString());
        FillMessage(client, "s3cret");
        SmtpError error;
        client.DeliverMessage(&error);
        // The detail may contain spaces; the parent joins every field after the code back into one
        // string.
        std::printf("%s %d %s\n", qPrintable(mode[0]), error.Code(), qPrintable(error.detail));
    }
    return 0;
});

TEST_F(SmtpTest, WithoutOpenSslTheConnectionsThatNeedItSayWhatIsMissing)
{
    struct Case {
        const char* crypto;
        const char* ssl;
        QString tlsDetail; // the start of what TLS connections report
        QString digestDetail;
    };
    // In the first case neither library loads, so the TLS connections and DIGEST-MD5 fail naming
    // the crypto library; in the second only TLS fails, naming the missing function, and
    // DIGEST-MD5 succeeds with an empty detail.
    const Case cases[] = {
        {"libkestrum-missing-crypto.so", "libkestrum-missing-ssl.so",
         "libkestrum-missing-crypto.so could not be loaded: ", "libkestrum-missing-crypto.so could not be loaded: "},
        // libcrypto is there, but the library in libssl's place has none of its functions.
        {"", "libc.so.6", "libc.so.6 has no function TLS_client_method", ""},
    };
    QStringList servers;
    for (const char* mode : {"tls 2", "starttls 1", "digest 0", "plain 0"}) {
        const QStringList m = QString(mode).split(' ');
        // Each entry carries the mode, the running server's port and the security level for the
        // child.
        servers << QString("%1 %2 %3").arg(m[0]).arg(server->Port(m[0])).arg(m[1]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ssl);
        server->ClearLog();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRUM_TEST_CRYPTO", c.crypto);
        env.insert("KESTRUM_TEST_SSL", c.ssl);
        env.insert("KESTRUM_TEST_SERVERS", servers.join(','));
        env.insert("KESTRUM_TEST_CA_FILE", server->CaFile());
        QByteArray output, errors;
        // The child must exit with 0; its error output is shown if not.
        ASSERT_EQ(TestSupport::RunChild("smtp-without-openssl", env, &output, &errors), 0) << errors.toStdString();
        QMap<QString, QPair<int, QString>> outcome;
        for (const QString& line : QString::fromLocal8Bit(output).split('\n')) {
            const QStringList f = line.split(' ');
            // Lines with fewer than two fields, such as the empty piece after the last newline,
            // are skipped.
            if (f.size() >= 2)
                outcome[f[0]] = {f[1].toInt(), f.mid(2).join(' ')};
        }
        ASSERT_EQ(outcome.size(), 4) << outcome.keys().join(' ').toStdString();
        for (const char* mode : {"tls", "starttls", "digest"}) {
            const QString expected = QString(mode) == "digest" ? c.digestDetail : c.tlsDetail;
            // An empty expected detail means success, code 0 with no detail; otherwise the code
            // must be 418 and the detail must begin with the expected text.
            EXPECT_EQ(outcome[mode].first, expected.isEmpty() ? 0 : 418) << mode;
            const QString detail = outcome[mode].second;
            EXPECT_TRUE(expected.isEmpty() ? detail.isEmpty() : detail.startsWith(expected))
                << mode << ": " << detail.toStdString();
        }
        EXPECT_EQ(outcome["plain"].first, 0);
        // No auth entry may reach either TLS server, the plain server must always get its message,
        // and the DIGEST-MD5 server gets one only when its connection succeeded.
        for (const char* mode : {"tls", "starttls"})
            for (const QJsonObject& o : server->Entries(server->Port(mode)))
                EXPECT_FALSE(o.contains("auth")) << mode << ": credentials reached the server";
        EXPECT_EQ(server->Messages(server->Port("plain")).size(), 1);
        EXPECT_EQ(server->Messages(server->Port("digest")).size(), c.digestDetail.isEmpty() ? 1 : 0);
    }
}
