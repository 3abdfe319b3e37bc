// The canvas's services to its on-screen controls: the mouse event being dispatched, the zoom's snap
// step, the sizes, the tool, and the few operations controls perform on the canvas.

#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTCanvasVendrilView.h"
#include "QBTFragment.h"
#include "VivuTiledPatch.h"
#include "ZWEvent.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <cmath>

namespace {

constexpr double kSmallSystemFontSize = 11.0;

} // namespace

bool QBTCanvasViewController::oscIsAltPressed() const
{
    return m_oscEvent && (m_oscEvent->modifierFlags() & kZWEventModifierFlagOption);
}

bool QBTCanvasViewController::oscIsShiftPressed() const
{
    return m_oscEvent && (m_oscEvent->modifierFlags() & kZWEventModifierFlagShift);
}

bool QBTCanvasViewController::oscIsControlPressed() const
{
    return m_oscEvent && (m_oscEvent->modifierFlags() & kZWEventModifierFlagControl);
}

int QBTCanvasViewController::oscIndexOfMouseButton() const
{
    return m_oscEvent ? m_oscEvent->buttonNumber() : 0;
}

int QBTCanvasViewController::oscMouseClickCount() const
{
    return m_oscEvent ? m_oscEvent->clickCount() : 0;
}

QPointF QBTCanvasViewController::oscDragStartPointInImage() const
{
    if (!m_latestViewToImageTransform)
        return QPointF();
    double x = m_clickStartPoint.x(), y = m_clickStartPoint.y(), z = 0;
    KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    return QPointF(x, y);
}

double QBTCanvasViewController::oscSnapDistanceInImagePixels() const
{
    // The factor comes from powers of √2: 4 and 10 are compared as the user sees them, not one rounding
    // error off.
    const double zoom = std::round(_currentZoomFactor() * 1e9) / 1e9;
    if (zoom > 10.0)
        return 0.0;
    if (zoom >= 4.0)
        return 0.1;
    return 1.0;
}

QSizeF QBTCanvasViewController::oscScreenSize() const
{
    // The device screen is the screen's patch canvas. (Its tiles are the canvas only up to 8,000
    // pixels a side; beyond that they are smaller, and no screen size.)
    const std::shared_ptr<VivuTiledPatch> patch = m_fragment ? m_fragment->tiledPatch() : nullptr;
    return patch ? patch->canvasSize() : QSizeF();
}

QStringList QBTCanvasViewController::oscActiveToolStack() const
{
    QStringList stack;
    if (m_activeToolName.isEmpty())
        return stack;
    stack.append(m_activeToolName);
    if (m_inSubobjectSelection)
        stack.append(QStringLiteral("shapeComponentSelect"));
    return stack;
}

void QBTCanvasViewController::oscPopUpMenu(QMenu* menu, QPointF)
{
    if (!menu)
        return;
    // The small system font.
    QFont font = QApplication::font("QMenu");
    font.setPointSizeF(kSmallSystemFontSize);
    menu->setFont(font);
    const QPointF at = m_oscEvent ? m_oscEvent->globalLocation() : QPointF(QCursor::pos());
    menu->popup(at.toPoint());
}
