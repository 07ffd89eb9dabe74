#pragma once

// The bytes this process holds on its heap now, all threads together: what a test that bounds the
// memory a feature takes means to measure. Asked of the allocator in use, so that a sanitizer's own
// bookkeeping (shadow memory, freed blocks it keeps in quarantine) never counts.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SCRIVLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIVLET_ADDRESS_SANITIZER 1
#endif
#endif

#if SCRIVLET_ADDRESS_SANITIZER
// The sanitizer's runtime answers this; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace scrivlet {

inline long long heapBytes()
{
#if SCRIVLET_ADDRESS_SANITIZER
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long long>(heap.uordblks + heap.hblkhd);
#endif
}

} // namespace scrivlet
