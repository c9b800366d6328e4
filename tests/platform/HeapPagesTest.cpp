#include "platform/base/HeapPages.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The mapping of /proc/self/smaps that holds an address: its name and the
// flags the kernel keeps for it.
struct Mapping {
    bool found = false;
    QByteArray name;
    QByteArray flags;
};

Mapping MappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    Mapping result;
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // The other lines start with a field's name and a colon.
        const int space = line.indexOf(' ');
        const int dash = line.left(space).indexOf('-');
        if (dash > 0 && space > dash) {
            // A mapping's first line: "start-end perms offset dev inode name".
            const std::uintptr_t start = line.left(dash).toULongLong(nullptr, 16);
            const std::uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            inside = at >= start && at < end;
            if (inside) {
                result.found = true;
                result.name = line.split(' ').last();
            }
        } else if (inside && line.startsWith("VmFlags:")) {
            result.flags = line.mid(8);
        }
    }
    return result;
}

} // namespace

// After the reserve, a block of 24 MiB (far past the 128 KiB from which the
// allocator would give it a mapping of its own) comes from the heap, in the
// range advised for large pages ("hg"); a second one, past what the reserve
// has left, still comes from the heap, which grows for it.
TEST(HeapPages, LargeBlocksComeFromTheHeapAdvisedForLargePages)
{
    QString error;
    const bool reserved = ReserveHeapInLargePages(std::size_t(32) << 20, &error);
#if defined(__SANITIZE_ADDRESS__)
    if (!reserved)
        GTEST_SKIP() << "the sanitiser's allocator keeps no heap reserve: " << error.toStdString();
#endif
    ASSERT_TRUE(reserved) << error.toStdString();
    constexpr std::size_t kBlock = std::size_t(24) << 20;
    void* volatile block = std::malloc(kBlock);
    void* volatile second = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(second, nullptr);
    std::memset(block, 1, kBlock);
    const Mapping first = MappingOf(block);
    const Mapping last = MappingOf(static_cast<char*>(block) + kBlock - 1);
    const Mapping beyond = MappingOf(second);
    std::free(second);
    std::free(block);
    for (const Mapping& mapping : {first, last}) {
        ASSERT_TRUE(mapping.found);
        EXPECT_EQ(mapping.name, "[heap]");
        EXPECT_TRUE(mapping.flags.split(' ').contains("hg")) << mapping.flags.constData();
    }
    EXPECT_EQ(beyond.name, "[heap]");
}
