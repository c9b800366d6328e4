#pragma once
// The text of one plain-text mail message as it goes after DATA: the header
// fields, folded so that no line is longer than the mail line limit and lines
// stay short wherever a fold point exists; display names and subjects quoted
// or written as encoded words when they need it; a unique Message-ID; and the
// body in 7bit, or in quoted-printable when it is not ASCII or has a line
// over the limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest line of a message, without its CR LF (RFC 5322 2.1.1).
constexpr size_t kMailLineLimit = 998;
// The longest header line written wherever a fold point allows it.
constexpr size_t kHeaderFoldWidth = 76;

struct CMimeMessage {
    std::string senderAddress;
    std::string senderName;
    std::string subject;
    int priority = 3;
    std::vector<std::string> to;
    std::vector<std::string> bodyLines;

    // Header and body for a time in seconds since 1970 and a Message-ID,
    // dot-stuffed, every line ending in CR LF, without the final dot line.
    // Throws ECSmtp (SmtpException.h, within the SMTP client): 409 for a time of 0 or less, 203 without a To
    // recipient, 201 without a sender address.
    std::string Build(int64_t seconds, const std::string& messageId) const;

    bool NeedsUtf8() const;
    // Quoted-printable is used for text that is not ASCII or has a line
    // longer than the limit; short ASCII text goes as it stands.
    bool NeedsQuotedPrintable() const;
};

// The Date header's value for a time in seconds since 1970, in local time,
// in the RFC 5322 form "Sat, 12 Dec 2026 14:14:01 +0000".
std::string FormatMailDate(int64_t seconds);

// "<hex@domain>": 128 random bits and the domain of the sender's address.
std::string MakeMessageId(std::string_view senderAddress);

// A display name as a phrase of the From header: as it stands when plain,
// a quoted string (backslash and quote escaped) when it holds a special of
// RFC 5322, encoded words when it is not ASCII.
std::string FormatDisplayName(std::string_view name);

// Unstructured header text (a subject) as it stands, or as RFC 2047 encoded
// words when it is not ASCII or has a word too long for any line.
std::string EncodeUnstructured(std::string_view text);

// "name: value" folded before white space (RFC 5322 2.2.3) so that lines
// stay within kHeaderFoldWidth where a fold point exists; the folds are
// CR LF, and the result has no CR LF at its end.
std::string FoldHeaderLine(std::string_view name, std::string_view value);

// Quoted-printable (RFC 2045) of text whose lines end in CR LF; lines are
// kept below 76 characters with soft breaks.
std::string QuotedPrintable(std::string_view text);
// Every line that starts with a dot gets a second one (RFC 5321 4.5.2).
std::string DotStuff(std::string_view text);
// Every line ending (CR LF, lone CR or lone LF) turned into CR LF.
std::string NormaliseLineEnds(std::string_view text);
bool HasHighBytes(std::string_view s);
