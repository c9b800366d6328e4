/*
 * Reads and writes little-endian values on a file object. A short read comes back as false, and a
 * count read from the file is checked against the bytes left before a caller reads that many.
 */
#include "core/ByteCodec.h"

namespace ByteCodec {

bool ReadExact(CFileObject& f, void* buffer, size_t n) { return f.Read(buffer, n) == n; }

bool ReadInt32(CFileObject& f, int32_t& v)
{
    unsigned char b[4];
    if (!ReadExact(f, b, 4))
        return false;
    v = GetInt32(b);
    return true;
}

bool CountFits(CFileObject& f, int64_t count)
{
    if (count < 0)
        return false;
    if (count <= f.BytesLeft())
        return true;
    f.Seek(f.BytesLeft());
    return false;
}

void WriteInt32s(CFileObject& f, std::initializer_list<int32_t> values)
{
    // The 64-byte buffer holds 16 values: 20 values give a write of 64 bytes, then one of 16.
    unsigned char buffer[64];
    unsigned char* p = buffer;
    for (int32_t v : values) {
        if (p == buffer + sizeof buffer) {
            f.Write(buffer, sizeof buffer);
            p = buffer;
        }
        PutInt32(p, v);
    }
    f.Write(buffer, static_cast<size_t>(p - buffer));
}

} // namespace ByteCodec
