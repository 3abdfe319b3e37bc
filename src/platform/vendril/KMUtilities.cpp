/*
 * Collects small services of the KM layer: a string-keyed map of typed values, UTF-16 string
 * copying, file access by UTF-16 path, and a random-number generator. The map stores one variant
 * per key; its getters convert among the number and boolean types and fall back when a key is
 * missing or holds text. File calls turn the UTF-16 path into a QString, then into the local 8-bit
 * encoding for fopen, and the _km_ wrappers accept a null FILE. Random numbers come either from a
 * process-wide state behind a mutex or from caller-owned states that take no lock.
 */
#include "KMUtilities.h"

#include "KMPrivate.h"

#include <QFile>
#include <QString>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <variant>

// --- maps

struct _KMMap {
    using Value = std::variant<std::string, double, int64_t, bool>;
    // Ordered by key, with one value per key whatever its type.
    std::map<std::string, Value> entries;
};

KMMapRef KMMapCreateMutable()
{
    return new _KMMap;
}

void KMMapDestroy(KMMapRef map)
{
    delete map;
}

void KMMapSetUTF8(KMMapRef map, const char* key, const char* value)
{
    // Setting replaces both the value and the type of an existing key; a null value is stored as
    // an empty string.
    if (map && key)
        map->entries[key] = std::string(value ? value : "");
}

void KMMapSetDouble(KMMapRef map, const char* key, double value)
{
    if (map && key)
        map->entries[key] = value;
}

void KMMapSetInt64(KMMapRef map, const char* key, int64_t value)
{
    if (map && key)
        map->entries[key] = value;
}

void KMMapSetBool(KMMapRef map, const char* key, bool value)
{
    if (map && key)
        map->entries[key] = value;
}

bool KMMapContainsKey(KMMapRef map, const char* key)
{
    return map && key && map->entries.count(key) != 0;
}

const char* KMMapGetUTF8(KMMapRef map, const char* key)
{
    if (!map || !key)
        return nullptr;
    auto it = map->entries.find(key);
    if (it == map->entries.end())
        return nullptr;
    // Answers a pointer into the map's own string, valid until that key is set again or the map is
    // destroyed; a non-text value answers null.
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? text->c_str() : nullptr;
}

double KMMapGetDouble(KMMapRef map, const char* key, double fallback)
{
    if (!map || !key)
        return fallback;
    auto it = map->entries.find(key);
    if (it == map->entries.end())
        return fallback;
    // Integers and booleans convert (true gives 1.0); only text falls back.
    if (const auto* d = std::get_if<double>(&it->second))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&it->second))
        return double(*i);
    if (const auto* b = std::get_if<bool>(&it->second))
        return *b ? 1.0 : 0.0;
    return fallback;
}

int64_t KMMapGetInt64(KMMapRef map, const char* key, int64_t fallback)
{
    if (!map || !key)
        return fallback;
    auto it = map->entries.find(key);
    if (it == map->entries.end())
        return fallback;
    if (const auto* i = std::get_if<int64_t>(&it->second))
        return *i;
    // A double is truncated toward zero, so 2.9 gives 2 and −2.9 gives −2.
    if (const auto* d = std::get_if<double>(&it->second))
        return int64_t(*d);
    if (const auto* b = std::get_if<bool>(&it->second))
        return *b ? 1 : 0;
    return fallback;
}

bool KMMapGetBool(KMMapRef map, const char* key, bool fallback)
{
    if (!map || !key)
        return fallback;
    auto it = map->entries.find(key);
    if (it == map->entries.end())
        return fallback;
    if (const auto* b = std::get_if<bool>(&it->second))
        return *b;
    // Any nonzero number counts as true.
    if (const auto* i = std::get_if<int64_t>(&it->second))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&it->second))
        return *d != 0;
    return fallback;
}

// --- UTF-16 text

char16_t* KMStrCopyUTF16FromNSString(const QString& text, size_t* length)
{
    const size_t n = size_t(text.size());
    // Allocates one extra unit for the terminating 0. The reported length counts code units
    // without it, and the buffer goes back through KMStrUnibufferDestroy.
    auto* buffer = static_cast<char16_t*>(KMMemAlloc((n + 1) * sizeof(char16_t)));
    std::memcpy(buffer, text.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
    if (length)
        *length = n;
    return buffer;
}

void KMStrUnibufferDestroy(char16_t* buffer)
{
    KMMemFree(buffer);
}

QString KMStrStringFromUTF16(const char16_t* text, size_t length)
{
    // A null pointer gives a null QString, which KMOpenFile then treats as empty.
    if (!text)
        return QString();
    return QString::fromUtf16(text, qsizetype(length));
}

// --- files

static FILE* KMOpenFile(const char16_t* path, size_t length, const char* mode)
{
    const QString file = KMStrStringFromUTF16(path, length);
    // An empty or null path opens nothing and answers null.
    if (file.isEmpty())
        return nullptr;
    return std::fopen(QFile::encodeName(file).constData(), mode);
}

FILE* KMOpenFileForReadingWithUnipath(const char16_t* path, size_t length)
{
    return KMOpenFile(path, length, "rb");
}

FILE* KMOpenFileForWritingWithUnipath(const char16_t* path, size_t length)
{
    return KMOpenFile(path, length, "wb");
}

size_t _km_fread(void* buffer, size_t size, size_t count, FILE* file)
{
    // For a null FILE, each wrapper answers the failure value of its C counterpart (0, -1 or EOF)
    // instead of calling it.
    return file ? std::fread(buffer, size, count, file) : 0;
}

size_t _km_fwrite(const void* buffer, size_t size, size_t count, FILE* file)
{
    return file ? std::fwrite(buffer, size, count, file) : 0;
}

int _km_fseek64(FILE* file, int64_t offset, int whence)
{
    // fseeko takes an off_t, so offsets beyond the range of long can be reached.
    return file ? fseeko(file, off_t(offset), whence) : -1;
}

int _km_fclose(FILE* file)
{
    return file ? std::fclose(file) : EOF;
}

// --- random numbers

struct _KMRdState {
    uint64_t s[4];
};

namespace {

uint64_t splitmix64(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void seedState(_KMRdState& state, uint64_t seed)
{
    // Each word takes the next splitmix64 output, which advances the local copy of seed; one
    // 64-bit seed thus expands into four words, and equal seeds give equal states.
    for (uint64_t& word : state.s)
        word = splitmix64(seed);
}

inline uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

uint64_t next(_KMRdState& state)
{
    uint64_t* s = state.s;
    // The output comes from s[1] before the update; the remaining steps mix the four words for the
    // next call.
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// Uniform in [low, high], both included, without bias.
int32_t uniform(_KMRdState& state, int32_t low, int32_t high)
{
    // Swapped bounds are accepted: (5, 2) draws from 2…5.
    if (low > high)
        std::swap(low, high);
    const uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1; // 1 … 2^32
    // Accepts values 0…limit, a count that is a whole multiple of span, and redraws the rest so
    // value % span has no bias. Example: span 3 gives limit UINT64_MAX − 1; span 2^32 gives
    // UINT64_MAX, so every draw is accepted.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
    uint64_t value;
    do {
        value = next(state);
    } while (value > limit);
    return int32_t(int64_t(low) + int64_t(value % span));
}

struct ProcessGenerator {
    std::mutex mutex;
    _KMRdState state;
    ProcessGenerator()
    {
        std::random_device device;
        // Mixes two random_device words with the steady clock's tick count.
        const uint64_t seed = (uint64_t(device()) << 32) ^ device() ^
                              uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        seedState(state, seed);
    }
};

ProcessGenerator& processGenerator()
{
    // The function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe.
    static ProcessGenerator generator;
    return generator;
}

} // namespace

void KMRdSetSeed(uint64_t seed)
{
    ProcessGenerator& generator = processGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    seedState(generator.state, seed);
}

int32_t KMRdUniform_i32(int32_t low, int32_t high)
{
    ProcessGenerator& generator = processGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    return uniform(generator.state, low, high);
}

KMRdStateRef KMRdStateCreateSeeded()
{
    ProcessGenerator& generator = processGenerator();
    uint64_t seed;
    {
        std::lock_guard<std::mutex> lock(generator.mutex);
        // Draws the new state's seed under the lock, then builds the state outside it; after
        // KMRdSetSeed, the sequence of seeded states repeats.
        seed = next(generator.state);
    }
    return KMRdStateCreateWithSeed(seed);
}

KMRdStateRef KMRdStateCreateWithSeed(uint64_t seed)
{
    auto* state = new _KMRdState;
    seedState(*state, seed);
    return state;
}

int32_t KMRdUniform_s_i32(KMRdStateRef state, int32_t low, int32_t high)
{
    // A null state falls back to the locked process generator. A non-null state is used without a
    // lock, so a state shared across threads needs the caller's own synchronisation.
    if (!state)
        return KMRdUniform_i32(low, high);
    return uniform(*state, low, high);
}

void KMRdStateDestroy(KMRdStateRef state)
{
    delete state;
}
