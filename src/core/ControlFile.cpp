/*
 * Reads and writes blocks of keyed, typed records, and single typed values outside a block. A
 * block is a marker, a version and a byte total, then each record as key, type code and payload,
 * then an end marker. CControlFileData holds one record in a union tagged by m_store: fixed
 * payload bytes in the file's own layout, a QString, or a QByteArray. CControlFile keeps records
 * in a chunked list and links records of the same key in file order through an open-addressing
 * table. GetData hands out each key's records one at a time in that order, and removes each one
 * after reading unless records are kept. CFixedValueRun reads fixed-size values from one buffered
 * read, and every stored time passes through StoredTime on the way out.
 */
#include "core/ControlFile.h"
#include "core/FixedValueRun.h"

#include "core/ByteCodec.h"
#include "core/HPANumber.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <limits>

using namespace ByteCodec;

namespace {

// A record holds its fixed payloads as they stand in a file: little-endian
// integers, the number's words, a time as int64 seconds and int32
// milliseconds.
inline constexpr size_t kTimeSize = 12;

// The seconds of the last moment of the year 9999. Times and spans read from
// files are held to +-this, so that no sum or product of them in
// milliseconds can overflow.
inline constexpr int64_t kTimeLimitSeconds = 253402300799;

// A stored time's seconds and milliseconds, held to the range every time
// value keeps (a damaged file may hold anything there): milliseconds outside
// 0..999 are carried into the seconds, and the seconds are clamped.
std::pair<int64_t, int32_t> StoredTime(const unsigned char* p)
{
    const int32_t ms = GetInt32(p + 8);
    // Splits the milliseconds into whole seconds and a remainder, for example 2500 gives carry 2
    // and rest 500.
    int64_t carry = ms / 1000;
    int32_t rest = ms % 1000;
    // C++ division truncates toward zero, so -1500 gives carry -1 and rest -500; this step turns
    // that into carry -2 and rest 500, which is the same moment.
    if (rest < 0) {
        rest += 1000;
        --carry;
    }
    // The seconds are clamped before the carry is added, and the carry is at most about 2.1
    // million, so the sum cannot overflow int64; a sum past the limit is pinned to the limit's
    // first or last millisecond.
    const int64_t s = std::clamp(GetInt64(p), -kTimeLimitSeconds, kTimeLimitSeconds) + carry;
    if (s > kTimeLimitSeconds)
        return {kTimeLimitSeconds, 999};
    if (s < -kTimeLimitSeconds)
        return {-kTimeLimitSeconds, 0};
    return {s, rest};
}

// Tag (when nonzero), type and a fixed payload (file bytes) in one write.
void WriteFixed(CFileObject& f, int tag, int type, const unsigned char* payload, size_t n)
{
    // The tag and type take up to 8 of these 32 bytes, so a payload must be no longer than 24.
    unsigned char buffer[32];
    unsigned char* p = buffer;
    // A zero tag writes an untagged value: only the type code comes before the payload.
    if (tag != 0)
        PutInt32(p, tag);
    PutInt32(p, type);
    std::memcpy(p, payload, n);
    p += n;
    // The whole item goes out in a single Write call.
    f.Write(buffer, static_cast<size_t>(p - buffer));
}

// Tag, type, int32 count and `n` bytes, plus a NUL for text.
void WriteCounted(CFileObject& f, int tag, int type, const char* bytes, qsizetype n, bool nul)
{
    // The count written includes the NUL when there is one, so "abc" as text is written with count
    // 4.
    const qsizetype count = n + (nul ? 1 : 0);
    if (count > std::numeric_limits<int32_t>::max())
        throw CFileException(QStringLiteral("Value too large to write"));
    unsigned char header[12];
    unsigned char* p = header;
    if (tag != 0)
        PutInt32(p, tag);
    PutInt32(p, type);
    PutInt32(p, static_cast<int32_t>(count));
    f.Write(header, static_cast<size_t>(p - header));
    // Nothing is written for an empty payload, so bytes is never read when n is zero.
    if (n > 0)
        f.Write(bytes, static_cast<size_t>(n));
    // The empty literal supplies the single zero byte that ends a text.
    if (nul)
        f.Write("", 1);
}

inline bool CheckType(CFileObject& f, int checkType, int32_t expected)
{
    // A zero checkType means the type code is not in the stream here, so nothing is read or
    // checked.
    if (!checkType)
        return true;
    int32_t code = 0;
    return ReadInt32(f, code) && code == expected;
}

// A text payload: count (at least 1, within the file), then exactly count
// bytes; the text is what lies before the first NUL, never past the count.
// Titles and notes are short: those are read into the stack.
struct TextPayload {
    // Counts up to 256 are read into this stack buffer; a larger count uses `large`.
    char small[256];
    QByteArray large;
    const char* data = small;
    qsizetype size = 0;

    bool Read(CFileObject& f)
    {
        int32_t count = 0;
        // A count of at least 1 leaves room for the NUL, and CountFits keeps a damaged count from
        // causing a huge allocation.
        if (!ReadInt32(f, count) || count < 1 || !CountFits(f, count))
            return false;
        char* into = small;
        if (static_cast<size_t>(count) > sizeof small) {
            large = QByteArray(count, Qt::Uninitialized);
            into = large.data();
        }
        if (!ReadExact(f, into, static_cast<size_t>(count)))
            return false;
        // The text stops at the first NUL, so a count of 5 holding "ab", NUL, "cd" gives size 2;
        // with no NUL the whole count is the text.
        const void* nul = std::memchr(into, 0, static_cast<size_t>(count));
        data = into;
        size = nul ? static_cast<const char*>(nul) - into : count;
        return true;
    }
};

bool ReadTextBytes(CFileObject& f, QByteArray& out)
{
    TextPayload text;
    if (!text.Read(f))
        return false;
    // Text in the stack buffer must be copied out before `text` goes away; heap text is cut to its
    // size and moved, which avoids a second copy.
    if (text.large.isNull()) {
        out = QByteArray(text.data, text.size);
    } else {
        text.large.truncate(text.size);
        out = std::move(text.large);
    }
    return true;
}

bool ReadBlobBytes(CFileObject& f, QByteArray& out)
{
    int32_t n = 0;
    // A zero count gives an empty array and skips the read.
    if (!ReadInt32(f, n) || !CountFits(f, n))
        return false;
    QByteArray bytes(n, Qt::Uninitialized);
    if (n > 0 && !ReadExact(f, bytes.data(), static_cast<size_t>(n)))
        return false;
    out = std::move(bytes);
    return true;
}

// Returns -1 for text, blob and unknown codes, which have no fixed payload size. Doubles share the
// HPA size because they are stored as HPA words.
inline int32_t FixedPayloadSize(int type)
{
    switch (type) {
    case CF_TYPE_INT:
    case CF_TYPE_COLOR: return 4;
    case CF_TYPE_BYTE: return 1;
    case CF_TYPE_HPA:
    case CF_TYPE_DOUBLE: return static_cast<int32_t>(kHPASize);
    case CF_TYPE_TIME:
    case CF_TYPE_TIMESPAN: return static_cast<int32_t>(kTimeSize);
    default: return -1;
    }
}

// Each Put call advances p, so the result is 8 bytes of seconds followed by 4 bytes of
// milliseconds, which is kTimeSize.
void PutTime(unsigned char* p, int64_t seconds, int32_t milliseconds)
{
    PutInt64(p, seconds);
    PutInt32(p, milliseconds);
}

} // namespace

// ---- records ------------------------------------------------------------------

CControlFileData::CControlFileData(const CControlFileData& o) { CopyFrom(o); }

CControlFileData::CControlFileData(CControlFileData&& o) noexcept { MoveFrom(o); }

CControlFileData& CControlFileData::operator=(const CControlFileData& o)
{
    // The self check matters because FreeValue would destroy the source's string before CopyFrom
    // reads it.
    if (this != &o) {
        FreeValue();
        CopyFrom(o);
    }
    return *this;
}

CControlFileData& CControlFileData::operator=(CControlFileData&& o) noexcept
{
    if (this != &o) {
        FreeValue();
        MoveFrom(o);
    }
    return *this;
}

// Constructs the string member in place, so the destination must hold no live QString or
// QByteArray. It is called only on a new object or right after FreeValue.
void CControlFileData::CopyFrom(const CControlFileData& o)
{
    m_nKey = o.m_nKey;
    m_nType = o.m_nType;
    m_nRead = o.m_nRead;
    if (o.m_store == kWide)
        new (&m_v.text) QString(o.m_v.text);
    else if (o.m_store == kBytes)
        new (&m_v.bytes) QByteArray(o.m_v.bytes);
    else
        std::memcpy(m_v.raw, o.m_v.raw, sizeof m_v.raw);
    // The store tag is set only after the matching union member is built, so the destructor never
    // sees a tag for a member that does not exist.
    m_store = o.m_store;
}

void CControlFileData::MoveFrom(CControlFileData& o) noexcept
{
    m_nKey = o.m_nKey;
    m_nType = o.m_nType;
    m_nRead = o.m_nRead;
    if (o.m_store == kWide)
        new (&m_v.text) QString(std::move(o.m_v.text));
    else if (o.m_store == kBytes)
        new (&m_v.bytes) QByteArray(std::move(o.m_v.bytes));
    else
        std::memcpy(m_v.raw, o.m_v.raw, sizeof m_v.raw);
    m_store = o.m_store;
    // Leaves the source as a zeroed raw record, which destroys the moved-from string.
    o.FreeValue();
}

void CControlFileData::FreeValue()
{
    if (m_store == kWide)
        m_v.text.~QString();
    else if (m_store == kBytes)
        m_v.bytes.~QByteArray();
    // After this the record is raw and every fixed field reads as zero, so the union never holds
    // an unknown state.
    m_store = kRaw;
    std::memset(m_v.raw, 0, sizeof m_v.raw);
}

QString& CControlFileData::Text()
{
    // Switches the union to a QString and discards any other value; a record that already holds
    // text keeps it.
    if (m_store != kWide) {
        FreeValue();
        new (&m_v.text) QString();
        m_store = kWide;
    }
    return m_v.text;
}

QByteArray& CControlFileData::Bytes()
{
    // Same as Text(), but for the byte-array member.
    if (m_store != kBytes) {
        FreeValue();
        new (&m_v.bytes) QByteArray();
        m_store = kBytes;
    }
    return m_v.bytes;
}

void CControlFileData::SetValue(const void* pValue, int nType, int nKey)
{
    // Every earlier value is dropped, so a record of one type can be reused for another.
    FreeValue();
    m_nType = static_cast<uint8_t>(nType);
    m_nKey = nKey;
    switch (nType) {
    case CF_TYPE_TEXT: {
        const QString& text = *static_cast<const QString*>(pValue);
        // A text longer than a quarter of the int32 maximum in characters is refused with
        // bad_alloc, which AddData turns into a failure that records the key.
        if (text.size() > std::numeric_limits<int32_t>::max() / 4)
            throw std::bad_alloc();
        Text() = text;
        break;
    }
    case CF_TYPE_BLOB: {
        const QByteArray& blob = *static_cast<const QByteArray*>(pValue);
        // The blob must leave room for the 12-byte tag, type and count header within the int32
        // range.
        if (blob.size() > std::numeric_limits<int32_t>::max() - 12)
            throw std::bad_alloc();
        Bytes() = blob;
        break;
    }
    case CF_TYPE_INT: {
        unsigned char* p = m_v.raw;
        PutInt32(p, *static_cast<const int32_t*>(pValue));
        break;
    }
    case CF_TYPE_COLOR: {
        unsigned char* p = m_v.raw;
        PutUInt32(p, *static_cast<const uint32_t*>(pValue));
        break;
    }
    case CF_TYPE_BYTE: m_v.raw[0] = *static_cast<const uint8_t*>(pValue); break;
    case CF_TYPE_HPA: {
        unsigned char* p = m_v.raw;
        PutHPA(p, *static_cast<const CHPANumber*>(pValue));
        break;
    }
    case CF_TYPE_TIME: {
        const auto* t = static_cast<const CMsTime*>(pValue);
        PutTime(m_v.raw, t->seconds, t->milliseconds);
        break;
    }
    case CF_TYPE_TIMESPAN: {
        const auto* t = static_cast<const CMsTimeSpan*>(pValue);
        PutTime(m_v.raw, t->seconds, t->milliseconds);
        break;
    }
    // A double is kept as HPA words, so a DOUBLE record's bytes match an HPA record's bytes.
    case CF_TYPE_DOUBLE: {
        unsigned char* p = m_v.raw;
        PutHPA(p, HPAFromDouble(*static_cast<const double*>(pValue)));
        break;
    }
    // An unknown type keeps the zeroed raw payload that FreeValue left.
    default: break;
    }
}

bool CControlFileData::GetValue(void* pValue, int nType) const
{
    // A double may be read from an HPA record or a DOUBLE record, converted from HPA words; every
    // other request needs an exact type match.
    if (nType == CF_TYPE_DOUBLE && (m_nType == CF_TYPE_HPA || m_nType == CF_TYPE_DOUBLE)) {
        *static_cast<double*>(pValue) = HPAToDouble(GetHPA(m_v.raw));
        return true;
    }
    if (nType != m_nType)
        return false;
    switch (nType) {
    case CF_TYPE_TEXT:
        // Text added through SetValue is held wide. Text read from a file is held as narrow bytes
        // and decoded here on each read.
        if (m_store == kWide)
            *static_cast<QString*>(pValue) = m_v.text;
        else if (m_store == kBytes)
            *static_cast<QString*>(pValue) = DecodeNarrowText(m_v.bytes.constData(), m_v.bytes.size());
        else
            *static_cast<QString*>(pValue) = QString();
        return true;
    case CF_TYPE_BLOB: *static_cast<QByteArray*>(pValue) = m_store == kBytes ? m_v.bytes : QByteArray(); return true;
    case CF_TYPE_INT: *static_cast<int32_t*>(pValue) = GetInt32(m_v.raw); return true;
    case CF_TYPE_COLOR: *static_cast<uint32_t*>(pValue) = GetUInt32(m_v.raw); return true;
    case CF_TYPE_BYTE: *static_cast<uint8_t*>(pValue) = m_v.raw[0]; return true;
    case CF_TYPE_HPA: *static_cast<CHPANumber*>(pValue) = GetHPA(m_v.raw); return true;
    case CF_TYPE_TIME: {
        // StoredTime keeps a damaged time within range, so the constructor always gets
        // milliseconds from 0 to 999.
        const auto [s, ms] = StoredTime(m_v.raw);
        *static_cast<CMsTime*>(pValue) = CMsTime(s, ms);
        return true;
    }
    case CF_TYPE_TIMESPAN: {
        const auto [s, ms] = StoredTime(m_v.raw);
        *static_cast<CMsTimeSpan*>(pValue) = CMsTimeSpan(s, ms);
        return true;
    }
    default: return false;
    }
}

int CControlFileData::GetSize() const
{
    // Returns the bytes the record takes in a block. Text takes 12 for key, type and count, plus
    // the narrow bytes, plus the NUL, so "abc" takes 16; wide text is converted to narrow on every
    // call.
    if (m_nType == CF_TYPE_TEXT) {
        if (m_store == kWide)
            return 12 + static_cast<int>(NarrowText(m_v.text).size()) + 1;
        return 12 + static_cast<int>(m_store == kBytes ? m_v.bytes.size() : 0) + 1;
    }
    if (m_nType == CF_TYPE_BLOB)
        return 12 + static_cast<int>(m_store == kBytes ? m_v.bytes.size() : 0);
    // A fixed record takes 8 header bytes plus its payload, so an INT takes 12; an unknown type
    // takes 0.
    const int32_t n = FixedPayloadSize(m_nType);
    return n < 0 ? 0 : 8 + n;
}

bool CControlFileData::Write(CFileObject& file) const
{
    try {
        switch (m_nType) {
        case CF_TYPE_TEXT:
            if (m_store == kWide) {
                const NarrowText narrow(m_v.text);
                WriteCounted(file, m_nKey, CF_TYPE_TEXT, narrow.data(), narrow.size(), true);
            } else {
                const QByteArray& b = m_store == kBytes ? m_v.bytes : QByteArray();
                WriteCounted(file, m_nKey, CF_TYPE_TEXT, b.constData(), b.size(), true);
            }
            return true;
        case CF_TYPE_BLOB: {
            const QByteArray& b = m_store == kBytes ? m_v.bytes : QByteArray();
            WriteCounted(file, m_nKey, CF_TYPE_BLOB, b.constData(), b.size(), false);
            return true;
        }
        // A double goes out under the HPA type code, which GetValue and ReadDoubleFromHPAValue
        // both accept.
        case CF_TYPE_DOUBLE: WriteFixed(file, m_nKey, CF_TYPE_HPA, m_v.raw, kHPASize); return true;
        default: {
            const int32_t n = FixedPayloadSize(m_nType);
            if (n < 0)
                return false;
            WriteFixed(file, m_nKey, m_nType, m_v.raw, static_cast<size_t>(n));
            return true;
        }
        }
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CControlFileData::Read(CFileObject& file, int nType)
{
    FreeValue();
    // Only the code range is checked here; ReadTypedValue refuses any code in the range that it
    // does not know.
    if (nType < CF_TYPE_TEXT || nType > CF_TYPE_BLOB)
        return false;
    m_nType = static_cast<uint8_t>(nType);
    // The type is set before the read, so a failed read still leaves the record with its type;
    // Load removes such a record again.
    return ReadTypedValue(file, *this, nType);
}

void CControlFileRecords::push_back(CControlFileData&& r) { emplace_back() = std::move(r); }

// Records live in fixed arrays of kChunk entries that are never moved, so a reference returned
// here stays valid while more records are added. Load relies on this while its guard holds the new
// slot.
CControlFileData& CControlFileRecords::emplace_back()
{
    // A new chunk is added only when every chunk is full.
    if (m_size == m_chunks.size() * kChunk)
        m_chunks.push_back(std::make_unique<CControlFileData[]>(kChunk));
    return (*this)[m_size++];
}

void CControlFileRecords::pop_back()
{
    // The slot is reset to an empty record rather than destroyed, and its chunk is kept for reuse.
    if (m_size > 0)
        (*this)[--m_size] = CControlFileData();
}

void CControlFileRecords::clear()
{
    m_chunks.clear();
    m_size = 0;
}

bool ReadTypedValue(CFileObject& file, CControlFileData& record, int nType)
{
    switch (nType) {
    // Text read from a file is held as narrow bytes and decoded only when it is read.
    case CF_TYPE_TEXT: return ReadTextBytes(file, record.Bytes()) ? 1 : 0;
    case CF_TYPE_BLOB: return ReadBlobBytes(file, record.Bytes()) ? 1 : 0;
    case CF_TYPE_INT:
    case CF_TYPE_COLOR:
    case CF_TYPE_BYTE:
    case CF_TYPE_HPA:
    case CF_TYPE_TIME:
    // The payload bytes go straight into raw in file layout, which is the same layout SetValue
    // produces.
    case CF_TYPE_TIMESPAN: return ReadExact(file, record.m_v.raw, static_cast<size_t>(FixedPayloadSize(nType))) ? 1 : 0;
    default: return false; // unknown, and 9, which is never stored
    }
}

// ---- the container ------------------------------------------------------------

bool CControlFile::AddData(const void* pValue, int nType, int nKey)
{
    // Refuses key 0 and the end marker as a key, since Load would stop at that key. Also refuses
    // type codes outside TEXT..DOUBLE and a null value. m_nFailedKey is set so RecordFailure can
    // name the key.
    if (nKey == 0 || nKey == CF_END_MARKER || nType < CF_TYPE_TEXT || nType > CF_TYPE_DOUBLE || !pValue) {
        m_nFailedKey = nKey;
        return false;
    }
    try {
        CControlFileData record;
        record.SetValue(pValue, nType, nKey);
        // The running total must stay within int32; the size of the new record is added to the
        // live byte count.
        const int64_t total = static_cast<int64_t>(m_nTotal) + record.GetSize();
        if (total > std::numeric_limits<int32_t>::max()) {
            m_nFailedKey = nKey;
            return false;
        }
        m_nLiveBytes += total - m_nTotal;
        m_records.push_back(std::move(record));
        m_nTotal = static_cast<int32_t>(total);
        ++m_nLive;
        return true;
    } catch (const std::bad_alloc&) {
        m_nFailedKey = nKey;
        return false;
    }
}

bool CControlFile::Save(CFileObject& file)
{
    // The header holds the live byte count as an int32, so a larger count cannot be saved.
    if (m_nLiveBytes > std::numeric_limits<int32_t>::max())
        return false;
    WriteInt32s(file, {CF_BLOCK_MARKER, CF_BLOCK_VERSION, static_cast<int32_t>(m_nLiveBytes)});
    for (size_t i = 0; i < m_records.size(); ++i) {
        const CControlFileData& r = m_records[i];
        // A record with type 0 was taken by GetData; it is left out of the file and of
        // m_nLiveBytes alike.
        if (r.m_nType == 0)
            continue; // removed
        if (!r.Write(file))
            return false;
    }
    // The end marker follows the last record and is not counted in the header's total.
    WriteInt32s(file, {CF_END_MARKER});
    return true;
}

bool CControlFile::Load(CFileObject& file)
{
    int32_t header[3];
    if (!ReadInt32(file, header[0]) || !ReadInt32(file, header[1]) || !ReadInt32(file, header[2]) ||
        header[0] != CF_BLOCK_MARKER || header[1] != CF_BLOCK_VERSION)
        return false;
    // The records and the end marker must fit in the file.
    if (header[2] < 0 || !CountFits(file, int64_t(header[2]) + 4))
        return false;
    // The byte total from the header is kept; the live count below is built from the sizes of the
    // records actually read.
    m_nTotal = header[2];
    // Records are appended to any already held, each as a key and a type code, until the end
    // marker comes.
    for (;;) {
        int32_t key = 0;
        if (!ReadInt32(file, key))
            return false;
        if (key == CF_END_MARKER)
            return true;
        int32_t type = 0;
        if (!ReadInt32(file, type))
            return false;
        // Read in its place among the records; one that fails, or whose
        // file raises, is dropped again.
        struct Slot {
            CControlFileRecords& records;
            bool kept = false;
            ~Slot()
            {
                if (!kept)
                    records.pop_back();
            }
        } slot{m_records};
        CControlFileData& record = m_records.emplace_back();
        record.m_nKey = key;
        if (!record.Read(file, type))
            return false;
        slot.kept = true;
        // Records added here are not indexed yet; GetData indexes them on its next call.
        m_nLiveBytes += record.GetSize();
        ++m_nLive;
    }
}

namespace {

// The table size is a power of two, so the mask is size minus 1. For example, key 1 in a 32-slot
// table lands in slot 17.
size_t KeySlot(int32_t key, size_t mask) { return size_t(static_cast<uint32_t>(key) * 2654435761u) & mask; }

} // namespace

// Uses linear probing from the key's slot and stops at the first empty slot. A table that is at
// most half full always has one, so the search ends; an empty table finds nothing.
CControlFile::KeyChain* CControlFile::FindChain(int32_t key)
{
    if (m_chains.empty())
        return nullptr;
    const size_t mask = m_chains.size() - 1;
    for (size_t i = KeySlot(key, mask);; i = (i + 1) & mask) {
        KeyChain& c = m_chains[i];
        if (c.first == kNoRecord)
            return nullptr;
        if (c.key == key)
            return &c;
    }
}

void CControlFile::ReserveChains(size_t keys)
{
    // At most half full: a search always ends at a free slot.
    if (keys * 2 <= m_chains.size())
        return;
    // The table grows by doubling from 32 until it is more than twice the key count; for 40 keys
    // that goes 32, 64, then 128.
    size_t size = std::max<size_t>(32, m_chains.size() * 2);
    while (size < keys * 2)
        size *= 2;
    // Every live chain is placed again by its key, because slots depend on the mask, which changes
    // with the size.
    std::vector<KeyChain> old = std::exchange(m_chains, std::vector<KeyChain>(size));
    for (const KeyChain& c : old)
        if (c.first != kNoRecord)
            FreeSlot(c.key) = c;
}

// Reserves room before counting the new key. The caller must have checked with FindChain that the
// key is new, and must set `first` on the returned chain.
CControlFile::KeyChain& CControlFile::AddChain(int32_t key)
{
    ReserveChains(m_nChains + 1);
    ++m_nChains;
    KeyChain& c = FreeSlot(key);
    c.key = key;
    return c;
}

// Returns the first empty slot on the key's probe path without comparing keys.
CControlFile::KeyChain& CControlFile::FreeSlot(int32_t key)
{
    const size_t mask = m_chains.size() - 1;
    size_t i = KeySlot(key, mask);
    while (m_chains[i].first != kNoRecord)
        i = (i + 1) & mask;
    return m_chains[i];
}

// m_nextOfKey runs parallel to m_records, and each entry links a record to the next record with
// the same key. Only records appended since the last call are indexed. For key 7 at records 2 and
// 5, the chain has first 2 and last 5, and m_nextOfKey[2] is 5.
void CControlFile::IndexNewRecords()
{
    const size_t n = m_records.size();
    if (m_nextOfKey.size() == n)
        return;
    m_nextOfKey.reserve(n);
    // Room for a key of each new record at once: the table grown as it fills
    // would place every key again at each step.
    ReserveChains(m_nChains + (n - m_nextOfKey.size()));
    for (size_t i = m_nextOfKey.size(); i < n; ++i) {
        const int32_t key = m_records[i].m_nKey;
        const auto index = static_cast<uint32_t>(i);
        m_nextOfKey.push_back(kNoRecord);
        KeyChain* c = FindChain(key);
        if (!c) {
            c = &AddChain(key);
            c->first = index;
        } else {
            // The new record is linked after the chain's last record, which keeps each key's
            // records in file order.
            m_nextOfKey[c->last] = index;
        }
        c->last = index;
        // If every earlier record of the key was already used up, the new record becomes the next
        // one to hand out.
        if (c->next == kNoRecord)
            c->next = index;
    }
}

void CControlFile::ClearIndex()
{
    m_nextOfKey.clear();
    m_chains.clear();
    m_nChains = 0;
}

bool CControlFile::GetData(void* pValue, int nType, int nKey)
{
    IndexNewRecords();
    KeyChain* chain = FindChain(nKey);
    uint32_t i = chain ? chain->next : kNoRecord;
    // Records that were already read or removed are skipped. With two records of key 3, the first
    // two calls return them in order and the third call fails.
    while (i != kNoRecord && (m_records[i].m_nRead || m_records[i].m_nType == 0))
        i = m_nextOfKey[i];
    if (i == kNoRecord) {
        // With nothing left, the chain is marked exhausted, so later calls fail at once until a
        // new record of this key is indexed.
        if (chain)
            chain->next = kNoRecord;
        m_nFailedKey = nKey;
        return false;
    }
    // chain is non-null here, since a record index is found only through a chain.
    chain->next = m_nextOfKey[i];
    CControlFileData& r = m_records[i];
    // The record counts as read even when its type does not match the request.
    r.m_nRead = 1;
    const int result = r.GetValue(pValue, nType);
    if (!result)
        m_nFailedKey = nKey;
    // Unless records are kept, the value is freed and the record marked removed. When the last
    // live record goes, all storage and the index are released.
    if (!m_nKeepRecords) {
        m_nLiveBytes -= r.GetSize();
        r.FreeValue();
        r.m_nType = 0; // removed
        --m_nLive;
        if (m_nLive == 0) {
            m_records.clear();
            ClearIndex();
            m_nLiveBytes = 0;
        }
    }
    return result;
}

bool RecordFailure(const CControlFile& file, bool reading, QString* error)
{
    return RecordFailure(file.GetFailedKey(), reading, error);
}

bool RecordFailure(int key, bool reading, QString* error)
{
    // Always returns false, so a caller can return the call's result directly; with no error text,
    // only false is returned.
    if (!error)
        return false;
    if (reading)
        *error = key ? QStringLiteral("Its record %1 is missing or damaged.").arg(key)
                     : QStringLiteral("One of its records is missing or damaged.");
    else
        *error = key ? QStringLiteral("Its record %1 could not be written.").arg(key)
                     : QStringLiteral("One of its records could not be written.");
    return false;
}

void CControlFile::ResetReadMarks()
{
    // Rewinds each chain to its first record so every value can be read again. Records already
    // removed stay skipped.
    m_records.ForEach([](CControlFileData& r) { r.m_nRead = 0; });
    for (KeyChain& c : m_chains)
        c.next = c.first;
}

// ---- stand-alone writers --------------------------------------------------------

bool WriteTypedValue(CFileObject& file, const void* pValue, int nType, int nTag)
{
    switch (nType) {
    case CF_TYPE_TEXT: return WriteTextValue(nTag, file, *static_cast<const QString*>(pValue));
    case CF_TYPE_INT: return WriteIntValue(nTag, file, *static_cast<const int32_t*>(pValue));
    case CF_TYPE_BYTE: return WriteByteValue(nTag, file, *static_cast<const uint8_t*>(pValue));
    case CF_TYPE_COLOR: return WriteColorValue(nTag, file, *static_cast<const uint32_t*>(pValue));
    case CF_TYPE_HPA: return WriteHPAValue(nTag, file, *static_cast<const CHPANumber*>(pValue));
    case CF_TYPE_TIME: return WriteTimeValue(nTag, file, *static_cast<const CMsTime*>(pValue));
    case CF_TYPE_TIMESPAN: return WriteTimeSpanValue(nTag, file, *static_cast<const CMsTimeSpan*>(pValue));
    case CF_TYPE_BLOB: return WriteBlobValue(nTag, file, *static_cast<const QByteArray*>(pValue));
    // WriteDoubleAsHPAValue takes the file first and the tag second, unlike the other writers.
    case CF_TYPE_DOUBLE: return WriteDoubleAsHPAValue(file, nTag, *static_cast<const double*>(pValue));
    default: return false;
    }
}

bool WriteTextValue(int nTag, CFileObject& file, const QString& value)
{
    // Returns true whenever it returns; a count beyond int32 or a file error raises CFileException
    // instead.
    const NarrowText bytes(value);
    WriteCounted(file, nTag, CF_TYPE_TEXT, bytes.data(), bytes.size(), true);
    return true;
}

bool WriteIntValue(int nTag, CFileObject& file, int32_t value)
{
    unsigned char b[4];
    unsigned char* p = b;
    PutInt32(p, value);
    WriteFixed(file, nTag, CF_TYPE_INT, b, 4);
    return true;
}

bool WriteByteValue(int nTag, CFileObject& file, uint8_t value)
{
    WriteFixed(file, nTag, CF_TYPE_BYTE, &value, 1);
    return true;
}

bool WriteColorValue(int nTag, CFileObject& file, uint32_t value)
{
    unsigned char b[4];
    unsigned char* p = b;
    PutUInt32(p, value);
    WriteFixed(file, nTag, CF_TYPE_COLOR, b, 4);
    return true;
}

bool WriteHPAValue(int nTag, CFileObject& file, const CHPANumber& value)
{
    unsigned char b[kHPASize];
    unsigned char* p = b;
    PutHPA(p, value);
    WriteFixed(file, nTag, CF_TYPE_HPA, b, kHPASize);
    return true;
}

namespace {
void WriteTime12(CFileObject& file, int tag, int type, int64_t s, int32_t ms)
{
    unsigned char b[kTimeSize];
    PutTime(b, s, ms);
    WriteFixed(file, tag, type, b, kTimeSize);
}
} // namespace

bool WriteTimeValue(int nTag, CFileObject& file, const CMsTime& value)
{
    WriteTime12(file, nTag, CF_TYPE_TIME, value.seconds, value.milliseconds);
    return true;
}

bool WriteTimeSpanValue(int nTag, CFileObject& file, const CMsTimeSpan& value)
{
    WriteTime12(file, nTag, CF_TYPE_TIMESPAN, value.seconds, value.milliseconds);
    return true;
}

bool WriteBlobValue(int nTag, CFileObject& file, const QByteArray& value)
{
    WriteCounted(file, nTag, CF_TYPE_BLOB, value.constData(), value.size(), false);
    return true;
}

bool WriteDoubleAsHPAValue(CFileObject& file, int nTag, double value)
{
    return WriteHPAValue(nTag, file, HPAFromDouble(value));
}

// ---- stand-alone readers ---------------------------------------------------------

bool ReadTextValue(int nCheckType, CFileObject& file, QString& out)
{
    TextPayload text;
    // When nCheckType is nonzero, the type code is read and checked before the count.
    if (!CheckType(file, nCheckType, CF_TYPE_TEXT) || !text.Read(file))
        return false;
    out = DecodeNarrowText(text.data, text.size);
    return true;
}

bool ReadIntValue(int nCheckType, CFileObject& file, int32_t& out)
{
    int32_t v;
    if (!CheckType(file, nCheckType, CF_TYPE_INT) || !ReadInt32(file, v))
        return false;
    out = v;
    return true;
}

bool ReadByteValue(int nCheckType, CFileObject& file, uint8_t& out)
{
    uint8_t v;
    if (!CheckType(file, nCheckType, CF_TYPE_BYTE) || !ReadExact(file, &v, 1))
        return false;
    out = v;
    return true;
}

bool ReadColorValue(int nCheckType, CFileObject& file, uint32_t& out)
{
    unsigned char b[4];
    if (!CheckType(file, nCheckType, CF_TYPE_COLOR) || !ReadExact(file, b, 4))
        return false;
    out = GetUInt32(b);
    return true;
}

bool ReadHPAValue(int nCheckType, CFileObject& file, CHPANumber& out)
{
    // A double written by the writers above carries this HPA code, which is why
    // ReadDoubleFromHPAValue goes through here.
    unsigned char b[kHPASize];
    if (!CheckType(file, nCheckType, CF_TYPE_HPA) || !ReadExact(file, b, kHPASize))
        return false;
    out = GetHPA(b);
    return true;
}

namespace {
bool ReadTime12(CFileObject& file, int64_t& s, int32_t& ms)
{
    unsigned char b[kTimeSize];
    if (!ReadExact(file, b, kTimeSize))
        return false;
    // Damaged times are brought into range exactly as for records.
    std::tie(s, ms) = StoredTime(b);
    return true;
}
} // namespace

bool ReadTimeValue(int nCheckType, CFileObject& file, CMsTime& out)
{
    int64_t s;
    int32_t ms;
    if (!CheckType(file, nCheckType, CF_TYPE_TIME) || !ReadTime12(file, s, ms))
        return false;
    out = CMsTime(s, ms);
    return true;
}

bool ReadTimeSpanValue(int nCheckType, CFileObject& file, CMsTimeSpan& out)
{
    int64_t s;
    int32_t ms;
    if (!CheckType(file, nCheckType, CF_TYPE_TIMESPAN) || !ReadTime12(file, s, ms))
        return false;
    out = CMsTimeSpan(s, ms);
    return true;
}

bool ReadDoubleFromHPAValue(int nCheckType, CFileObject& file, double& out)
{
    CHPANumber v;
    if (!ReadHPAValue(nCheckType, file, v))
        return false;
    out = HPAToDouble(v);
    return true;
}

// No type code is read: the stream must stand at the blob's count.
bool ReadBlobValue(CFileObject& file, QByteArray& out) { return ReadBlobBytes(file, out) ? 1 : 0; }

bool SkipTypedValue(CFileObject& file)
{
    int32_t code = 0;
    if (!ReadInt32(file, code))
        return false;
    // Fixed types skip their payload size, for example 4 for an INT. Text and blob skip their
    // count, which includes a text's NUL.
    int32_t n = FixedPayloadSize(code);
    if (code == CF_TYPE_TEXT || code == CF_TYPE_BLOB) {
        if (!ReadInt32(file, n))
            return false;
    } else if (code == CF_TYPE_DOUBLE || n < 0) {
        return false;
    }
    if (!CountFits(file, n))
        return false;
    try {
        file.Seek(n);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CheckFileMagic(CFileObject& file, const char* magic)
{
    char b[FILE_MAGIC_SIZE];
    if (!ReadExact(file, b, FILE_MAGIC_SIZE))
        return false;
    // The magic and its NUL must fit in FILE_MAGIC_SIZE and match; the bytes after the NUL are not
    // compared.
    const size_t len = std::strlen(magic);
    if (len >= FILE_MAGIC_SIZE)
        return false;
    return std::memcmp(b, magic, len + 1) == 0 ? 1 : 0;
}

bool ReadSignedRecordBlock(CFileObject& file, const char* magic, CControlFile& records)
{
    try {
        // Errors raised while reading the magic or the records become false.
        return CheckFileMagic(file, magic) && records.Load(file);
    } catch (const CFileException&) {
        return false;
    }
}

bool WriteReservedBlock(CFileObject& file)
{
    // The reserved block's 4-byte payload is the end marker, so skipping `length` bytes steps past
    // it.
    WriteInt32s(file, {CF_RESERVED_MARKER, CF_BLOCK_VERSION, 4, CF_END_MARKER});
    return true;
}

int SkipReservedBlock(CFileObject& file)
{
    int32_t header[3];
    if (!ReadInt32(file, header[0]) || !ReadInt32(file, header[1]) || !ReadInt32(file, header[2]) ||
        header[0] != CF_RESERVED_MARKER || header[1] != CF_BLOCK_VERSION)
        return 0;
    const int32_t length = header[2];
    // Returns the number of bytes skipped, or 0 when the header or the length is wrong or the seek
    // fails.
    if (length <= 0 || !CountFits(file, length))
        return 0;
    try {
        file.Seek(length);
    } catch (const CFileException&) {
        return 0;
    }
    return length;
}

// ---- runs of fixed-size values ---------------------------------------------------

bool CFixedValueRun::Load(CFileObject& file, size_t n)
{
    // The run is emptied first, so a failed load leaves nothing that can be taken.
    m_size = 0;
    m_pos = 0;
    if (n > kMaxSize || !ReadExact(file, m_bytes, n))
        return false;
    m_size = n;
    return true;
}

const unsigned char* CFixedValueRun::Take(int32_t type, size_t n)
{
    // A nonzero type means a 4-byte type code comes before the payload and must match.
    const size_t code = type != 0 ? 4 : 0;
    // m_pos never passes m_size, so this subtraction cannot wrap. For example, with size 16 and
    // position 8, an Int needs 8 bytes, succeeds, and moves the position to 16.
    if (m_size - m_pos < code + n)
        return nullptr;
    if (code && GetInt32(m_bytes + m_pos) != type)
        return nullptr;
    const unsigned char* p = m_bytes + m_pos + code;
    // A failed take leaves the position where it was.
    m_pos += code + n;
    return p;
}

bool CFixedValueRun::RawInt(int32_t& out)
{
    const unsigned char* p = Take(0, 4);
    if (!p)
        return false;
    out = GetInt32(p);
    return true;
}

bool CFixedValueRun::Byte(uint8_t& out)
{
    const unsigned char* p = Take(CF_TYPE_BYTE, 1);
    if (!p)
        return false;
    out = *p;
    return true;
}

bool CFixedValueRun::Int(int32_t& out)
{
    const unsigned char* p = Take(CF_TYPE_INT, 4);
    if (!p)
        return false;
    out = GetInt32(p);
    return true;
}

bool CFixedValueRun::Time(CMsTime& out)
{
    const unsigned char* p = Take(CF_TYPE_TIME, kTimeSize);
    if (!p)
        return false;
    const auto [s, ms] = StoredTime(p);
    out = CMsTime(s, ms);
    return true;
}

bool CFixedValueRun::TimeSpan(CMsTimeSpan& out)
{
    const unsigned char* p = Take(CF_TYPE_TIMESPAN, kTimeSize);
    if (!p)
        return false;
    const auto [s, ms] = StoredTime(p);
    out = CMsTimeSpan(s, ms);
    return true;
}

bool CFixedValueRun::DoubleFromHPA(double& out)
{
    const unsigned char* p = Take(CF_TYPE_HPA, kHPASize);
    if (!p)
        return false;
    out = HPAToDouble(GetHPA(p));
    return true;
}

int CFixedValueRun::ReservedBlock(CFileObject& file)
{
    int32_t marker = 0, version = 0, length = 0;
    // The marker, version and length are read raw from the run, without type codes.
    if (!RawInt(marker) || !RawInt(version) || !RawInt(length) || marker != CF_RESERVED_MARKER ||
        version != CF_BLOCK_VERSION || length <= 0)
        return 0;
    // This version's payload is 4 bytes, in the run; a newer one's rest is
    // passed over. A shorter block is damage.
    if (length < 4 || !Take(0, 4))
        return 0;
    if (length > 4) {
        // The seek starts from the file's current position, after the loaded run. The extra bytes
        // are passed over correctly only when the run ends right after this block's first 4
        // payload bytes.
        if (!CountFits(file, length - 4))
            return 0;
        try {
            file.Seek(length - 4);
        } catch (const CFileException&) {
            return 0;
        }
    }
    return length;
}
