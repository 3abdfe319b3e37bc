#pragma once

#include <QString>

// Paths of the test data folders (set by CTest; fall back to the source tree).
QString PlinthFixturePath(const QString& relative = {});
QString PlinthGoldenPath(const QString& relative = {});
QString PlinthStubPath(const QString& relative = {});

// Compares `actual` with the golden file `relative`. With PLINTH_UPDATE_GOLDEN=1 in the environment
// the golden file is rewritten instead. Returns an empty string when they match, else a message.
QString PlinthCompareGolden(const QString& relative, const QByteArray& actual);

// Checks with `node --check` that `body` parses as the body of a JavaScript function of the given
// parameters. Returns an empty string when it does, else the tool's complaint.
QString PlinthCheckJavaScriptFunctionBody(const QString& body, const QString& parameters = QStringLiteral("ctx"));

// Points fontconfig at the project's own configuration so text renders alike everywhere.
void PlinthTestUseProjectFonts();
