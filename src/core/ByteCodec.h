#pragma once
// Little-endian bytes of the program's binary files: integers and the
// 16-byte number put into and taken from byte buffers, and exact reads and
// writes of them on a file object.
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/HPANumber.h"
#include "core/ModeFile.h"

namespace ByteCodec {

inline constexpr size_t kHPASize = 16;

// Put*: write the value at p and move p past it.
inline void PutUInt16(unsigned char*& p, uint16_t v)
{
    qToLittleEndian(v, p);
    p += 2;
}
inline void PutInt32(unsigned char*& p, int32_t v)
{
    qToLittleEndian(v, p);
    p += 4;
}
inline void PutUInt32(unsigned char*& p, uint32_t v)
{
    qToLittleEndian(v, p);
    p += 4;
}
inline void PutInt64(unsigned char*& p, int64_t v)
{
    qToLittleEndian(v, p);
    p += 8;
}
// The number's eight words, word 0 (sign and exponent) first.
inline void PutHPA(unsigned char*& p, const CHPANumber& n)
{
    for (uint16_t w : n.w)
        PutUInt16(p, w);
}

inline uint16_t GetUInt16(const unsigned char* p) { return qFromLittleEndian<uint16_t>(p); }
inline int32_t GetInt32(const unsigned char* p) { return qFromLittleEndian<int32_t>(p); }
inline uint32_t GetUInt32(const unsigned char* p) { return qFromLittleEndian<uint32_t>(p); }
inline int64_t GetInt64(const unsigned char* p) { return qFromLittleEndian<int64_t>(p); }
inline CHPANumber GetHPA(const unsigned char* p)
{
    CHPANumber n;
    for (int i = 0; i < 8; ++i)
        n.w[i] = GetUInt16(p + 2 * std::ptrdiff_t(i));
    return n;
}

// Exactly n bytes, or false (a read at the end of the file returns fewer).
bool ReadExact(CFileObject& f, void* buffer, size_t n);
bool ReadInt32(CFileObject& f, int32_t& v);
// A count read from the file that must fit in what is left of it. A count
// that runs past the end consumes the rest of the file: the file was cut
// short (or says more than it holds), and a reader that fails then stands
// at the end, as after any read that came up short.
bool CountFits(CFileObject& f, int64_t count);
// Writes the int32s in order; the file's exception passes through.
void WriteInt32s(CFileObject& f, std::initializer_list<int32_t> values);

} // namespace ByteCodec
