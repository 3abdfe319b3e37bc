/*
 * Turns an image element into exportable pictures. Each layout pass resets a running maximum,
 * every frame query raises it to the largest diagonal scale of the root and bitmap transforms, and
 * exportDownscaleFactor reads it afterwards, so frames must be queried before pictures are made. A
 * picture comes from the image source's own pixel buffer or from a tiled render of the sub-patch.
 * It is resampled by that factor or to fit a side limit, then written to a temporary file through
 * the exporter and recorded in the export scratch under an asset name.
 */
#include "QBTImageClipExport.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTImageClip.h"
#include "QBTSubpatchTiledRenderer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuNumberFormatting.h"
#include "ZWAffineTransformConversions.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// Key of the map stored in a frame's associated data; its value is the root matrix text, "; ",
// then the bitmap matrix text.
const QString kMatricesStringKey = QStringLiteral("contentTransformMatricesString");

// A layer's transform (its parent's included), as the affine transform the generated views apply.
QTransform affineTransformOf(VivuLayerTransformNode* node)
{
    return node ? NSAffineTransformFromKMTransform3D(node->transform3D()) : QTransform();
}

// Six affine components in the order m11, m12, m21, m22, dx, dy.
QString matrixText(const QTransform& t)
{
    return ZWFormat(QStringLiteral("[%@, %@, %@, %@, %@, %@]"), VivuStringFromKMFloat(t.m11()),
                    VivuStringFromKMFloat(t.m12()), VivuStringFromKMFloat(t.m21()), VivuStringFromKMFloat(t.m22()),
                    VivuStringFromKMFloat(t.dx()), VivuStringFromKMFloat(t.dy()));
}

} // namespace

QBTImageClipExport::QBTImageClipExport(QBTImageClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

bool QBTImageClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTImageClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

void QBTImageClipExport::enterLayoutFramePassForExporter(QBTAppExporter* exporter)
{
    // Starting from the lowest double lets the first frame's scale replace it; without the reset a
    // previous pass's maximum would survive.
    m_maxScaleInExportedContentTransforms = std::numeric_limits<double>::lowest();
}

QRectF QBTImageClipExport::layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const
{
    // The base frame gets no associated data, so only this method fills it.
    const QRectF frame = QBTClipBaseElementExport::layoutFrameForExporter(exporter, nullptr);
    QTransform rootAffine = affineTransformOf(m_clip.rootTransform());
    QTransform bitmapAffine = affineTransformOf(m_clip.bitmapTransform());
    // Only the diagonal entries count, taken before the device conversion, so the device scale
    // never affects the downscale factor.
    m_maxScaleInExportedContentTransforms = std::max({m_maxScaleInExportedContentTransforms, rootAffine.m11(),
                                                      rootAffine.m22(), bitmapAffine.m11(), bitmapAffine.m22()});

    const double deviceScale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    // Qt multiplies left to right, so each transform is applied first, then the move to the frame
    // origin, then the scale. With frame origin (10, 20) and scale 2, a point mapped to (15, 20)
    // ends at (10, 0).
    const QTransform toDevice =
        QTransform::fromTranslate(-frame.x(), -frame.y()) * QTransform::fromScale(deviceScale, deviceScale);
    rootAffine *= toDevice;
    bitmapAffine *= toDevice;
    if (associatedData)
        *associatedData = QVariantMap{
            {kMatricesStringKey, matrixText(rootAffine) + QStringLiteral("; ") + matrixText(bitmapAffine)}};
    return frame;
}

double QBTImageClipExport::exportDownscaleFactor() const
{
    const double scale = m_maxScaleInExportedContentTransforms;
    // With no frames seen the value is still the lowest double, giving 1; a scale of 0 or one at
    // or above the limit also gives 1.
    return scale > 0 && scale < QBTImageClip::kExportDownscaleLimit ? scale : 1.0;
}

std::shared_ptr<ZWKMPixelBuffer> QBTImageClipExport::createExportPixelBuffer()
{
    return createExportPixelBufferWithinSide(0, nullptr);
}

std::shared_ptr<ZWKMPixelBuffer> QBTImageClipExport::createExportPixelBufferWithinSide(double maxSide,
                                                                                       double* appliedFactor)
{
    std::shared_ptr<ZWKMPixelBuffer> picture;
    // The own pixels are used only without a filter and without custom content; otherwise the
    // sub-patch is rendered.
    if (m_clip.imageFilterType() == 0 && !m_clip.subpatchHasCustomContent()) {
        const std::shared_ptr<VivuImageSourceNode> node = m_clip.imageSourceNode();
        if (KMPixelBufferRef own = node ? node->kmPixelBuffer() : nullptr)
            picture = ZWKMPixelBuffer::createWithKMPixelBuffer(own, true);
    } else {
        QBTSubpatchTiledRenderer renderer(&m_clip);
        picture = renderer.renderSingleImage();
    }
    if (!picture || !picture->kmPixelBuffer())
        return nullptr;

    double factor = exportDownscaleFactor();
    const double sourceWidth = KMPixelBufferGetWidth(picture->kmPixelBuffer());
    const double sourceHeight = KMPixelBufferGetHeight(picture->kmPixelBuffer());
    // The replacing factor is computed from the source size, not from the earlier factor. Example:
    // 4000 × 1000 with factor 1 and maxSide 2048 gives min(0.512, 2.048) = 0.512, so 2048 × 512.
    if (maxSide > 0 && (std::round(sourceWidth * factor) > maxSide || std::round(sourceHeight * factor) > maxSide))
        factor = std::min(maxSide / sourceWidth, maxSide / sourceHeight);
    if (factor != 1.0) {
        // Rounding may reach zero, as with a 1 × 3 source at 0.2, so each side is kept at least 1.
        const double width = std::max(1.0, std::round(sourceWidth * factor));
        const double height = std::max(1.0, std::round(sourceHeight * factor));
        if (KMPixelBufferRef scaled =
                KMPixelBufferCreateScaled(picture->kmPixelBuffer(), uint32_t(width), uint32_t(height), nullptr))
            picture = ZWKMPixelBuffer::createWithKMPixelBuffer(scaled, false);
        else
            factor = 1.0;
    }
    if (appliedFactor)
        *appliedFactor = factor;
    return picture;
}

QList<std::shared_ptr<ZWKMPixelBuffer>> QBTImageClipExport::createFlowTilePixelBuffers(bool layoutIsHorizontal)
{
    QBTSubpatchTiledRenderer renderer(&m_clip);
    renderer.setLayoutIsHorizontal(layoutIsHorizontal);
    return renderer.renderTilesInFlowDirection();
}

QString QBTImageClipExport::writeTemporaryPicture(KMPixelBufferRef buffer, QBTAppExporter* exporter)
{
    QString tempPath;
    ZWError error;
    // A null buffer, a missing exporter or a failed write all give a null text, which
    // writeAndRecordPicture tests with isNull.
    if (!buffer || !exporter || !exporter->writePixelBuffer(buffer, false, &tempPath, &error))
        return QString();
    // Listed so the path can be removed later.
    exportScratch().temporaryFiles.append(tempPath);
    return tempPath;
}

bool QBTImageClipExport::writeAndRecordPicture(KMPixelBufferRef buffer, const QString& assetName,
                                               QBTAppExporter* exporter)
{
    const QString tempPath = writeTemporaryPicture(buffer, exporter);
    if (tempPath.isNull())
        return false;
    // The variant key is the written file's suffix plus "_universal".
    const QString variant = ZWFormat(QStringLiteral("%@_universal"), QFileInfo(tempPath).suffix());
    exportScratch().imageAssetsWritten.insert(assetName, QVariantMap{{variant, tempPath}});
    return true;
}

bool QBTImageClipExport::writeExportPixelBuffer(KMPixelBufferRef buffer, const QString& assetName,
                                                QBTAppExporter* exporter)
{
    if (writeAndRecordPicture(buffer, assetName, exporter))
        return true;
    ZWLog(QStringLiteral("** %s, '%@': could not write pixbuf: %p"), QBT_EXPORT_METHOD_NAME, m_clip.name(),
          static_cast<const void*>(buffer));
    return false;
}

QStringList QBTImageClipExport::writeFlowTiles(const QList<std::shared_ptr<ZWKMPixelBuffer>>& tiles,
                                               const QString& assetName, QBTAppExporter* exporter)
{
    return writeFlowTilesWith(tiles, assetName, [this, exporter](KMPixelBufferRef tile, const QString& tileName) {
        return writeAndRecordPicture(tile, tileName, exporter);
    });
}

QStringList QBTImageClipExport::writeFlowTilesWith(const QList<std::shared_ptr<ZWKMPixelBuffer>>& tiles,
                                                   const QString& assetName,
                                                   const std::function<bool(KMPixelBufferRef, const QString&)>& write)
{
    QStringList written;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        // The index is the tile's position, so a failed tile leaves a gap. Writing "hero" tiles
        // where the second fails returns hero_flowtile0 and hero_flowtile2.
        const QString tileName = ZWFormat(QStringLiteral("%@_flowtile%ld"), assetName, qint64(i));
        // A null tile counts as a failure and is logged like a failed write.
        if (tiles[i] && write(tiles[i]->kmPixelBuffer(), tileName))
            written.append(tileName);
        else
            ZWLog(QStringLiteral("** %s, '%@': could not write tile pixbuf"), QBT_EXPORT_METHOD_NAME, m_clip.name());
    }
    return written;
}
