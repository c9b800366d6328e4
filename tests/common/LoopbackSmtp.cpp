/*
 * Runs smtp_server.py as one process serving every mode, each on its own port, using a certificate
 * made by openssl in a temporary folder. Start makes two certificates, then tries up to five times
 * to launch the server with fresh ports and wait for it to print READY. The server appends one
 * JSON object per line to log.jsonl in that folder; Entries reads the whole file on each call, and
 * WaitForEntries and Messages build on it.
 */
#include "LoopbackSmtp.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>

// Tries 100 random ports from 20000 to 31999 (bounded(12000) gives 0 to 11999). A successful
// listen returns the port, and the probe's destruction frees it. Only then does it fall back to a
// port chosen by the system, or 0 when even that fails.
quint16 LoopbackSmtp::FreePort()
{
    // Below the system's range of ports for outgoing connections: a port
    // from that range, free when probed, can become the local end of another
    // test's connection before the server binds it.
    QTcpServer probe;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool LoopbackSmtp::MakeCertificate(const QString& name)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir->path());
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", name + "-key.pem", "-out", name + ".pem", "-days", "2",
                              "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = "openssl: " + QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool LoopbackSmtp::Start(const QStringList& modes)
{
    // Each Start gets a fresh folder, so logs and certificates of an earlier run are gone.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!MakeCertificate("cert") || !MakeCertificate("other"))
        return false;
    // A probed free port can be taken by another test process before the
    // server binds it: try again with new ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartServers(modes))
            return true;
        // Kills a server that started but never reported READY before the next attempt picks new
        // ports.
        Stop();
    }
    return false;
}

bool LoopbackSmtp::StartServers(const QStringList& modes)
{
    QStringList args{QStringLiteral(KESTRUM_SOURCE_DIR "/tests/common/smtp_server.py"),
                     "--log", m_dir->filePath("log.jsonl"),
                     "--cert", m_dir->filePath("cert.pem"), "--key", m_dir->filePath("cert-key.pem")};
    for (const QString& mode : modes) {
        const quint16 port = FreePort();
        // Overwritten on each attempt, so Port reports the ports of the server that finally came
        // up.
        m_ports[mode] = port;
        args << QString("%1:%2").arg(mode).arg(port);
    }
    m_process = std::make_unique<QProcess>();
    // Kept in a file: an unread pipe would stall the server once full.
    m_process->setStandardErrorFile(m_dir->filePath("server.err"));
    // Debian's interpreter, where python3-aiosmtpd lives.
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    m_process->start(python, args);
    if (!m_process->waitForStarted(10000)) {
        m_error = "cannot start " + python;
        return false;
    }
    QByteArray out;
    // Output arrives in pieces, so it is gathered until READY appears; each wait allows 20 seconds
    // and a timeout reports the server's saved standard error.
    while (!out.contains("READY\n")) {
        if (!m_process->waitForReadyRead(20000)) {
            QFile err(m_dir->filePath("server.err"));
            err.open(QIODevice::ReadOnly);
            m_error = "server did not come up: " + QString::fromUtf8(err.readAll());
            return false;
        }
        out += m_process->readAllStandardOutput();
    }
    return true;
}

void LoopbackSmtp::Stop()
{
    // With no process, or one already ended, only the pointer is reset.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QList<QJsonObject> LoopbackSmtp::Entries(quint16 port) const
{
    QList<QJsonObject> list;
    QFile f(m_dir->filePath("log.jsonl"));
    // No log yet gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Port 0 takes every entry; a line that is not a JSON object parses to an empty object
        // without a port, so only port 0 takes it.
        if (port == 0 || o.value("port").toInt() == port)
            list << o;
    }
    return list;
}

QList<QJsonObject> LoopbackSmtp::WaitForEntries(quint16 port, int n) const
{
    QList<QJsonObject> list;
    // On timeout the last list read is returned, which may hold fewer than n entries.
    TestSupport::WaitFor([&] {
        list = Entries(port);
        return list.size() >= n;
    });
    return list;
}

QList<QByteArray> LoopbackSmtp::Messages(quint16 port) const
{
    QList<QByteArray> list;
    for (const QJsonObject& o : Entries(port))
        if (o.contains("data"))
            list << QByteArray::fromBase64(o.value("data").toString().toLatin1());
    return list;
}

void LoopbackSmtp::ClearLog() { QFile::remove(m_dir->filePath("log.jsonl")); }
