#pragma once
// What the SASL methods of SMTP authentication (RFC 4954) compute: the PLAIN
// message, the CRAM-MD5 answer (RFC 2195) and the DIGEST-MD5 challenge
// fields and answer (RFC 2831). The client runs the exchanges.
#include <string>
#include <string_view>

// A NUL, the login, a NUL and the password (no authorisation identity).
std::string PlainMessage(const std::string& login, const std::string& password);

// The decoded challenge of a "334 <base64>" reply.
std::string ChallengeOf(std::string_view reply);

// The CRAM-MD5 answer before base64: login, a space and the HMAC-MD5 of the
// challenge under the password in hexadecimal.
std::string CramMd5Answer(const std::string& login, const std::string& password, const std::string& challenge);

// The DIGEST-MD5 "response" value (qop auth, no authorisation identity).
std::string DigestMd5Response(const std::string& login, const std::string& realm, const std::string& password,
                              const std::string& nonce, const std::string& cnonce, const std::string& nc,
                              const std::string& qop, const std::string& digestUri);

struct DigestChallenge {
    std::string nonce;
    std::string realm; // empty when the challenge names none
};
// The nonce and realm of a DIGEST-MD5 challenge. Throws ECSmtp 207 (within the
// SMTP client) when the nonce is missing or a quoted value lacks its closing
// quote.
DigestChallenge ParseDigestChallenge(const std::string& challenge);

// 128 random bits in hexadecimal. Throws ECSmtp 206 (within the SMTP client) when
// no randomness can be had.
std::string MakeDigestCnonce();

// The DIGEST-MD5 answer before base64, for the server's address in digestUri
// ("smtp/<address>").
std::string DigestMd5Answer(const std::string& login, const std::string& password, const DigestChallenge& challenge,
                            const std::string& cnonce, const std::string& digestUri);
