/*
 * Finds a picture by name for the application: first in a table of images registered at run time,
 * then in a cache of PNG files read from the resource folders. On a cache miss the file is read
 * and, when it decodes, added to the cache. One mutex guards both tables. The file is read with
 * the lock released, and the lock is taken again only to store the result.
 */
#include "ZWImageNamed.h"

#include "PlinthResourceDir.h"
#include "ZWPathConfinement.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The largest picture file read (the application's own pictures are far smaller).
constexpr qint64 kMaxImageFileSize = 64 * 1024 * 1024;

struct ImageCache {
    QMutex mutex;
    QHash<QString, QImage> registered; // by ZWSetImageForName
    QHash<QString, QImage> files;      // read from the resources
};

ImageCache& cache()
{
    // A function-local static is built once, on first use, and C++ makes that start-up
    // thread-safe, so every caller shares one mutex and one pair of tables.
    static ImageCache shared;
    return shared;
}

QImage readResourceImage(const QString& name)
{
    // The suffix check ignores case: "icon" becomes "icon.png", while "Icon.PNG" is used
    // unchanged.
    const QString file = name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".png");
    const QString resources = QStringLiteral(PLINTH_RESOURCE_DIR);
    // The "images" subfolder is tried before the resources folder itself. A folder whose file is
    // missing, too large or undecodable is skipped.
    for (const QString& folder : {resources + QStringLiteral("/images"), resources}) {
        const std::optional<QByteArray> data = ZWReadConfinedFile(folder, file, kMaxImageFileSize);
        if (!data)
            continue;
        QImage image = QImage::fromData(*data, "PNG");
        if (!image.isNull())
            return image;
    }
    return QImage();
}

} // namespace

QImage ZWImageNamed(const QString& name)
{
    if (name.isEmpty())
        return QImage();
    ImageCache& shared = cache();
    {
        QMutexLocker lock(&shared.mutex);
        // Registered images are checked before cached files, so a registration hides a file of the
        // same name without evicting it.
        if (const auto it = shared.registered.constFind(name); it != shared.registered.constEnd())
            return *it;
        if (const auto it = shared.files.constFind(name); it != shared.files.constEnd())
            return *it;
    }
    // Read outside the lock; two threads asking at once may both read, and the first one kept wins.
    const QImage image = readResourceImage(name);
    // Failures are not cached, so a later call for the same name tries the folders again.
    if (image.isNull())
        return image;
    QMutexLocker lock(&shared.mutex);
    // Looking up again under the lock returns an entry another thread may have stored meanwhile,
    // so every caller gets the same cached image.
    auto it = shared.files.constFind(name);
    if (it == shared.files.constEnd())
        it = shared.files.insert(name, image);
    return *it;
}

void ZWSetImageForName(const QImage& image, const QString& name)
{
    if (name.isEmpty())
        return;
    ImageCache& shared = cache();
    QMutexLocker lock(&shared.mutex);
    if (image.isNull())
        shared.registered.remove(name);
    else
        shared.registered.insert(name, image);
}
