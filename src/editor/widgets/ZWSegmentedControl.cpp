/*
 * A row of segments laid left to right. Each segment is as wide as its set width or, when that is
 * 0, its image or label plus padding and room for a menu indicator. segmentRect sums those widths,
 * and hit testing, sizing and painting all go through it. Selection lives in each segment's flag
 * plus m_lastSelected, and the tracking mode decides how a click changes them. A press records the
 * enabled segment under the mouse, or opens its menu instead, and a release over that same segment
 * applies the mode and emits action.
 */
#include "ZWSegmentedControl.h"

#include "ZWBezierPathHelpers.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const double kLabelPadding = 16.0;
const double kImagePadding = 12.0;
// Room kept at a segment's right for the menu triangle.
const double kIndicatorWidth = 9.0;

} // namespace

ZWSegmentedControl::ZWSegmentedControl(QWidget* parent) : QWidget(parent) {}

ZWSegmentedControl::~ZWSegmentedControl() = default;

void ZWSegmentedControl::setSegmentCount(int count)
{
    // A negative count leaves no segments. Shrinking drops trailing segments, and a last selection
    // past the new end is forgotten.
    m_segments.resize(std::max(0, count));
    if (!isValid(m_lastSelected))
        m_lastSelected = -1;
    updateGeometry();
    update();
}

QString ZWSegmentedControl::labelForSegment(int segment) const
{
    // Reads of an out-of-range segment answer empty values, and the setters ignore it.
    return isValid(segment) ? m_segments[segment].label : QString();
}

void ZWSegmentedControl::setLabel(const QString& label, int segment)
{
    if (!isValid(segment))
        return;
    m_segments[segment].label = label;
    updateGeometry();
    update();
}

QImage ZWSegmentedControl::imageForSegment(int segment) const
{
    return isValid(segment) ? m_segments[segment].image : QImage();
}

void ZWSegmentedControl::setImage(const QImage& image, int segment)
{
    if (!isValid(segment))
        return;
    m_segments[segment].image = image;
    updateGeometry();
    update();
}

int ZWSegmentedControl::tagForSegment(int segment) const
{
    return isValid(segment) ? m_segments[segment].tag : 0;
}

void ZWSegmentedControl::setTag(int tag, int segment)
{
    if (isValid(segment))
        m_segments[segment].tag = tag;
}

double ZWSegmentedControl::widthForSegment(int segment) const
{
    return isValid(segment) ? m_segments[segment].width : 0.0;
}

void ZWSegmentedControl::setWidth(double width, int segment)
{
    if (!isValid(segment))
        return;
    // Negative widths become 0, which means natural sizing.
    m_segments[segment].width = std::max(0.0, width);
    updateGeometry();
    update();
}

bool ZWSegmentedControl::isEnabledForSegment(int segment) const
{
    return isValid(segment) && m_segments[segment].enabled;
}

void ZWSegmentedControl::setEnabled(bool enabled, int segment)
{
    if (!isValid(segment))
        return;
    m_segments[segment].enabled = enabled;
    update();
}

QMenu* ZWSegmentedControl::menuForSegment(int segment) const
{
    // The QPointer answers null once the menu has been deleted.
    return isValid(segment) ? m_segments[segment].menu.data() : nullptr;
}

void ZWSegmentedControl::setMenu(QMenu* menu, int segment)
{
    if (!isValid(segment))
        return;
    m_segments[segment].menu = menu;
    update();
}

void ZWSegmentedControl::setTrackingMode(TrackingMode mode)
{
    m_trackingMode = mode;
    if (mode == Momentary) {
        // Momentary clears every flag but keeps m_lastSelected, which selectedSegment still
        // answers.
        for (Segment& segment : m_segments)
            segment.selected = false;
    } else if (mode == SelectOne) {
        // Reselecting the current choice alone drops extra selections left from select-any: with
        // segments 1 and 3 selected and 3 chosen last, only 3 stays selected.
        setSelectedSegment(selectedSegment());
    }
    update();
}

int ZWSegmentedControl::selectedSegment() const
{
    if (m_trackingMode == Momentary)
        return m_lastSelected;
    // m_lastSelected can point at a segment that has since been deselected, so its flag is checked
    // before the scan for the first selected segment.
    if (isValid(m_lastSelected) && m_segments[m_lastSelected].selected)
        return m_lastSelected;
    for (int i = 0; i < segmentCount(); ++i)
        if (m_segments[i].selected)
            return i;
    return -1;
}

void ZWSegmentedControl::setSelectedSegment(int segment)
{
    for (int i = 0; i < segmentCount(); ++i)
        m_segments[i].selected = m_trackingMode != Momentary && i == segment;
    m_lastSelected = isValid(segment) ? segment : -1;
    update();
}

bool ZWSegmentedControl::isSelectedForSegment(int segment) const
{
    return isValid(segment) && m_segments[segment].selected;
}

void ZWSegmentedControl::setSelected(bool selected, int segment)
{
    if (!isValid(segment) || m_trackingMode == Momentary)
        return;
    // In select-one, selecting a segment clears the others. Deselecting only clears that segment's
    // flag and leaves nothing selected.
    if (selected && m_trackingMode == SelectOne) {
        setSelectedSegment(segment);
        return;
    }
    m_segments[segment].selected = selected;
    if (selected)
        m_lastSelected = segment;
    update();
}

void ZWSegmentedControl::setInterfaceTint(int tint)
{
    m_tint = tint;
    update();
}

void ZWSegmentedControl::setControlSize(ControlSize size)
{
    m_controlSize = size;
    updateGeometry();
    update();
}

double ZWSegmentedControl::fontPointSize() const
{
    // A set size wins; 0 or less follows the control size.
    if (m_fontPointSize > 0)
        return m_fontPointSize;
    switch (m_controlSize) {
    case MiniSize:
        return 9.0;
    case SmallSize:
        return 10.0;
    case RegularSize:
        break;
    }
    return 11.0;
}

void ZWSegmentedControl::setFontPointSize(double points)
{
    m_fontPointSize = points;
    updateGeometry();
    update();
}

QFont ZWSegmentedControl::labelFont() const
{
    return ZWSystemFontOfSize(fontPointSize());
}

double ZWSegmentedControl::controlHeight() const
{
    // The control height is 15 for mini, 18 for small and 22 for regular.
    switch (m_controlSize) {
    case MiniSize:
        return 15.0;
    case SmallSize:
        return 18.0;
    case RegularSize:
        break;
    }
    return 22.0;
}

QSizeF ZWSegmentedControl::imageSize(const Segment& segment) const
{
    // The fixed size applies only while enabled and valid.
    if (m_fixedImageSizeEnabled && m_fixedImageSize.isValid())
        return QSizeF(m_fixedImageSize);
    const double ratio = segment.image.devicePixelRatio() > 0 ? segment.image.devicePixelRatio() : 1.0;
    // Images are measured in points: a 64×64 image at pixel ratio 2 is 32×32.
    return QSizeF(segment.image.size()) / ratio;
}

double ZWSegmentedControl::naturalWidth(int segment) const
{
    const Segment& s = m_segments[segment];
    // An explicit width is used as it stands, with nothing added for a menu.
    if (s.width > 0)
        return s.width;
    double width = 0;
    // An image takes precedence over a label. A label 24 points wide gives 40, or 49 with a menu.
    if (!s.image.isNull())
        width = imageSize(s).width() + kImagePadding;
    else
        width = QFontMetricsF(labelFont()).horizontalAdvance(s.label) + kLabelPadding;
    if (s.menu)
        width += kIndicatorWidth;
    return width;
}

QRectF ZWSegmentedControl::segmentRect(int segment) const
{
    if (!isValid(segment))
        return {};
    double x = 0;
    for (int i = 0; i < segment; ++i)
        x += naturalWidth(i);
    // Height is capped at the control height, so a taller widget has unused space below the
    // segments.
    return QRectF(x, 0, naturalWidth(segment), std::min<double>(height(), controlHeight()));
}

QRectF ZWSegmentedControl::menuIndicatorRect(int segment) const
{
    const QRectF rect = segmentRect(segment);
    if (rect.isEmpty() || !menuForSegment(segment))
        return {};
    // A 6×4 box whose left edge is the indicator width in from the right and whose top is 7 up
    // from the bottom: a 49×22 segment at x 0 gives (40,15,6,4).
    return QRectF(rect.right() - kIndicatorWidth, rect.bottom() - 7, 6, 4);
}

int ZWSegmentedControl::segmentAt(const QPointF& point) const
{
    // Where two rectangles share an edge, the earlier segment takes the point.
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return -1;
}

QSize ZWSegmentedControl::sizeHint() const
{
    double width = 0;
    for (int i = 0; i < segmentCount(); ++i)
        width += naturalWidth(i);
    // Width is rounded up and height truncated.
    return QSize(int(std::ceil(width)), int(controlHeight()));
}

void ZWSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Reset on every press, so a right-click or a press on a disabled segment leaves nothing
    // pressed.
    m_pressedSegment = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const int segment = segmentAt(event->position());
    // Also false for −1, so presses outside every segment stop here.
    if (!isEnabledForSegment(segment))
        return;
    if (QMenu* menu = menuForSegment(segment)) {
        // The menu opens under the indicator, and the segment is not marked pressed, so the
        // release does nothing.
        menu->popup(mapToGlobal(menuIndicatorRect(segment).bottomLeft().toPoint()));
        return;
    }
    m_pressedSegment = segment;
}

void ZWSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const int segment = m_pressedSegment;
    m_pressedSegment = -1;
    // A click counts only when the left button is released over the segment it pressed.
    if (event->button() != Qt::LeftButton || segment < 0 || segmentAt(event->position()) != segment
        || !isEnabledForSegment(segment))
        return;
    switch (m_trackingMode) {
    case SelectOne:
        setSelectedSegment(segment);
        break;
    case SelectAny:
        // In select-any a click toggles its segment.
        setSelected(!m_segments[segment].selected, segment);
        break;
    case Momentary:
        m_lastSelected = segment;
        break;
    }
    // Repaints so the pressed highlight goes.
    update();
    emit action(this);
}

void ZWSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame follows sizeHint's width rather than the widget's, inset half a pixel so the
    // 1-pixel stroke is sharp.
    const QRectF frame(0.5, 0.5, sizeHint().width() - 1.0, std::min<double>(height(), controlHeight()) - 1.0);
    const QPainterPath outline = ZWBezierPathWithRoundedRect(frame, m_controlSize == MiniSize ? 3 : 4);
    painter.fillPath(outline, ZWGreyColor(0.97));
    const QColor selectedFill = m_tint == 2 ? ZWRGBColor(0.25, 0.5, 0.95) : ZWGreyColor(0.55);
    const ZWTextStyle normal{labelFont(), ZWGreyColor(0.1), std::nullopt, true};
    ZWTextStyle onSelected = normal;
    onSelected.color = Qt::white;
    ZWTextStyle disabled = normal;
    disabled.color = ZWGreyColor(0.1, 0.35);
    for (int i = 0; i < segmentCount(); ++i) {
        const Segment& s = m_segments[i];
        const QRectF rect = segmentRect(i);
        // A pressed segment is lit like a selected one while the button is held.
        const bool lit = s.selected || (m_pressedSegment == i);
        if (lit) {
            painter.save();
            // Clipped to the outline so the end segments keep the rounded corners.
            painter.setClipPath(outline);
            painter.fillRect(rect, selectedFill);
            painter.restore();
        }
        if (i > 0)
            painter.fillRect(QRectF(rect.left(), rect.top() + 1, 1, rect.height() - 2), ZWGreyColor(0.6));
        QRectF content = rect;
        if (s.menu)
            content.setRight(content.right() - kIndicatorWidth);
        if (!s.image.isNull()) {
            const QSizeF size = imageSize(s);
            // The image is centred in the space left of any indicator, at its point size.
            const QRectF target(content.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.setOpacity(s.enabled ? 1.0 : 0.35);
            painter.drawImage(target, s.image);
            painter.setOpacity(1.0);
        } else {
            ZWDrawText(painter, s.label, content, Qt::AlignCenter,
                       !s.enabled ? disabled : (lit ? onSelected : normal));
        }
        if (s.menu) {
            const QRectF ind = menuIndicatorRect(i);
            QPainterPath triangle;
            triangle.moveTo(ind.topLeft());
            triangle.lineTo(ind.topRight());
            triangle.lineTo(QPointF(ind.center().x(), ind.bottom()));
            triangle.closeSubpath();
            painter.fillPath(triangle, lit ? QColor(Qt::white) : ZWGreyColor(0.2));
        }
    }
    // Stroked last so the outline lies over the segment fills.
    painter.strokePath(outline, QPen(ZWGreyColor(0.45), 1.0));
}
