/*
 * Implements MD5 hashing incrementally, plus HMAC-MD5, lowercase hex and Base64 helpers. An MD5
 * object collects input in a 64-byte buffer through update and compresses each full block with
 * Transform. finalize pads the message, appends its bit length and fixes the digest, and after
 * that any further update is ignored. raw_digest finalizes on first use, so each object yields a
 * single digest; Raw and Hex are one-shot wrappers around it. HmacMd5 uses Raw and two MD5
 * objects, while the Base64 pair does not depend on the hash at all.
 */
#include "alerts/Md5.h"

#include <algorithm>
#include <cstring>

namespace {

// Per-step additive constants for Transform's 64 steps, indexed by step number as the MD5 standard
// defines them.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Left-rotation amount for each step; within each round of 16 steps the same four amounts repeat.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Every amount in kShift lies between 4 and 23, so neither shift here reaches 32.
inline uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet. It returns -1 for anything else, including the '=' padding, and that -1 is
// how Base64Decode finds the end of the data.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

// The chaining state starts from the MD5 standard's four initial words.
MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// Reads the block as 16 little-endian words, mixes them over 64 steps into a working copy of the
// state, then adds the copy back into m_state word by word.
void MD5::Transform(const uint8_t block[64])
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each round of 16 steps has its own boolean function and its own order of message words;
        // step 17, for example, reads word (5*17+1)%16 = 6.
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        // Rotates the four working words: the new b takes the mixed value and the others move down
        // one place.
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kSine[i] + w[g], kShift[i]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// The buffer's fill level is derived from the bytes counted so far, and m_bitCount is raised
// before the loop, so split calls hash the same as one call.
void MD5::update(const void* data, size_t count)
{
    if (m_finalized)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    // After 100 bytes, 100 % 64 = 36 bytes are waiting in the buffer for 28 more.
    size_t used = size_t(m_bitCount / 8 % 64);
    m_bitCount += uint64_t(count) * 8;
    while (count > 0) {
        const size_t take = std::min(count, 64 - used);
        std::memcpy(m_buffer + used, p, take);
        used += take;
        p += take;
        count -= take;
        if (used == 64) {
            Transform(m_buffer);
            used = 0;
        }
    }
}

// Pads the message so its length is 56 bytes past a block boundary, appends the 64-bit
// little-endian length of the unpadded message, and stores the state low byte first as the 16-byte
// digest.
void MD5::finalize()
{
    if (m_finalized)
        return;
    // The length is captured before padding because the update calls below raise m_bitCount
    // further.
    const uint64_t bits = m_bitCount;
    uint8_t pad[72] = {0x80};
    const size_t used = size_t(bits / 8 % 64);
    // With 60 bytes used, offset 56 is already passed, so 120 - 60 = 60 pad bytes spill into a
    // second block. The largest pad is 64 bytes (used exactly 56), which fits in the 72-byte
    // array.
    const size_t padLen = used < 56 ? 56 - used : 120 - used;
    update(pad, padLen);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = uint8_t(bits >> (8 * i));
    update(len, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[i * 4 + j] = uint8_t(m_state[i] >> (8 * j));
    m_finalized = true;
}

// Finalizes on the first call; every later call returns the same 16 bytes.
std::string MD5::raw_digest()
{
    finalize();
    return std::string(reinterpret_cast<const char*>(m_digest), 16);
}

std::string MD5::hex_digest() { return HexText(raw_digest()); }

std::string MD5::Raw(std::string_view text)
{
    MD5 m;
    m.update(text);
    return m.raw_digest();
}

std::string MD5::Hex(std::string_view text) { return HexText(Raw(text)); }

// Two digits per byte, high nibble first; an empty input gives an empty string.
std::string HexText(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Keys longer than 64 bytes are first hashed down to 16 bytes, and every key is then zero-padded
// to the 64-byte block. The result is MD5(key^0x5c pad, MD5(key^0x36 pad, text)).
std::string HmacMd5(std::string_view key, std::string_view text)
{
    std::string k = key.size() > 64 ? MD5::Raw(key) : std::string(key);
    k.resize(64, '\0');
    std::string inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(k[i] ^ 0x36);
        outer[i] = char(k[i] ^ 0x5c);
    }
    MD5 in;
    in.update(inner);
    in.update(text);
    MD5 out;
    out.update(outer);
    out.update(in.raw_digest());
    return out.raw_digest();
}

// Encodes each three input bytes as four characters, then pads a one- or two-byte tail with "=="
// or "="; 5 bytes, for example, give one full group and a two-byte tail, 8 characters in all.
std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Stops at the first character outside the alphabet, so '=', whitespace or a line break ends the
// data there. A single leftover character is dropped.
std::string Base64Decode(std::string_view text)
{
    std::string out;
    uint32_t acc = 0;
    int n = 0;
    for (char c : text) {
        const int v = Base64Value(c);
        if (v < 0)
            break;
        acc = acc << 6 | uint32_t(v);
        if (++n == 4) {
            out += char(acc >> 16);
            out += char(acc >> 8);
            out += char(acc);
            acc = 0;
            n = 0;
        }
    }
    // Two leftover characters carry 12 bits, and the top 8 of them form one byte; three characters
    // carry 18 bits, and the top 16 form two bytes.
    if (n == 2) {
        out += char(acc >> 4);
    } else if (n == 3) {
        out += char(acc >> 10);
        out += char(acc >> 2);
    }
    return out;
}
