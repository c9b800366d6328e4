/*
 * Implements the binary file objects: a byte array in memory with a cursor, and a disk file that
 * reads through a 64 KiB read-ahead buffer and saves through a CSaveFile that takes the place of
 * its target only on Commit. Each Open of a CModeFile calls Abort first, discarding any pending
 * save, and then fills either m_in or m_out. The logical read position is the device position
 * minus the unread bytes of m_ahead, which Read, Seek and GetPosition all rely on. A process-wide
 * factory, swapped by SetSaveDeviceForTesting, decides which device later saves write through.
 */
#include "core/ModeFile.h"

#include "platform/base/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

CFileException::CFileException(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

size_t CMemoryFile::Read(void* buffer, size_t n)
{
    // At or past the end nothing is copied and 0 is returned without raising, so a short count
    // marks the end.
    const int64_t left = m_data.size() - m_pos;
    if (left <= 0)
        return 0;
    if (static_cast<uint64_t>(left) < n)
        n = static_cast<size_t>(left);
    std::memcpy(buffer, m_data.constData() + m_pos, n);
    m_pos += static_cast<int64_t>(n);
    return n;
}

void CMemoryFile::Write(const void* buffer, size_t n)
{
    if (n == 0)
        return;
    // Rejects a length that would push the end past the largest qsizetype, before the data
    // changes.
    if (n > static_cast<size_t>(std::numeric_limits<qsizetype>::max() - m_pos))
        throw CFileException(QStringLiteral("Memory file too large"));
    const qsizetype end = m_pos + static_cast<qsizetype>(n);
    // At the end the bytes are appended; inside the data they overwrite, growing the array when
    // they run past its end.
    if (m_pos == m_data.size()) {
        m_data.append(static_cast<const char*>(buffer), static_cast<qsizetype>(n));
    } else {
        if (end > m_data.size())
            m_data.resize(end);
        std::memcpy(m_data.data() + m_pos, buffer, n);
    }
    m_pos = end;
}

void CMemoryFile::Seek(int64_t offset)
{
    // Relative to the current position; landing exactly on the end is allowed, one byte past it is
    // not.
    const int64_t to = m_pos + offset;
    if (to < 0 || to > m_data.size())
        throw CFileException(QStringLiteral("Seek outside the data"));
    m_pos = to;
}

namespace {
CModeFile::SaveDeviceFactory& InstalledSaveDevice()
{
    // A function-local static, so it is constructed on first use; an empty factory means saving to
    // disk.
    static CModeFile::SaveDeviceFactory factory;
    return factory;
}
} // namespace

CModeFile::SaveDeviceFactory CModeFile::SetSaveDeviceForTesting(SaveDeviceFactory factory)
{
    return std::exchange(InstalledSaveDevice(), std::move(factory));
}

CModeFile::CModeFile() = default;

CModeFile::~CModeFile()
{
    // Without an explicit Close a save is thrown away; nothing here can fail.
    Abort();
}

bool CModeFile::OpenForLoad(const QString& path)
{
    // Any earlier open is ended first; a save still pending is discarded, not committed.
    Abort();
    m_path = path;
    // A pipe or a device would hold the open (and the program) until
    // something is written into it: only files are read.
    if (const QFileInfo info(path); info.exists() && !info.isFile() && !info.isDir()) {
        m_error = NotARegularFileText();
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        m_error = file->errorString();
        return false;
    }
    m_inLength = file->size();
    m_in = std::move(file);
    // The buffer may still hold bytes of an earlier file.
    DropReadAhead();
    m_error.clear();
    return true;
}

bool CModeFile::OpenForSave(const QString& path)
{
    Abort();
    m_path = path;
    std::unique_ptr<CSaveFile> file = InstalledSaveDevice() ? InstalledSaveDevice()() : std::make_unique<CSaveFile>();
    if (!file->Open(path)) {
        m_error = file->ErrorString();
        return false;
    }
    m_out = std::move(file);
    m_error.clear();
    return true;
}

bool CModeFile::IsOpen() const { return m_in || m_out; }

bool CModeFile::Close()
{
    // Loading always closes with true; saving returns whether Commit succeeded, keeping the reason
    // on failure. With nothing open the result is false and the error string is untouched.
    if (m_in) {
        m_in->close();
        m_in.reset();
        DropReadAhead();
        return true;
    }
    if (m_out) {
        const bool ok = m_out->Commit();
        if (!ok)
            m_error = m_out->ErrorString();
        m_out.reset();
        return ok;
    }
    return false;
}

bool CModeFile::SaveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    CModeFile file;
    bool ok = file.OpenForSave(path);
    if (ok) {
        try {
            file.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
            ok = file.Close();
        } catch (const CFileException& e) {
            file.Abort();
            // The file's own error string, set when a device write failed, is preferred over the
            // exception's text.
            if (error)
                *error = file.GetErrorString().isEmpty() ? e.GetErrorMessage() : file.GetErrorString();
            return false;
        }
    }
    // Covers both a failed open and a failed Close.
    if (!ok && error)
        *error = file.GetErrorString();
    return ok;
}

void CModeFile::Abort()
{
    if (m_out) {
        m_out->Discard();
        m_out.reset();
    }
    m_in.reset();
    DropReadAhead();
}

namespace {
constexpr qint64 kReadAhead = 64 * 1024;
} // namespace

size_t CModeFile::Read(void* buffer, size_t n)
{
    if (!m_in)
        throw CFileException(QStringLiteral("File not open for reading"));
    // Most reads (a record's key, its type, a number) lie within the bytes
    // read ahead.
    if (n <= static_cast<size_t>(m_ahead.size() - m_aheadPos)) {
        std::memcpy(buffer, m_ahead.constData() + m_aheadPos, n);
        m_aheadPos += static_cast<qsizetype>(n);
        return n;
    }
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        if (m_aheadPos == m_ahead.size()) {
            // A large read goes straight to the caller's buffer.
            const qint64 want = static_cast<qint64>(n - done);
            // Taken only with an empty buffer and at least 64 KiB still wanted; the buffer is
            // dropped so position arithmetic rests on the device alone.
            if (want >= kReadAhead) {
                DropReadAhead();
                const qint64 got = m_in->read(out + done, want);
                if (got < 0)
                    throw CFileException(m_in->errorString());
                // End of file: the loop stops with a short count instead of raising.
                if (got == 0)
                    break;
                done += static_cast<size_t>(got);
                continue;
            }
            m_ahead.resize(kReadAhead);
            const qint64 got = m_in->read(m_ahead.data(), kReadAhead);
            if (got < 0) {
                DropReadAhead();
                throw CFileException(m_in->errorString());
            }
            // The buffer shrinks to what was really read, less than kReadAhead near the end of the
            // file.
            m_ahead.resize(got);
            m_aheadPos = 0;
            if (got == 0)
                break;
        }
        const size_t take = std::min(n - done, static_cast<size_t>(m_ahead.size() - m_aheadPos));
        std::memcpy(out + done, m_ahead.constData() + m_aheadPos, take);
        m_aheadPos += static_cast<qsizetype>(take);
        done += take;
    }
    return done;
}

void CModeFile::DropReadAhead()
{
    m_ahead.clear();
    m_aheadPos = 0;
}

void CModeFile::Write(const void* buffer, size_t n)
{
    if (!m_out) // after a failed write its reason stands
        throw CFileException(m_error.isEmpty() ? QStringLiteral("File not open for writing") : m_error);
    if (!m_out->Write(buffer, n)) {
        m_error = m_out->ErrorString();
        m_out.reset(); // discarded
        throw CFileException(m_error);
    }
}

void CModeFile::Seek(int64_t offset)
{
    if (!m_in)
        throw CFileException(QStringLiteral("File not open for reading"));
    // Relative to the logical position, bounded by the length taken at open.
    const int64_t to = GetPosition() + offset;
    if (to < 0 || to > m_inLength)
        throw CFileException(QStringLiteral("Seek outside the file"));
    // Within the bytes read ahead: no call on the device.
    const int64_t aheadStart = m_in->pos() - m_ahead.size();
    if (to >= aheadStart && to <= m_in->pos()) {
        m_aheadPos = static_cast<qsizetype>(to - aheadStart);
        return;
    }
    // Outside the buffer the device itself moves and the next read refills.
    DropReadAhead();
    if (!m_in->seek(to))
        throw CFileException(QStringLiteral("Seek outside the file"));
}

int64_t CModeFile::GetPosition() const
{
    // The device runs ahead of the caller by the buffered bytes not yet handed out.
    if (m_in)
        return m_in->pos() - (m_ahead.size() - m_aheadPos);
    // While saving, the position is the save device's size.
    if (m_out)
        return m_out->Size();
    return 0;
}

int64_t CModeFile::GetLength() const
{
    if (m_in)
        return m_inLength;
    if (m_out)
        return m_out->Size();
    return 0;
}
