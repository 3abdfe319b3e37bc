#pragma once

#include <QString>

// Errors of the script layer. A failed evaluation or call answers a ZWError whose domain tells a
// script that did not compile from one that failed while running; its user info holds the line
// (kZWJSErrorLineKey, 1-based, absent when unknown) and the thrown value (kZWJSErrorObjectKey, a
// ZWJSValue). The description is the script's own error text followed by " (on line N)" when the
// line is known.
extern const QString kZWJSCompileErrorDomain; // "ZWJSCompile"
extern const QString kZWJSRuntimeErrorDomain; // "ZWJSRuntime"
extern const QString kZWJSErrorLineKey;       // "line"
extern const QString kZWJSErrorObjectKey;     // "object"

enum ZWJSErrorCode {
    ZWJSErrorSyntax = 1,          // compile domain: the text is not valid script
    ZWJSErrorInvalidName = 2,     // compile domain: a function or parameter name is not an identifier
    ZWJSErrorException = 10,      // runtime domain: the script threw
    ZWJSErrorInterrupted = 11,    // runtime domain: the run went over the interpreter's time limit
    ZWJSErrorUnavailable = 12,    // runtime domain: the interpreter was cleared or is gone
    ZWJSErrorWrongThread = 13,    // runtime domain: called from a thread other than the script thread
    ZWJSErrorNotCallable = 14,    // runtime domain: the value called is not a function
    ZWJSErrorNotConstructor = 15, // runtime domain: no global constructor of that name
};

// Kinds of error a host operation can throw back into the calling script.
enum class ZWJSErrorKind { Error, TypeError, RangeError, ReferenceError, SyntaxError };
