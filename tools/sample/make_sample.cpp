// Writes the sample project package: plinth_make_sample <package path>

#include "BrevaneInitialize.h"
#include "QBTSampleProject.h"
#include "ZWError.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: plinth_make_sample <package path>\n", stderr);
        // Exit status 64 marks a wrong argument count, following the sysexits usage-error
        // convention.
        return 64;
    }
    // With no platform chosen, Qt runs offscreen so the tool works without a display; a platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BrevaneInitialize(0, 0, nullptr);
    ZWError error;
    // The default three screens are written.
    if (!QBTWriteSampleProject(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "plinth_make_sample: %s\n", qPrintable(error.description));
        return 1;
    }
    return 0;
}
