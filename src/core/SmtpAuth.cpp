/*
 * Computes the text of each SASL step that the SMTP client sends: the PLAIN message, the CRAM-MD5
 * answer and the DIGEST-MD5 answer. DIGEST-MD5 takes three calls in order: ParseDigestChallenge
 * pulls the nonce and optional realm from the decoded challenge, MakeDigestCnonce draws the client
 * nonce, and DigestMd5Answer builds the reply from both through DigestMd5Response. Failures throw
 * ECSmtp, so they reach the client's public call.
 */
#include "core/SmtpAuth.h"
#include "core/SmtpException.h"

#include "core/Md5.h"
#include "core/SmtpError.h"

#include "platform/base/OpenSslLibrary.h"

#include <cstring>

namespace {

// The quoted value of name="..." in a DIGEST-MD5 challenge; false when the
// name does not occur. Throws 207 when the closing quote is missing.
bool DigestValue(const std::string& challenge, const char* name, std::string* value)
{
    const size_t at = challenge.find(name);
    if (at == std::string::npos)
        return false;
    // Skips the name and the two characters `="`; for `realm="x",nonce="abc"`, "nonce" is found at
    // 10, start is 17, the closing quote is at 20 and the value is "abc".
    const size_t start = at + std::strlen(name) + 2;
    // A name at the very end of the challenge leaves no room for `="`.
    if (start > challenge.size())
        throw ECSmtp(SmtpFailure::BadDigestChallenge);
    const size_t end = challenge.find('"', start);
    if (end == std::string::npos)
        throw ECSmtp(SmtpFailure::BadDigestChallenge);
    *value = challenge.substr(start, end - start);
    return true;
}

} // namespace

std::string PlainMessage(const std::string& login, const std::string& password)
{
    std::string message;
    message += '\0';
    message += login;
    message += '\0';
    message += password;
    return message;
}

std::string ChallengeOf(std::string_view reply)
{
    // Drops the reply code and its space ("334 "); a reply of four characters or fewer decodes an
    // empty text.
    return Base64Decode(reply.size() > 4 ? reply.substr(4) : std::string_view());
}

std::string CramMd5Answer(const std::string& login, const std::string& password, const std::string& challenge)
{
    return login + " " + HexText(HmacMd5(password, challenge));
}

std::string DigestMd5Response(const std::string& login, const std::string& realm, const std::string& password,
                              const std::string& nonce, const std::string& cnonce, const std::string& nc,
                              const std::string& qop, const std::string& digestUri)
{
    // A1 is the raw 16-byte digest, not hexadecimal, joined to the nonce and cnonce before the
    // second hash.
    const std::string a1 = MD5::Raw(login + ":" + realm + ":" + password);
    const std::string ha1 = MD5::Hex(a1 + ":" + nonce + ":" + cnonce);
    // A2 holds no body hash, as fits qop auth.
    const std::string ha2 = MD5::Hex("AUTHENTICATE:" + digestUri);
    return MD5::Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

DigestChallenge ParseDigestChallenge(const std::string& challenge)
{
    DigestChallenge c;
    if (!DigestValue(challenge, "nonce", &c.nonce))
        throw ECSmtp(SmtpFailure::BadDigestChallenge);
    // Realm is optional: without it the field keeps its empty default.
    DigestValue(challenge, "realm", &c.realm);
    return c;
}

std::string MakeDigestCnonce()
{
    unsigned char random[16];
    QString missing;
    const OpenSsl::CryptoFunctions* crypto = OpenSsl::Crypto(&missing);
    if (!crypto)
        throw ECSmtp(SmtpFailure::OpenSslUnavailable, missing);
    // A failure of OpenSSL's random generator is reported as 206.
    if (crypto->RAND_bytes(random, sizeof random) != 1)
        throw ECSmtp(SmtpFailure::NoAuthMemory);
    // 16 random bytes give 32 hexadecimal characters.
    return HexText(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

std::string DigestMd5Answer(const std::string& login, const std::string& password, const DigestChallenge& challenge,
                            const std::string& cnonce, const std::string& digestUri)
{
    // The first and only use of this nonce in the session, so the count is always one.
    const std::string nc = "00000001";
    const std::string qop = "auth";
    const std::string response =
        DigestMd5Response(login, challenge.realm, password, challenge.nonce, cnonce, nc, qop, digestUri);
    std::string answer = "charset=utf-8,username=\"" + login + "\"";
    // No realm field is sent when the challenge named none.
    if (!challenge.realm.empty())
        answer += ",realm=\"" + challenge.realm + "\"";
    answer += ",nonce=\"" + challenge.nonce + "\"";
    answer += ",nc=" + nc;
    answer += ",cnonce=\"" + cnonce + "\"";
    answer += ",digest-uri=\"" + digestUri + "\"";
    // nc, response and qop are unquoted tokens; the other values are quoted.
    answer += ",response=" + response;
    answer += ",qop=" + qop;
    return answer;
}
