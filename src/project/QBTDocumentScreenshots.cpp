// The document's screenshots: every screen in every device format, as PNG files in one folder per
// device under "<documents>/Gorvane Zavira/Screenshots/<app> (<document>)".

#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QList<QBTMobileScreenFormat> kPortraitFormats = {10, 12, 8, 2, 4, 6, 18, 20, 24};
const QList<QBTMobileScreenFormat> kLandscapeFormats = {9, 11, 7, 1, 3, 5, 17, 19, 23};
constexpr QBTMobileScreenFormat kPortraitTabletFormat = 16;
constexpr QBTMobileScreenFormat kLandscapeTabletFormat = 15;
constexpr int kMaximumScreenshotSide = 4096;

// A name from the project (app, document, screen or device name) as one file-name component: no
// separators or NUL, no leading dot (so never "." or ".."), never empty.
QString safeComponent(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char(' '));
    name.replace(QLatin1Char('\\'), QLatin1Char(' '));
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("_") : name;
}

struct PixelBufferHolder {
    KMPixelBufferRef buffer = nullptr;
    ~PixelBufferHolder()
    {
        if (buffer)
            KMPixelBufferRelease(buffer);
    }
};

struct RequestMap {
    KMMapRef map = KMMapCreateMutable();
    ~RequestMap() { KMMapDestroy(map); }
};

} // namespace

void QBTDocument::createScreenshots()
{
    const QString method = ZW_METHOD_NAME;
    ZWError error;
    bool failed = false;
    QString targetFolder;

    [&] {
        QString documents = ZWPlatformFolders::documentsPath();
        if (documents.isEmpty())
            documents = QDir::homePath() + QStringLiteral("/Documents");
        const QString base = documents + QStringLiteral("/Gorvane Zavira");
        const QString screenshots = base + QStringLiteral("/Screenshots");
        QDir().mkpath(screenshots); // a failure shows when the first device folder is made

        QBTAppPatchRootNode* root = m_appPatch ? m_appPatch->rootNode() : nullptr;
        const QString appName = root ? root->appDisplayName() : QString();
        targetFolder = ZWConfinePath(screenshots, safeComponent(QStringLiteral("%1 (%2)").arg(appName, displayName())), &error);
        if (targetFolder.isEmpty()) {
            failed = true;
            return;
        }
        // Only a folder inside "Screenshots" is ever removed; a link there is removed, not followed.
        const QFileInfo old(targetFolder);
        if (old.isSymLink())
            QFile::remove(targetFolder);
        else if (old.isDir())
            QDir(targetFolder).removeRecursively();

        const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory();
        std::unique_ptr<QBTFragmentPreviewRendering> renderer = factory ? factory() : nullptr;
        if (renderer)
            renderer->setPixelBufferMaxSize(QSize(kMaximumScreenshotSide, kMaximumScreenshotSide));
        const bool tablets = root && root->supportsTabletLayouts();

        for (const TBNNodePtr& node : m_appPatch ? m_appPatch->fragments() : QList<TBNNodePtr>()) {
            auto* fragment = dynamic_cast<QBTFragment*>(node.get());
            if (!fragment)
                continue;
            QList<QBTMobileScreenFormat> formats;
            if (fragment->supportsPortraitLayouts()) {
                formats += kPortraitFormats;
                if (tablets)
                    formats.append(kPortraitTabletFormat);
            }
            if (fragment->supportsLandscapeLayouts()) {
                formats += kLandscapeFormats;
                if (tablets)
                    formats.append(kLandscapeTabletFormat);
            }
            for (QBTMobileScreenFormat format : formats) {
                QString device = QBTLocalizedDeviceNameForMobileScreenFormat(format);
                device.replace(QLatin1Char('/'), QLatin1Char(' '));
                if (format % 2 == 1)
                    device += QStringLiteral(" Landscape");
                const QString deviceFolder = ZWConfinePath(targetFolder, safeComponent(device), &error);
                if (deviceFolder.isEmpty()) {
                    failed = true;
                    return;
                }
                if (!QDir().mkpath(deviceFolder)) {
                    error = ZWError(kVivuErrorDomain, kKMErrorFileIO,
                                    QStringLiteral("The folder “%1” could not be created.").arg(deviceFolder));
                    failed = true;
                    return;
                }
                PixelBufferHolder pixels;
                pixels.buffer = renderer ? renderer->renderKMPixelBufferForFragment(fragment, format) : nullptr;
                if (!pixels.buffer)
                    continue;
                const QString file =
                    ZWConfinePath(deviceFolder, safeComponent(fragment->name()) + QStringLiteral(".png"), &error);
                if (file.isEmpty()) {
                    failed = true;
                    return;
                }
                RequestMap request;
                KMMapSetUTF8(request.map, kKMPixelBufferFormatRequestKey_FileFormatID, "public.png");
                KMMapSetDouble(request.map, kKMPixelBufferFormatRequestKey_CompressionQuality, 0.9);
                KMError writeError = {};
                const std::u16string path = file.toStdU16String();
                if (!KMPixelBufferWriteAsFileToPath(pixels.buffer, path.data(), path.size(), request.map, &writeError)) {
                    const QString text = writeError.message ? QString::fromUtf8(writeError.message) : QString();
                    ZWLog(QStringLiteral("*** %s: could not write file (%i, %s)"), method, int(writeError.code), text);
                    error = ZWError(kVivuErrorDomain, writeError.code,
                                    text.isEmpty() ? QStringLiteral("Unknown error while writing file") : text);
                    KMErrorFree(&writeError);
                    failed = true;
                    return;
                }
            }
        }
    }();

    if (failed) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = QStringLiteral("Error creating screenshots.");
        alert.informativeText = error.description;
        alert.buttons = {QStringLiteral("Ok")};
        ZWPrompter::current()->runAlert(alert);
    } else {
        ZWPrompter::current()->revealInFileViewer(targetFolder);
    }
    ZWObjectRef document = m_appPatch ? ZWObjectRef(dynamic_cast<ZWObject*>(m_appPatch->document())) : ZWObjectRef();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, document);
}
