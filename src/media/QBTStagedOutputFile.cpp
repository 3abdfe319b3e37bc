/*
 * Prepares output for a destination path by way of a hidden staging file in the same folder.
 * create reserves an unused name; the caller writes to that file; commit renames it over the
 * destination. discard, which the destructor also calls, removes a staged file that was not
 * committed. Each call returns 0 or a negative errno.
 */
#include "QBTStagedOutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Number of random names tried before create gives up with -EEXIST.
constexpr int kNameAttempts = 100;
}

QBTStagedOutputFile::QBTStagedOutputFile(QString destination) : m_destination(std::move(destination)) {}

QBTStagedOutputFile::~QBTStagedOutputFile()
{
    discard();
}

int QBTStagedOutputFile::create()
{
    // An earlier staged file is removed first, so at most one exists per object.
    discard();
    const QFileInfo info(m_destination);
    if (m_destination.isEmpty() || info.fileName().isEmpty())
        return -EINVAL;
    const QString folder = info.absolutePath();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('-') +
                                  QString::number(QRandomGenerator::global()->generate64(), 36) +
                                  QStringLiteral(".part");
        // O_EXCL makes creation fail when the name already exists, so an existing file is never
        // reused. The descriptor is closed at once because the file only reserves the name.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_staged = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

int QBTStagedOutputFile::commit()
{
    if (m_staged.isEmpty())
        return -EINVAL;
    // A rename within the same folder replaces the destination in one step. On failure the staged
    // file is removed and errno is returned negated.
    if (::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_destination).constData()) != 0) {
        const int failure = errno;
        discard();
        return -failure;
    }
    m_staged.clear();
    return 0;
}

void QBTStagedOutputFile::discard()
{
    if (!m_staged.isEmpty())
        ::unlink(QFile::encodeName(m_staged).constData());
    m_staged.clear();
}
