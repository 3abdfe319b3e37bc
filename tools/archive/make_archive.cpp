// Makes a shipped archive from its source folder: plinth_make_archive [--with-folder] <folder> <archive.zip>
// (with the option, the entries lie below the folder's own name, as bundles unpack).
#include "PlinthDeterministicZip.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool withFolder = arguments.size() == 4 && arguments[1] == QLatin1String("--with-folder");
    if (withFolder)
        arguments.removeAt(1);
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: plinth_make_archive [--with-folder] <folder> <archive.zip>\n");
        return 2;
    }
    QString error;
    if (!PlinthWriteDeterministicZip(arguments[1], arguments[2], &error, withFolder)) {
        std::fprintf(stderr, "plinth_make_archive: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
