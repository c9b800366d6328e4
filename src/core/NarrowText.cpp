// Narrow text: Windows-1252 where it can hold the text, UTF-8 elsewhere.
#include "core/NarrowText.h"

#include <QStringEncoder>
#include <cstdint>

namespace {

// Windows-1252 code points of the bytes 0x80..0x9f; the five bytes the code
// page leaves undefined map to the C1 controls of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int Cp1252Byte(char16_t c)
{
    // ASCII and 0xa0..0xff have the same value in Windows-1252, so these characters are their own
    // byte.
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff))
        return c;
    // A character found at table index i gets byte 0x80 + i; index 0, for example, gives 0x80.
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

NarrowText::NarrowText(const QString& s)
{
    // Windows-1252 is tried first. Any failure falls back to UTF-8, which overwrites everything
    // TryCp1252 set.
    if (!TryCp1252(s))
        ToUtf8(s);
}

bool NarrowText::TryCp1252(const QString& s)
{
    const qsizetype n = s.size();
    char* out = m_stack;
    // Each UTF-16 unit becomes one byte. Up to kStack units fit in m_stack, and longer texts use
    // m_heap.
    if (n > kStack) {
        m_heap = QByteArray(n, Qt::Uninitialized);
        out = m_heap.data();
    }
    const QChar* in = s.constData();
    bool high = false;
    for (qsizetype i = 0; i < n; ++i) {
        const int b = Cp1252Byte(in[i].unicode());
        // A character with no Windows-1252 byte ends the attempt. m_begin and m_end are left unset
        // for ToUtf8 to fill.
        if (b < 0)
            return false;
        out[i] = static_cast<char>(b);
        // All-ASCII output is identical in both encodings, so the UTF-8 check below is skipped for
        // it.
        high |= b >= 0x80;
    }
    // Bytes that form valid UTF-8 would read back as other characters.
    if (high && IsValidUtf8(out, n))
        return false;
    m_begin = out;
    m_end = out + n;
    return true;
}

void NarrowText::ToUtf8(const QString& s)
{
    // Each UTF-16 unit produces at most 3 UTF-8 bytes, and a surrogate pair produces 4 from 2
    // units. So 256 units need at most 768 bytes, which fits m_stack.
    if (s.size() <= kStack / 3) {
        QStringEncoder enc(QStringEncoder::Utf8);
        m_end = enc.appendToBuffer(m_stack, s);
        m_begin = m_stack;
    } else {
        m_heap = s.toUtf8();
        m_begin = m_heap.constData();
        m_end = m_begin + m_heap.size();
    }
}

bool IsValidUtf8(const char* bytes, qsizetype n)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // Lead bytes 0xc0 and 0xc1, which could only start overlong forms, and anything from 0xf5
        // up, are rejected.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Rejects overlong three- and four-byte forms and surrogates. For example, E0 80 80
        // decodes to 0, which is below 0x800, and ED A0 80 decodes to 0xd800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)))
            return false;
        i += extra + 1;
    }
    return true;
}

QString DecodeNarrowText(const char* bytes, qsizetype n)
{
    // Valid UTF-8 is taken as UTF-8. Any other input maps byte by byte.
    if (IsValidUtf8(bytes, n))
        return QString::fromUtf8(bytes, n);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    QString out(n, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i)
        d[i] = QChar(s[i] >= 0x80 && s[i] < 0xa0 ? kCp1252High[s[i] - 0x80] : char16_t(s[i]));
    return out;
}
