/*
 * Handles mouse input and drawing for a text clip: with a text tool, a press on a clip that has no
 * content size yet starts a rubber band, the drag stretches it, and the release turns it into the
 * clip's left and top offsets and its size in points, then opens the field editor. A press sets
 * the pixel-per-point ratio, click point and flags that the drag, release and render read, so it
 * must come first. A release without a drag cancels the creation and shows an alert. Other tools
 * go to the base clip controller.
 */
#include "QBTLayerUIController_TextClip.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"
#include "VivuCanvasOSCElementEditing.h"
#include "VivuCanvasOSCHost.h"
#include "ZWPrompter.h"

#include <QObject>
#include <cmath>

ZW_DEFINE_CLASS(QBTLayerUIController_TextClip, QBTLayerUIController_Clip)

namespace {

VivuCanvasOSCElementEditing* editingHost(VivuCanvasOSCHost& controller)
{
    // Null when the host cannot edit elements; callers then skip opening the field editor.
    return dynamic_cast<VivuCanvasOSCElementEditing*>(&controller);
}

} // namespace

bool QBTLayerUIController_TextClip::interpretClickAtImagePosition(QPointF position, const QString& toolName,
                                                                  const ZWEvent* event, VivuCanvasOSCHost& controller)
{
    QBTDocument* document = controller.oscActiveDocument();
    // Without a document or fragment in editing, the ratio from an earlier press is kept.
    if (QBTFragment* screen = document ? document->fragmentInEditing() : nullptr)
        m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
    m_clickStartPoint = position;
    m_didDrag = false;
    m_inRubberband = false;
    if (isTextTool(toolName)) {
        if (const std::shared_ptr<QBTClipBaseElement> clip = element()) {
            // A null QSizeF has zero width and height, which is the state of a text that has only
            // just been created.
            if (clip->contentSizeInPoints().isNull()) {
                m_inRubberband = true;
                return true;
            }
            // Presses outside the frame fall through to the base controller below.
            if (clip->layoutFrame().contains(position)) {
                if (VivuCanvasOSCElementEditing* host = editingHost(controller))
                    host->oscEnterFieldEditorForLayerUIController(*this);
                return true;
            }
        }
    }
    return QBTLayerUIController_Clip::interpretClickAtImagePosition(position, toolName, event, controller);
}

void QBTLayerUIController_TextClip::mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event,
                                                                VivuCanvasOSCHost& controller)
{
    // Checks the tool active now, not the tool the press was interpreted with.
    if (!isTextTool(controller.oscActiveToolName())) {
        QBTLayerUIController_Clip::mouseDraggedAtImagePosition(position, event, controller);
        return;
    }
    // Width and height go negative when dragging up or left; the release normalizes the rectangle.
    if (m_inRubberband)
        m_rubberbandSelRect = QRectF(m_clickStartPoint, QSizeF(position.x() - m_clickStartPoint.x(),
                                                                position.y() - m_clickStartPoint.y()));
    m_didDrag = true;
    controller.oscSetNeedsDisplay(true);
}

void QBTLayerUIController_TextClip::mouseUpAtImagePosition(QPointF position, const ZWEvent* event,
                                                           VivuCanvasOSCHost& controller)
{
    if (!isTextTool(controller.oscActiveToolName())) {
        QBTLayerUIController_Clip::mouseUpAtImagePosition(position, event, controller);
        return;
    }
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    VivuCanvasOSCElementEditing* host = editingHost(controller);
    if (m_inRubberband && clip && m_didDrag) {
        // The box is the same whichever corner the drag started from.
        QRectF box = m_rubberbandSelRect.normalized();
        if (QBTFragment* screen = fragment())
            box.translate(screen->deviceChromeOffsetInPixels());
        // A ratio of zero or less becomes 1 so the divisions stay finite. With a box of (40, 60,
        // 200 × 100) after the chrome shift and ppp 2, the left offset is 20, the top is 30 and
        // the size is 100 × 50 points.
        const double ppp = m_pxPerPt > 0 ? m_pxPerPt : 1.0;
        // An edge with no priority rule keeps its offset; the size is still written.
        if (const QBTLayoutRulePtr left = clip->priorityRuleForEdge(QBTLayoutEdgeLeft))
            left->setPointOffsetFromConstrainer(box.x() / ppp);
        if (const QBTLayoutRulePtr top = clip->priorityRuleForEdge(QBTLayoutEdgeTop))
            top->setPointOffsetFromConstrainer(box.y() / ppp);
        clip->setContentSizeInPoints(QSizeF(box.width() / ppp, box.height() / ppp));
        // The layout runs before the editor opens, so the editor sees the new frame.
        _performClipLayoutAndNotify(&controller);
        if (host)
            host->oscEnterFieldEditorForLayerUIController(*this);
    } else if (m_inRubberband && clip) {
        if (host)
            host->oscCancelTextCreationForLayerUIController(*this);
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = QObject::tr("To create a text element, draw a box.");
        alert.buttons = {QObject::tr("Ok")};
        ZWPrompter::current()->runAlert(alert);
    }
    // Every text-tool release clears the rubber band, whatever branch was taken.
    m_inRubberband = false;
    m_rubberbandSelRect = QRectF();
    controller.oscSetNeedsDisplay(true);
}

void QBTLayerUIController_TextClip::doubleClickWithSelectToolAtPosition(QPointF, const ZWEvent*,
                                                                        VivuCanvasOSCHost& controller)
{
    if (VivuCanvasOSCElementEditing* host = editingHost(controller))
        host->oscEnterFieldEditorForLayerUIController(*this);
}

void QBTLayerUIController_TextClip::renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    if (!isTextTool(controller.oscActiveToolName())) {
        QBTLayerUIController_Clip::renderOSCInSurface(surface, controller);
        return;
    }
    // The bounding box is hidden while the rubber band is being drawn.
    if (!m_inRubberband)
        drawBoundingBoxOSCInSurface(surface, controller, true);
    drawRubberbandSelectionInSurface(surface, controller, nullptr, KMRGBA{1, 1, 1, 1});
}
