// links: alerts Qt6::Network
// 200 messages over STARTTLS with AUTH to a loopback server, a new connection
// for each (as the send threads do), beside Python's smtplib doing the same
// against the same server in the same run.
#include "core/Smtp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kMessages = 200;
// Set in main before the warm-up; the client and the Python script connect with the same port and
// CA file.
QString g_caFile;
quint16 g_port = 0;
const char* const kPython = "/usr/bin/python3";

// A new client per message, so every message pays for its own connection, STARTTLS handshake and
// AUTH; a failed delivery ends the whole run through qFatal with the error code.
void SendOne()
{
    CSmtp c;
    c.SetServer("localhost");
    c.SetPort(g_port);
    c.SetSecurity(CSmtp::SecurityStartTls);
    c.SetCaFile(g_caFile.toStdString());
    c.SetLogin("alice@example.com");
    c.SetPassword("s3cret");
    c.SetSenderAddress("alice@example.com");
    c.SetSubject("Kestrum Notification");
    c.AddPrimaryRecipient("alice@example.com");
    c.AddBlindRecipient("bob@example.com");
    c.AddBodyLine("Count down finished:\r\n\r\nRinse the gel");
    if (SmtpError error; !c.DeliverMessage(&error))
        qFatal("the message was not sent: %d", error.Code());
}

void BM_KestrumSmtp(benchmark::State& state)
{
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i)
            SendOne();
    // The timer spans all iterations: 1 iteration of 200 messages taking 2 s gives 2e9 / 1e6 / 200
    // = 10 ms per message.
    state.counters["ms_per_message"] = double(t.nsecsElapsed()) / 1e6 / (double(state.iterations()) * kMessages);
}

// state.range(0): 0 smtplib's own choice (AUTH PLAIN with an initial
// response, one round trip), 1 AUTH LOGIN in three steps as the client does.
void BM_PythonSmtplib(benchmark::State& state)
{
    // The script takes the port, the CA file and the mode as argv[1..3] and times only its send
    // loop with perf_counter, so Python's start-up and imports are not counted; %1 becomes 200.
    const QString script = QStringLiteral(
        "import smtplib, ssl, sys, time\n"
        "ctx = ssl.create_default_context(cafile=sys.argv[2])\n"
        "t = time.perf_counter()\n"
        "for i in range(%1):\n"
        "    s = smtplib.SMTP('localhost', int(sys.argv[1]))\n"
        "    s.starttls(context=ctx)\n"
        "    if sys.argv[3] == '1':\n"
        "        s.ehlo_or_helo_if_needed()\n"
        "        s.user, s.password = 'alice@example.com', 's3cret'\n"
        "        s.auth('LOGIN', s.auth_login, initial_response_ok=False)\n"
        "    else:\n"
        "        s.login('alice@example.com', 's3cret')\n"
        "    s.sendmail('alice@example.com', ['alice@example.com', 'bob@example.com'],\n"
        "               'Subject: Kestrum Notification\\r\\n\\r\\nCount down finished:\\r\\n\\r\\nRinse the gel\\r\\n')\n"
        "    s.quit()\n"
        "print(time.perf_counter() - t)\n").arg(kMessages);
    double total = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(kPython, {"-c", script, QString::number(g_port), g_caFile, QString::number(state.range(0))});
        // Waits at most 600 s for the script to finish.
        p.waitForFinished(600000);
        const double seconds = p.readAllStandardOutput().trimmed().toDouble();
        // Output that is empty or not a number converts to 0, so a failed script is caught here.
        if (seconds <= 0) {
            state.SkipWithError(("smtplib run failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["ms_per_message"] = total * 1000.0 / (double(state.iterations()) * kMessages);
}

// Arg(0) and Arg(1) give one run per AUTH mode, each a single iteration.
BENCHMARK(BM_PythonSmtplib)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrumSmtp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Two parent_path steps from this file's path give the folder above bench, where tests/common
    // lives.
    const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
    const QString serverScript = QString::fromStdString((source / "tests/common/smtp_server.py").string());

    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        fprintf(stderr, "openssl failed\n");
        return 1;
    }
    g_caFile = dir.filePath("cert.pem");
    {
        // Listening on port 0 lets the system pick a free port; the probe closes at the end of the
        // block so the server can bind that port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        g_port = probe.serverPort();
    }
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(kPython, {serverScript, "--log", "/dev/null", "--cert", g_caFile, "--key", dir.filePath("key.pem"),
                           QString("starttls:%1").arg(g_port)});
    QByteArray out;
    // Reads the server's output chunk by chunk until READY appears; each wait is capped at 20 s.
    while (!out.contains("READY")) {
        if (!server.waitForReadyRead(20000)) {
            fprintf(stderr, "SMTP server did not start\n");
            return 1;
        }
        out += server.readAllStandardOutput();
    }
    // The server's first connections are slower (its imports, its TLS
    // set-up): warm it up before either side is measured.
    for (int i = 0; i < 20; ++i)
        SendOne();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Kills the server once all benchmarks have run.
    server.kill();
    server.waitForFinished(5000);
    return 0;
}
