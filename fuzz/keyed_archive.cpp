// Keyed archives of the project, with every creatable class of the tree registered and side files
// read from a package: what decodes can be archived and copied again.

#include "PlinthFuzz.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWKeyedArchiver.h"

#include <QDir>
#include <QFile>

namespace {

QString g_package;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    // A package with a side file and a folder, for descriptors to find.
    g_package = PlinthFuzzMakeFolder();
    QDir().mkpath(g_package + QStringLiteral("/clip1"));
    QFile side(g_package + QStringLiteral("/clip1/imageSource_1.png"));
    if (side.open(QIODevice::WriteOnly))
        side.write("side file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VivuKeyedUnarchiver unarchiver(PlinthFuzzBytes(data, size), nullptr, g_package);
    const QVariant root = unarchiver.decodeValue(QStringLiteral("root"));
    unarchiver.finishDecoding();
    if (unarchiver.hasFailed() && unarchiver.error().isNull())
        PlinthFuzzFinding("an archive failed without an error");
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(root)) {
        object->copyObject();
        VivuKeyedArchiver archiver(nullptr, g_package);
        archiver.encodeObject(object, QStringLiteral("root"));
        archiver.finishEncoding();
    } else if (root.isValid()) {
        ZWKeyedArchiver archiver;
        archiver.encodeValue(root, QStringLiteral("root"));
        archiver.finishEncoding();
    }
    return 0;
}
