#pragma once
// Narrow (8-bit) text of the program's binary files.
//
// A text is written in Windows-1252 when every character of it has a byte
// there, so that readers that take narrow text in that code page read it
// unchanged; otherwise, and when its Windows-1252 bytes would happen to form
// valid UTF-8 (and so read back as other characters), it is written as UTF-8.
// On reading, bytes that are valid UTF-8 are taken as UTF-8, anything else as
// Windows-1252.
#include <QByteArray>
#include <QString>

// The bytes of a text as written, without a NUL. Short texts are converted
// on the stack.
class NarrowText {
public:
    explicit NarrowText(const QString& s);
    NarrowText(const NarrowText&) = delete;
    NarrowText& operator=(const NarrowText&) = delete;

    const char* data() const { return m_begin; }
    qsizetype size() const { return m_end - m_begin; }

private:
    bool TryCp1252(const QString& s);
    void ToUtf8(const QString& s);

    static constexpr qsizetype kStack = 768;
    char m_stack[kStack];
    QByteArray m_heap;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

// Text bytes from a file: UTF-8 when valid, else Windows-1252.
QString DecodeNarrowText(const char* bytes, qsizetype n);

// True when the n bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const char* bytes, qsizetype n);
