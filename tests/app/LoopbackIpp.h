#pragma once
// A print server on loopback for the printing tests: tests/common/ipp_server.py,
// one printer "Bench", that the print system's client library of this
// process reaches through CUPS_SERVER. It can be stopped and started again on
// the same port, taking jobs or refusing them.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

class LoopbackIpp {
public:
    LoopbackIpp()
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
    }
    ~LoopbackIpp() { Stop(); }
    LoopbackIpp(const LoopbackIpp&) = delete;
    LoopbackIpp& operator=(const LoopbackIpp&) = delete;

    // The address for CUPS_SERVER; set before the client library first runs.
    QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(m_port); }

    enum class Jobs { Take, Refuse };
    // Listens (again); false with the reason in Error().
    bool Start(Jobs jobs)
    {
        Stop();
        m_process = std::make_unique<QProcess>();
        m_process->setStandardErrorFile(m_dir.filePath("server.err"));
        QStringList args{QStringLiteral(KESTRUM_SOURCE_DIR "/tests/common/ipp_server.py"), "--port",
                         QString::number(m_port), "--log", Log()};
        if (jobs == Jobs::Refuse)
            args << "--refuse";
        m_process->start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", args);
        QByteArray out;
        while (!out.contains("READY\n")) {
            if (!m_process->waitForReadyRead(20000)) {
                QFile err(m_dir.filePath("server.err"));
                err.open(QIODevice::ReadOnly);
                m_error = "the print server did not come up: " + QString::fromUtf8(err.readAll());
                return false;
            }
            out += m_process->readAllStandardOutput();
        }
        return true;
    }
    // Stops listening: the print system is gone.
    void Stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
    QString Error() const { return m_error; }

    // The documents received, oldest first: {"job", "size", "head"}.
    QList<QJsonObject> Documents() const
    {
        QList<QJsonObject> list;
        QFile f(Log());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    list << QJsonDocument::fromJson(line).object();
        return list;
    }

private:
    QString Log() const { return m_dir.filePath("jobs.jsonl"); }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};
