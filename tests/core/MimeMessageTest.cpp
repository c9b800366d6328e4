// Header folding and encoded words: what any reader needs of the lines,
// beyond what the loopback server's parser accepts.
#include "core/Md5.h"
#include "core/MimeMessage.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> Lines(const std::string& folded)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t eol; (eol = folded.find("\r\n", start)) != std::string::npos; start = eol + 2)
        lines.push_back(folded.substr(start, eol - start));
    lines.push_back(folded.substr(start));
    return lines;
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

} // namespace

TEST(MimeHeader, FoldingKeepsTheTextAndTheLineLimits)
{
    std::string words;
    while (words.size() < 1200)
        words += "Rinse  the gel\tin buffer " + std::to_string(words.size()) + " ";
    const struct {
        std::string value;
        size_t longest; // the longest line allowed
        size_t lines;   // 0: many
    } cases[] = {
        {"Kestrum Notification", 76, 1},
        {words, 76, 0},
        {std::string(200, 'k') + " tail", 209, 2},        // no fold point before the long word
        {"short " + std::string(900, 'k') + " x", 901, 3}, // the long word on a line of its own
        {std::string(90, 'a') + "   ", 102, 1},           // only white space after: no fold
        {" " + std::string(90, 'b'), 100, 1},             // never before the value's first character
    };
    for (const auto& c : cases) {
        const std::string folded = FoldHeaderLine("Subject", c.value);
        const std::vector<std::string> lines = Lines(folded);
        std::string unfolded;
        for (const std::string& l : lines) {
            EXPECT_LE(l.size(), c.longest) << l;
            EXPECT_FALSE(IsBlank(l)) << "a folded line of white space only";
            unfolded += l;
        }
        EXPECT_EQ(unfolded, "Subject: " + c.value);
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i][0] == ' ' || lines[i][0] == '\t');
        if (c.lines) {
            EXPECT_EQ(lines.size(), c.lines) << folded;
        } else {
            EXPECT_GT(lines.size(), 10u);
        }
    }
}

TEST(MimeHeader, EncodedWordsHoldWholeCharacters)
{
    std::string text;
    while (text.size() < 400)
        text += "Brutschrank 37 °C geöffnet, 温度 ";
    const std::string encoded = EncodeUnstructured(text);
    const QRegularExpression word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
    std::string joined;
    int words = 0;
    for (const QString& w : QString::fromStdString(encoded).split(' ')) {
        const QRegularExpressionMatch m = word.match(w);
        ASSERT_TRUE(m.hasMatch() && m.capturedLength() == w.size()) << w.toStdString();
        EXPECT_LE(w.size(), 75); // RFC 2047's longest encoded word
        const std::string bytes = Base64Decode(m.captured(1).toStdString());
        // Each word decodes to whole UTF-8 characters on its own.
        const QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        EXPECT_EQ(decoded.toUtf8().toStdString(), bytes);
        EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter));
        joined += bytes;
        ++words;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(words, 5);
    // Plain text with ordinary words stays as it is.
    EXPECT_EQ(EncodeUnstructured("Count down finished"), "Count down finished");
}
