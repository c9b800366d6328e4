#pragma once
// The program's heap taken in large pages.
//
// A start that opens a sheet of many windows makes its heap grow by some ten
// megabytes in a fraction of a second, and each new page of it costs the
// process a page fault; on a virtual machine that is a trip through the
// hypervisor each. Asked once, before the program makes its first window,
// ReserveHeapInLargePages grows the C library's heap by `bytes` at once and
// asks the kernel to back that range with large pages (2 MiB, one fault each)
// where it has them. The allocator keeps up to `bytes` free at the heap's top
// from then on, and takes every block smaller than that from the heap rather
// than from a mapping of its own, as the C library's own adaptive limits do
// once a large block has been freed; memory freed beyond that still goes back
// to the system. Only the pages the program touches become resident.
//
// False, with the reason, where the allocator or the system does not allow it
// (another C library, a sanitiser's allocator, a heap that cannot grow); the
// program runs as it would without the call.
#include <QString>

#include <cstddef>

bool ReserveHeapInLargePages(std::size_t bytes, QString* error);
