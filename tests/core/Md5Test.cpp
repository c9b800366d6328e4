// MD5, HMAC-MD5, base64 and the SASL answers against the RFC examples.
#include "core/Md5.h"
#include "core/SmtpAuth.h"

#include <gtest/gtest.h>

TEST(Md5, Rfc1321Vectors)
{
    // Inputs run from empty to eighty characters, so padding that fits in the last 64-byte block
    // and padding that spills into another one are both exercised; the eighty-digit string is
    // reused below for the piecewise check.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : cases)
        EXPECT_EQ(MD5::Hex(text), hex) << text;

    // Fed in pieces that straddle the 64-byte blocks.
    MD5 m;
    const std::string eighty = cases[6].first;
    // Pieces of 1, 63 and 16 bytes: the first two together fill exactly one 64-byte block, so the
    // second update must join buffered and new bytes, and the last leaves a part block for
    // finalization.
    m.update(eighty.substr(0, 1));
    m.update(eighty.substr(1, 63));
    m.update(eighty.substr(64));
    EXPECT_EQ(m.hex_digest(), cases[6].second);
    m.update("more"); // a finalized digest does not change
    EXPECT_EQ(m.hex_digest(), cases[6].second);
}

TEST(Md5, HmacRfc2104Vectors)
{
    // HexText turns the raw 16-byte result into hex for comparison; these keys of 16, 4 and 16
    // bytes are all shorter than the 64-byte block.
    EXPECT_EQ(HexText(HmacMd5(std::string(16, '\x0b'), "Hi There")), "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(HexText(HmacMd5("Jefe", "what do ya want for nothing?")), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(HexText(HmacMd5(std::string(16, '\xaa'), std::string(50, '\xdd'))),
              "56be34521d144c88dbb8c733f0e8b3f6");
    // RFC 2202: a key longer than the block is hashed first.
    EXPECT_EQ(HexText(HmacMd5(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
}

TEST(Base64, Rfc4648VectorsBothWays)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // Inputs of 0 to 6 bytes end with 0, 1 or 2 bytes past a full group of three, which encode
    // with no padding, "==" or "=", and each pair is checked in both directions.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    // The string is built with an explicit length so the leading zero byte is kept; it and the
    // 0xff byte must survive the round trip.
    const std::string binary("\0\xff\x10", 3);
    EXPECT_EQ(Base64Decode(Base64Encode(binary)), binary);
    // A challenge line keeps its CR LF; decoding stops there. Groups of two
    // or three characters give one or two bytes.
    EXPECT_EQ(Base64Decode("Zm9vYmFy\r\n"), "foobar");
    // "Zm9vYg" is one full group of four characters (3 bytes) plus two characters (1 byte), 4
    // bytes in all; "Zm9vYmE" adds a third character for a fifth byte.
    EXPECT_EQ(Base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(Base64Decode("Zm9vYmE"), "fooba");
}

TEST(SaslAnswers, CramMd5Rfc2195Example)
{
    // The challenge is decoded before it is passed, so CramMd5Answer works on raw challenge bytes;
    // its answer is the user name, a space and 32 lowercase hex digits, which is then
    // base64-encoded for the wire.
    const std::string answer =
        CramMd5Answer("tim", "tanstaaftanstaaf", Base64Decode("PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+"));
    EXPECT_EQ(answer, "tim b913a602c7eda7a495b4e6e7334d3890");
    EXPECT_EQ(Base64Encode(answer), "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
}

TEST(SaslAnswers, DigestMd5Rfc2831Example)
{
    // Only the 32 hex digits of the response value are compared, without any directive syntax
    // around them.
    EXPECT_EQ(DigestMd5Response("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk",
                                "00000001", "auth", "imap/elwood.innosoft.com"),
              "d388dad90d4bbd760a152321f2143af7");
}
