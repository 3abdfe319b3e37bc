/*
 * Parses the command line before any Qt application exists: it answers help, version and usage
 * errors itself, and refuses an editor run when no display variable is set. runApplication then
 * sets the environment variables and attributes that must precede the QApplication, builds the
 * application object and a delegate environment, and hands control to run(). The editor-only parts
 * of that environment, the prompter and the shell windows, exist only when no batch job was asked
 * for. Project paths are never read here; they reach the delegate inside the arguments list.
 */
#include "QBTAppDelegate.h"
#include "QBTApplication.h"
#include "QBTExternalApplications.h"
#include "QBTBatchMode.h"
#include "QBTEditorShellWindows.h"
#include "QBTPluginControllerServices.h"
#include "QBTWebStatusLaunchReporter.h"
#include "QBTWidgetPrompter.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: plinthwork [options] [project.plinth ...]\n"
    "\n"
    "Opens the projects named (a new untitled project when none is) in the editor.\n"
    "\n"
    "Options:\n"
    "  --help                 Show this help and exit.\n"
    "  --version              Show the version and exit.\n"
    "  --batch-json <job>     Run the batch job described by the JSON file <job>.\n";

bool hasDisplay()
{
    // Any one of the X11, Wayland or explicit Qt platform variables counts, so setting
    // QT_QPA_PLATFORM lets an editor run start without a real display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int runApplication(int argc, char** argv, bool batchJob)
{
    // A batch job never needs a display.
    if (batchJob && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The store window's web view shares OpenGL contexts with the rest of the application, which must be
    // set up before the application object. Chromium's sandbox cannot run for root: only then it is off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The check uses the effective user id; a batch job, or a value the user already set, leaves
    // the variable untouched.
    if (!batchJob && geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        std::fputs("plinthwork: running as root, the web view's sandbox is turned off\n", stderr);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Declared before application and delegate so that it is destroyed after both of them.
    QApplication qtApplication(argc, argv);
    QBTApplication application;
    QBTAppDelegate::Environment environment;
    environment.arguments = QCoreApplication::arguments();
    environment.batchJobs = std::make_shared<QBTBatchMode>();
    environment.launchReporter = std::make_shared<QBTWebStatusLaunchReporter>();
    // The flag passed is true only for an editor run.
    environment.pluginServices = std::make_shared<QBTPluginControllerServices>(!batchJob);
    environment.ideLookup = std::make_shared<QBTExternalApplications>();
    if (!batchJob) {
        environment.editor = true;
        environment.prompter = std::make_shared<QBTWidgetPrompter>();
        environment.shellWindows = std::make_shared<QBTEditorShellWindows>();
    }
    // Declared after application, so it is destroyed before the application object that it is
    // handed.
    QBTAppDelegate delegate(application, std::move(environment));
    application.setDelegate(&delegate);
    return application.run();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Plinthwork"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINTH_VERSION));

    bool batchJob = false;
    // Only options are acted on here; project paths stay in the arguments that the delegate reads
    // through environment.arguments.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("Plinthwork %s\n", PLINTH_VERSION);
            return 0;
        }
        if (arg == QLatin1String("--batch-json")) {
            // The job file is the next argument.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "plinthwork: the option '--batch-json' needs a job file\n%s", kUsage);
                // 64 and 69 are the sysexits codes for a usage error and an unavailable service.
                return 64;
            }
            batchJob = true;
            // Skips over the job file, so a job file named like "-job.json" is not taken for an
            // unknown option.
            ++i;
            continue;
        }
        // Anything else that is not an option names a project to open.
        if (arg.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "plinthwork: unknown option '%s'\n%s", argv[i], kUsage);
            return 64;
        }
    }
    // A batch job needs no display because runApplication forces the offscreen platform for it.
    if (!batchJob && !hasDisplay()) {
        std::fputs("plinthwork: no display; use --batch-json for exports\n", stderr);
        return 69;
    }
    return runApplication(argc, argv, batchJob);
}
