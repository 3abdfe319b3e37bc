/*
 * Loads device pictures by name and keeps them in a process-wide table guarded by one mutex. The
 * mutex is held while a file is read, so concurrent first requests for the same name read it only
 * once.
 */
#include "QBTDevicePictures.h"

#include "PlinthResourceDir.h"
#include "ZWBaseApplication.h"
#include "ZWLog.h"

#include <QHash>
#include <mutex>

QImage QBTDevicePicture(const QString& name)
{
    static std::mutex lock;
    static QHash<QString, QImage> pictures;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = pictures.constFind(name);
    if (found != pictures.cend())
        return found.value();
    const ZWBaseApplication* application = ZWBaseApplication::shared();
    // Without a running application, pictures come from the resource folder fixed at build time.
    const QString folder = application ? application->resourcePath() : QStringLiteral(PLINTH_RESOURCE_DIR);
    const QString path = folder + QStringLiteral("/devices/") + name + QStringLiteral(".png");
    QImage picture(path);
    if (picture.isNull())
        ZWLog(QStringLiteral("** device picture \"%@\" could not be read from %@"), name, path);
    // Null images are stored too, so a missing file is read and logged only once.
    pictures.insert(name, picture);
    return picture;
}
