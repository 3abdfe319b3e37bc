/*
 * Serves as the base view that paints a rendered widget screen over pictures of a device. It owns
 * the preview layers, stacks and draws the picture slots, and composes each paint in an offscreen
 * image. setPreviewImage and previewsDidChange create the layer list when content first arrives,
 * sized by numberOfPreviewLayers. Subclasses position layers with placeLayer and draw themselves
 * in drawContents, and paintEvent then draws every layer over that drawing. The display rectangles
 * and the previews are read and written only under m_lock.
 */
#include "QBTWidgetPreviewView.h"

#include "QBTDevicePictures.h"
#include "QBTDevicePreviewDrawing.h"
#include "QBTDevicePreviewLayout.h"
#include "ZWMainQueue.h"

#include <QPainter>
#include <cmath>

QBTWidgetPreviewView::QBTWidgetPreviewView(QWidget* parent) : QBTDevicePreviewView(parent) {}

QBTWidgetPreviewView::~QBTWidgetPreviewView() = default;

void QBTWidgetPreviewView::resizeForFormat()
{
    // Without a parent the size is left as it is.
    if (const QWidget* parent = parentWidget())
        resize(width(), parent->height());
}

void QBTWidgetPreviewView::setPreviewImage(const QImage& image)
{
    m_previewImage = image;
    update();
    // The layers are made or cleared before the loop below. A first image therefore reaches the
    // new layers, and a null image leaves no layer to hold it.
    if (!image.isNull() && m_previewLayers.isEmpty())
        makePreviewLayers();
    else if (image.isNull())
        m_previewLayers.clear();
    for (QBTWidgetPreviewLayer& layer : m_previewLayers)
        layer.contents = image;
}

QMap<QBTMobileScreenFormat, QRectF> QBTWidgetPreviewView::displayRectsByFormat() const
{
    // The map is returned as a copy made while the lock is held.
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_displayRectsByFormat;
}

void QBTWidgetPreviewView::setDisplayRectsByFormat(const QMap<QBTMobileScreenFormat, QRectF>& rects)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_displayRectsByFormat = rects;
}

QList<QBTWidgetPreviewView::PlacedPicture>
QBTWidgetPreviewView::placePictures(const QList<PictureSlot>& slotList, const QList<QSizeF>& pictureSizes, double boundsHeight)
{
    QList<PlacedPicture> placed;
    // y starts at the top of the bounds, because view coordinates grow upwards, and moves down by
    // each slot in turn.
    double y = boundsHeight;
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        const PictureSlot& slot = slotList[i];
        // When pictureSizes is shorter than slotList, value(i) gives an empty size, and that size
        // takes the square branch.
        const QSizeF size = pictureSizes.value(i);
        // A picture that could not be read takes a square.
        const double aspect = size.width() > 0 && size.height() > 0 ? size.width() / size.height() : 1.0;
        const double pictureHeight = slot.width / aspect;
        const double slotHeight = pictureHeight + slot.labelSpace;
        if (i > 0)
            y -= 20;
        y -= slotHeight;
        // drop moves only this slot's placement. The running y is not lowered by it, so the next
        // slot stacks from where this one would have been.
        const double bottom = y - slot.drop;
        // Example: boundsHeight 600, slot width 200, a 400 × 300 picture (aspect 1.333),
        // labelSpace 50, drop 0. Then pictureHeight is 150, slotHeight 200, y and bottom 400, the
        // rect is (x, 450, 200, 150) and the label sits at (labelX, 420). A second slot would
        // first step 20 lower.
        placed.append({QRectF(slot.x, bottom + slotHeight - pictureHeight, slot.width, pictureHeight), bottom, slotHeight,
                       QPointF(slot.labelX, bottom + slot.labelRise)});
    }
    return placed;
}

void QBTWidgetPreviewView::previewsDidChange(bool present)
{
    update();
    if (present && m_previewLayers.isEmpty())
        makePreviewLayers();
    // The tracking areas are refreshed 0.01 s later through the main queue, not inside this call.
    ZWMainQueue::after(0.01, this, [this] { updateTrackingAreas(); });
}

void QBTWidgetPreviewView::paintEvent(QPaintEvent*)
{
    const double ratio = devicePixelRatioF();
    // The canvas is sized in device pixels, so a 300 × 200 view at ratio 2 gives 600 × 400. A
    // canvas that cannot be made, as with a zero size, is null, and painting is skipped.
    QImage canvas((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return;
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    // Subclasses draw before the painter below opens, so the layers always land on top of their
    // drawing.
    drawContents(canvas);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // Heights are passed in logical units: the canvas carries the device pixel ratio, so the
        // painter scales for it.
        for (const QBTWidgetPreviewLayer& layer : std::as_const(m_previewLayers))
            layer.draw(painter, height());
    }
    // The composed canvas reaches the widget in a single draw.
    QPainter(this).drawImage(QPointF(0, 0), canvas);
}

void QBTWidgetPreviewView::drawContents(QImage&) {}

QList<QBTWidgetPreviewView::PlacedPicture> QBTWidgetPreviewView::drawPictureSlots(QPainter& painter) const
{
    const QList<PictureSlot> slotList = pictureSlots();
    QList<QImage> pictures;
    QList<QSizeF> sizes;
    for (const PictureSlot& slot : slotList) {
        pictures.append(QBTDevicePicture(slot.picture));
        // A null picture has an empty size, which placePictures treats as a square. The loop below
        // skips drawing it but still draws its labels.
        sizes.append(QSizeF(pictures.last().size()));
    }
    const double boundsHeight = height();
    const QList<PlacedPicture> placed = placePictures(slotList, sizes, boundsHeight);
    const QBTDevicePreviewTextStyle nameStyle = QBTDevicePreviewTextStyle::nameStyle(11);
    const QBTDevicePreviewTextStyle descriptionStyle = QBTDevicePreviewTextStyle::infoStyle(11);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        if (!pictures[i].isNull())
            painter.drawImage(QBTDevicePreviewLayout::flipped(placed[i].rect, boundsHeight), pictures[i]);
        nameStyle.drawAtPoint(painter, placed[i].labelPoint, boundsHeight, slotList[i].name);
        // Subtracting 18 in view coordinates, which grow upwards, puts the description 18 points
        // below the name.
        descriptionStyle.drawAtPoint(painter, placed[i].labelPoint - QPointF(0, 18), boundsHeight, slotList[i].description);
    }
    painter.restore();
    return placed;
}

std::optional<QRectF> QBTWidgetPreviewView::placeLayer(int index, const QImage& image, const QRectF& picture, double fx,
                                                       double fy, const KM4x4Matrix& transform, double cornerRadiusPerHeight)
{
    // In both cases the layer keeps its previous contents, frame and transform.
    if (index >= m_previewLayers.size() || image.isNull())
        return std::nullopt;
    const double layerWidth = picture.width();
    // LH follows the image's aspect ratio. For example, a 320-wide picture and a 1000 × 500 image
    // give LH = 160.
    const double layerHeight = layerWidth / (double(image.width()) / image.height());
    QBTWidgetPreviewLayer& layer = m_previewLayers[index];
    layer.contents = image;
    // fx and fy are fractions of the layer's own size. For example, fx 0.1 with PW 320 moves the
    // frame 32 points right.
    layer.frame = QRectF(picture.x() + fx * layerWidth, picture.y() + fy * layerHeight, layerWidth, layerHeight);
    layer.transform = transform;
    // The radius scales with the layer, so the same cornerRadiusPerHeight rounds small and large
    // layers alike.
    layer.cornerRadius = cornerRadiusPerHeight * layerHeight;
    return layer.frame;
}

QBTDevicePreviewDictionary QBTWidgetPreviewView::previews(QBTMobileScreenFormat* formatWithMouseOver) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (formatWithMouseOver)
        *formatWithMouseOver = m_formatWithMouseOver;
    return m_previews;
}

void QBTWidgetPreviewView::makePreviewLayers()
{
    m_previewLayers.clear();
    // Each new layer has null contents, an identity transform and no rounding. draw skips it until
    // it gets contents and a non-empty frame.
    for (int i = 0; i < numberOfPreviewLayers(); ++i)
        m_previewLayers.append(QBTWidgetPreviewLayer());
}
