/*
 * Renders the pattern clip's layout frame once into a pixel buffer, writes it as a PNG through the
 * exporter, and wraps that picture for each platform: on iOS a generated UIView subclass whose
 * layer contents are the image asset, on Android an ImageView whose source is a drawable asset.
 * Both platform exports go through _renderExportPicture, which reports a refused render access
 * apart from a picture that could not be made or written. A refusal stops the export; a missing
 * picture only leaves the view without an image. The Android path adds an hdpi copy scaled to 0.75
 * of the rendered xhdpi buffer.
 */
#include "QBTPatternClipExport.h"

#include <cmath>
#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTPatternClip.h"
#include "ZWKMPixelBuffer.h"
#include "ZWStringFormat.h"

namespace {

// Error code set under kVivuErrorDomain when the render access is refused during the iOS export.
constexpr int kGraphicsLockErrorCode = 62000;

} // namespace

QBTPatternClipExport::QBTPatternClipExport(QBTPatternClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

QRectF QBTPatternClipExport::_renderRegionForExport() const
{
    return m_clip.layoutFrame();
}

QString QBTPatternClipExport::_renderExportPicture(QBTAppExporter* exporter, std::shared_ptr<ZWKMPixelBuffer>* picture,
                                                   bool* accessRefused, ZWError* error)
{
    const std::shared_ptr<ZWKMPixelBuffer> buffer =
        m_clip._renderSubpatchRegionForExport(_renderRegionForExport(), QBT_EXPORT_METHOD_NAME, accessRefused);
    // A refusal returns before `picture` is assigned, so the caller's buffer is left as it was.
    if (*accessRefused)
        return QString();
    // The buffer is handed out before the write is attempted, so a caller gets it even when no
    // file is written.
    if (picture)
        *picture = buffer;
    QString path;
    // A null text is the failure signal, and `error` is only filled by writePixelBuffer, so a
    // missing buffer or exporter fails without touching it.
    if (!buffer || !exporter || !exporter->writePixelBuffer(buffer->kmPixelBuffer(), false, &path, error))
        return QString();
    return path;
}

bool QBTPatternClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    // A final "View" is dropped for the asset name only: "LogoView" gives the asset "Logo" while
    // the class stays "LogoView".
    const QString assetName = className.endsWith(QStringLiteral("View")) ? className.chopped(4) : className;
    bool refused = false;
    const QString path = _renderExportPicture(exporter, nullptr, &refused, error);
    if (refused) {
        return ZWError::set(error, kVivuErrorDomain, kGraphicsLockErrorCode,
                            QStringLiteral("Unable to get graphics lock (application error)"));
    }
    // A non-null path means the exporter was non-null, since _renderExportPicture only returns a
    // path after writing through it.
    if (!path.isNull())
        exporter->writeImageAsset({{QStringLiteral("png_universal"), path}}, assetName, &m_clip);

    const QString header =
        ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface %@ : UIView\n\n@end\n"), className);
    // The asset name lands inside an Objective-C string literal, so it is escaped; the class name
    // is used as an identifier without escaping.
    const QString imageCode = ZWFormat(QStringLiteral("UIImage *image = [UIImage imageNamed:@\"%@\"];\n"
                                                      "self.layer.contents = (__bridge id)(image.CGImage);\n"),
                                       QBTAppExporter::escapeStringForSourceCode(assetName));
    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ () \n@end\n\n@implementation %@\n\n"),
                            className, className, className);
    impl += ZWFormat(QStringLiteral("- (id)initWithFrame:(CGRect)frame\n{\n    self = [super initWithFrame:frame];\n"
                                    "    \n%@\n    return self;\n}\n\n"),
                     VivuIndentedString(imageCode, 4));
    impl += QStringLiteral("@end\n");
    // The header and implementation are written even when the picture is missing; only the return
    // value reports that case.
    if (exporter) {
        exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_clip);
        exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_clip);
    }
    return !path.isNull();
}

std::optional<QVariantMap> QBTPatternClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& varName,
                                                                                           ZWError* error)
{
    const QString assetName = exporter->sanitizeAssetName(
        ZWFormat(QStringLiteral("%@_%@"), exportingScreenName(*exporter), m_clip.name()));
    std::shared_ptr<ZWKMPixelBuffer> picture;
    bool refused = false;
    ZWError writeError;
    const QString path = _renderExportPicture(exporter, &picture, &refused, &writeError);
    if (refused)
        return std::nullopt;

    QString attributes;
    if (!path.isNull()) {
        QBTImageAssetDescription asset{{QStringLiteral("png_xhdpi"), path}};
        const KMPixelBufferRef source = picture->kmPixelBuffer();
        // The hdpi copy is 0.75 of the xhdpi size, truncated: a 401 × 300 picture gives 300 × 225.
        const auto width = uint32_t(std::trunc(KMPixelBufferGetWidth(source) * 0.75));
        const auto height = uint32_t(std::trunc(KMPixelBufferGetHeight(source) * 0.75));
        KMError kmError{};
        // A side that truncates to zero, such as a 1-pixel-wide picture, skips scaling, and the
        // asset then has only its xhdpi entry.
        if (KMPixelBufferRef scaled = width && height ? KMPixelBufferCreateScaled(source, width, height, &kmError) : nullptr) {
            QString hdpiPath;
            if (exporter->writePixelBuffer(scaled, false, &hdpiPath, nullptr))
                asset.insert(QStringLiteral("png_hdpi"), hdpiPath);
            KMPixelBufferRelease(scaled);
        }
        KMErrorFree(&kmError);
        exporter->writeImageAsset(asset, assetName, &m_clip);
        attributes = ZWFormat(QStringLiteral("android:src=\"@drawable/%@\"\n"), assetName);
    } else {
        // Without the drawable the reference would not build: the view stays empty.
        exporter->warnings().append(ZWFormat(QStringLiteral("The picture of '%@' could not be written (%@)"),
                                             m_clip.name(), writeError.description));
    }
    // fitXY stretches the picture to the view's bounds whether or not a source was set.
    attributes += QStringLiteral("android:scaleType=\"fitXY\"\n");
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("ImageView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, attributes}};
}
