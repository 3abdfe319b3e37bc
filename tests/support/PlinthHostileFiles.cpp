#include "PlinthHostileFiles.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PlinthMakeOverlongLinkChain(const QString& folder, const QString& entry, const QString& target)
{
    constexpr int kLevels = 20;
    QStringList names;
    for (int i = 0; i < kLevels; ++i)
        names.append(QString(250, QChar(u'a' + i)));
    // Folder i lies inside folder i - 1; the paths grow far beyond PATH_MAX, so they are made one
    // level at a time from descriptors.
    int dir = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int top = dir;
    bool ok = dir >= 0;
    for (int i = 0; ok && i < kLevels; ++i) {
        const QByteArray name = QFile::encodeName(names[i]);
        ok = ::mkdirat(dir, name.constData(), 0700) == 0;
        const int next = ok ? ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        ok = next >= 0;
        if (i == kLevels / 2 - 1 && ok) // the second link lies halfway down
            ok = ::symlinkat(QFile::encodeName(names.mid(kLevels / 2).join(QLatin1Char('/')) + QStringLiteral("/z")).constData(),
                             next, "y") == 0;
        if (i == kLevels - 1 && ok) // the third at the bottom
            ok = ::symlinkat(QFile::encodeName(target).constData(), next, "z") == 0;
        if (dir != top)
            ::close(dir);
        dir = next;
    }
    if (dir >= 0 && dir != top)
        ::close(dir);
    if (ok)
        ok = ::symlinkat(QFile::encodeName(names.mid(0, kLevels / 2).join(QLatin1Char('/')) + QStringLiteral("/y")).constData(),
                         top, QFile::encodeName(entry).constData()) == 0;
    if (top >= 0)
        ::close(top);
    return ok;
}

void PlinthRemoveTree(const QString& path)
{
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
}
