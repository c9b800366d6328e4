#pragma once
// A file object that refuses bytes, as a full or failing disk does: writes
// pass until `room` bytes have gone in, then the write that would pass it
// puts in what fits and raises CFileException with the system's words.
// Reads give back what was written. For code that writes records to any
// CFileObject.
#include "core/ModeFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

class CFailingFile final : public CFileObject {
public:
    explicit CFailingFile(int64_t room) : m_room(room) {}

    size_t Read(void* buffer, size_t n) override
    {
        const size_t got = size_t(std::min<int64_t>(int64_t(n), BytesLeft()));
        std::memcpy(buffer, m_data.constData() + m_pos, got);
        m_pos += int64_t(got);
        return got;
    }
    void Write(const void* buffer, size_t n) override
    {
        const int64_t fits = std::min<int64_t>(int64_t(n), m_room - m_pos);
        m_data.append(static_cast<const char*>(buffer), qsizetype(std::max<int64_t>(fits, 0)));
        m_pos = m_data.size();
        if (fits < int64_t(n))
            throw CFileException(QStringLiteral("No space left on device"));
    }
    void Seek(int64_t offset) override
    {
        if (m_pos + offset < 0 || m_pos + offset > GetLength())
            throw CFileException(QStringLiteral("Invalid argument"));
        m_pos += offset;
    }
    int64_t GetPosition() const override { return m_pos; }
    int64_t GetLength() const override { return m_data.size(); }
    const QByteArray& Data() const { return m_data; }

private:
    int64_t m_room;
    QByteArray m_data;
    int64_t m_pos = 0;
};
