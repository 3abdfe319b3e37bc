#pragma once

#include "QBTBatchJobRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ZWError;

// Batch mode: "--batch-json <job file>" exports one project without a user and ends the process with
// a status that tells the caller what happened.
//
// The job file is a JSON object: "operation" (a string; any capitalisation of "export"),
// "sourceProject" (the project package, relative paths against the current directory) and, optional,
// "targetPath" (the folder the export writes "iOS" and "Android" into).
//
// Exit statuses: 90 the job file cannot be read; 91 it is not JSON; 92 it is not an object with the
// two strings (or its "targetPath" is not a string); 95 the project is not a folder; 96 the
// "targetPath" is the project package or lies inside it (links followed), where the next save would
// delete the export, so nothing is written; 104 the project
// cannot be opened; 105 it has no window controller; 93 the operation is not "export"; otherwise the
// export's error code truncated to 8 bits as the system does (1 when that leaves 0), or 0 after the
// banner that names the folder written. Before the banner (or the export's fatal line) the job prints the
// warnings of its run: what the project's read left out and what the exporters reported.
//
// A job that can run installs a prompter that never waits (ZWBatchPrompter), the document factory of
// projects and the window controllers without windows that carry the export.
class QBTBatchMode : public QBTBatchJobRunner {
public:
    // Job files larger than this are refused as unreadable.
    static constexpr qint64 kMaximumJobFileSize = 1 << 20;
    static constexpr int kTargetInsideProjectStatus = 96;

    std::optional<QBTBatchJob> readJob(QBTApplication& application, const QString& jobFileArgument) override;
    void runJob(QBTApplication& application, QBTDocumentController& documentController) override;

    // The job in `text` (read from `jobPath`, named in messages): the job, or none with the exit
    // status (91 or 92) and the fatal line. Touches no file.
    static std::optional<QBTBatchJob> parseJob(const QByteArray& text, const QString& jobPath, int* status,
                                               QString* fatalLine);
    // Whether `path` is `folder` or lies inside it, once the links of the parts that exist are followed.
    static bool isInsideFolder(const QString& path, const QString& folder);
    // The process status for an export error's code.
    static int exitStatusForErrorCode(int code);
    // The success banner around `path`.
    static QString successBanner(const QString& path);
    // What a job prints of its warnings before its last line: the count ("1 warning", "3 warnings"),
    // then each warning once, in order, on a line of its own; empty when there were none.
    static QString warningsReport(const QStringList& warnings);
};
