#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <memory>

class GlyvexTree;
class ZWKeyedUnarchiverDelegate;

// Errors of effect trees and their files.
extern const QString kGlyvexErrorDomain; // "GlyvexErrorDomain"
enum : int {
    kGlyvexErrorMalformed = 1,          // not well-formed XML, or not a ".torvix" file
    kGlyvexErrorUnsupportedVersion = 2, // a format version this program does not read
    kGlyvexErrorUnknownNodeKind = 3,    // a node kind nobody registered ("kind" in the user info)
    kGlyvexErrorCycle = 4,              // connections that feed a node's result back into itself
    kGlyvexErrorBadReference = 5,       // a connection to a node, input or output that does not exist
    kGlyvexErrorBadValue = 6,           // a parameter or metadata value out of form or range
    kGlyvexErrorTooLarge = 7,           // beyond the size limits below
    kGlyvexErrorFileIO = 8,             // a file that cannot be read or written
    kGlyvexErrorNoTree = 9,             // nothing to write
};

// The ".torvix" file format (docs/torvix-format.md): reads and writes effect trees.
class GlyvexTorvixFormat {
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMaxNodes = 4096;
    static constexpr int kMaxAttributes = 64; // in one element

    // The tree of a whole file, or none with `error` filled.
    static std::shared_ptr<GlyvexTree> readTree(const QByteArray& data, ZWKeyedUnarchiverDelegate* delegate,
                                                ZWError* error, QString* name = nullptr);
    // The file of a tree, with `name` (none: not written) on the root element; empty with `error`
    // filled when the metadata holds values the format cannot carry.
    static QByteArray writeTree(const GlyvexTree& tree, const QString& name, ZWError* error);
};
