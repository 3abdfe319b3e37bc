// The batch job file: any bytes give a job or a fatal line with its status, never both.

#include "PlinthFuzz.h"
#include "QBTBatchMode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int status = 0;
    QString line;
    const std::optional<QBTBatchJob> job = QBTBatchMode::parseJob(PlinthFuzzBytes(data, size), QStringLiteral("/jobs/job.json"), &status, &line);
    if (job && (status != 0 || !line.isEmpty()))
        PlinthFuzzFinding("a job came with a failure status:", line);
    if (!job && status != 91 && status != 92)
        PlinthFuzzFinding("a refused job has no status of its own:", line);
    return 0;
}
