#pragma once

#include "ZWError.h"

#include <QList>
#include <QString>
#include <optional>

// One top-level definition of a script: an assignment ("this.describePlugin = function …"), a
// variable declaration with a value, or a function or class declaration.
struct ZWJSTopLevelObject {
    // The left-hand side without spaces, member texts written with dots where they can be
    // ("this.__pluginPackageId", "this.init", "describePlugin").
    QString identifier;
    // What the body is: "string", "number", "boolean", "null", "function", "class", "object",
    // "array" or "expression".
    QString type;
    // The value for a text literal (quotes and escapes removed); the source text otherwise.
    QString body;
    int line = 0; // 1-based line where the definition starts
};

// Reads the top-level definitions of a script without running it: plug-in scripts are lists of
// such definitions, and the host reads some of them (the package identifier) as data.
class ZWJSTopLevelObjectParser {
public:
    // The definitions in the order they appear, or none when the text is not valid script; the
    // error is then kQBTScriptedPluginErrorDomain, code 1, "Could not parse JavaScript definition: …"
    // with the engine's message and line. Statements that define nothing are passed over. Safe on
    // any thread.
    static std::optional<QList<ZWJSTopLevelObject>> parseObjectBodiesFromString(const QString& text, ZWError* error);

    // Finds the definition of `identifier` (the last one when there are several, as the last
    // assignment is the one that holds) and fills its type and body. Answers whether there was one.
    static bool inParsedObjectBodies(const QList<ZWJSTopLevelObject>& bodies, QString* type, QString* body,
                                     const QString& identifier);

    // The identifier form used for comparisons: spaces removed, ["name"] written .name.
    static QString normalizedIdentifier(const QString& written);
};
