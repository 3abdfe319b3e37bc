/*
 * Implements the script-facing plug-in object and an image loader that other script objects share.
 * Each host operation throws a TypeError when it gets no argument, then works through m_plugin,
 * which may be unset; with no plug-in every lookup gives an invalid value. A resource is read only
 * after the plug-in's own path lookup resolves it, and the read is confined to the bundle's
 * resources folder. QBTPluginScriptLoadImage turns a text path or a QImage into a pixel buffer and
 * wraps that buffer in an Image object. loadImage here passes the bridge's owner to read paths and
 * logs any path that failed.
 */
#include "ZWJSBridge_Plugin.h"

#include "KMPixelBuffer.h"
#include "QBTPlugin.h"
#include "QBTScriptFileAccess.h"
#include "ZWJSBridge_ByteBuffer.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContext.h"
#include "ZWJSSystemBridgeOwner.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QBuffer>
#include <QImage>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_Plugin, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_Plugin,
    {"readResourceFile", &ZWJSBridge_Plugin::zwjsCallReadResourceFile},
    {"getPathForResource", &ZWJSBridge_Plugin::zwjsCallGetPathForResource},
    {"loadImage", &ZWJSBridge_Plugin::zwjsCallLoadImage},
)

void ZWJSBridge_Plugin::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("name"), &ZWJSBridge_Plugin::name);
}

ZWJSBridge_Plugin::ZWJSBridge_Plugin(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

bool ZWJSBridge_Plugin::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Scripts cannot construct this object: the TypeError is thrown and returning false refuses
    // the construction.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the plugin object is made by the application"));
    return false;
}

QString ZWJSBridge_Plugin::name() const
{
    return m_plugin ? m_plugin->pluginName() : QString();
}

QVariant ZWJSBridge_Plugin::zwjsCallReadResourceFile(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.isEmpty()) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("readResourceFile() needs a resource path"));
        return {};
    }
    const QString path = arguments.textAt(0);
    const QString packageId = m_plugin ? m_plugin->packageIdentifier() : QString();
    std::optional<QByteArray> bytes;
    // The path must first resolve through getPathForResource. Only then is the file read, confined
    // to the bundle's resources folder and capped at QBTScriptFileAccess::kMaximumFileSize. A
    // missing plug-in, a missing bundle, an unresolved path or a failed read all leave bytes
    // empty.
    if (m_plugin && m_plugin->bundle() && !m_plugin->getPathForResource(path).isEmpty())
        bytes = ZWReadConfinedFile(m_plugin->bundle()->resourcePath(), path, QBTScriptFileAccess::kMaximumFileSize);
    // A missing resource only logs and returns an invalid value; no script error is thrown.
    if (!bytes) {
        ZWLog(QStringLiteral("readResourceFile(): no such path: %@ (plugin %@)"), path, packageId);
        return {};
    }
    // Only "utf8" or "utf-8", in any letter case, gives a string. Any other second argument, or
    // none, gives a ByteBuffer of the raw bytes.
    if (arguments.count() > 1) {
        const QString encoding = arguments.textAt(1).toLower();
        if (encoding == QLatin1String("utf8") || encoding == QLatin1String("utf-8"))
            return QString::fromUtf8(*bytes);
    }
    return ZWVariant(std::make_shared<ZWJSBridge_ByteBuffer>(&context, nullptr, *bytes));
}

QVariant ZWJSBridge_Plugin::zwjsCallGetPathForResource(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.isEmpty()) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("getPathForResource() needs a resource path"));
        return {};
    }
    const QString path = m_plugin ? m_plugin->getPathForResource(arguments.textAt(0)) : QString();
    // An empty lookup result becomes an invalid value rather than an empty text.
    return path.isEmpty() ? QVariant() : QVariant(path);
}

QVariant ZWJSBridge_Plugin::zwjsCallLoadImage(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.isEmpty()) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("loadImage() needs a path or an image"));
        return {};
    }
    QString failedPath;
    const QVariant image =
        QBTPluginScriptLoadImage(arguments.at(0), dynamic_cast<ZWJSSystemBridgeOwner*>(owner()), context, &failedPath);
    // failedPath stays null unless a text path was tried, and it is cleared on success. So only a
    // failed path read is logged; a wrong argument type or a QImage that cannot be encoded fails
    // without a log line.
    if (!image.isValid() && !failedPath.isNull())
        ZWLog(QStringLiteral("** %s: error loading image (path: %@)"), ZW_METHOD_NAME, failedPath);
    return image;
}

QVariant QBTPluginScriptLoadImage(const QVariant& argument, ZWJSSystemBridgeOwner* fileOwner, ZWJSContext& context,
                                  QString* failedPath)
{
    KMPixelBufferRef buffer = nullptr;
    // Only a QString or a QImage argument is handled; any other type leaves buffer null and gives
    // an invalid value.
    if (argument.typeId() == QMetaType::QString) {
        const QString path = argument.toString();
        if (failedPath)
            *failedPath = path;
        ZWError error;
        // Without a file owner a path cannot be read at all, and the result is invalid.
        const std::optional<QByteArray> bytes =
            fileOwner ? fileOwner->jsSystemCallShouldLoadDataFromPath(nullptr, path, &error) : std::nullopt;
        if (bytes)
            buffer = KMPixelBufferCreateFromFileInMemory(bytes->constData(), size_t(bytes->size()), nullptr, nullptr);
    } else if (argument.typeId() == QMetaType::QImage) {
        // The QImage is encoded to TIFF in memory so it can go through the same in-memory decoder
        // as file data, with the type given as "public.tiff".
        QByteArray tiff;
        QBuffer device(&tiff);
        device.open(QIODevice::WriteOnly);
        if (argument.value<QImage>().save(&device, "TIFF"))
            buffer = KMPixelBufferCreateFromFileInMemory(tiff.constData(), size_t(tiff.size()), "public.tiff", nullptr);
    }
    if (!buffer)
        return {};
    auto image = std::make_shared<ZWJSBridge_Image>(&context, nullptr, buffer);
    // The Image object is made with the buffer before this function's own reference is released.
    KMPixelBufferRelease(buffer);
    if (failedPath)
        *failedPath = QString();
    return ZWVariant(image);
}
