#pragma once

// Request maps, UTF-16 strings, files on UTF-16 paths and random numbers.

#include "KMTypes.h"

#include <cstdio>

class QString;

// --- request maps: string keys to UTF-8 text, doubles, integers or booleans
KMMapRef KMMapCreateMutable();
void KMMapDestroy(KMMapRef map);
void KMMapSetUTF8(KMMapRef map, const char* key, const char* value);
void KMMapSetDouble(KMMapRef map, const char* key, double value);
void KMMapSetInt64(KMMapRef map, const char* key, int64_t value);
void KMMapSetBool(KMMapRef map, const char* key, bool value);
bool KMMapContainsKey(KMMapRef map, const char* key);
// The UTF-8 text under `key`, or null (borrowed; valid until the entry changes).
const char* KMMapGetUTF8(KMMapRef map, const char* key);
// The number under `key` (text is not converted); `fallback` when absent.
double KMMapGetDouble(KMMapRef map, const char* key, double fallback);
int64_t KMMapGetInt64(KMMapRef map, const char* key, int64_t fallback);
bool KMMapGetBool(KMMapRef map, const char* key, bool fallback);

// --- UTF-16 text
// A zero-terminated UTF-16 copy of `text` from KMMemAlloc; its length (without the terminator) in
// *length when given. Freed with KMStrUnibufferDestroy.
char16_t* KMStrCopyUTF16FromNSString(const QString& text, size_t* length);
void KMStrUnibufferDestroy(char16_t* buffer);
// The QString of a UTF-16 path as the layer's file functions read it.
QString KMStrStringFromUTF16(const char16_t* text, size_t length);

// --- files on UTF-16 paths, otherwise as the C library's functions of the same shape
FILE* KMOpenFileForReadingWithUnipath(const char16_t* path, size_t length);
FILE* KMOpenFileForWritingWithUnipath(const char16_t* path, size_t length);
size_t _km_fread(void* buffer, size_t size, size_t count, FILE* file);
size_t _km_fwrite(const void* buffer, size_t size, size_t count, FILE* file);
int _km_fseek64(FILE* file, int64_t offset, int whence);
int _km_fclose(FILE* file);

// --- random numbers
// Uniform integers drawn from seedable generators (xoshiro256**), the same sequence on every platform
// for the same seed. Both bounds are included; bounds given the wrong way round are swapped.
//
// The process generator behind KMRdUniform_i32 starts from a random seed; KMRdSetSeed pins it (and the
// seeds of states made later) so exports and tests are reproducible.
void KMRdSetSeed(uint64_t seed);
int32_t KMRdUniform_i32(int32_t low, int32_t high);
// A new state seeded from the process generator.
KMRdStateRef KMRdStateCreateSeeded();
KMRdStateRef KMRdStateCreateWithSeed(uint64_t seed);
int32_t KMRdUniform_s_i32(KMRdStateRef state, int32_t low, int32_t high);
void KMRdStateDestroy(KMRdStateRef state);
