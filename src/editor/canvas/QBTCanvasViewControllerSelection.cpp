// Hit testing and selection on the canvas: the coordinate conversions, the point and rectangle
// searches, the selection rules applied when a press ends, and the passing of a press or a right
// click to the selected layers' on-screen controls.

#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTCanvasControlCall.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTExpandingBoxClip.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuColorPicker.h"
#include "VivuLayer.h"
#include "VivuShapeLayer.h"
#include "VivuTiledPatch.h"
#include "ZWColor.h"
#include "ZWColorHelpers.h"
#include "ZWEvent.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

// The point search's tolerance, in view pixels, and the sub-object search's, in image pixels.
constexpr double kHitToleranceViewPixels = 3.0;
// Used as is in image pixels, so unlike the point search's tolerance it does not change with the
// zoom.
constexpr double kSelectedLayerToleranceImagePixels = 6.0;
// A rubber band no larger than this (view pixels) in either direction is a click.
constexpr double kRubberbandMinimumExtent = 1.0;
// The log format that QBTCanvasControlCall receives when a control's call fails.
const QString kControlFailed = QStringLiteral("** %s: exception in layeruictrl %@: %@");

// Compares the lists as collections: same length and every layer of a found in b. A selection that
// differs only in order therefore counts as unchanged and is not re-announced.
bool sameLayers(const QList<std::shared_ptr<VivuLayer>>& a, const QList<std::shared_ptr<VivuLayer>>& b)
{
    if (a.size() != b.size())
        return false;
    for (const std::shared_ptr<VivuLayer>& layer : a) {
        if (!b.contains(layer))
            return false;
    }
    return true;
}

} // namespace

QPointF QBTCanvasViewController::_convertCanvasPointFromWindowPoint(const QPointF& windowPoint) const
{
    // Maps the window point into the view, then scales by the backing scale into canvas pixels.
    // For example, with a backing scale of 2, view point (10, 20) becomes (20, 40).
    return m_vendrilView->mapFrom(m_vendrilView->window(), windowPoint) * vendrilViewBackingScale();
}

QPointF QBTCanvasViewController::_convertCanvasPointFromEvent(const ZWEvent& event) const
{
    // The canvas view's events are in its own points.
    return event.location() * vendrilViewBackingScale();
}

QPointF QBTCanvasViewController::_convertCanvasPointForOSCFromEvent(const ZWEvent& event) const
{
    const QPointF view = _convertCanvasPointFromEvent(event);
    // Before the view has been refreshed there is no transform. The canvas point is then logged
    // and returned untransformed, as a fallback rather than an image position.
    if (!m_latestViewToImageTransform) {
        ZWLog(QStringLiteral("*** %s: transform missing (view has not been refreshed?)"), ZW_METHOD_NAME);
        return view;
    }
    double x = view.x(), y = view.y(), z = 0;
    KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    return QPointF(x, y);
}

bool QBTCanvasViewController::skippedByHitSearch(const VivuLayer& layer)
{
    // Locked layers are skipped, and so are elements whose clip container is hidden from UI
    // editing. Layers that are not elements, and elements whose container is not a
    // QBTClipContainer, stay searchable.
    if (layer.isLocked())
        return true;
    if (auto* element = dynamic_cast<const QBTClipBaseElement*>(&layer)) {
        if (auto container = std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer()))
            return container->isHiddenFromUIEditing();
    }
    return false;
}

bool QBTCanvasViewController::isSelectableHit(const VivuLayer* hit) const
{
    if (!hit || hit->isLocked())
        return false;
    // Outside a focused clip only clip elements can be picked; inside one, any unlocked layer can
    // be.
    return m_clipInFocus || dynamic_cast<const QBTClipBaseElement*>(hit);
}

std::shared_ptr<VivuLayer> QBTCanvasViewController::_findLayerAtImagePosition(const QPointF& imagePos,
                                                                              const ZWEvent*) const
{
    if (!m_patch)
        return nullptr;
    // 3 view pixels, whatever the zoom.
    double w = kHitToleranceViewPixels, h = kHitToleranceViewPixels, d = 0;
    // Turns the 3-view-pixel tolerance into image units; fabs keeps a flipping transform from
    // giving a negative size. For example, a transform that halves distances yields 1.5 by 1.5.
    // Without a transform the tolerance stays 3.
    if (m_latestViewToImageTransform)
        KMTransform3DTransformDistance(m_latestViewToImageTransform, &w, &h, &d);
    const QSizeF tolerance(std::fabs(w), std::fabs(h));
    // The first selectable hit wins, so the order of layersVisibleInEditing decides which of two
    // overlapping layers is picked. A layer may answer with a layer other than itself, and that
    // layer is what gets tested and returned.
    for (const std::shared_ptr<VivuLayer>& layer : m_patch->layersVisibleInEditing()) {
        if (!layer || skippedByHitSearch(*layer))
            continue;
        const std::shared_ptr<VivuLayer> hit = layer->layerAtCanvasPosition(imagePos, tolerance);
        if (isSelectableHit(hit.get()))
            return hit;
    }
    return nullptr;
}

QList<std::shared_ptr<VivuLayer>> QBTCanvasViewController::_findLayersIntersectingImageRect(const QRectF& imageRect) const
{
    QList<std::shared_ptr<VivuLayer>> found;
    if (!m_patch)
        return found;
    for (const std::shared_ptr<VivuLayer>& layer : m_patch->layersVisibleInEditing()) {
        if (!layer || skippedByHitSearch(*layer))
            continue;
        for (const std::shared_ptr<VivuLayer>& hit : layer->layersIntersectingCanvasRect(imageRect)) {
            // Every selectable hit is kept once, in the order it was found.
            if (isSelectableHit(hit.get()) && !found.contains(hit))
                found.append(hit);
        }
    }
    return found;
}

bool QBTCanvasViewController::_isImagePointWithinSelectedLayer(const QPointF& imagePos) const
{
    // The lock state is not checked here, and the fixed tolerance means a press near a selected
    // layer's edge still counts as inside it.
    const QSizeF tolerance(kSelectedLayerToleranceImagePixels, kSelectedLayerToleranceImagePixels);
    for (const std::shared_ptr<VivuLayer>& layer : m_selectedLayers) {
        if (layer && layer->layerAtCanvasPosition(imagePos, tolerance))
            return true;
    }
    return false;
}

std::shared_ptr<VivuLayer>
QBTCanvasViewController::_affectedLayerForCurrentToolFromSelectedLayer(const std::shared_ptr<VivuLayer>& layer) const
{
    // With the gradient tool, graphic and expanding-box clips hand their base shape layer to the
    // control; with any other tool, or any other layer, the layer itself is used.
    if (oscActiveToolName() == kVivuToolID_GradientFill) {
        if (auto* graphic = dynamic_cast<QBTGraphicClip*>(layer.get()))
            return graphic->baseShapeLayer();
        if (auto* box = dynamic_cast<QBTExpandingBoxClip*>(layer.get()))
            return box->baseShapeLayer();
    }
    return layer;
}

void QBTCanvasViewController::handNewShapeSettings(VivuOSCNewShapeSettings& control, const QString& tool) const
{
    // Colours come from the colour picker's current pair. A tool not listed here gets no settings.
    const ZWColor foreground = ZWColorFromQColor(m_colorPicker->foregroundColor());
    const ZWColor background = ZWColorFromQColor(m_colorPicker->backgroundColor());
    if (tool == kVivuToolID_DrawBrushStroke) {
        control.setStrokeColorForNewShape(foreground);
        control.setStrokeWidthForNewShape(m_brushStrokeWidth->doubleValue());
        control.setVaryingStrokeWidthForNewShape(m_brushVaryStrokeCheckbox->isChecked());
    } else if (tool == kVivuToolID_DrawRect) {
        control.setFillColorForNewShape(foreground);
        control.setCreatesFixedShapeForNewShape(m_rectCreateFixedCheckbox->isChecked());
    } else if (tool == kVivuToolID_DrawOval) {
        control.setFillColorForNewShape(foreground);
    } else if (tool == kVivuToolID_DrawLine) {
        // A line gets a fully transparent fill, the foreground colour as stroke, and stroke style
        // 1.
        control.setFillColorForNewShape(ZWColor::colorWithWhite(1.0, 0.0));
        control.setStrokeColorForNewShape(foreground);
        control.setStrokeWidthForNewShape(m_lineStrokeWidth->doubleValue());
        control.setStrokeStyleForNewShape(1);
    } else if (tool == kVivuToolID_DrawShape) {
        // A free shape is filled with the foreground colour only when its checkbox is ticked,
        // otherwise with transparent black. Its stroke uses the background colour at width 2, with
        // style 1 when stroking is ticked and 0 when it is not.
        control.setFillColorForNewShape(m_shapeFillCheckbox->isChecked() ? foreground : ZWColor::colorWithWhite(0.0, 0.0));
        control.setStrokeColorForNewShape(background);
        control.setStrokeWidthForNewShape(2.0);
        control.setStrokeStyleForNewShape(m_shapeStrokeCheckbox->isChecked() ? 1 : 0);
    } else if (tool == kVivuToolID_GradientFill) {
        control.setGradientStartColorForNewShape(foreground);
        control.setGradientEndColorForNewShape(background);
        // Segment 0 of the fill type control means a solid gradient fill.
        control.setSolidGradientFillForNewShape(m_gradientFillTypeSeg->selectedSegment() == 0);
    }
}

bool QBTCanvasViewController::_handleMouseDownInSelectedLayers(const ZWEvent& event, const QPointF& imagePos,
                                                               bool wasJustSelected)
{
    // Lets controls know whether this press also made the selection.
    m_oscLayerSelectionIsFresh = wasJustSelected;
    const QString tool = oscActiveToolName();
    // A control may change the selection while it decides.
    const QList<std::shared_ptr<VivuLayer>> selection = m_selectedLayers;
    // A press one control takes may move every selected layer: each control gets the canvas's settings.
    for (const std::shared_ptr<VivuLayer>& layer : selection) {
        if (layer && _layerIsActive(layer.get()) && !layer->isLocked()) {
            if (const std::shared_ptr<VivuCanvasEditingOSC> control =
                    controlOf(_affectedLayerForCurrentToolFromSelectedLayer(layer)))
                _setupLayerUIControllerForAction(*control);
        }
    }
    // Walks the selection from last to first, so the most recently added layer's control gets the
    // first chance to take the press.
    for (qsizetype i = selection.size() - 1; i >= 0; --i) {
        const std::shared_ptr<VivuLayer>& layer = selection.at(i);
        if (!layer || !_layerIsActive(layer.get()) || layer->isLocked())
            continue;
        const std::shared_ptr<VivuLayer> affected = _affectedLayerForCurrentToolFromSelectedLayer(layer);
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(affected);
        if (!control)
            continue;
        _setupLayerUIControllerForAction(*control);
        if (auto* settings = dynamic_cast<VivuOSCNewShapeSettings*>(control.get()))
            handNewShapeSettings(*settings, tool);
        if (auto* onionSkin = dynamic_cast<VivuOSCOnionSkin*>(control.get())) {
            onionSkin->setOnionSkinEnabled(m_shapeToolsCtrl->onionSkinEnabled());
            onionSkin->setOnionSkinFramesBackward(int(m_shapeToolsCtrl->onionSkinFramesBackward()),
                                                  int(m_shapeToolsCtrl->onionSkinFramesForward()));
        }
        // A control that declines the press, or whose call does not succeed, leaves the press to
        // the next layer.
        if (!QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control, [&] {
                return control->interpretClickAtImagePosition(imagePos, tool, &event, *this);
            }))
            continue;
        // The layer, or its base shape under the gradient tool, whose control took the press
        // becomes the active one.
        m_oscActiveLayer = affected;
        if (tool == kVivuToolID_DrawShape) {
            // The first press with the shape tool starts a drawing session and watches this
            // control for its drawing-finished notification. A later press after the drawing has
            // finished ends the session and drops the observation.
            if (!m_inShapeDraw) {
                m_shapeCreationInfo->setText(tr("Now drawing a new shape."));
                m_shapeCreationFinishButton->show();
                m_inShapeDraw = true;
                m_shapeDrawFinished = false;
                m_shapeDrawingObservation = ZWNotificationCenter::defaultCenter().observe(
                    kVivuShapeOSCDrawingFinishedNotification, ZWObjectRef(control.get()),
                    [this](const ZWNotification& n) { shapeOSCDrawingFinished(n); });
            } else if (m_shapeDrawFinished) {
                m_inShapeDraw = false;
                m_shapeDrawingObservation.reset();
            }
        }
        // Only one control takes a press.
        return true;
    }
    return false;
}

bool QBTCanvasViewController::_handleRightMouseDownInSelectedLayers(const ZWEvent& event)
{
    // Unlike a left press, locked layers are not skipped here. Each control receives its own
    // layer, with no gradient substitution and no new-shape settings.
    const QPointF imagePos = _convertCanvasPointForOSCFromEvent(event);
    const QList<std::shared_ptr<VivuLayer>> selection = m_selectedLayers;
    for (qsizetype i = selection.size() - 1; i >= 0; --i) {
        const std::shared_ptr<VivuLayer>& layer = selection.at(i);
        if (!layer || !_layerIsActive(layer.get()))
            continue;
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(layer);
        if (!control)
            continue;
        _setupLayerUIControllerForAction(*control);
        if (QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control, [&] {
                return control->interpretRightClickAtImagePosition(imagePos, &event, *this);
            }))
            return true;
    }
    return false;
}

void QBTCanvasViewController::_finishSelectionAtMouseUp(const ZWEvent& event, const QPointF& imagePos)
{
    // Read before the rubber band is switched off, because the band's state is what decides the
    // selection below.
    const bool wasRubberband = m_inRubberband;
    const QRectF band = m_rubberbandSelRect;
    if (wasRubberband) {
        setRubberbandSelection(false);
        m_vendrilView->setNeedsDisplay(true);
    }
    if (!m_doAutoselectAtMouseUp)
        return;
    // A single clip layer keeps the selection.
    if (m_selectedLayers.size() == 1 && m_selectedLayers.first() && m_selectedLayers.first()->isClipLayer())
        return;
    // Shift and Command both start from the current selection. Only Shift can remove a hit again.
    const bool shift = event.modifierFlags() & kZWEventModifierFlagShift;
    const bool command = event.modifierFlags() & kZWEventModifierFlagCommand;
    // The kept part of the selection in its order, then the new hits in the order they were found:
    // the order decides which control takes a press first and which draws on top.
    QList<std::shared_ptr<VivuLayer>> next = shift || command ? m_selectedLayers : QList<std::shared_ptr<VivuLayer>>();
    const auto add = [&next](const std::shared_ptr<VivuLayer>& layer) {
        if (layer && !next.contains(layer))
            next.append(layer);
    };
    // In sub-object selection, a release inside a selected layer reduces a plain selection to its
    // first layer; with a modifier, the selection is kept as it is.
    if (m_inSubobjectSelection && !m_selectedLayers.isEmpty() && _isImagePointWithinSelectedLayer(imagePos)) {
        add(m_selectedLayers.first());
    } else if (wasRubberband && std::fabs(band.width()) > kRubberbandMinimumExtent
               && std::fabs(band.height()) > kRubberbandMinimumExtent) {
        // The band's origin and size are moved into image space. normalized() corrects a negative
        // width or height from a flipping transform or a drag toward the upper left. Without a
        // transform, the view values are used as they are.
        double x = band.x(), y = band.y(), z = 0;
        double w = band.width(), h = band.height(), d = 0;
        if (m_latestViewToImageTransform) {
            KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
            KMTransform3DTransformDistance(m_latestViewToImageTransform, &w, &h, &d);
        }
        for (const std::shared_ptr<VivuLayer>& hit : _findLayersIntersectingImageRect(QRectF(x, y, w, h).normalized()))
            add(hit);
    } else if (const std::shared_ptr<VivuLayer> hit = _findLayerAtImagePosition(imagePos, &event)) {
        if (next.contains(hit)) {
            if (shift)
                next.removeAll(hit);
        } else {
            next.append(hit);
        }
    }
    // An unchanged selection sends no notification and touches no control.
    if (sameLayers(next, m_selectedLayers))
        return;
    // Controls of dropped layers are deselected before the change is announced.
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(m_selectedLayers)) {
        if (next.contains(layer))
            continue;
        if (const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(layer))
            control->setSelected(false);
    }
    _notifyOfSelection(next);
    // m_selectedLayers is read again after notifying, so the controls marked here are those of
    // whatever selection the notification left in place.
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(m_selectedLayers)) {
        if (const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(layer)) {
            control->setSelected(true);
            _setupLayerUIControllerForAction(*control);
        }
    }
    // Picking layers clears any selected screen guides.
    if (!m_selectedLayers.isEmpty())
        m_selectedScreenGuides.clear();
}
