/*
 * Keeps one process-wide pointer to the installed export-settings runner: installed reads it, and
 * install swaps it and returns the previous one so that Scope can put it back.
 */
#include "QBTExportSetupRunning.h"

#include <utility>

namespace {

QBTExportSetupRunning*& installedRunner()
{
    static QBTExportSetupRunning* runner = nullptr;
    return runner;
}

} // namespace

QBTExportSetupRunning::~QBTExportSetupRunning() = default;

QBTExportSetupRunning* QBTExportSetupRunning::installed()
{
    return installedRunner();
}

QBTExportSetupRunning* QBTExportSetupRunning::install(QBTExportSetupRunning* runner)
{
    return std::exchange(installedRunner(), runner);
}
