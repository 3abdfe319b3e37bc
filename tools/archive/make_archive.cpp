// Makes a shipped archive from its source folder: plinth_make_archive <folder> <archive.zip>.
#include "PlinthDeterministicZip.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: plinth_make_archive <folder> <archive.zip>\n");
        return 2;
    }
    QString error;
    if (!PlinthWriteDeterministicZip(arguments[1], arguments[2], &error)) {
        std::fprintf(stderr, "plinth_make_archive: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
