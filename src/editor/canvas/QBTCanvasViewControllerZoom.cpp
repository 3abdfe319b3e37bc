// The zoom controls and the cursor tracking areas of the canvas.

#include "QBTCanvasViewController.h"

#include "QBTApplication.h"
#include "QBTCanvasVendrilView.h"
#include "QBTFragment.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "ZWEvent.h"
#include "ZWMainQueue.h"
#include "ZWMenuModel.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWStringFormat.h"
#include "ZWTrackingArea.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <cmath>

// The pop-up's selected index is used as an index into this list in setZoomFactorAction, so the
// pop-up's items must follow this order. The list is built once, on the first call.
const QList<double>& QBTCanvasViewController::zoomMenuFactors()
{
    static const QList<double> factors = {0.25, 0.5, 1.0, 2.0, 3.0, 4.0};
    return factors;
}

// The `!(factor > 0)` test also rejects NaN, and `isfinite` rejects infinity, so zero, negative
// and non-numeric factors change nothing. An accepted factor becomes a zoom increment and is
// applied as a zoom that did not come from the mouse.
void QBTCanvasViewController::setZoomFactorFromControls(double factor)
{
    if (!std::isfinite(factor) || !(factor > 0))
        return;
    _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(factor));
}

void QBTCanvasViewController::setZoomFactorAction(QObject* sender)
{
    // Any QAction sender, such as a menu command, resets the zoom to a factor of 1.0, whichever
    // action it is.
    if (qobject_cast<QAction*>(sender)) {
        _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(1.0));
        return;
    }
    // Only pop-up and field senders reach this point. Focus goes back to the canvas view so keys
    // go to the canvas after the choice.
    m_vendrilView->setFocus(Qt::OtherFocusReason);
    if (auto* popUp = qobject_cast<ZWPopUpButton*>(sender)) {
        const int index = popUp->currentIndex();
        // An index of -1 (no item selected) or one past the list changes nothing.
        if (index >= 0 && index < zoomMenuFactors().size())
            setZoomFactorFromControls(zoomMenuFactors().at(index));
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(sender)) {
        // A percentage; text that is no number changes nothing.
        QString text = field->text().trimmed();
        // Both "75%" and "75" give 0.75. The second trim removes a space left before the sign, as
        // in "75 %".
        if (text.endsWith(QLatin1Char('%')))
            text.chop(1);
        bool ok = false;
        const double percent = text.trimmed().toDouble(&ok);
        if (ok)
            setZoomFactorFromControls(percent / 100.0);
    }
}

// Clears the zoom increment and both pan offsets directly, without going through
// _setZoomIncrementFromNonMouse, then refreshes the labels and the canvas.
void QBTCanvasViewController::resetZoomAction(QObject*)
{
    m_zoomIncrement = 0;
    m_panX = 0;
    m_panY = 0;
    _updateZoomDisplay();
    _zoomOrPanNeedsDisplay();
}

void QBTCanvasViewController::_updateZoomDisplay()
{
    // Without the pop-up, neither the field nor the segmented control is updated.
    if (!m_zoomPopup)
        return;
    const double percent = 100.0 * _currentZoomFactor();
    // The tolerance absorbs floating-point error in factors computed from increments.
    const bool whole = std::fabs(percent - std::round(percent)) < 0.00001;
    QString label;
    int item = -1;
    if (whole) {
        label = ZWFormat(QStringLiteral("%.0f%%"), percent);
        item = m_zoomPopup->menuModel().indexOfTitle(label);
    }
    if (item >= 0) {
        m_zoomPopup->setCurrentIndex(item);
        m_zoomField->setText(QString());
    } else {
        m_zoomPopup->setCurrentIndex(-1);
        if (!whole)
            label = ZWFormat(percent > 50 ? QStringLiteral("%.0f%%") : QStringLiteral("%.1f%%"), percent);
        m_zoomField->setText(label);
    }
    m_zoomSeg->setLabel(label, 0);
}

// Does nothing while a boxing session clip or a temporary clip focus is active.
void QBTCanvasViewController::_resetTrackingAreas()
{
    if (m_boxingSessionClip || m_inTempClipFocus)
        return;
    // Counts each rebuild that actually happens.
    ++m_trackingAreaRebuilds;
    // The old areas are removed from the view before the list is emptied, so none stay attached.
    for (const std::shared_ptr<ZWTrackingArea>& area : std::as_const(m_cursorTrackingAreas))
        m_vendrilView->removeTrackingArea(area);
    m_cursorTrackingAreas.clear();
    const auto collect = [this](VivuCanvasEditingOSC& control) {
        for (const QVariant& value : control.recreateCursorTrackingAreasAndAddToView(m_vendrilView, *this)) {
            // Values that do not hold a tracking area are skipped.
            if (auto area = value.value<std::shared_ptr<ZWTrackingArea>>())
                m_cursorTrackingAreas.append(area);
        }
    };
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(m_selectedLayers)) {
        // Null layers, and layers whose UI controller is not a canvas editing control, add no
        // areas. Selected layers go first and the fragment resize control goes last, and this
        // order decides which area wins in _updateCursorFromTrackingAreas.
        if (auto control = layer ? std::dynamic_pointer_cast<VivuCanvasEditingOSC>(layer->layerUIController()) : nullptr)
            collect(*control);
    }
    if (m_fragmentResizeOSC && m_fragment)
        collect(*m_fragmentResizeOSC);
    m_vendrilView->invalidateCursorRects();
    // Deferred so the cursor is set only after the view has taken the new areas and cursor rects.
    ZWMainQueue::after(0.001, this, [this] { _updateCursorFromTrackingAreas(); });
}

void QBTCanvasViewController::_updateCursorFromTrackingAreas()
{
    // The application's current event where the application keeps one, else the mouse where the
    // canvas view last saw it.
    std::optional<ZWEvent> event;
    std::optional<QPointF> location;
    if (auto* application = qobject_cast<QBTApplication*>(QCoreApplication::instance()))
        event = application->currentEvent();
    if (event) {
        location = event->locationInWidget(*m_vendrilView);
    } else if ((location = m_vendrilView->mouseLocation())) {
        event = ZWEvent(ZWEventType::CursorUpdate);
        event->setLocation(*location);
    }
    // With neither an event nor a known mouse location, the cursor is left as it is.
    if (!location)
        return;
    for (const std::shared_ptr<ZWTrackingArea>& area : std::as_const(m_cursorTrackingAreas)) {
        if (!area->containsPoint(*location))
            continue;
        const QVariantMap info = area->userInfo();
        if (auto control = ZWObjectFromVariant<VivuCanvasEditingOSC>(info.value(QStringLiteral("delegate"))))
            control->cursorUpdateWithUserInfo(info, &*event);
        // Only the first area that contains the point is used, even when its user info names no
        // delegate.
        return;
    }
}
