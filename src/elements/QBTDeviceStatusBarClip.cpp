/*
 * Shows the system status bar as a bitmap, chosen by screen format and by the app's status-bar
 * text colour. The pictures are PNG files under the resource directory's chrome folder; each is
 * read lazily, at most once, and all status bars share it. didCreateSubpatch makes the bitmap
 * layer. setCurrentScreenFormat, reached through the base setOwner or applySuggestedLayoutSize,
 * stores the picture, the stretch flag and the height. applyLayoutFrame then shows or hides the
 * layer and scales it, so it relies on setCurrentScreenFormat having run first.
 */
#include "QBTDeviceStatusBarClip.h"

#include "PlinthResourceDir.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTFragmentTraits.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "ZWKMPixelBuffer.h"

#include <QHash>
#include <atomic>
#include <cmath>
#include <mutex>

ZW_DEFINE_CLASS(QBTDeviceStatusBarClip, QBTDeviceChromeClip)

namespace {

// Used both when the layer is created and for every later lookup of it.
const QString kStatusBarLayerName = QStringLiteral("statusbar image");

// One picture of resources/chrome, read on first use.
struct StatusBarPicture {
    // Guards the single read of the file; a failed read leaves buffer null and is not tried again.
    std::once_flag once;
    std::shared_ptr<ZWKMPixelBuffer> buffer;
};

// Counts files actually read across all threads, for statusBarPictureReadCount.
std::atomic<int> s_pictureReads{0};

const QStringList& pictureNames()
{
    // Every name statusBarImageNameForFormat can return must be listed here; otherwise the lookup
    // finds no slot and the picture counts as missing.
    static const QStringList names = {
        QStringLiteral("ios_statusbar_640px"),        QStringLiteral("ios_statusbar_inverted_640px"),
        QStringLiteral("ios_statusbar_750px"),        QStringLiteral("ios_statusbar_inverted_750px"),
        QStringLiteral("ios_statusbar_960px"),        QStringLiteral("ios_statusbar_inverted_960px"),
        QStringLiteral("ios_statusbar_1125px"),       QStringLiteral("ios_statusbar_inverted_1125px"),
        QStringLiteral("ios_statusbar_1136px"),       QStringLiteral("ios_statusbar_inverted_1136px"),
        QStringLiteral("ios_statusbar_1242px"),       QStringLiteral("ios_statusbar_inverted_1242px"),
        QStringLiteral("ios_statusbar_1334px"),       QStringLiteral("ios_statusbar_inverted_1334px"),
        QStringLiteral("ios_statusbar_2208px"),       QStringLiteral("ios_statusbar_inverted_2208px"),
        QStringLiteral("ios_statusbar_ipad_1536px"),  QStringLiteral("ios_statusbar_ipad_inverted_1536px"),
        QStringLiteral("ios_statusbar_ipad_2048px"),  QStringLiteral("ios_statusbar_ipad_inverted_2048px"),
        QStringLiteral("android_statusbar_720px"),    QStringLiteral("android_statusbar_1280px"),
        QStringLiteral("applewatch_statusbar_312px"),
    };
    return names;
}

// The slots are made once, before any thread can ask, and never move.
QHash<QString, StatusBarPicture*>& pictures()
{
    // A function-local static is initialized once even under concurrent first calls, so later
    // calls only read the table.
    static QHash<QString, StatusBarPicture*> table = [] {
        QHash<QString, StatusBarPicture*> made;
        for (const QString& name : pictureNames())
            made.insert(name, new StatusBarPicture);
        return made;
    }();
    return table;
}

VivuLayerTransformNode* transformOf(const std::shared_ptr<VivuBitmapLayer>& layer)
{
    // Null when there is no layer or when its transform node is not a VivuLayerTransformNode.
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

} // namespace

double QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(QBTMobileScreenFormat format)
{
    // Rounds to whole pixels: with 2 pixels per point, 11.25 × 2 = 22.5, which rounds to 23.
    return std::round(11.25 * QBTMobileScreenFormatPixelsPerPoint(format));
}

std::shared_ptr<ZWKMPixelBuffer> QBTDeviceStatusBarClip::statusBarPixbufNamed(const QString& name)
{
    StatusBarPicture* picture = pictures().value(name);
    // An unknown name gives none without touching the disk or the counter.
    if (!picture)
        return nullptr;
    // Threads asking for the same picture at once wait on a single read; different pictures load
    // independently.
    std::call_once(picture->once, [&] {
        ++s_pictureReads;
        picture->buffer = ZWKMPixelBuffer::createWithContentsOfFile(
            QStringLiteral(PLINTH_RESOURCE_DIR "/chrome/") + name + QStringLiteral(".png"));
    });
    return picture->buffer;
}

int QBTDeviceStatusBarClip::statusBarPictureReadCount()
{
    return s_pictureReads.load();
}

QString QBTDeviceStatusBarClip::statusBarImageNameForFormat(QBTMobileScreenFormat format, bool whiteText, bool* scaled)
{
    // Only the iOS and iPad names depend on the text colour; the Android and watch pictures come
    // in one version.
    const auto ios = [&](const char* width) {
        return whiteText ? QStringLiteral("ios_statusbar_inverted_%1px").arg(QLatin1String(width))
                         : QStringLiteral("ios_statusbar_%1px").arg(QLatin1String(width));
    };
    const auto iPad = [&](const char* width) {
        return whiteText ? QStringLiteral("ios_statusbar_ipad_inverted_%1px").arg(QLatin1String(width))
                         : QStringLiteral("ios_statusbar_ipad_%1px").arg(QLatin1String(width));
    };
    bool stretch = false;
    QString name;
    switch (format) {
    // Stretched pictures are scaled to the screen width at layout; the others keep their own pixel
    // size.
    case 1: case 7: case 9: case 11:
        name = QStringLiteral("android_statusbar_1280px");
        stretch = true;
        break;
    case 2: case 8: case 10: case 12:
        name = QStringLiteral("android_statusbar_720px");
        stretch = true;
        break;
    case 3: name = ios("960"); break;
    case 4: case 6: name = ios("640"); break;
    case 5: name = ios("1136"); break;
    case 15: name = iPad("2048"); stretch = true; break;
    case 16: name = iPad("1536"); stretch = true; break;
    case 17: name = ios("1334"); break;
    case 18: name = ios("750"); break;
    case 19: name = ios("2208"); break;
    case 20: name = ios("1242"); break;
    case 24: name = ios("1125"); break;
    case 0x1000: name = QStringLiteral("applewatch_statusbar_312px"); break;
    default: break; // 23, 13, 14, 21, 22, the other watch codes, desktop formats: no bar
    }
    // The out flag is optional, and callers may pass null.
    if (scaled)
        *scaled = stretch;
    return name;
}

bool QBTDeviceStatusBarClip::usesWhiteText() const
{
    const QBTFragmentTraits* screen = ownerFragment();
    // Any missing link from screen to graph to root gives dark text.
    const QBTAppPatchTraits* graph = screen ? screen->appPatch() : nullptr;
    const QBTAppRootNodeTraits* root = graph ? graph->rootNode() : nullptr;
    return root && root->useWhiteTextInStatusBar();
}

std::shared_ptr<ZWKMPixelBuffer> QBTDeviceStatusBarClip::_statusBarPixbufForFormat(QBTMobileScreenFormat format,
                                                                                  bool* scaleBarToWidth) const
{
    bool scaled = false;
    const QString name = statusBarImageNameForFormat(format, usesWhiteText(), &scaled);
    std::shared_ptr<ZWKMPixelBuffer> picture = name.isEmpty() ? nullptr : statusBarPixbufNamed(name);
    // A name with no picture reports no stretching, so layout does not scale an empty layer.
    if (scaleBarToWidth)
        *scaleBarToWidth = picture ? scaled : false;
    return picture;
}

double QBTDeviceStatusBarClip::heightInPixelsForFormat(QBTMobileScreenFormat format) const
{
    bool scaled = false;
    const std::shared_ptr<ZWKMPixelBuffer> picture = _statusBarPixbufForFormat(format, &scaled);
    if (!picture)
        return 0;
    const QSizeF size = picture->size();
    // An unstretched picture keeps its own pixel height.
    if (!scaled)
        return size.height();
    // A zero width would divide by zero, so such a picture gets no height.
    if (size.width() <= 0)
        return 0;
    // The height grows with the width ratio: a 720 by 48 picture on a format 1080 pixels wide
    // gives round(48 × 1080 / 720) = 72.
    return std::round(size.height() * QBTMobileScreenFormatResolutionInPixels(format).width() / size.width());
}

std::shared_ptr<VivuBitmapLayer> QBTDeviceStatusBarClip::_contentLayer() const
{
    return std::dynamic_pointer_cast<VivuBitmapLayer>(sublayerNamed(kStatusBarLayerName));
}

void QBTDeviceStatusBarClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto layer = VivuLayer::create<VivuBitmapLayer>(kStatusBarLayerName);
    patch->addLayer(layer);
    if (const auto source = layer->imageSourceNode())
        source->setImageIsDynamicallyUpdatedInProject(true);
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        // Anchor and centre go to the top-left, so the bitmap sits at the element's origin and
        // later scaling grows right and down.
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(transform->anchorPoint());
    }
}

void QBTDeviceStatusBarClip::setCurrentScreenFormat(QBTMobileScreenFormat format)
{
    QBTDeviceChromeClip::setCurrentScreenFormat(format);
    // Before didCreateSubpatch has run there is no layer: the flag and height are still stored,
    // and the picture is set the next time a format is applied.
    const std::shared_ptr<VivuBitmapLayer> layer = _contentLayer();
    const std::shared_ptr<VivuImageSourceNode> source = layer ? layer->imageSourceNode() : nullptr;
    if (source)
        source->setImageIsDynamicallyUpdatedInProject(true);
    bool scaled = false;
    const std::shared_ptr<ZWKMPixelBuffer> picture = _statusBarPixbufForFormat(format, &scaled);
    m_scaleBarToWidth = scaled;
    // Looks the picture up a second time; the read is cached, so only the name and the table
    // lookup are repeated.
    m_statusBarHeightPx = heightInPixelsForFormat(format);
    const KMPixelBufferRef buffer = picture ? picture->kmPixelBuffer() : nullptr;
    // A buffer is set and reported only when it differs, so applying the same format again sends
    // no modification notice.
    if (source && source->kmPixelBuffer() != buffer) {
        source->setKMPixelBuffer(buffer);
        layer->ownedNodeWasModified(source);
    }
}

QRectF QBTDeviceStatusBarClip::contentBounds() const
{
    const std::shared_ptr<VivuBitmapLayer> layer = _contentLayer();
    const std::shared_ptr<VivuImageSourceNode> source = layer ? layer->imageSourceNode() : nullptr;
    // An empty rectangle when there is no layer, no source or no bounds from the source.
    return source ? source->contentBounds().value_or(QRectF()) : QRectF();
}

void QBTDeviceStatusBarClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // The suggested size is ignored: the bar spans the format's full pixel width at its own
    // height, and the format is applied first so that height is current.
    setCurrentScreenFormat(format);
    QBTDeviceChromeClip::applySuggestedLayoutSize(
        QSizeF(QBTMobileScreenFormatResolutionInPixels(format).width(), m_statusBarHeightPx), format);
}

void QBTDeviceStatusBarClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuBitmapLayer> layer = _contentLayer();
    const std::shared_ptr<VivuImageSourceNode> source = layer ? layer->imageSourceNode() : nullptr;
    if (layer) {
        // The layer is hidden whenever no picture is set, as for formats with no bar.
        const bool shown = source && source->kmPixelBuffer();
        layer->setHidden(!shown);
        if (shown) {
            double scale = 1;
            const double width = source->regionOfDefinition().width();
            // Both axes take frame width over picture width, so the aspect ratio is kept: a
            // 1080-wide frame over a 720-wide picture gives 1.5. Unstretched pictures stay at
            // scale 1.
            if (m_scaleBarToWidth && width > 0)
                scale = frame.width() / width;
            if (VivuLayerTransformNode* transform = transformOf(layer)) {
                transform->setScaleX(scale);
                transform->setScaleY(scale);
                transform->setAnchorPoint(QPointF(0, 0));
                transform->setCenterPoint(QPointF(0, 0));
            }
            // Tells the layer its transform node changed, as setCurrentScreenFormat does for the
            // image source.
            layer->ownedNodeWasModified(layer->transformNode());
        }
    }
    QBTDeviceChromeClip::applyLayoutFrame(frame);
}
