#pragma once
// A file saved in place of another only once all of it is on the disk.
//
// CSaveFile writes to a temporary file beside the target
// (".<name>.save-<pid>-<random>", hidden; the name cut short when the whole
// would be longer than the folder takes) and, on Commit, writes out what it
// buffered, syncs the file to the disk, closes it and renames it over the
// target. Every one of these steps is checked: the first that fails removes
// the temporary file, leaves the target byte for byte as it was and keeps the
// system's own words for the reason ("No space left on device", "Permission
// denied", ...). Destruction without Commit discards the file likewise.
//
// Opening a save also removes what earlier saves of the same target left
// behind when their process died (killed between writing and renaming): the
// temporary files of that target whose process no longer runs.
//
// The system calls of the steps are virtual so that a test can stand in a
// device that fails at a chosen point with a chosen error.
//
// IgnoreFileSizeSignal: a write past the process's file-size limit then
// fails with EFBIG (and is reported) instead of killing the program with
// SIGXFSZ. The program calls it once at start.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

void IgnoreFileSizeSignal();

// The system's message for an error number ("No space left on device").
QString SystemErrorText(int error);

// Why a device, pipe or socket is neither read as a file nor replaced by one.
QString NotARegularFileText();

class CSaveFile {
public:
    // Bytes gathered before they are handed to the system.
    static constexpr size_t kDefaultBufferSize = size_t{64} * 1024;

    explicit CSaveFile(size_t bufferSize = kDefaultBufferSize);
    virtual ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Creates the temporary file beside `target`; false with the reason
    // (the folder is missing or refuses new files, or `target`, or the file
    // a link names, is a folder, a device, a pipe or a socket: a save never
    // puts a regular file in the place of one).
    bool Open(const QString& target);
    bool IsOpen() const { return m_fd >= 0; }
    // All n bytes, or false with the reason; after a failure the file is
    // discarded and every later call fails.
    bool Write(const void* data, size_t n);
    // Writes out, syncs, closes and renames over the target; false with the
    // reason, the target unchanged.
    bool Commit();
    // Throws the temporary file away; the target stays as it was.
    void Discard();

    // Bytes written so far.
    int64_t Size() const { return m_size; }
    QString TargetPath() const { return m_target; }
    QString TemporaryPath() const { return m_temp; }
    // The system's words for the last failure, empty when none.
    QString ErrorString() const { return m_error; }

    // The name prefix of the temporary files of saves of `target`.
    static QString TemporaryPrefix(const QString& target);

protected:
    // The system calls, one per step; they return what the system call does
    // and leave the reason in errno.
    virtual ssize_t SysWrite(int fd, const void* data, size_t n);
    virtual int SysSync(int fd);
    virtual int SysClose(int fd);
    virtual int SysRename(const char* from, const char* to);

private:
    bool WriteOut();
    bool Fail(int error);
    void RemoveLeftovers() const;

    QString m_target;
    QString m_temp;
    QString m_error;
    int m_fd = -1;
    int64_t m_size = 0;
    size_t m_bufferSize;
    QByteArray m_buffer;
};
