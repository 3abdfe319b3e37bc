#pragma once

#include "ZWFontConfiguration.h"

#include <QString>
#include <functional>
#include <optional>

// One pass over a project (an open, an export): while a pass lives, the font configuration's
// look-ups by name answer again what they found first, as a project names the same few fonts for
// each of its texts and each look-up asks fontconfig anew. What passes found is dropped when the
// last pass ends and whenever another configuration is put in use, so a font installed between
// passes is found by the next one.
class ZWFontLookupPass {
public:
    ZWFontLookupPass();
    ~ZWFontLookupPass();
    ZWFontLookupPass(const ZWFontLookupPass&) = delete;
    ZWFontLookupPass& operator=(const ZWFontLookupPass&) = delete;

    // The face for `key` found earlier in the living passes, else `find`'s answer (kept while a
    // pass lives).
    static std::optional<ZWFontFace> face(const QString& key, const std::function<std::optional<ZWFontFace>()>& find);
    // Drops what the passes found (the configuration changed).
    static void forget();
    // Whether a pass lives.
    static bool isActive();
};
