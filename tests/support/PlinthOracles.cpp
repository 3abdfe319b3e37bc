/*
 * Gtest assertions that check generated output with outside tools. Each helper writes its input to
 * a temporary or given folder, runs a compiler, validator or Node script through PlinthRunTool,
 * and turns a failed run into an AssertionFailure. That failure carries the tool's exit code,
 * output and errors, and for most helpers the input too. PlinthRunTool is where every process here
 * starts: it finds the program, feeds standard input, applies a time-out and records whether the
 * program started at all. A missing tool or npm package becomes a failure that points at the
 * install script.
 */
#include "PlinthOracles.h"

#include "PlinthTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef PLINTH_TEST_SOURCE_DIR
// Without the build's definition, the folders resolve under "/support/…", where the package checks
// then report the npm packages as missing.
#define PLINTH_TEST_SOURCE_DIR ""
#endif

namespace {

// Appended to every message about a missing tool, package or file.
const char* const kInstallHint = "run scripts/install-deps.sh, which installs it";

QString xcodeParserFolder()
{
    return QStringLiteral(PLINTH_TEST_SOURCE_DIR "/support/xcode-parser");
}

QString webOracleFolder()
{
    return QStringLiteral(PLINTH_TEST_SOURCE_DIR "/support/web-oracle");
}

// Runs the web oracle's script on `text` with the arguments before the file; the JSON it prints.
::testing::AssertionResult runWebOracle(const QStringList& arguments, const QString& text, const QString& what,
                                        QJsonObject* answer);

// Creates the parent folders first, which Java sources with package subfolders need. It gives true
// only when every byte was written; an empty array counts as written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

::testing::AssertionResult failure(const QString& what, const QString& details)
{
    return ::testing::AssertionFailure() << what.toStdString() << "\n" << details.toStdString();
}

::testing::AssertionResult fromRun(const PlinthToolRun& run, const QString& what, const QString& subject = {})
{
    // On success the subject is ignored. On failure it follows the run's description under a "---
    // input:" heading.
    if (run.succeeded())
        return ::testing::AssertionSuccess();
    return failure(what, run.describe() + (subject.isEmpty() ? QString() : QStringLiteral("\n--- input:\n") + subject));
}

} // namespace

QString PlinthToolRun::describe() const
{
    // A run that never started has no exit code or streams, only the reason it did not start.
    if (!started)
        return problem;
    QString text = QStringLiteral("exit code %1").arg(exitCode);
    if (!output.isEmpty())
        text += QStringLiteral("\n--- output:\n") + QString::fromUtf8(output);
    if (!errors.isEmpty())
        text += QStringLiteral("\n--- errors:\n") + QString::fromUtf8(errors);
    return text;
}

PlinthToolRun PlinthRunTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
                            const QByteArray& input, int timeoutMs)
{
    PlinthToolRun run;
    // A program name containing '/' is used as a path. Any other name is searched on PATH, and
    // findExecutable gives an empty string when nothing is found.
    const QString executable =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable()) {
        // `started` stays false, so describe() reports just this message.
        run.problem = QStringLiteral("%1 is missing: %2").arg(program, QLatin1String(kInstallHint));
        return run;
    }
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // Arguments go to the program as a list without a shell, so spaces inside them need no
    // quoting.
    process.start(executable, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        run.problem = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return run;
    }
    run.started = true;
    // The write channel is closed even with no input, so a tool that reads standard input sees its
    // end instead of waiting out the time-out.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // The same time-out applies to starting and to finishing. On expiry the process is killed and
    // reaped, and its streams are not collected.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.errors = "did not finish in time";
        return run;
    }
    run.output = process.readAllStandardOutput();
    run.errors += process.readAllStandardError();
    // A crash is reported as -1, so it can never pass for a normal exit with code 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// --- source code

::testing::AssertionResult PlinthObjectiveCCompiles(const QString& source, const QStringList& extraArguments)
{
    // The folder and the file are deleted when the function returns, after clang has run.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Generated.m"));
    if (!writeFile(file, source.toUtf8()))
        return failure(QStringLiteral("cannot write %1").arg(file), {});
    // A syntax-only check for an arm64 iOS 13 target with ARC and blocks. Every warning fails it,
    // and the stubs folder is on the include path.
    QStringList arguments = {QStringLiteral("-target"), QStringLiteral("arm64-apple-ios13.0"),
                             QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                             QStringLiteral("-fobjc-arc"), QStringLiteral("-fblocks"), QStringLiteral("-Wall"),
                             QStringLiteral("-Werror"), QStringLiteral("-I"), PlinthStubPath()};
    // Caller arguments come after the defaults and before the file.
    arguments += extraArguments;
    arguments.append(file);
    return fromRun(PlinthRunTool(QStringLiteral("clang"), arguments), QStringLiteral("clang rejects the Objective-C code"),
                   source);
}

namespace {

// A C syntax pass of `compiler` with the language standard given, the stubs and the pkg-config packages'
// flags on the include path.
::testing::AssertionResult cCompilesWith(const QString& compiler, const QString& standard, const QString& source,
                                         const QStringList& pkgConfigPackages, const QStringList& extraArguments)
{
    QStringList arguments = {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("c"),
                             QStringLiteral("-std=") + standard, QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                             QStringLiteral("-I"), PlinthStubPath()};
    if (!pkgConfigPackages.isEmpty()) {
        // pkg-config prints the flags on one line. That line is split on spaces and each piece
        // trimmed, so "-I/a -I/b\n" becomes "-I/a" and "-I/b".
        const PlinthToolRun flags =
            PlinthRunTool(QStringLiteral("pkg-config"), QStringList{QStringLiteral("--cflags")} + pkgConfigPackages);
        // An unknown package fails before anything is compiled.
        if (!flags.succeeded())
            return failure(QStringLiteral("pkg-config knows no %1 (%2)")
                               .arg(pkgConfigPackages.join(QLatin1Char(' ')), QLatin1String(kInstallHint)),
                           flags.describe());
        arguments += QString::fromUtf8(flags.output).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& argument : arguments)
            argument = argument.trimmed();
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("generated.c"));
    if (!writeFile(file, source.toUtf8()))
        return failure(QStringLiteral("cannot write %1").arg(file), {});
    arguments += extraArguments;
    arguments.append(file);
    return fromRun(PlinthRunTool(compiler, arguments), QStringLiteral("%1 rejects the C code").arg(compiler), source);
}

} // namespace

::testing::AssertionResult PlinthCCompiles(const QString& source, const QStringList& pkgConfigPackages,
                                           const QStringList& extraArguments)
{
    return cCompilesWith(QStringLiteral("clang"), QStringLiteral("c99"), source, pkgConfigPackages, extraArguments);
}

::testing::AssertionResult PlinthTizenCCompiles(const QString& source)
{
    // gcc with GNU C99 and the elementary flags. The stub header is forced in before the source by
    // -include, so the code needs no include of its own.
    return cCompilesWith(QStringLiteral("gcc"), QStringLiteral("gnu99"), source, {QStringLiteral("elementary")},
                         {QStringLiteral("-include"), PlinthStubPath(QStringLiteral("tizen/PlinthTizenApp.h"))});
}

::testing::AssertionResult PlinthJavaCompiles(const QString& folder, const QMap<QString, QString>& sources)
{
    // Files go to "<folder>/src/<key>", and a key may hold package subfolders. The folder belongs
    // to the caller, so the compiled classes stay for PlinthRunJava.
    QStringList files;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString path = folder + QStringLiteral("/src/") + it.key();
        if (!writeFile(path, it.value().toUtf8()))
            return failure(QStringLiteral("cannot write %1").arg(path), {});
        files.append(path);
    }
    // Classes are written to "<folder>/classes". The source path joins the written sources and the
    // stubs with ':', so stub classes are compiled on demand.
    const QStringList arguments = QStringList{QStringLiteral("-nowarn"),
                                              QStringLiteral("-encoding"),
                                              QStringLiteral("UTF-8"),
                                              QStringLiteral("-d"),
                                              folder + QStringLiteral("/classes"),
                                              QStringLiteral("-sourcepath"),
                                              folder + QStringLiteral("/src:") + PlinthStubPath()} +
                                  files;
    // The failure listing shows each source under a "--- name" line.
    QString listing;
    for (auto it = sources.begin(); it != sources.end(); ++it)
        listing += QStringLiteral("--- %1\n%2\n").arg(it.key(), it.value());
    return fromRun(PlinthRunTool(QStringLiteral("javac"), arguments), QStringLiteral("javac rejects the Java code"),
                   listing);
}

// Expects PlinthJavaCompiles to have filled "<folder>/classes" first.
PlinthToolRun PlinthRunJava(const QString& folder, const QString& mainClass, const QStringList& arguments)
{
    return PlinthRunTool(QStringLiteral("java"),
                         QStringList{QStringLiteral("-cp"), folder + QStringLiteral("/classes"), mainClass} + arguments);
}

// --- XML and property lists

namespace {

PlinthToolRun runXmllint(const QString& path, const QString& dtdPath)
{
    // --noout suppresses echoing the document, and --nonet forbids network access for the DTD.
    QStringList arguments = {QStringLiteral("--noout"), QStringLiteral("--nonet")};
    if (!dtdPath.isEmpty())
        arguments += {QStringLiteral("--dtdvalid"), dtdPath};
    arguments.append(path);
    // The catalog maps the property lists' public identifier to our DTD, so nothing is fetched.
    qputenv("XML_CATALOG_FILES", QFile::encodeName(PlinthStubPath(QStringLiteral("plist/catalog.xml"))));
    return PlinthRunTool(QStringLiteral("xmllint"), arguments);
}

} // namespace

::testing::AssertionResult PlinthXMLIsWellFormed(const QByteArray& xml, const QString& dtdPath)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("document.xml"));
    if (!writeFile(file, xml))
        return failure(QStringLiteral("cannot write %1").arg(file), {});
    return fromRun(runXmllint(file, dtdPath), QStringLiteral("xmllint rejects the XML"), QString::fromUtf8(xml));
}

::testing::AssertionResult PlinthPropertyListParses(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read %1").arg(path), {});
    // Binary property lists begin with the bytes "bplist".
    const bool binary = file.peek(6) == "bplist";
    file.close();

    QTemporaryDir folder;
    // Named for the other format, which the conversion is expected to produce.
    const QString converted = folder.filePath(binary ? QStringLiteral("converted.xml") : QStringLiteral("converted.bin"));
    const QString dtd = PlinthStubPath(QStringLiteral("plist/plist.dtd"));
    // XML input is checked against the DTD before conversion, and binary input after, on its XML
    // conversion. Either way the list's structure is checked against the DTD.
    if (!binary) {
        const PlinthToolRun xmllint = runXmllint(path, dtd);
        if (!xmllint.succeeded())
            return failure(QStringLiteral("%1 is not a valid XML property list").arg(path), xmllint.describe());
    }
    // plistutil answers 0 even when it fails; a failure shows as a message and no output file.
    const PlinthToolRun plistutil = PlinthRunTool(
        QStringLiteral("plistutil"), {QStringLiteral("-i"), path, QStringLiteral("-o"), converted});
    const bool convertedOK = plistutil.succeeded() && QFileInfo::exists(converted) && !plistutil.errors.contains("ERROR") &&
                             !plistutil.output.contains("ERROR");
    if (!convertedOK)
        return failure(QStringLiteral("plistutil cannot read %1").arg(path), plistutil.describe());
    if (binary) {
        const PlinthToolRun xmllint = runXmllint(converted, dtd);
        if (!xmllint.succeeded())
            return failure(QStringLiteral("%1 does not convert to a valid XML property list").arg(path),
                           xmllint.describe());
    }
    return ::testing::AssertionSuccess();
}

// --- Android

QString PlinthAndroidFrameworkResPath()
{
    return QStringLiteral("/usr/share/android-framework-res/framework-res.apk");
}

::testing::AssertionResult PlinthAaptPackages(const QString& manifestPath, const QStringList& resourceFolders,
                                              const QStringList& extraArguments, const QString& packagePath)
{
    // Checked before running aapt, so the failure names the missing file and the install script.
    if (!QFileInfo::exists(PlinthAndroidFrameworkResPath()))
        return failure(QStringLiteral("%1 is missing: %2")
                           .arg(PlinthAndroidFrameworkResPath(), QLatin1String(kInstallHint)),
                       {});
    QTemporaryDir folder;
    // -f lets aapt overwrite an existing package. Without `packagePath`, the package goes to the
    // temporary folder and is deleted on return.
    QStringList arguments = {QStringLiteral("package"), QStringLiteral("-f"), QStringLiteral("-M"), manifestPath,
                             QStringLiteral("-I"), PlinthAndroidFrameworkResPath(), QStringLiteral("-F"),
                             packagePath.isEmpty() ? folder.filePath(QStringLiteral("package.apk")) : packagePath};
    // The overlay flag is added only when more than one resource folder is given.
    if (resourceFolders.size() > 1)
        arguments.append(QStringLiteral("--auto-add-overlay"));
    for (const QString& resources : resourceFolders)
        arguments += {QStringLiteral("-S"), resources};
    arguments += extraArguments;
    return fromRun(PlinthRunTool(QStringLiteral("aapt"), arguments),
                   QStringLiteral("aapt cannot package %1").arg(manifestPath));
}

// --- Xcode

::testing::AssertionResult PlinthPbxprojParses(const QString& pbxprojPath, QJsonObject* parsed)
{
    const QString script = xcodeParserFolder() + QStringLiteral("/parse-pbxproj.js");
    // The npm package is detected by its package.json before node is run.
    if (!QFileInfo::exists(xcodeParserFolder() + QStringLiteral("/node_modules/xcode/package.json")))
        return failure(QStringLiteral("the npm package xcode is missing: %1").arg(QLatin1String(kInstallHint)), {});
    const PlinthToolRun node = PlinthRunTool(QStringLiteral("node"), {script, pbxprojPath});
    if (!node.succeeded())
        return failure(QStringLiteral("the xcode package cannot parse %1").arg(pbxprojPath), node.describe());
    QJsonParseError jsonError;
    // All of node's standard output must be one JSON object. Anything else the script prints there
    // makes this check fail.
    const QJsonDocument document = QJsonDocument::fromJson(node.output, &jsonError);
    if (!document.isObject())
        return failure(QStringLiteral("the parser's answer is not JSON"), jsonError.errorString());
    if (parsed)
        *parsed = document.object();
    return ::testing::AssertionSuccess();
}

// --- web code

namespace {

::testing::AssertionResult runWebOracle(const QStringList& arguments, const QString& text, const QString& what,
                                        QJsonObject* answer)
{
    // Checks the three packages the script needs, and stops at the first one that is missing.
    for (const char* package : {"acorn", "acorn-jsx", "css-tree"}) {
        if (!QFileInfo::exists(webOracleFolder() + QStringLiteral("/node_modules/%1/package.json").arg(QLatin1String(package))))
            return failure(QStringLiteral("the npm package %1 is missing: %2").arg(QLatin1String(package), QLatin1String(kInstallHint)),
                           {});
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("fragment.txt"));
    if (!writeFile(file, text.toUtf8()))
        return failure(QStringLiteral("cannot write %1").arg(file), {});
    const PlinthToolRun node =
        PlinthRunTool(QStringLiteral("node"), QStringList{webOracleFolder() + QStringLiteral("/parse-web.js")} + arguments + QStringList{file});
    if (!node.succeeded())
        return failure(what, node.describe());
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(node.output, &jsonError);
    if (!document.isObject())
        return failure(QStringLiteral("the web oracle's answer is not JSON"), jsonError.errorString());
    if (answer)
        *answer = document.object();
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult PlinthJavaScriptParses(const QString& text, PlinthJavaScriptHarness harness, QStringList* strings)
{
    QString name;
    // Each harness maps to the mode name passed after "js"; an unlisted value leaves the name
    // empty.
    switch (harness) {
    case PlinthJavaScriptHarness::ClassMethods:
        name = QStringLiteral("method");
        break;
    case PlinthJavaScriptHarness::JSXAttributes:
        name = QStringLiteral("attribute");
        break;
    case PlinthJavaScriptHarness::Expression:
        name = QStringLiteral("expression");
        break;
    case PlinthJavaScriptHarness::Statements:
        name = QStringLiteral("statements");
        break;
    }
    QJsonObject answer;
    ::testing::AssertionResult result =
        runWebOracle({QStringLiteral("js"), name}, text, QStringLiteral("acorn rejects the JavaScript"), &answer);
    // `strings` is filled only on success and cleared first, so no entries from an earlier call
    // remain. A missing "strings" field gives an empty list.
    if (result && strings) {
        strings->clear();
        for (const QJsonValue& value : answer.value(QStringLiteral("strings")).toArray())
            strings->append(value.toString());
    }
    return result;
}

::testing::AssertionResult PlinthCSSParses(const QString& text)
{
    // Only acceptance matters here, so the script's answer is not kept.
    return runWebOracle({QStringLiteral("css")}, text, QStringLiteral("css-tree rejects the style sheet"), nullptr);
}
