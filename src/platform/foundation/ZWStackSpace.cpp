#include "ZWStackSpace.h"

#include <cstdint>
#include <limits>
#include <pthread.h>

namespace {

// The lowest address of the calling thread's stack (stacks grow down here), 0 when unknown.
std::uintptr_t stackLimit()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* base = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &base, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<std::uintptr_t>(base) : 0;
}

} // namespace

std::size_t ZWStackSpaceRemaining()
{
    static thread_local const std::uintptr_t limit = stackLimit();
    // The frame address, not a local's: sanitizers may keep locals on a stack of their own.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (limit == 0 || here <= limit)
        return limit == 0 ? std::numeric_limits<std::size_t>::max() : 0;
    return std::size_t(here - limit);
}
