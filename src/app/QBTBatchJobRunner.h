#pragma once

#include <QString>
#include <optional>

class QBTApplication;
class QBTDocumentController;

// A batch job as the job file gives it: the operation, the project to open and where its export goes.
struct QBTBatchJob {
    QString operation;
    QString inputDocumentPath;
    std::optional<QString> targetPath;
};

// Reads and runs the batch job of "--batch-json <job file>".
class QBTBatchJobRunner {
public:
    virtual ~QBTBatchJobRunner();

    // Reads the job file given after "--batch-json", while the application delegate is made. Answers
    // the job, or none when the job cannot run; then it has ended the process through the
    // application (QBTApplication::endProcess) with the status that says why.
    virtual std::optional<QBTBatchJob> readJob(QBTApplication& application, const QString& jobFileArgument) = 0;

    // Runs the job on the main queue shortly after launch: opens the project through the batch-mode
    // document controller and performs the operation, ending the process as the job ends.
    virtual void runJob(QBTApplication& application, QBTDocumentController& documentController) = 0;
};
