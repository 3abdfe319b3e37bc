/*
 * Paints the device list and keeps its layout, size and scroll position in step with the listed
 * formats. resizeToShowFormats builds a QBTDevicePreviewLayout at the current scale and stores it
 * under the view's lock. paintEvent copies the layout, the previews and the hovered format under
 * that lock once. It then walks the slots from the bounds' top less the inset, drawing each row's
 * band, body, screen, preview, picture, labels and hint in that order. Geometry stays in upward
 * coordinates and is flipped to widget coordinates at each draw call.
 */
#include "QBTDevicePreviewListView.h"

#include "QBTDevicePictures.h"
#include "QBTDevicePreviewDrawing.h"
#include "ZWStringFormat.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

namespace {

using Layout = QBTDevicePreviewLayout;

// The screen colour of a device without a preview: the platform's dark grey (white 1/3).
const QColor kScreenGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
const QColor kEditingBand = QColor::fromRgbF(0.25f, 0.5f, 0.45f, 0.5f);

// Only formats 24 and 23 get a picture. An empty name makes paintEvent fill a black body instead.
QString bezelPictureName(QBTMobileScreenFormat format)
{
    if (format == 24)
        return QStringLiteral("iphonex_bezel_portrait");
    if (format == 23)
        return QStringLiteral("iphonex_bezel");
    return QString();
}

} // namespace

QBTDevicePreviewListView::QBTDevicePreviewListView(QWidget* parent) : QBTDevicePreviewView(parent) {}

QBTDevicePreviewListView::~QBTDevicePreviewListView() = default;

double QBTDevicePreviewListView::pixelsPerScreenMillimeter() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_pixelsPerScreenMillimeter;
}

void QBTDevicePreviewListView::setPixelsPerScreenMillimeter(double ppm)
{
    // A rejected value leaves the scale unchanged. The repaint still uses the stored layout, which
    // keeps the old sizes.
    if (!std::isfinite(ppm) || !(ppm > 0))
        return;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pixelsPerScreenMillimeter = ppm;
    }
    update();
}

void QBTDevicePreviewListView::setScreenFormatInEditing(QBTMobileScreenFormat format)
{
    // This is set on the GUI thread only, so it takes no lock, and paintEvent reads it without
    // one.
    m_screenFormatInEditing = format;
    update();
}

QSizeF QBTDevicePreviewListView::fixedContentSizeInPoints() const
{
    const std::lock_guard<std::mutex> guard(m_fixedContentSizeLock);
    return m_fixedContentSize;
}

void QBTDevicePreviewListView::setFixedContentSizeInPoints(const QSizeF& size)
{
    // This mutex is separate from m_lock, so paintEvent can read the size for each device after it
    // has released the view's lock.
    const std::lock_guard<std::mutex> guard(m_fixedContentSizeLock);
    m_fixedContentSize = size;
}

void QBTDevicePreviewListView::resizeToShowFormats(const QList<QBTMobileScreenFormat>& formats)
{
    // The layout is built before taking m_lock, because pixelsPerScreenMillimeter locks m_lock
    // itself and a std::mutex cannot be locked twice by one thread.
    const QBTDevicePreviewLayout layout(formats, pixelsPerScreenMillimeter());
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_layout = layout;
    }
    // Example: devices totalling 1234.4 points in a viewport 1500 high make the list 1500 high. In
    // a viewport 900 high, ceil gives 1235.
    double height = layout.totalHeight();
    if (const QScrollArea* area = enclosingScrollArea())
        height = std::max(height, double(area->viewport()->height()));
    // A size change reaches the base resizeEvent, which refreshes the hover areas. update covers a
    // layout change that leaves the size the same.
    resize(width(), int(std::ceil(height)));
    update();
}

void QBTDevicePreviewListView::scrollToShowFormat(QBTMobileScreenFormat format)
{
    QScrollArea* area = enclosingScrollArea();
    if (!area)
        return;
    const QRectF visible = visibleRectUpwards();
    std::optional<QRectF> target;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The target counts from the full height, without the top inset, and for the first device
        // it can lie above the bounds.
        target = m_layout.scrollTargetRect(format, height(), visible.height());
    }
    if (!target)
        return;
    const QRectF rect = Layout::flipped(*target, height());
    const QPointF centre = rect.center();
    // ensureVisible keeps the centre in view with margins of half the width and half the height,
    // which asks for the whole rectangle to show.
    area->ensureVisible(int(std::lround(centre.x())), int(std::lround(centre.y())), int(std::lround(rect.width() / 2)),
                        int(std::lround(rect.height() / 2)));
}

QMap<QBTMobileScreenFormat, QRectF> QBTDevicePreviewListView::displayRectsByFormat() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // The base view uses this for double-click hit tests and for the regions repainted when
    // previews change, so it starts from the same top as paintEvent.
    return m_layout.displayRectsByFormat(height());
}

QList<QBTMobileScreenFormat> QBTDevicePreviewListView::visibleFormats() const
{
    // The visible rect is measured before locking, because visibleRectUpwards does not take
    // m_lock.
    const QRectF visible = visibleRectUpwards();
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_layout.visibleFormats(height(), visible);
}

QMap<QBTMobileScreenFormat, QRectF> QBTDevicePreviewListView::trackingAreaRects() const
{
    // Being disabled gives an empty map, so updateTrackingAreas clears any hover.
    return m_isDisabled ? QMap<QBTMobileScreenFormat, QRectF>() : displayRectsByFormat();
}

QString QBTDevicePreviewListView::deviceNameLabel(QBTMobileScreenFormat format)
{
    if (format == 15 || format == 16)
        return QStringLiteral("iPad");
    const QString name = QBTLocalizedDeviceNameForMobileScreenFormat(format);
    const qsizetype bracket = name.indexOf(QLatin1Char('('));
    if (bracket < 0)
        return name;
    // left() keeps the text before the bracket, including any space, and mid() starts at the
    // bracket itself.
    return ZWFormat(QStringLiteral("%@\n%@"), name.left(bracket), name.mid(bracket));
}

QString QBTDevicePreviewListView::screenInfoLabel(QBTMobileScreenFormat format)
{
    if (format == 15 || format == 16)
        return QStringLiteral("7.9\"-10\"");
    return QBTLocalizedScreenInfoForMobileScreenFormat(format);
}

void QBTDevicePreviewListView::paintEvent(QPaintEvent* event)
{
    QBTDevicePreviewDictionary previews;
    QBTDevicePreviewLayout layout;
    QBTMobileScreenFormat hovered = 0;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        previews = m_previews;
        layout = m_layout;
        hovered = m_formatWithMouseOver;
    }
    // m_isDisabled is read outside the lock because only the GUI thread writes it.
    const bool disabled = m_isDisabled;
    const double boundsHeight = height();
    const auto toWidget = [boundsHeight](const QRectF& r) { return Layout::flipped(r, boundsHeight); };

    const QBTDevicePreviewTextStyle nameStyle = QBTDevicePreviewTextStyle::nameStyle(10);
    const QBTDevicePreviewTextStyle sizeStyle = QBTDevicePreviewTextStyle::infoStyle(10);
    const QBTDevicePreviewTextStyle baseStyle = QBTDevicePreviewTextStyle::baseFormatStyle();

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // This is the same top as displayRectsByFormat, so drawn rows line up with hit tests and dirty
    // regions, apart from the indent, which the slots do not include.
    for (const Layout::Slot& slot : layout.slotsFrom(boundsHeight - Layout::kTopInset)) {
        const QBTMobileScreenFormat format = slot.format;
        // Example for the row test below: a device from y 800 to 1000 counts as a row from 775 to
        // 1025 across the full width.
        const QRectF device = slot.rect.translated(Layout::kDeviceIndent, 0);
        // Rows outside what is drawn again are left alone (a row with its band, labels and hint).
        if (!toWidget(QRectF(0, device.y() - 25, width(), device.height() + 50)).intersects(event->rect()))
            continue;
        // The band reaches 8 points beyond the device above and below, staying inside the row's
        // 25.
        if (format == m_screenFormatInEditing)
            painter.fillRect(toWidget(QRectF(0, device.y() - 8, width(), device.height() + 16)), kEditingBand);

        const QString bezelName = bezelPictureName(format);
        const QImage bezel = bezelName.isEmpty() ? QImage() : QBTDevicePicture(bezelName);
        const double inset = Layout::screenInset(format, device.size());
        const QRectF screen = device.adjusted(inset, inset, -inset, -inset);
        // The screen is filled over the body: only the body's rim is drawn.
        if (bezel.isNull())
            QBTFillRoundedRect(painter, toWidget(device), 5, Qt::black, toWidget(screen));
        // Screens turn black while disabled. Otherwise the grey shows wherever no preview covers
        // the screen.
        painter.fillRect(toWidget(screen), disabled ? QColor(Qt::black) : kScreenGrey);

        const auto record = previews.constFind(format);
        if (record != previews.cend() && !record->image.isNull()) {
            const QImage& image = record->image;
            // The placement is worked out on the screen rect in upward coordinates. When there is
            // no placement, only the screen colour shows.
            const std::optional<Layout::Placement> placement = Layout::previewPlacement(
                record->previewFormat, screen, QSizeF(image.size()), format, fixedContentSizeInPoints());
            if (placement) {
                painter.setOpacity(disabled ? 0.4 : 1.0);
                // The placement's source grows upwards from the image's bottom, so it is flipped
                // within the image's height, just as the destination is flipped within the view's.
                painter.drawImage(toWidget(placement->destination), image, Layout::flipped(placement->source, image.height()));
                // Opacity is reset so that the picture, labels and hint draw at full strength.
                painter.setOpacity(1.0);
            }
        }
        // The picture is drawn after the preview so it lies on top of it, stretched to the whole
        // device rect.
        if (!bezel.isNull())
            painter.drawImage(toWidget(device), bezel);

        // Labels beside the device that the repaint does not reach are left alone.
        const auto drawLabel = [&](const QBTDevicePreviewTextStyle& style, const QPointF& point, const QString& text) {
            // Labels start right of the device: most repaints end before them, seen without measuring.
            if (point.x() - style.shadowReach() > event->rect().right() + 1)
                return;
            // The quick test above compares with right() + 1 because QRect::right() is the last
            // pixel column. Labels that pass it are measured, shadow included, against the repaint
            // rectangle.
            if (style.boundsAtPoint(point, boundsHeight, text).intersects(event->rect()))
                style.drawAtPoint(painter, point, boundsHeight, text);
        };
        // The name's lines start 18 points right of the screen and 20 above its bottom. "Base
        // format" sits 32 higher and the size 18 lower.
        const QPointF label(screen.x() + screen.width() + 18, screen.y() + 20);
        if (format == m_baseScreenFormat)
            drawLabel(baseStyle, label + QPointF(0, 32), QStringLiteral("Base format"));
        drawLabel(nameStyle, label, deviceNameLabel(format));
        drawLabel(sizeStyle, label - QPointF(0, 18), screenInfoLabel(format));

        // The hint starts 22 points right of the screen's left edge and 60 below its top.
        if (format == hovered && !disabled)
            QBTDrawDevicePreviewHint(painter, QPointF(screen.x() + 22, screen.y() + screen.height() - 60), boundsHeight);
    }
}

QScrollArea* QBTDevicePreviewListView::enclosingScrollArea() const
{
    QWidget* viewport = parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    // The list counts as enclosed only when it is the scroll area's own widget inside that area's
    // viewport.
    return area && area->widget() == this ? area : nullptr;
}

QRectF QBTDevicePreviewListView::visibleRectUpwards() const
{
    QRectF visible = rect();
    if (const QScrollArea* area = enclosingScrollArea()) {
        const QWidget* viewport = area->viewport();
        // Mapping the viewport's origin into the list gives the scrolled-to part. Intersecting it
        // with rect() keeps the result within the list.
        visible &= QRectF(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    }
    return Layout::flipped(visible, height());
}
