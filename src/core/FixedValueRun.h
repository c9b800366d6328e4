#pragma once
// Fixed-size typed values of the program's binary files (ControlFile.h)
// taken from one read of the file instead of two reads per value.
#include "core/ModeFile.h"
#include "core/MsTime.h"

#include <cstddef>
#include <cstdint>

// A run of fixed-size typed values read with one read of the file: Load
// takes the run's bytes, the getters take its values in file order (type
// code checked, as the stand-alone readers with nCheckType set) and fail
// once a code is wrong or the run is used up; an output is only changed on
// success. Sizes in the file, type code included:
class CFixedValueRun {
public:
    static constexpr size_t kByteValueSize = 4 + 1;
    static constexpr size_t kIntValueSize = 4 + 4;
    static constexpr size_t kTimeValueSize = 4 + 12;
    static constexpr size_t kHPAValueSize = 4 + 16;
    static constexpr size_t kReservedBlockSize = 16;
    static constexpr size_t kMaxSize = 128;

    // False when the file holds fewer than n bytes more (or n > kMaxSize).
    bool Load(CFileObject& file, size_t n);
    // A bare int32 (no type code).
    bool RawInt(int32_t& out);
    bool Byte(uint8_t& out);
    bool Int(int32_t& out);
    bool Time(CMsTime& out);
    bool TimeSpan(CMsTimeSpan& out);
    bool DoubleFromHPA(double& out);
    // A reserved block as SkipReservedBlock reads it: its 16 bytes come from
    // the run, the payload a newer version adds is passed over in the file.
    // The block's length (4 or more), or 0 on failure.
    int ReservedBlock(CFileObject& file);

private:
    const unsigned char* Take(int32_t type, size_t n);
    unsigned char m_bytes[kMaxSize];
    size_t m_size = 0;
    size_t m_pos = 0;
};
