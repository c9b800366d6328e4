/*
 * Builds the text of a plain-text mail message for the DATA phase. Build checks the time, the
 * recipients and the sender. It then decides from the subject, sender name and body lines whether
 * the charset is UTF-8 and whether the body goes quoted-printable. Each header field is written
 * through FoldHeaderLine, and the body follows with its line ends made CR LF, quoted-printable
 * encoded when needed, then dot-stuffed. Display names and subjects go through FormatDisplayName
 * and EncodeUnstructured, which fall back to RFC 2047 encoded words built by EncodedWords; the
 * helpers share no state.
 */
#include "core/MimeMessage.h"
#include "core/SmtpException.h"

#include "core/Md5.h"
#include "core/SmtpError.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Bytes of text per encoded word: 52 base64 characters, so that a word of
// 64 characters fits a line behind "Subject: " within the fold width.
constexpr size_t kEncodedWordBytes = 39;
// A word of unstructured text longer than this cannot share a line with a
// field name and still keep within the line limit: the text is encoded.
constexpr size_t kLongestPlainWord = kMailLineLimit - 30;

bool IsWsp(char c) { return c == ' ' || c == '\t'; }

// Length of the longest run of characters between spaces or tabs; CR and LF count as word
// characters. For "ab  cde" the runs are 2 and 3, so the result is 3; empty text gives 0.
size_t LongestWord(std::string_view text)
{
    size_t longest = 0, run = 0;
    for (char c : text) {
        run = IsWsp(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// RFC 2047 encoded words (base64, UTF-8) for the whole text, each holding
// whole characters, separated by single spaces (which decoders drop between
// encoded words).
std::string EncodedWords(std::string_view text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        // Each word takes at most kEncodedWordBytes bytes of text; the last word takes whatever is
        // left.
        size_t end = std::min(text.size(), start + kEncodedWordBytes);
        // Never cut a multi-byte character.
        size_t cut = end;
        // If the byte at the cut is a UTF-8 continuation byte (10xxxxxx), step back to the start
        // of its character so that character goes whole into the next word. At the text's end no
        // check is needed. If stepping back reaches start, the word keeps the full byte count so
        // the loop still advances.
        while (cut < text.size() && cut > start && (uint8_t(text[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut > start)
            end = cut;
        // Single spaces go only between words, none before the first.
        if (!out.empty())
            out += ' ';
        out += "=?UTF-8?B?" + Base64Encode(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// True for any RFC 5322 special that forces a display name into a quoted string; space and tab are
// not among them.
bool HasSpecial(std::string_view s)
{
    for (char c : s)
        switch (c) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case ':':
        case ';':
        case '@':
        case '\\':
        case ',':
        case '.':
        case '"': return true;
        default: break;
        }
    return false;
}

// Values 1, 2, 4 and 5 get their own labels; 3 and every other value, including 0 or negatives,
// are written as normal.
const char* PriorityText(int priority)
{
    switch (priority) {
    case 1: return "1 (Highest)";
    case 2: return "2 (High)";
    case 4: return "4 (Low)";
    case 5: return "5 (Lowest)";
    default: return "3 (Normal)";
    }
}

// One complete header line: the folded field plus the closing CR LF that FoldHeaderLine leaves
// off.
std::string Line(std::string_view name, std::string_view value) { return FoldHeaderLine(name, value) + "\r\n"; }

} // namespace

bool HasHighBytes(std::string_view s)
{
    for (unsigned char c : s)
        if (c > 0x7f)
            return true;
    return false;
}

std::string NormaliseLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair becomes one CR LF (the LF is skipped), while a lone CR or lone LF each
        // becomes its own CR LF; "a\n\rb" thus gets two line ends.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DotStuff(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    // The start of the text counts as a line start, so a leading dot is doubled too. Only LF marks
    // the next line start, which covers CR LF endings.
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string QuotedPrintable(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLen = 0;
    // Inserts a soft break ("=" CR LF) before a piece that would take the line past 75 characters;
    // a three-character escape is placed as a whole, so it is never split.
    auto put = [&](std::string_view piece) {
        if (lineLen + piece.size() > 75) {
            out += "=\r\n";
            lineLen = 0;
        }
        out += piece;
        lineLen += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = uint8_t(text[i]);
        // A CR LF pair is a hard line break and resets the count; a lone CR or LF falls through
        // and is escaped.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            lineLen = 0;
            ++i;
            continue;
        }
        // Space or tab just before a line end or the end of the text is escaped, since trailing
        // white space may be stripped in transit.
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\r';
        // Printable ASCII other than '=' goes literally, as does white space not at a line end;
        // every other byte becomes "=" and two upper-case hex digits, so '=' is "=3D" and byte
        // 0xE9 is "=E9".
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd)) {
            const char one[1] = {char(c)};
            put(std::string_view(one, 1));
        } else {
            const char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    return out;
}

std::string FormatMailDate(int64_t seconds)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t t = time_t(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    // tm_gmtoff is the local offset east of UTC in seconds. An offset of -330 minutes prints as
    // "-0530": the sign from offsetMin, then absMin / 60 hours and absMin % 60 minutes.
    const long offsetMin = local.tm_gmtoff / 60;
    const long absMin = offsetMin < 0 ? -offsetMin : offsetMin;
    char buf[64];
    // The % 7 and % 12 keep the table indexes in range.
    snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7], local.tm_mday,
             months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
             offsetMin < 0 ? '-' : '+', absMin / 60, absMin % 60);
    return buf;
}

std::string MakeMessageId(std::string_view senderAddress)
{
    quint32 random[4];
    // 16 bytes from the system's random source, written as hex for the part left of the '@'.
    QRandomGenerator::system()->fillRange(random);
    const std::string unique = HexText(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
    // The domain is the text after the last '@'; an address without '@' or ending in '@' gives
    // "localhost".
    const size_t at = senderAddress.rfind('@');
    std::string domain = at == std::string_view::npos ? std::string() : std::string(senderAddress.substr(at + 1));
    if (domain.empty())
        domain = "localhost";
    return "<" + unique + "@" + domain + ">";
}

std::string FormatDisplayName(std::string_view name)
{
    // Encoded words take precedence over quoting: non-ASCII names and names with a word longer
    // than kLongestPlainWord are never quoted. An empty name comes back empty.
    if (HasHighBytes(name) || LongestWord(name) > kLongestPlainWord)
        return EncodedWords(name);
    if (!HasSpecial(name))
        return std::string(name);
    std::string quoted = "\"";
    // Inside the quotes only backslash and double quote need a backslash before them.
    for (char c : name) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string EncodeUnstructured(std::string_view text)
{
    if (HasHighBytes(text) || LongestWord(text) > kLongestPlainWord)
        return EncodedWords(text);
    return std::string(text);
}

std::string FoldHeaderLine(std::string_view name, std::string_view value)
{
    // Folding works on the whole line, so the width counts the field name and ": " too.
    const std::string line = std::string(name) + ": " + std::string(value);
    // A fold goes before a white-space character that follows a visible one,
    // never before the value's first character and never where only white
    // space would follow.
    size_t lastVisible = line.size();
    // lastVisible ends just past the last non-white character; a fold at or after it would leave a
    // line of white space only.
    while (lastVisible > 0 && IsWsp(line[lastVisible - 1]))
        --lastVisible;
    auto isFoldPoint = [&](size_t i) { return i < lastVisible && IsWsp(line[i]) && !IsWsp(line[i - 1]); };
    // The value starts at name.size() + 2, so firstFold is the index after its first character and
    // the first line always carries part of the value.
    const size_t firstFold = name.size() + 3;

    std::string out;
    size_t start = 0;
    // Each pass cuts at the last fold point at most kHeaderFoldWidth past start. Example: a
    // 100-character line with spaces at 50 and 80 is cut at 50; the remaining 50 characters fit,
    // so the loop ends. The white space opens the next line, marking it as a continuation.
    while (line.size() - start > kHeaderFoldWidth) {
        const size_t from = std::max(start + 1, firstFold);
        size_t fold = std::string::npos;
        for (size_t i = from; i <= start + kHeaderFoldWidth && i < line.size(); ++i)
            if (isFoldPoint(i))
                fold = i;
        // No fold point within the width: the first one after it.
        for (size_t i = std::max(from, start + kHeaderFoldWidth + 1); fold == std::string::npos && i < line.size(); ++i)
            if (isFoldPoint(i))
                fold = i;
        // No fold point anywhere in the rest: it goes out as one long line.
        if (fold == std::string::npos)
            break;
        out.append(line, start, fold - start);
        out += "\r\n";
        start = fold;
    }
    out.append(line, start, std::string::npos);
    return out;
}

bool CMimeMessage::NeedsUtf8() const
{
    // Only the subject, the sender name and the body decide the charset; addresses are not
    // checked.
    if (HasHighBytes(subject) || HasHighBytes(senderName))
        return true;
    for (const auto& line : bodyLines)
        if (HasHighBytes(line))
            return true;
    return false;
}

bool CMimeMessage::NeedsQuotedPrintable() const
{
    for (const auto& text : bodyLines) {
        if (HasHighBytes(text))
            return true;
        // run counts characters since the last CR or LF within one body line; any stretch over
        // kMailLineLimit forces quoted-printable, whose soft breaks keep lines short.
        size_t run = 0;
        for (char c : text) {
            run = (c == '\r' || c == '\n') ? 0 : run + 1;
            if (run > kMailLineLimit)
                return true;
        }
    }
    return false;
}

std::string CMimeMessage::Build(int64_t seconds, const std::string& messageId) const
{
    // The checks run in this order, so a message lacking time, recipient and sender fails on the
    // time.
    if (seconds <= 0)
        throw ECSmtp(SmtpFailure::NoValidTime);
    if (to.empty())
        throw ECSmtp(SmtpFailure::NoRecipient);
    if (senderAddress.empty())
        throw ECSmtp(SmtpFailure::NoSender);
    // Both are decided once from the raw fields and announced in the Content-type and
    // Content-Transfer-Encoding fields below.
    const bool utf8 = NeedsUtf8();
    const bool qp = NeedsQuotedPrintable();

    std::string text;
    text += Line("Date", FormatMailDate(seconds));
    // Without a name the field keeps its two spaces before the address.
    text += Line("From", FormatDisplayName(senderName) + " <" + senderAddress + ">");
    text += Line("X-Priority", PriorityText(priority));
    std::string toList;
    for (size_t i = 0; i < to.size(); ++i)
        toList += (i ? ",<" : "<") + to[i] + ">";
    text += Line("To", toList);
    // Blind recipients are delivered by the envelope alone: writing them
    // into the header would show them to every recipient.
    text += Line("Subject", subject.empty() ? std::string(" ") : EncodeUnstructured(subject));
    text += Line("Message-ID", messageId);
    text += "MIME-Version: 1.0\r\n";
    text += std::string("Content-type: text/plain; charset=\"") + (utf8 ? "UTF-8" : "US-ASCII") + "\"\r\n";
    text += std::string("Content-Transfer-Encoding: ") + (qp ? "quoted-printable" : "7bit") + "\r\n";
    // The empty line ends the header.
    text += "\r\n";

    if (bodyLines.empty())
        return text + " \r\n";
    std::string body;
    for (const auto& line : bodyLines)
        body += NormaliseLineEnds(line) + "\r\n";
    // Dot-stuffing runs last so it also sees lines begun by quoted-printable soft breaks;
    // quoted-printable leaves dots unescaped.
    text += DotStuff(qp ? QuotedPrintable(body) : body);
    return text;
}
