// The canvas's services to its on-screen controls: the mouse event being dispatched, the zoom's snap
// step, the sizes, the tool, and the few operations controls perform on the canvas.

#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTCanvasCreationRecord.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTGraphicClip.h"
#include "QBTProjectNotifications.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuNode.h"
#include "VivuShapeLayer.h"
#include "VivuTiledPatch.h"
#include "ZWEvent.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <cmath>

namespace {

constexpr double kSmallSystemFontSize = 11.0;

} // namespace

bool QBTCanvasViewController::oscIsAltPressed() const
{
    // The modifier and button queries read the event being dispatched to a control. With no event
    // they return false or 0.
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
    // The press start is moved into image space; without a transform the result is the origin.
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
    // Without a fragment or a patch, the size is empty.
    return patch ? patch->canvasSize() : QSizeF();
}

void QBTCanvasViewController::oscPopUpMenu(QMenu* menu, QPointF)
{
    if (!menu)
        return;
    // The small system font.
    QFont font = QApplication::font("QMenu");
    font.setPointSizeF(kSmallSystemFontSize);
    menu->setFont(font);
    // The position argument is ignored. The menu opens at the current event's global location, or
    // at the cursor when no event is being dispatched.
    const QPointF at = m_oscEvent ? m_oscEvent->globalLocation() : QPointF(QCursor::pos());
    menu->popup(at.toPoint());
}

// --- finishing the canvas's own edits

void QBTCanvasViewController::_notifyOfSelection(const QList<std::shared_ptr<VivuLayer>>& layers)
{
    // Without a document or a screen nothing happens, and the selection stays as it was.
    if (!m_doc || !m_fragment)
        return;
    // Listeners may take the keyboard focus while handling the notification, so the canvas takes
    // it back afterwards if it had it before.
    const bool wasFirstResponder = m_vendrilView->hasFocus();
    QVariantList selected;
    for (const std::shared_ptr<VivuLayer>& layer : layers)
        selected.append(ZWVariant(layer));
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    if (QBTClipBaseElement* focus = m_doc->clipInFocus()) {
        // In a temporary clip focus the selection is set directly. Otherwise the document, layers
        // and clip are left as properties on this object for the pane that changes the selection,
        // and the intra-element notification is posted.
        if (m_inTempClipFocus) {
            _setSelectedLayers(layers);
        } else {
            // The pane that changes the selection names its document, its layers and the element.
            setProperty("document", ZWVariant(m_doc->sharedAs<ZWObject>()));
            setProperty("selectedLayers", selected);
            setProperty("clip", ZWVariant(focus->sharedAs<ZWObject>()));
            center.post(kQBTDocumentIntraElementSelectionDidChangeNotification, this,
                        {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
        }
    } else {
        // With no clip in focus, the layers go out as the selected clips, and this screen as the
        // selected project node.
        center.post(kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_doc),
                    {{QStringLiteral("selectedClips"), selected},
                     {QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(m_fragment->sharedAs<ZWObject>())}},
                     {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
    }
    if (wasFirstResponder && !m_vendrilView->hasFocus())
        m_vendrilView->setFocus();
}

void QBTCanvasViewController::_didModifyTracks()
{
    if (!m_fragment)
        return;
    // The clips are applied to the patch before the layout runs, and listeners learn of the change
    // only after both.
    m_fragment->applyClipsToPatch();
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_doc)
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_doc));
}

void QBTCanvasViewController::removeClipContainerOfElement(QBTClipBaseElement& element)
{
    // Only an element whose container is a QBTClipContainer can be removed. The notification marks
    // the change as a deletion.
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(element.clipContainer());
    if (!container || !m_fragment)
        return;
    m_fragment->removeClipContainer(container);
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification,
                                               ZWObjectRef(m_fragment),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                                                {QStringLiteral("clipContainersWereDeleted"), true}});
}

void QBTCanvasViewController::oscCancelTextCreationForLayerUIController(VivuCanvasEditingOSC& control)
{
    const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(control.representedObject());
    const auto container = element ? std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer()) : nullptr;
    if (!container || !m_fragment)
        return;
    // The element's container is removed, the tracks are refreshed, and the layout for the editing
    // format is redone.
    removeClipContainerOfElement(*element);
    _didModifyTracks();
    m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
    // No undo or redo brings back what the user cancelled.
    if (m_pendingCreation && m_pendingCreation->container() == container) {
        if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr)
            undo->removeAllActionsWithTarget(ZWObjectRef(m_pendingCreation.get()));
        m_pendingCreation.reset();
    }
    _notifyOfSelection({});
}

void QBTCanvasViewController::oscFinishShapeEditingForLayerUIController(VivuCanvasEditingOSC& control)
{
    // Does nothing outside a temporary clip focus.
    if (!m_inTempClipFocus || !m_doc)
        return;
    m_inTempClipFocus = false;
    // The element is taken before the focus is cleared, because clearing it would lose the focused
    // clip. The control's represented object is the fallback.
    const std::shared_ptr<QBTClipBaseElement> element =
        m_doc->clipInFocus() ? m_doc->clipInFocus()->sharedAs<QBTClipBaseElement>()
                             : std::dynamic_pointer_cast<QBTClipBaseElement>(control.representedObject());
    QBTFragment* screen = m_tempClipFocusFragment ? m_tempClipFocusFragment : m_fragment;
    m_doc->setClipInFocus(nullptr);
    // The focus change is handled right away through a built notification, not by posting one.
    documentFocusElementDidChange(ZWNotification(kQBTDocumentFocusElementDidChangeNotification, nullptr));

    QList<std::shared_ptr<VivuLayer>> selection;
    // Only when the temporary creation is closed is the project-level selection reset to this
    // screen and the element selected; otherwise the selection ends up empty.
    if (closeTemporaryFocusCreation(element, screen)) {
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_doc),
            {{QStringLiteral("selectedProjectNodes"),
              QVariantList{m_fragment ? ZWVariant(m_fragment->sharedAs<ZWObject>()) : QVariant()}},
             {QStringLiteral("selectedClips"), QVariantList()},
             {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
        if (element)
            selection.append(element);
    }
    if (m_fragment) {
        if (const std::shared_ptr<VivuTiledPatch> patch = m_fragment->tiledPatch())
            patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
        m_fragment->performClipLayoutForFormat(m_fragment->screenFormatInEditing());
    }
    _notifyOfSelection(selection);
}
