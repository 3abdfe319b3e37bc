#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Outside tools that judge generated output in tests: compilers for generated source code, XML and
// property-list checkers, Android's resource packager and a parser of Xcode project files. Every check
// answers a gtest assertion result whose message holds the tool's output; a tool that is missing fails
// its check with a hint to run scripts/install-deps.sh (nothing is downloaded while tests run).
//
//   EXPECT_TRUE(PlinthObjectiveCCompiles(code));

// One run of an outside tool.
struct PlinthToolRun {
    bool started = false;  // false: the tool is missing or could not be started (see problem)
    int exitCode = -1;     // -1 when it crashed or did not finish
    QByteArray output;     // standard output
    QByteArray errors;     // standard error
    QString problem;       // why it could not run, with the hint

    bool succeeded() const { return started && exitCode == 0; }
    // The command's outcome and output, for failure messages.
    QString describe() const;
};

// Runs `program` (a name looked up on PATH, or a path) with the arguments, in `workingFolder` when given,
// with `input` on standard input. Gives up after `timeoutMs`.
PlinthToolRun PlinthRunTool(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                            const QByteArray& input = {}, int timeoutMs = 120000);

// --- source code

// Objective-C for iOS through clang's syntax pass (-target arm64-apple-ios13.0, ARC, blocks, -Wall -Werror)
// with the stub SDK headers of tests/stubs (<UIKit/UIKit.h>, <Foundation/Foundation.h>,
// <CoreGraphics/CoreGraphics.h>) on the include path.
::testing::AssertionResult PlinthObjectiveCCompiles(const QString& source, const QStringList& extraArguments = {});
// C through clang's syntax pass (-std=c99 -Wall -Werror, stubs on the include path), with the compile flags
// of the pkg-config packages named (Tizen's EFL headers: "elementary").
::testing::AssertionResult PlinthCCompiles(const QString& source, const QStringList& pkgConfigPackages = {},
                                           const QStringList& extraArguments = {});
// Tizen wearable C through gcc's syntax pass (-std=gnu99, as the EFL headers need, -Wall -Werror) with
// the EFL headers ("elementary") and the stub of what the generated project declares for its screens
// (tests/stubs/tizen/PlinthTizenApp.h: dlog_print, LOG_TAG, IMAGES_DIR) included first.
::testing::AssertionResult PlinthTizenCCompiles(const QString& source);

// Java: writes `sources` (path below the source root, "generated/View.java" → text) into
// "<folder>/src" and compiles them with javac against the stub classes of tests/stubs (android.graphics …)
// into "<folder>/classes".
::testing::AssertionResult PlinthJavaCompiles(const QString& folder, const QMap<QString, QString>& sources);
// Runs the main method of a class compiled by PlinthJavaCompiles into the same folder.
PlinthToolRun PlinthRunJava(const QString& folder, const QString& mainClass, const QStringList& arguments = {});

// --- XML and property lists

// Well-formed XML (xmllint --noout --nonet); with `dtdPath`, also valid against that DTD.
::testing::AssertionResult PlinthXMLIsWellFormed(const QByteArray& xml, const QString& dtdPath = {});
// A property list file that the platform would read: an XML one is well-formed and valid against the
// property-list structure (tests/stubs/plist/plist.dtd: a dictionary alternates keys and values) and both
// kinds convert with plistutil (to binary, or a binary one to valid XML).
::testing::AssertionResult PlinthPropertyListParses(const QString& path);

// --- Android

// Debian's framework resources (android-framework-res), against which aapt links.
QString PlinthAndroidFrameworkResPath();
// `aapt package` of the manifest and resource folders (in order, overlays allowed) against the framework
// resources, writing an APK into a temporary folder, or to `packagePath` when given (to look into it with
// `aapt dump`). Fails on every error aapt reports.
::testing::AssertionResult PlinthAaptPackages(const QString& manifestPath, const QStringList& resourceFolders,
                                              const QStringList& extraArguments = {}, const QString& packagePath = {});

// --- Xcode

// An Xcode project file (project.pbxproj) parsed by the npm package "xcode" (tests/support/xcode-parser,
// installed by scripts/install-deps.sh). On success `parsed` (when given) receives the parsed file:
// {"headComment": …, "project": {"archiveVersion", "objectVersion", "objects" {id → object, "<id>_comment"
// → comment}, "rootObject"}}.
::testing::AssertionResult PlinthPbxprojParses(const QString& pbxprojPath, QJsonObject* parsed = nullptr);

// --- web code

// Where a fragment of generated JavaScript stands, so that the smallest harness around it makes a complete
// program: a class member ("onClick_x = (ev) => { … }") inside `class Screen { … }`; JSX attributes
// ("onClick={this.onClick_x} ") inside `<div …/>;`; an expression inside `(…);`; statements inside
// `function f() { … }`.
enum class PlinthJavaScriptHarness { ClassMethods, JSXAttributes, Expression, Statements };

// The fragment in its harness parsed by acorn (ECMAScript 2022, module) with acorn-jsx
// (tests/support/web-oracle, installed by scripts/install-deps.sh). On success `strings` (when given)
// receives the value of every string literal of the fragment, in source order, as the parser reads it.
::testing::AssertionResult PlinthJavaScriptParses(const QString& text, PlinthJavaScriptHarness harness,
                                                  QStringList* strings = nullptr);
// A style sheet parsed by css-tree with no error reported, every block closed once, and every declaration
// and at-rule prelude matched by css-tree's lexer.
::testing::AssertionResult PlinthCSSParses(const QString& text);
