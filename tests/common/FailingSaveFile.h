#pragma once
// A save device that fails on purpose, as a disk does: its writes pass up to
// a number of bytes and then fail with the chosen error (the last one short,
// as on a disk that fills up), or the sync, close or rename of the commit
// fails. Stands in for the disk through CModeFile::SetSaveDeviceForTesting.
#include "platform/base/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

class CFailingSaveFile : public CSaveFile {
public:
    enum class Step { Write, Sync, Close, Rename };

    CFailingSaveFile(Step step, int64_t writeBytes, int error, size_t bufferSize)
        : CSaveFile(bufferSize), m_step(step), m_room(writeBytes), m_error(error)
    {
    }

protected:
    ssize_t SysWrite(int fd, const void* data, size_t n) override
    {
        if (m_step != Step::Write)
            return CSaveFile::SysWrite(fd, data, n);
        if (m_room <= 0) {
            errno = m_error;
            return -1;
        }
        const ssize_t put = CSaveFile::SysWrite(fd, data, std::min<size_t>(n, size_t(m_room)));
        if (put > 0)
            m_room -= put;
        return put;
    }
    int SysSync(int fd) override { return m_step == Step::Sync ? Refuse() : CSaveFile::SysSync(fd); }
    int SysClose(int fd) override
    {
        const int closed = CSaveFile::SysClose(fd); // the descriptor is gone either way
        return m_step == Step::Close ? Refuse() : closed;
    }
    int SysRename(const char* from, const char* to) override
    {
        return m_step == Step::Rename ? Refuse() : CSaveFile::SysRename(from, to);
    }

private:
    int Refuse()
    {
        errno = m_error;
        return -1;
    }

    Step m_step;
    int64_t m_room;
    int m_error;
};
