/*
 * Reads, checks and runs the one job of a batch launch, and ends the process with a status for
 * every outcome. readJob resolves the job file against the current directory, reads it under a
 * size cap and parses it with parseJob. It then checks that the project is a folder and that the
 * target does not lie inside it, and only after that installs the non-waiting prompter and the
 * window-controller factory. runJob, called later, installs the reading document factory, opens
 * the project through the document controller and starts the export through the project's window
 * controller. The export's completion prints the warnings report and then either the fatal line or
 * the success banner before ending the process.
 */
#include "QBTBatchMode.h"

#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindowController.h"
#include "ZWErrorText.h"
#include "ZWBatchPrompter.h"
#include "ZWJSON.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace {

// Resolves a relative path against the process's current directory and collapses "." and ".."
// segments; an absolute path is only cleaned. Example: "proj/../a.plinth" run from /work gives
// /work/a.plinth.
QString absoluteAgainstCurrentDirectory(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// Answers true only after every check passes, with `text` holding the file's bytes; each refusal
// fills `error` with the path attached.
bool readJobFile(const QString& path, QByteArray* text, ZWError* error)
{
    // Only a regular file is opened: a pipe or a device would block or never end.
    const QFileInfo info(path);
    // A path that does not exist passes this check and fails at open below, so the two cases carry
    // different error codes.
    if (info.exists() && !info.isFile())
        return ZWError::set(error, kZWFoundationErrorDomain, 256, QStringLiteral("The job file is not a regular file."),
                            {{QStringLiteral("path"), path}});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZWError::set(error, kZWFoundationErrorDomain, 260, file.errorString(), {{QStringLiteral("path"), path}});
    // Read one byte past the limit to tell a file at the limit from a larger one.
    *text = file.read(QBTBatchMode::kMaximumJobFileSize + 1);
    // Example: with the limit of 1 << 20 = 1048576 bytes, a file of exactly 1048576 bytes is
    // accepted, while a larger one reads 1048577 bytes and is refused.
    if (text->size() > QBTBatchMode::kMaximumJobFileSize)
        return ZWError::set(error, kZWFoundationErrorDomain, 27,
                            QStringLiteral("The job file is larger than %1 bytes.").arg(QBTBatchMode::kMaximumJobFileSize),
                            {{QStringLiteral("path"), path}});
    // Checked after the size test, so a short read cut off by an I/O error is not taken for a
    // complete file.
    if (file.error() != QFileDevice::NoError)
        return ZWError::set(error, kZWFoundationErrorDomain, 256, file.errorString(), {{QStringLiteral("path"), path}});
    return true;
}

// `path` with the links of the part of it that exists followed; the rest as written.
QString resolvedPath(const QString& path)
{
    // Walks up from the full path, moving each last component into `rest` until an ancestor
    // exists; canonicalFilePath answers empty for a path that does not exist.
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    while (true) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        const QFileInfo info(existing);
        // No ancestor exists or none is left to try, so the cleaned input is answered with no
        // links followed.
        if (info.fileName().isEmpty() || info.path() == existing)
            return QDir::cleanPath(path);
        rest.prepend(info.fileName());
        existing = info.path();
    }
}

} // namespace

// Both sides go through the same resolution, so a link in either one cannot hide containment. The
// appended "/" keeps a sibling such as /proj2 from counting as inside /proj.
bool QBTBatchMode::isInsideFolder(const QString& path, const QString& folder)
{
    const QString resolvedFolder = resolvedPath(folder);
    const QString resolved = resolvedPath(path);
    return resolved == resolvedFolder || resolved.startsWith(resolvedFolder + QLatin1Char('/'));
}

// Either output pointer may be null; that part of the failure is then not reported.
std::optional<QBTBatchJob> QBTBatchMode::parseJob(const QByteArray& text, const QString& jobPath, int* status,
                                                  QString* fatalLine)
{
    // Writes both outputs and yields the empty result, so every failure returns through one place.
    const auto fail = [&](int code, const QString& line) -> std::optional<QBTBatchJob> {
        if (status)
            *status = code;
        if (fatalLine)
            *fatalLine = line;
        return std::nullopt;
    };
    ZWError parseError;
    // Any text that is not JSON ends here as status 91.
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text, &parseError);
    if (!json)
        return fail(91, ZWFormat(QStringLiteral("** fatal: couldn't parse batch-json input at %@; error: %@"), jobPath,
                                 ZWErrorLogText(parseError)));
    // Answers a pointer to the member, or null when it is absent; it is only asked once the value
    // is known to be an object.
    const auto member = [&](const char* key) -> const nlohmann::ordered_json* {
        const auto it = json->find(key);
        return it == json->end() ? nullptr : &*it;
    };
    // A top-level array, string or number leaves all three pointers null and so falls to status
    // 92.
    const nlohmann::ordered_json* operation = json->is_object() ? member("operation") : nullptr;
    const nlohmann::ordered_json* source = json->is_object() ? member("sourceProject") : nullptr;
    const nlohmann::ordered_json* target = json->is_object() ? member("targetPath") : nullptr;
    // A "targetPath" that is present but not a string, JSON null included, is refused rather than
    // ignored; extra keys are ignored.
    if (!operation || !source || !operation->is_string() || !source->is_string() || (target && !target->is_string()))
        return fail(92, ZWFormat(QStringLiteral("** fatal: batch-json input is invalid format at %@, expected an object "
                                                "with keys 'operation' and 'sourceProject'"),
                                 jobPath));
    QBTBatchJob job;
    // The operation's capitalisation is kept here; createInBatchMode lower-cases it.
    job.operation = QString::fromStdString(operation->get<std::string>());
    job.inputDocumentPath = QString::fromStdString(source->get<std::string>());
    if (target)
        job.targetPath = QString::fromStdString(target->get<std::string>());
    return job;
}

// Keeps the low 8 bits, which is all a process status holds; a low byte of zero would read as
// success, so it becomes 1. Examples: 260 gives 4, 256 gives 1, -1 gives 255.
int QBTBatchMode::exitStatusForErrorCode(int code)
{
    const int status = code & 255;
    return status == 0 ? 1 : status;
}

QString QBTBatchMode::successBanner(const QString& path)
{
    // The rule is 79 asterisks; it frames the path above and below, with blank lines around each
    // part.
    const QString rule(79, QLatin1Char('*'));
    return QStringLiteral("\n\n%1\n\nThe project was successfully exported to:\n\n%2\n\n%1").arg(rule, path);
}

// Repeats are dropped and the first occurrence keeps its place; the count is of distinct warnings.
// Example: ["a", "b", "a"] gives "2 warnings:", then "• a" and "• b" on lines of their own.
QString QBTBatchMode::warningsReport(const QStringList& warnings)
{
    QStringList unique;
    for (const QString& warning : warnings) {
        if (!unique.contains(warning))
            unique.append(warning);
    }
    if (unique.isEmpty())
        return QString();
    QString report = unique.size() == 1 ? QStringLiteral("1 warning:") : QStringLiteral("%1 warnings:").arg(unique.size());
    for (const QString& warning : unique)
        report += QStringLiteral("\n• ") + warning;
    return report;
}

// Each check ends the process with its own status and answers none, in this order: read 90, parse
// 91 or 92, project folder 95, target inside project 96. The prompter and the factory are
// installed only when all of them pass.
std::optional<QBTBatchJob> QBTBatchMode::readJob(QBTApplication& application, const QString& jobFileArgument)
{
    const QString jobPath = absoluteAgainstCurrentDirectory(jobFileArgument);
    ZWLog(QStringLiteral("batch path is %@"), jobPath);

    QByteArray text;
    ZWError readError;
    if (!readJobFile(jobPath, &text, &readError)) {
        ZWLog(QStringLiteral("** fatal: couldn't load batch-json input at %@; error: %@"), jobPath, ZWErrorLogText(readError));
        application.endProcess(90);
        return std::nullopt;
    }
    int status = 0;
    QString fatalLine;
    std::optional<QBTBatchJob> job = parseJob(text, jobPath, &status, &fatalLine);
    if (!job) {
        ZWLogLine(fatalLine);
        application.endProcess(status);
        return std::nullopt;
    }
    ZWLog(QStringLiteral("--- Running in batch mode with op '%@', input file path '%@' ---"), job->operation,
          job->inputDocumentPath);
    // A relative project path is checked against the current directory, as runJob opens it; a
    // plain file at that path fails here too.
    if (!QFileInfo(absoluteAgainstCurrentDirectory(job->inputDocumentPath)).isDir()) {
        ZWLog(QStringLiteral("** fatal: input batch file path doesn't exist or is not a directory: %@"),
              job->inputDocumentPath);
        application.endProcess(95);
        return std::nullopt;
    }

    // Checked only when a target is given; both paths are made absolute first, so relative
    // spellings compare correctly.
    if (job->targetPath && isInsideFolder(absoluteAgainstCurrentDirectory(*job->targetPath),
                                          absoluteAgainstCurrentDirectory(job->inputDocumentPath))) {
        // The next save of the project replaces its package, and what was exported into it with it.
        ZWLog(QStringLiteral("** fatal: the batch target path %@ lies inside the project package %@; the project's "
                             "next save would delete the export, so nothing is exported"),
              *job->targetPath, job->inputDocumentPath);
        application.endProcess(kTargetInsideProjectStatus);
        return std::nullopt;
    }

    // Nobody answers questions in a batch run, and its project window has no window.
    ZWPrompter::setCurrent(std::make_shared<ZWBatchPrompter>());
    // A document of any other class gets no window controller from this factory.
    ZWDocument::setWindowControllerFactory([](ZWDocument& document) -> ZWWindowControllerPtr {
        auto* project = dynamic_cast<QBTDocument*>(&document);
        if (!project)
            return nullptr;
        return std::make_shared<QBTDocumentWindowController>(*project);
    });
    return job;
}

// The operation and project path are read back from the document controller, so they are the
// values it was made with, not the job itself.
void QBTBatchMode::runJob(QBTApplication& application, QBTDocumentController& documentController)
{
    ZWLog(QStringLiteral("now opening batch input"));
    // Every path opens as a project document for reading, whatever its type.
    documentController.setDocumentFactory(
        [](const QString&) { return std::make_shared<QBTDocument>(QBTDocument::ForReading{}); });
    const QString operation = documentController.batchOp();
    const QString projectPath = documentController.batchInputDocumentPath();
    // Opens asynchronously; the completion below decides the outcome, and each of its paths ends
    // the process.
    documentController.openDocumentWithContentsOfPath(
        absoluteAgainstCurrentDirectory(projectPath), true,
        [&application, operation, projectPath](const ZWDocumentPtr& document, bool, const ZWError* error) {
            // Status 104 covers both a reported error and a missing document that came with no
            // error.
            if (error || !document) {
                ZWLog(QStringLiteral("** fatal: couldn't open batch input document at path %@, error: %@"), projectPath,
                      error ? ZWErrorLogText(*error) : QStringLiteral("(no document)"));
                application.endProcess(104);
                return;
            }
            ZWLog(QStringLiteral("batch input document loaded, will perform operation '%@'"), operation);
            const QList<ZWWindowControllerPtr>& controllers = document->windowControllers();
            // Only the first window controller is used, and only if it is the project's kind;
            // anything else gives 105.
            const auto windowController = controllers.isEmpty()
                ? nullptr
                : std::dynamic_pointer_cast<QBTDocumentWindowController>(controllers.first());
            if (!windowController) {
                ZWLog(QStringLiteral("** fatal: no window controller for document"));
                application.endProcess(105);
                return;
            }
            // Without a window nobody could end a process left running: an operation this build does
            // not perform ends the job.
            if (operation != QLatin1String("export")) {
                // Reached for any operation other than "export"; an exact comparison is enough
                // because the controller lower-cased the operation.
                ZWLog(QStringLiteral("** fatal: unsupported batch operation '%@'"), operation);
                application.endProcess(93);
                return;
            }
            // The handler captures the window controller's shared pointer, which keeps it alive
            // until the export reports back.
            windowController->batchOperationExportWithCompletionHandler(
                [&application, operation, windowController](const std::optional<ZWError>& failure) {
                    // Read warnings come before export warnings, and a warning repeated across the
                    // two lists prints once.
                    const QString warnings = warningsReport(windowController->projectDocument().readWarnings()
                                                            + windowController->exportWarnings());
                    if (!warnings.isEmpty())
                        ZWLogLine(warnings);
                    if (failure) {
                        ZWLog(QStringLiteral("** fatal: batch operation '%@' failed with: %@"), operation,
                              ZWErrorLogText(*failure));
                        // Example: an export failing with code 512 ends with status 1, not 0.
                        application.endProcess(exitStatusForErrorCode(failure->code));
                        return;
                    }
                    // The banner names the folder the export wrote to, as the window controller
                    // reports it.
                    ZWLogLine(successBanner(windowController->exportTargetFolder(true, nullptr)));
                    application.endProcess(0);
                });
        });
}
