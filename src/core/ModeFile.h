#pragma once
// File objects of the program's own binary files.
//
// CFileObject is the stream the record container and its codecs work on:
// read (a read at the end returns fewer bytes and raises nothing), write and
// relative seek, which raise CFileException on an input/output error.
// CMemoryFile keeps the bytes in memory (blobs of records, tests);
// CModeFile is the disk file through which sheets and data files are opened
// and saved.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QFile;
class CSaveFile;

class CFileException : public std::runtime_error {
public:
    explicit CFileException(const QString& message);
    QString GetErrorMessage() const { return m_message; }

private:
    QString m_message;
};

class CFileObject {
public:
    virtual ~CFileObject() = default;
    // Up to n bytes; fewer at the end of the file.
    virtual size_t Read(void* buffer, size_t n) = 0;
    // All n bytes or CFileException.
    virtual void Write(const void* buffer, size_t n) = 0;
    // Moves the position by offset bytes; CFileException when the new
    // position would lie before the start or past the end of the data.
    virtual void Seek(int64_t offset) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetLength() const = 0;
    // Bytes between the position and the end.
    int64_t BytesLeft() const { return GetLength() - GetPosition(); }
};

class CMemoryFile final : public CFileObject {
public:
    CMemoryFile() = default;
    explicit CMemoryFile(QByteArray data) : m_data(std::move(data)) {}

    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    void Seek(int64_t offset) override;
    int64_t GetPosition() const override { return m_pos; }
    int64_t GetLength() const override { return m_data.size(); }

    const QByteArray& Data() const { return m_data; }
    // Moves the position to the start, for reading back what was written.
    void Rewind() { m_pos = 0; }
    void Reserve(qsizetype n) { m_data.reserve(n); }

private:
    QByteArray m_data;
    int64_t m_pos = 0;
};

// The sheet's file object. A save writes a temporary file beside the target
// (CSaveFile); only an explicit, successful Close replaces the target with
// it. A failed write, a failed Close, Abort or destruction without Close
// throws the temporary file away and leaves the old target byte for byte as
// it was; the error string then holds the system's reason. A save writes
// forward only: Seek raises while saving.
class CModeFile final : public CFileObject {
public:
    enum { modeLoad = 0, modeSave = 1 };
    using SaveDeviceFactory = std::function<std::unique_ptr<CSaveFile>()>;
    // Every save from now on writes through the device this makes (a device
    // that fails on purpose); nullptr restores the disk. Returns the old one.
    static SaveDeviceFactory SetSaveDeviceForTesting(SaveDeviceFactory factory);

    CModeFile();
    ~CModeFile() override;
    CModeFile(const CModeFile&) = delete;
    CModeFile& operator=(const CModeFile&) = delete;

    // Opens an existing file for reading.
    bool OpenForLoad(const QString& path);
    // Starts a save to path (the target is untouched until Close).
    bool OpenForSave(const QString& path);
    bool IsOpen() const;
    // Load: closes. Save: flushes and puts the new file in place of the
    // target; false (target unchanged) when that fails.
    bool Close();
    // Ends without replacing anything.
    void Abort();
    // Saves `bytes` as the whole file at `path`: the old file is replaced
    // only once all of it is written. False, with the system's reason in
    // *error and the old file as it was, when that fails.
    static bool SaveBytes(const QString& path, const QByteArray& bytes, QString* error);
    QString GetFilePath() const { return m_path; }
    QString GetErrorString() const { return m_error; }

    // The direction of the operation, set by the document after opening:
    // modeLoad (0) or modeSave (1). The sheet's record routines test it.
    int GetMode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }

    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    void Seek(int64_t offset) override;
    int64_t GetPosition() const override;
    int64_t GetLength() const override;

private:
    int m_nMode = modeLoad;
    QString m_path;
    QString m_error;
    std::unique_ptr<QFile> m_in;
    // Bytes read ahead from m_in: the readers take a file a few bytes at a
    // time, and each read of the device costs more than the bytes it gives.
    QByteArray m_ahead;
    qsizetype m_aheadPos = 0; // the next byte of m_ahead to hand out
    void DropReadAhead();
    // The length of the file being read, taken when it was opened: the
    // readers compare every count with the bytes left, and asking the
    // system for the size each time would cost a call per value.
    int64_t m_inLength = 0;
    std::unique_ptr<CSaveFile> m_out;
};
