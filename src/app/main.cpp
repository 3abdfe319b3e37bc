#include "VivuRenderSettings.h"
#include "ZWLog.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

const char* const kUsage =
    "Usage: plinthwork [options]\n"
    "\n"
    "Options:\n"
    "  --help       Show this help and exit.\n"
    "  --version    Show the version and exit.\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Plinthwork"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINTH_VERSION));
    // The render nodes' tile budget follows the renderer's memory, once, before any render.
    VivuRenderSettings::takeVRAMSizeFromRenderer();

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
        std::fprintf(stderr, "plinthwork: unknown option '%s'\n%s", argv[i], kUsage);
        return 64;
    }
    std::fputs(kUsage, stdout);
    return 0;
}
