#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <plist/plist.h>

// The two property-list file formats, with the platform's numbers.
enum class ZWPropertyListFormat { XML = 100, Binary = 200 };

// Plain property lists read and written as QVariant values, over libplist.
//
// Reading gives QVariantMap for dictionaries, QVariantList for arrays, QString, qlonglong, double,
// bool, QByteArray and QDateTime (UTC); a keyed-archive reference reads as {"CF$UID": n}. Writing
// takes the same types (also QStringList, QVariantHash and the other integer types); dictionary keys
// are written sorted, so equal values give equal bytes.
//
// Input is untrusted: data larger than libplist can take, containers nested deeper than
// kMaxNestingDepth, dictionaries of more than kMaxDictionaryEntries keys (libplist checks each key
// against all before it), malformed binary tables, binary lists whose shared objects would expand
// far beyond the file's size, and parse failures are refused with an error instead of reaching the
// parser.
class ZWPropertyList {
public:
    static constexpr int kMaxNestingDepth = 512;
    static constexpr int kMaxDictionaryEntries = 4096;

    enum ErrorCode {
        ReadCorruptError = 3840,  // not a property list, or one we refuse to read
        WriteInvalidError = 3851, // a value that the chosen format cannot hold
        FileReadError = 260,
        FileWriteError = 512,
    };

    static QVariant propertyListFromData(const QByteArray& data, ZWPropertyListFormat* format = nullptr,
                                         ZWError* error = nullptr);
    static QByteArray dataFromPropertyList(const QVariant& value, ZWPropertyListFormat format,
                                           ZWError* error = nullptr);
    static QVariant propertyListFromFile(const QString& path, ZWPropertyListFormat* format = nullptr,
                                         ZWError* error = nullptr);
    // Written atomically: the old file stays as it was when writing fails.
    static bool writePropertyListToFile(const QVariant& value, const QString& path, ZWPropertyListFormat format,
                                        ZWError* error = nullptr);

    // --- libplist level, shared with the keyed archivers
    // Parses `data` (XML or binary, found from its first bytes) after the checks above; the caller
    // frees the answer with plist_free. Null with `error` filled on failure.
    static plist_t parse(const QByteArray& data, ZWPropertyListFormat* format, ZWError* error);
    static QByteArray serialize(plist_t root, ZWPropertyListFormat format);
    // Calls `visit` with every item of an array node in order (libplist finds an item by its index
    // only by walking the array, so loops over indexes take quadratic time).
    static void forEachArrayItem(plist_t array, const std::function<void(plist_t)>& visit);
    // The value of a boolean, integer, real, string, data or date node; an invalid value for others.
    static QVariant scalarFromNode(plist_t node);

    // Whether the text reads back unchanged from an XML property list by any reader: XML 1.0 has no
    // way to carry control characters other than tab, line feed and carriage return, nor U+FFFE and
    // U+FFFF, and XML readers turn a carriage return into a line feed. With
    // `allowCarriageReturn` a carriage return counts as safe (readers that keep it get it back).
    static bool isXMLSafe(const QString& text, bool allowCarriageReturn = false);
    static bool isXMLSafe(const char* utf8, size_t length, bool allowCarriageReturn = false);

    // Seconds between 1970-01-01 and 2001-01-01, the property lists' reference date.
    static constexpr qint64 kReferenceDateOffsetSeconds = 978307200;
};
