#include "platform/base/HeapPages.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

bool ReserveHeapInLargePages(std::size_t bytes, QString* error)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (bytes == 0 || bytes > std::size_t(INT_MAX)) {
        *error = QStringLiteral("The heap reserve must be between 1 byte and 2 GiB.");
        return false;
    }
    // Blocks below the reserve come from the heap, and the heap keeps the
    // reserve free at its top: its next growth adds the reserve to the
    // request.
    if (mallopt(M_MMAP_THRESHOLD, int(bytes)) != 1 || mallopt(M_TOP_PAD, int(bytes)) != 1) {
        *error = QStringLiteral("The memory allocator does not take a heap reserve.");
        return false;
    }
    // A request past the free top of the heap makes it grow now; freed at
    // once, the block goes back to the top, which keeps the reserve.
    auto* const before = static_cast<char*>(sbrk(0));
    const std::size_t top = mallinfo2().keepcost;
    void* volatile block = std::malloc(top + 4096);
    std::free(block);
    auto* const after = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1) || after <= before) {
        *error = QStringLiteral("The heap did not grow.");
        return false;
    }
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // From the page of the old free top on, which the next blocks are cut
    // from first.
    const std::uintptr_t start = (std::uintptr_t(before) - top) & ~(page - 1);
    if (madvise(reinterpret_cast<void*>(start), std::uintptr_t(after) - start, MADV_HUGEPAGE) != 0) {
        *error = QStringLiteral("The system gives no large pages: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
#else
    (void)bytes;
    *error = QStringLiteral("Large pages for the heap are not available with this C library.");
    return false;
#endif
}
