/*
 * Defines the shared error domains and user-info keys that script-layer errors are compared and
 * read by.
 */
#include "ZWJSErrors.h"

const QString kZWJSCompileErrorDomain = QStringLiteral("ZWJSCompile");
const QString kZWJSRuntimeErrorDomain = QStringLiteral("ZWJSRuntime");
const QString kZWJSErrorLineKey = QStringLiteral("line");
const QString kZWJSErrorObjectKey = QStringLiteral("object");
