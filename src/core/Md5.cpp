/*
 * Wraps Qt's QCryptographicHash and QMessageAuthenticationCode for MD5, HMAC-MD5, hexadecimal and
 * base64, moving bytes between std::string and QByteArray through Bytes and Std. An MD5 object
 * collects data with update until finalize, or the first digest call, caches the digest. After
 * that, updates are ignored and every digest call returns the cached bytes.
 */
#include "core/Md5.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>

namespace {

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

std::string Std(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

void MD5::update(const void* data, size_t count)
{
    // Data after finalizing is dropped, so the cached digest cannot go stale.
    if (m_finalized)
        return;
    m_hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(count)));
}

void MD5::finalize()
{
    // A repeated finalize keeps the first digest.
    if (m_finalized)
        return;
    m_digest = Std(m_hash.result());
    m_finalized = true;
}

std::string MD5::raw_digest()
{
    finalize();
    return m_digest;
}

std::string MD5::hex_digest() { return HexText(raw_digest()); }

std::string MD5::Raw(std::string_view text)
{
    return Std(QCryptographicHash::hash(Bytes(text), QCryptographicHash::Md5));
}

std::string MD5::Hex(std::string_view text) { return HexText(Raw(text)); }

std::string HexText(std::string_view bytes) { return Std(Bytes(bytes).toHex()); }

std::string HmacMd5(std::string_view key, std::string_view text)
{
    // Keys longer than the block are hashed first, as RFC 2104 asks.
    return Std(QMessageAuthenticationCode::hash(Bytes(text), Bytes(key), QCryptographicHash::Md5));
}

std::string Base64Encode(std::string_view bytes) { return Std(Bytes(bytes).toBase64()); }

std::string Base64Decode(std::string_view text)
{
    size_t n = 0;
    // Only the leading run of alphabet characters is decoded; '=', a line break or any other
    // character ends it.
    while (n < text.size() && IsBase64Char(text[n]))
        ++n;
    // A lone character after the last full group carries no whole byte.
    if (n % 4 == 1)
        --n;
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), qsizetype(n)), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Input Qt rejects as invalid base64 gives an empty string.
    return decoded ? Std(*decoded) : std::string();
}
