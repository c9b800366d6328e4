#include "platform/framework/PrintOutput.h"

#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <dlfcn.h>

namespace {

// A finished PDF ends with its end-of-file marker (and at most a line end).
bool IsWholePdf(const QByteArray& pdf) { return pdf.startsWith("%PDF-") && pdf.right(16).contains("%%EOF"); }

// A device or a pipe named as the output is written as it is: it cannot be
// replaced by a new file.
bool WriteInPlace(const QString& target, const QByteArray& bytes, QString* reason)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()) {
        *reason = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool PrintSystemTookLastJob(QString* reason)
{
    // The print system's client library, when the print support has loaded
    // it: its last request on this thread was the job's submission.
    void* cups = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups)
        return true;
    using StatusFn = int (*)();
    using TextFn = const char* (*)();
    auto status = reinterpret_cast<StatusFn>(::dlsym(cups, "cupsLastError"));
    auto text = reinterpret_cast<TextFn>(::dlsym(cups, "cupsLastErrorString"));
    bool took = true;
    // IPP status codes below 0x0400 are successes and redirections.
    if (status && status() >= 0x0400) {
        took = false;
        const char* words = text ? text() : nullptr;
        *reason = words && *words ? QString::fromLocal8Bit(words) : QString();
    }
    ::dlclose(cups);
    return took;
}

CPdfJobOutput::CPdfJobOutput(QPrinter* printer)
    : m_printer(printer), m_target(printer->outputFileName()),
      m_temp(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kestrum-print-XXXXXX.pdf")))
{
    // The name is kept; the printer opens the file itself.
    if (m_temp->open()) {
        m_temp->close();
        m_printer->setOutputFileName(m_temp->fileName());
        m_ready = true;
    }
}

bool CPdfJobOutput::IsReady(QString* reason) const
{
    if (!m_ready)
        *reason = m_temp->errorString();
    return m_ready;
}

CPdfJobOutput::~CPdfJobOutput() { m_printer->setOutputFileName(m_target); }

bool CPdfJobOutput::Deliver(QString* reason)
{
    QFile printed(m_temp->fileName());
    const QByteArray pdf = printed.open(QIODevice::ReadOnly) ? printed.readAll() : QByteArray();
    if (!IsWholePdf(pdf)) {
        *reason = QStringLiteral("The temporary folder %1 did not take the job.").arg(QDir::tempPath());
        return false;
    }
    const QFileInfo info(m_target);
    if (info.exists() && !info.isFile() && !info.isDir())
        return WriteInPlace(m_target, pdf, reason);
    CSaveFile save;
    if (save.Open(m_target) && save.Write(pdf.constData(), static_cast<size_t>(pdf.size())) && save.Commit())
        return true;
    *reason = save.ErrorString();
    return false;
}
