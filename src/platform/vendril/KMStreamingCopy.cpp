#include "KMStreamingCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void KMStreamingCopy(void* to, const void* from, size_t bytes)
{
    auto* target = static_cast<uint8_t*>(to);
    const auto* source = static_cast<const uint8_t*>(from);
#if defined(__SSE2__)
    // Whole pixels up to a 16-byte boundary of the target, then 64 bytes at a time.
    while (bytes >= 4 && (reinterpret_cast<uintptr_t>(target) & 15) != 0) {
        std::memcpy(target, source, 4);
        target += 4;
        source += 4;
        bytes -= 4;
    }
    for (; bytes >= 64; bytes -= 64, target += 64, source += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 48), d);
    }
#endif
    if (bytes > 0)
        std::memcpy(target, source, bytes);
}

void KMStreamingCopyDone()
{
#if defined(__SSE2__)
    // Streaming stores are not ordered with later ones: the fence makes them visible first.
    _mm_sfence();
#endif
}
