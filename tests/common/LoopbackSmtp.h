#pragma once
// Real SMTP servers on loopback for the tests: tests/common/smtp_server.py
// (python3-aiosmtpd) started once per test suite with several modes on
// several free ports, and a self-signed certificate made for the run.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class LoopbackSmtp {
public:
    // Starts the servers; false (with a reason in Error()) when they do not come up.
    bool Start(const QStringList& modes);
    void Stop();
    ~LoopbackSmtp() { Stop(); }

    quint16 Port(const QString& mode) const { return m_ports.value(mode); }
    QString CaFile() const { return m_dir->filePath("cert.pem"); }
    // A second self-signed certificate that the servers do not use.
    QString OtherCaFile() const { return m_dir->filePath("other.pem"); }
    QString Error() const { return m_error; }

    // Log entries written by the servers, optionally only those of one port.
    QList<QJsonObject> Entries(quint16 port = 0) const;
    // Entries of a port once there are at least n of them (or when the wait gives up).
    QList<QJsonObject> WaitForEntries(quint16 port, int n) const;
    // Decoded message data of the log entries of a port, oldest first.
    QList<QByteArray> Messages(quint16 port) const;
    void ClearLog();

    static quint16 FreePort();

private:
    bool MakeCertificate(const QString& name);
    bool StartServers(const QStringList& modes);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QMap<QString, quint16> m_ports;
    QString m_error;
};
