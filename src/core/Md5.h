#pragma once
// MD5 (RFC 1321), HMAC-MD5 (RFC 2104) and base64 (RFC 4648, standard
// alphabet) for the SMTP authentication methods, on Qt's implementations.
#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MD5 {
public:
    MD5() = default;
    // Adds data; ignored once the digest is finalized.
    void update(const void* data, size_t count);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // Pads and closes the digest.
    void finalize();
    // The 16 raw digest bytes (finalizes first when needed).
    std::string raw_digest();
    // 32 lower-case hexadecimal digits (finalizes first when needed).
    std::string hex_digest();

    // One-shot helpers.
    static std::string Raw(std::string_view text);
    static std::string Hex(std::string_view text);

private:
    QCryptographicHash m_hash{QCryptographicHash::Md5};
    std::string m_digest;
    bool m_finalized = false;
};

// Lower-case hexadecimal text of bytes.
std::string HexText(std::string_view bytes);
// HMAC-MD5 of text under key: the 16 raw bytes. A key longer than 64 bytes is
// replaced by its MD5 digest first.
std::string HmacMd5(std::string_view key, std::string_view text);

// Standard base64 with "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Decodes groups of four characters up to the first "=" or the first
// character outside the alphabet; a last group of two or three characters
// gives one or two bytes.
std::string Base64Decode(std::string_view text);
