#pragma once

// Per-thread surface access and per-thread pools.
//
// Every render outside another render follows one protocol:
//
//     if (!KMSurfaceBeginAccessOnThread()) { log; return; }   // may be refused
//     KMPoolRef pool = KMPoolCreateForThread();
//     … draw; autorelease temporaries into KMPoolCurrentForThread() …
//     KMPoolRelease(pool);
//     KMSurfaceEndAccessOnThread();
//
// KMSurfaceAccessScope does the same with RAII. Access nests on one thread; while one thread holds it,
// another waits (KMPlatformSettings::accessWaitMilliseconds at most) and is then refused.

#include "KMTypes.h"

// Answers whether the calling thread got the access. A refusal writes a "*** KMAPI warning: " line; the
// caller must then render nothing and must not call KMSurfaceEndAccessOnThread.
[[nodiscard]] bool KMSurfaceBeginAccessOnThread();
// Ends one level of access taken by this thread. Ending an access the thread does not hold is a misuse
// that is logged and otherwise ignored.
void KMSurfaceEndAccessOnThread();
// Whether the calling thread holds the access now.
bool KMSurfaceThreadHasAccess();

// A new pool on top of the calling thread's pool stack.
KMPoolRef KMPoolCreateForThread();
// The top pool of the calling thread's stack, or null.
KMPoolRef KMPoolCurrentForThread();
// Drains the pool (one release per autoreleased object) and removes it from the stack; pools above it
// on the stack are drained first. Releasing null is allowed.
void KMPoolRelease(KMPoolRef pool);

// Hands one reference of `object` to the pool: the object lives until the pool is released. With a
// null pool the object is kept alive for the life of the process and a warning is logged. Each
// overload returns its argument.
KMPixelBufferRef KMPoolAutorelease(KMPoolRef pool, KMPixelBufferRef object);
KMSurfaceRef KMPoolAutorelease(KMPoolRef pool, KMSurfaceRef object);
KMTextureArrayRef KMPoolAutorelease(KMPoolRef pool, KMTextureArrayRef object);
KMDrawContextRef KMPoolAutorelease(KMPoolRef pool, KMDrawContextRef object);
KMShaderRef KMPoolAutorelease(KMPoolRef pool, KMShaderRef object);
KMTransform3DRef KMPoolAutorelease(KMPoolRef pool, KMTransform3DRef object);

// Number of objects the pool holds (diagnostics and tests).
size_t KMPoolGetObjectCount(KMPoolRef pool);
