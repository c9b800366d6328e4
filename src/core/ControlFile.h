#pragma once
// Typed values, the tagged-record container and the file signatures of the
// program's own binary files. All integers are little-endian.
//
// A typed value is [int32 tag, when nonzero] int32 type, payload. A container
// block is int32 100, int32 2, int32 total (record bytes), the records
// {int32 key, int32 type, payload}, int32 1.
//
// Text is written as narrow text (count = bytes + 1, then the bytes and a
// NUL); NarrowText.h gives its encoding. Integers and the number's words go
// through ByteCodec.h.
//
// Readers return true for success and false for failure and never show a
// message.
// Every count read from a file is checked against the bytes left before
// anything is allocated or skipped.
#include "core/HPANumber.h"
#include "core/ModeFile.h"
#include "core/MsTime.h"
#include "core/NarrowText.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Type codes of typed values and records.
enum ControlFileType : int {
    CF_TYPE_TEXT = 1,     // QString
    CF_TYPE_INT = 2,      // int32_t
    CF_TYPE_BYTE = 3,     // uint8_t
    CF_TYPE_COLOR = 4,    // uint32_t (COLORREF)
    CF_TYPE_HPA = 5,      // CHPANumber
    CF_TYPE_TIME = 6,     // CMsTime
    CF_TYPE_TIMESPAN = 7, // CMsTimeSpan
    CF_TYPE_BLOB = 8,     // QByteArray
    CF_TYPE_DOUBLE = 9,   // double, in memory only; written as CF_TYPE_HPA
};

// Block markers.
enum : int32_t {
    CF_END_MARKER = 1,
    CF_BLOCK_MARKER = 100,
    CF_BLOCK_VERSION = 2,
    CF_RESERVED_MARKER = 10000,
};

// File signatures: 19 characters, written and checked with their NUL (20 bytes).
inline constexpr char MAGIC_SHEET[] = "halvorenkestrum0001";
inline constexpr char MAGIC_CONVERTER[] = "halvorenconv___0001";
inline constexpr char MAGIC_GATEWAY[] = "halvorengate___0001";
inline constexpr char MAGIC_ELEMENTS[] = "halvorenelem___0001";
inline constexpr char MAGIC_NOTIFIERS[] = "halvorenmofo___0001";
inline constexpr int FILE_MAGIC_SIZE = 20;

// One record of a container.
class CControlFileData {
public:
    CControlFileData() = default;
    CControlFileData(const CControlFileData& o);
    CControlFileData(CControlFileData&& o) noexcept;
    CControlFileData& operator=(const CControlFileData& o);
    CControlFileData& operator=(CControlFileData&& o) noexcept;
    ~CControlFileData() { FreeValue(); }

    // Copies the value in; pValue points at the type's C++ type (see
    // ControlFileType). A double (9) is held as the number converted from it.
    void SetValue(const void* pValue, int nType, int nKey);
    // Copies the value out when the asked type is the record's type, or a
    // double is asked of a number or double record; else false, value untouched.
    bool GetValue(void* pValue, int nType) const;
    // Key + type + payload as written; 0 for an unknown type.
    int GetSize() const;
    // The record as a typed value with its key as tag; false when the file raised.
    bool Write(CFileObject& file) const;
    // Sets the type and reads the payload.
    bool Read(CFileObject& file, int nType);
    void FreeValue();

    int32_t m_nKey = 0;
    uint8_t m_nType = 0;
    uint8_t m_nRead = 0; // 1 once handed out by CControlFile::GetData

private:
    friend bool ReadTypedValue(CFileObject& file, CControlFileData& record, int nType);
    enum : uint8_t { kRaw, kWide, kBytes };
    // Which member of the payload is alive.
    uint8_t m_store = kRaw;
    union Payload {
        Payload() {}
        ~Payload() {}
        alignas(8) unsigned char raw[24] = {}; // integer, byte, colour, number, time, span: the file's bytes
        QString text;                          // text handed to SetValue (converted when written)
        QByteArray bytes;                      // text read from a file (narrow, no NUL), or blob
    } m_v;
    void CopyFrom(const CControlFileData& o);
    void MoveFrom(CControlFileData& o) noexcept;
    QString& Text();
    QByteArray& Bytes();
};
static_assert(sizeof(CControlFileData) == 32);

// The records of a container in fixed-size chunks: appending never moves a
// record, and a container of many records costs few allocations.
class CControlFileRecords {
public:
    size_t size() const { return m_size; }
    CControlFileData& operator[](size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    void push_back(CControlFileData&& r);
    // A fresh record at the end, to be filled in place.
    CControlFileData& emplace_back();
    // Drops the last record (one whose reading failed).
    void pop_back();
    void clear();
    template <class F>
    void ForEach(F f)
    {
        for (size_t i = 0; i < m_size; ++i)
            f((*this)[i]);
    }

private:
    // A window's records fit in one or two chunks: each chunk's records are
    // all made and ended with it.
    static constexpr size_t kChunk = 128;
    std::vector<std::unique_ptr<CControlFileData[]>> m_chunks;
    size_t m_size = 0;
};

class CControlFile {
public:
    CControlFile() = default;
    ~CControlFile() = default;
    CControlFile(const CControlFile&) = delete;
    CControlFile& operator=(const CControlFile&) = delete;

    // Appends a copy of the value; false when the key is 0 or 1 (they
    // could not be read back), the type is unknown or the block would pass
    // 2 GB. The caller keeps its own value.
    bool AddData(const void* pValue, int nType, int nKey);
    // Writes the block at the file's position, with the byte count of the
    // records it holds (those handed out and removed are not counted). The
    // header and end marker let the file's exception through; a failing
    // record write returns false.
    bool Save(CFileObject& file);
    // Reads one block from the file's position and appends its records.
    bool Load(CFileObject& file);
    // Hands out the first unread record with the key, converted to the
    // asked type where allowed; false when none or the type does not fit (the
    // record is consumed all the same). Without keep records, a record is
    // removed when handed out.
    bool GetData(void* pValue, int nType, int nKey);
    // Every kept record becomes unread again.
    void ResetReadMarks();

    void SetKeepRecords(int keep) { m_nKeepRecords = keep; }
    int GetKeepRecords() const { return m_nKeepRecords; }
    // The total of the records added, or the total read by Load.
    int GetTotal() const { return m_nTotal; }
    // Records not yet removed.
    int GetCount() const { return m_nLive; }
    // The key of the last record that AddData could not add or GetData could
    // not hand out (0 when none failed yet).
    int GetFailedKey() const { return m_nFailedKey; }

private:
    // The records of each key, in order, for GetData: a window's records are
    // read in another order than they were written, and a search from the
    // start for every key costs the whole list each time.
    static constexpr uint32_t kNoRecord = UINT32_MAX;
    struct KeyChain {
        int32_t key = 0;
        uint32_t first = kNoRecord; // its first record
        uint32_t next = kNoRecord;  // no unread record of the key lies before this one
        uint32_t last = kNoRecord;  // its last record, where a new one is linked
    };
    KeyChain* FindChain(int32_t key);
    KeyChain& AddChain(int32_t key); // with no record yet: the caller links the first
    void ReserveChains(size_t keys);
    KeyChain& FreeSlot(int32_t key);
    void IndexNewRecords();
    void ClearIndex();

    CControlFileRecords m_records;
    std::vector<uint32_t> m_nextOfKey;   // per record: the next record of its key
    std::vector<KeyChain> m_chains;      // open addressing on the key, a power of two long
    size_t m_nChains = 0;
    int m_nLive = 0;
    int32_t m_nTotal = 0;
    int64_t m_nLiveBytes = 0; // the bytes Save writes for the records held
    int m_nKeepRecords = 0;
    int m_nFailedKey = 0;
};

// Fills *error (when given) with the reason a record list failed, the last
// record that could not be read (reading) or written, and returns false.
bool RecordFailure(const CControlFile& file, bool reading, QString* error);
// The same for a given record key (0: no record named).
bool RecordFailure(int key, bool reading, QString* error);

// Stand-alone writers: the tag when nonzero, the type code, the payload.
// They return true; the file's exception passes through.
bool WriteTypedValue(CFileObject& file, const void* pValue, int nType, int nTag);
bool WriteTextValue(int nTag, CFileObject& file, const QString& value);
bool WriteIntValue(int nTag, CFileObject& file, int32_t value);
bool WriteByteValue(int nTag, CFileObject& file, uint8_t value);
bool WriteColorValue(int nTag, CFileObject& file, uint32_t value);
bool WriteHPAValue(int nTag, CFileObject& file, const CHPANumber& value);
bool WriteTimeValue(int nTag, CFileObject& file, const CMsTime& value);
bool WriteTimeSpanValue(int nTag, CFileObject& file, const CMsTimeSpan& value);
bool WriteBlobValue(int nTag, CFileObject& file, const QByteArray& value);
bool WriteDoubleAsHPAValue(CFileObject& file, int nTag, double value);

// Stand-alone readers: with nCheckType set they first read the type code and
// fail unless it is their own (5 for the double reader). The output is only
// changed on success.
bool ReadTextValue(int nCheckType, CFileObject& file, QString& out);
bool ReadIntValue(int nCheckType, CFileObject& file, int32_t& out);
bool ReadByteValue(int nCheckType, CFileObject& file, uint8_t& out);
bool ReadColorValue(int nCheckType, CFileObject& file, uint32_t& out);
bool ReadHPAValue(int nCheckType, CFileObject& file, CHPANumber& out);
bool ReadTimeValue(int nCheckType, CFileObject& file, CMsTime& out);
bool ReadTimeSpanValue(int nCheckType, CFileObject& file, CMsTimeSpan& out);
bool ReadDoubleFromHPAValue(int nCheckType, CFileObject& file, double& out);
// The blob payload (int32 n, n bytes), no type code.
bool ReadBlobValue(CFileObject& file, QByteArray& out);

// The payload of the given type into a record (the code was read already).
// Code 9 is refused: it is never stored.
bool ReadTypedValue(CFileObject& file, CControlFileData& record, int nType);
// Reads a type code and passes over its payload; false for an unknown code, a
// bad count or a seek that fails.
bool SkipTypedValue(CFileObject& file);
// Whether the next 20 bytes are the magic and its NUL.
bool CheckFileMagic(CFileObject& file, const char* magic);
// Checks the 20-byte signature and reads the one record block that follows;
// false on a wrong signature, a damaged block or any file error.
bool ReadSignedRecordBlock(CFileObject& file, const char* magic, CControlFile& records);
// The 16-byte reserved block: 10000, 2, 4, 1. Returns true.
bool WriteReservedBlock(CFileObject& file);
// Reads a reserved block and returns its length (4 for this version, more
// for a newer one whose extra bytes were passed over), or 0 on failure.
int SkipReservedBlock(CFileObject& file);
