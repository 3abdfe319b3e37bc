#pragma once

#include "QBTLayerUIController_Clip.h"

// The control of expanding and fixed texts. With a text tool a press on a text just created (no
// content size yet) draws its box as a rubber band; the release places the element there and opens
// the in-place editor (a release without a drag withdraws the element and tells the user to draw a
// box). A text-tool press inside an existing text opens the editor, and so does a double click with
// the select tool. Other tools act as on any element.
class QBTLayerUIController_TextClip : public QBTLayerUIController_Clip {
    ZW_OBJECT(QBTLayerUIController_TextClip, QBTLayerUIController_Clip)
public:
    static bool isTextTool(const QString& toolName) { return toolName.startsWith(QStringLiteral("text")); }

    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void doubleClickWithSelectToolAtPosition(QPointF position, const ZWEvent* event,
                                             VivuCanvasOSCHost& controller) override;
    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) override;

    bool inRubberband() const { return m_inRubberband; }
    QRectF rubberbandSelRect() const { return m_rubberbandSelRect; }
};
