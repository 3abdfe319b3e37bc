/*
 * Draws the two colour wells and the swap arrow, and turns left clicks into colour edits. The
 * constructor places the widget and computes both well rectangles once, in y-up points of its own
 * bounds. The paint and mouse handlers convert between those points and Qt's y-down coordinates
 * with the ZW helpers. A press shows the hit well's colour in the shared colour panel. A release
 * either makes the picker the panel's target for that well or swaps the colours. Every change the
 * user makes ends in tellDelegate.
 */
#include "VivuColorPicker.h"

#include "VivuColorPickerDelegate.h"
#include "ZWColorWell.h"
#include "ZWWidgetDrawing.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Half-open, as the platform tests points against rectangles.
bool containsPoint(const QRectF& rect, const QPointF& point)
{
    // A point exactly on the far x or far y edge counts as outside, so two adjoining rectangles
    // never both claim it.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

} // namespace

VivuColorPicker::VivuColorPicker(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    calcRects(QRectF(QPointF(0, 0), frame.size()));
}

VivuColorPicker::~VivuColorPicker()
{
    // The panel's callback captures this picker, so a dying target is detached first; a picker
    // that is not the current target leaves the panel alone.
    if (ZWColorWell::colorPanelTarget() == this)
        ZWColorWell::setColorPanelTarget(nullptr, nullptr);
}

void VivuColorPicker::calcRects(const QRectF& bounds)
{
    // With bounds 40 wide and the offset 4, the inset is 40 − 2 × 6.5 = 27 wide, so the background
    // well is 27 × 27 at (10.5, 4.5). The foreground well is moved 8 left and 8 up and grown by 1
    // on each side, giving 29 × 29 at (1.5, 11.5). Only the width sets the side of the wells.
    const double o = m_bgOffset;
    const QRectF inset = bounds.adjusted(2.5 + o, 2.5 + o, -(2.5 + o), -(2.5 + o));
    const double side = inset.width();
    m_bgRect = QRectF(bounds.x() + 2.5 + 2 * o, bounds.y() + 4.5, side, side);
    m_fgRect = m_bgRect.translated(-2 * o, 2 * o).adjusted(-1, -1, 1, 1);
}

void VivuColorPicker::setForegroundColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_fgColor = color;
    update();
}

void VivuColorPicker::setBackgroundColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_bgColor = color;
    update();
}

void VivuColorPicker::tellDelegate()
{
    if (m_delegate)
        m_delegate->colorsDidChangeInPicker(this);
}

void VivuColorPicker::setForegroundColorFromPanel()
{
    setForegroundColor(ZWColorWell::sharedColorPanel()->currentColor());
    tellDelegate();
}

void VivuColorPicker::setBackgroundColorFromPanel()
{
    setBackgroundColor(ZWColorWell::sharedColorPanel()->currentColor());
    tellDelegate();
}

void VivuColorPicker::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing the target before setting the panel's colour keeps the previously registered
    // callback from being handed this well's colour.
    ZWColorWell::setColorPanelTarget(nullptr, nullptr);
    const QPointF where = ZWPointFromYUp(event->position(), height());
    if (containsPoint(m_fgRect, where))
        ZWColorWell::sharedColorPanel()->setCurrentColor(m_fgColor);
    else if (containsPoint(m_bgRect, where))
        ZWColorWell::sharedColorPanel()->setCurrentColor(m_bgColor);
}

void VivuColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF where = ZWPointFromYUp(event->position(), height());
    QColorDialog* panel = ZWColorWell::sharedColorPanel();
    if (containsPoint(m_fgRect, where)) {
        panel->setCurrentColor(m_fgColor);
        // The callback ignores the colour it is handed and reads the panel's current colour
        // through setForegroundColorFromPanel; it stays bound to this picker until another target
        // replaces it or the destructor clears it.
        ZWColorWell::setColorPanelTarget(this, [this](const QColor&) { setForegroundColorFromPanel(); });
        ZWColorWell::orderFrontColorPanel();
    } else if (containsPoint(m_bgRect, where)) {
        panel->setCurrentColor(m_bgColor);
        ZWColorWell::setColorPanelTarget(this, [this](const QColor&) { setBackgroundColorFromPanel(); });
        ZWColorWell::orderFrontColorPanel();
    } else if (where.y() < m_fgRect.y()) {
        std::swap(m_fgColor, m_bgColor);
        update();
        tellDelegate();
    }
}

void VivuColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    // The y-up wells are flipped against the widget's height once for drawing; the background goes
    // first so the foreground well and its darker, wider shadow lie over it.
    const QRectF bgRect = ZWRectFromYUp(m_bgRect, h);
    const QRectF fgRect = ZWRectFromYUp(m_fgRect, h);

    // Shadows fall one point down (y-up offset (0, -1)).
    const ZWDrawingShadow bgShadow{ZWGreyColor(0, 0.4), QPointF(0, 1), 3.0};
    ZWDrawWithShadow(painter, bgShadow, bgRect.adjusted(-1, -1, 1, 1),
                     [&](QPainter& p) { p.fillRect(bgRect, m_bgColor); });
    painter.setPen(QPen(Qt::black, 0.55));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bgRect);

    const ZWDrawingShadow fgShadow{ZWGreyColor(0, 0.6), QPointF(0, 1), 4.0};
    ZWDrawWithShadow(painter, fgShadow, fgRect.adjusted(-1, -1, 1, 1),
                     [&](QPainter& p) { p.fillRect(fgRect, m_fgColor); });
    painter.setPen(QPen(Qt::black, 0.75));
    painter.drawRect(fgRect);

    // The swap arrow, from below the foreground well round to the left of the background well.
    const double a = m_fgRect.x() + 1;
    // With the example wells a = 2.5, c = 8.5, b = 2.5 and d0 = 8.5. That gives a head pointing up
    // at (2.5, 8.5), a line down to (2.5, 4), a bevelled corner to (4, 2.5), and a line right to a
    // head at (8.5, 2.5) just left of the background well.
    const double c = m_fgRect.y() - 3;
    const double b = m_bgRect.y() - 2;
    const double d0 = m_bgRect.x() - 2;
    const double d = 1.8;
    auto at = [h](double x, double y) { return ZWPointFromYUp(QPointF(x, y), h); };
    QPainterPath arrow;
    arrow.moveTo(at(a - d, c - d));
    arrow.lineTo(at(a, c));
    arrow.moveTo(at(a + d, c - d));
    arrow.lineTo(at(a, c));
    arrow.moveTo(at(a, c));
    arrow.lineTo(at(a, b + 1.5));
    arrow.lineTo(at(a + 1.5, b));
    arrow.lineTo(at(d0, b));
    arrow.moveTo(at(d0 - d, b - d));
    arrow.lineTo(at(d0, b));
    arrow.moveTo(at(d0 - d, b + d));
    arrow.lineTo(at(d0, b));
    painter.strokePath(arrow, QPen(ZWGreyColor(1.0, 0.75), 1.0));
}
