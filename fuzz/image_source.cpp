// Pictures of bitmap layers read back from a project package: the input is the side file an image
// source node's descriptor names (as JPEG or as ".kmpix", by the first byte), read through the project
// unarchiver. Any input gives the node a picture within the platform's image limits, or none.
//
//   fuzz_image_source -max_len=1048576 corpus

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "VivuDocumentServices.h"
#include "VivuImageSourceNode.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuRenderTypes.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// A saved project of one node whose picture is the side file "imageSource_<tag>.<extension>".
struct SavedNode {
    QByteArray archive;
    QString sideFile;
};

SavedNode saveNode(const QString& package, uint32_t side, qint64 tag)
{
    auto node = ZWStreamNode::create<VivuImageSourceNode>(QStringLiteral("picture"));
    KMPixelBufferRef picture = KMPixelBufferCreate(nullptr, side, side, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(picture, &rowBytes, nullptr));
    std::fill(rows, rows + rowBytes * side, 0xff); // opaque white: large ones become JPEG
    KMPixelBufferUnlockPixels(picture);
    node->setKMPixelBuffer(picture);
    KMPixelBufferRelease(picture);
    node->setTag(tag);
    VivuKeyedArchiver archiver(nullptr, package);
    archiver.encodeObject(node, QStringLiteral("root"));
    archiver.finishEncoding();
    const QStringList components = archiver.projectFileDescriptors().value(0).value(QStringLiteral("pathComps")).toStringList();
    return {archiver.encodedData(), components.value(0)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_image_source";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir package;
    static SavedNode jpeg, exact;
    static const bool setUp = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
        ZWLogSetStandardErrorEnabled(false);
        VivuRenderRegisterTypes();
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.maxImageBytes = 64 * 1024 * 1024;
        KMPlatformSetSettings(settings);
        jpeg = saveNode(package.path(), 300, 1);
        exact = saveNode(package.path(), 20, 2);
        return true;
    }();
    (void)setUp;
    if (size == 0 || !package.isValid())
        return 0;

    const SavedNode& saved = data[0] & 1 ? exact : jpeg;
    const QString path = QDir(package.path()).filePath(saved.sideFile);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    VivuKeyedUnarchiver unarchiver(saved.archive, nullptr, package.path());
    const auto node = std::dynamic_pointer_cast<VivuImageSourceNode>(unarchiver.decodeObject(QStringLiteral("root")));
    if (!node)
        abort(); // the archive is sound: only its picture may be refused
    if (KMPixelBufferRef picture = node->kmPixelBuffer()) {
        if (uint64_t(KMPixelBufferGetWidth(picture)) * KMPixelBufferGetHeight(picture) * 4 >
            KMPlatformGetSettings().maxImageBytes)
            abort();
    }
    QFile::remove(path);
    return 0;
}
