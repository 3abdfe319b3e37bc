/*
 * Stands in for the canvas host that the on-screen controls query. Every query answers one public
 * field, which the test writes directly before it drives the control under test. Every operation
 * appends one word to `operations` instead of acting, and the test reads that list afterwards. The
 * two transforms are the only private state. setImageToView replaces them together, and the object
 * owns them.
 */
#pragma once

// A canvas as the on-screen controls see it, with every answer set by the test: transforms (owned,
// identity unless set), sizes, the event state, the tool. Operations are recorded.

#include "KMTransform3D.h"
#include "VivuCanvasOSCHost.h"

#include <QStringList>

class FakeCanvasOSCHost : public VivuCanvasOSCHost {
public:
    FakeCanvasOSCHost();
    ~FakeCanvasOSCHost() override;
    // Copying is deleted because the destructor releases both transform references, and a
    // member-wise copy would hold the same references and release them a second time.
    FakeCanvasOSCHost(const FakeCanvasOSCHost&) = delete;
    FakeCanvasOSCHost& operator=(const FakeCanvasOSCHost&) = delete;

    // Image pixels to view pixels: p × zoom + offset (the view-to-image transform is its inverse).
    void setImageToView(double zoom, const QPointF& offset);

    // A default QSizeF is invalid (−1 × −1), so imageKMSize and viewKMSize answer that until a
    // test gives a size.
    QSizeF imageSize;
    QSizeF viewSize;
    double backingScale = 1.0;
    QBTDocument* document = nullptr;
    // These stand for the event being handled. They keep their values across calls, so a test
    // changes them between the events it simulates.
    bool alt = false, shift = false, control = false;
    int button = 0, clicks = 0;
    bool layerWasSelectedWithSameEvent = false;
    QPointF dragStart;
    bool temporaryEditing = false;
    // Answered as is by oscSnapDistanceInImagePixels; it stays 1.0 unless a test changes it.
    double snapDistance = 1.0;
    QSizeF layoutSize, screenSize;
    QString toolName;
    QStringList toolStack;
    // Returned by reference, so a test can fill the list after the control has asked for it and
    // the control still sees the change.
    QList<std::shared_ptr<VivuLayer>> selectedLayers;
    quint64 triggeredDisplayMode = 0;
    // Operations asked for: "setNeedsDisplay", "setCursorUpdatesDisabled", "popUpMenu", "popUpHelp",
    // "finishShapeEditing".
    QStringList operations;

    KMTransform3DRef imageToViewKMTransform() const override { return m_imageToView; }
    KMTransform3DRef viewToImageKMTransform() const override { return m_viewToImage; }
    QSizeF imageKMSize() const override { return imageSize; }
    QSizeF viewKMSize() const override { return viewSize; }
    double oscViewBackingScaleFactor() const override { return backingScale; }
    QBTDocument* oscActiveDocument() const override { return document; }
    bool oscIsAltPressed() const override { return alt; }
    bool oscIsShiftPressed() const override { return shift; }
    bool oscIsControlPressed() const override { return control; }
    int oscIndexOfMouseButton() const override { return button; }
    int oscMouseClickCount() const override { return clicks; }
    bool oscLayerWasSelectedWithSameEvent() const override { return layerWasSelectedWithSameEvent; }
    QPointF oscDragStartPointInImage() const override { return dragStart; }
    bool oscInTemporaryEditingWithinElement() const override { return temporaryEditing; }
    double oscSnapDistanceInImagePixels() const override { return snapDistance; }
    QSizeF oscLayoutSize() const override { return layoutSize; }
    QSizeF oscScreenSize() const override { return screenSize; }
    QString oscActiveToolName() const override { return toolName; }
    QStringList oscActiveToolStack() const override { return toolStack; }
    const QList<std::shared_ptr<VivuLayer>>& oscAllSelectedLayersForTranslate() const override { return selectedLayers; }
    quint64 oscDisplayModeForTriggeredClips() const override { return triggeredDisplayMode; }
    // The flag is ignored: only the fact of the call is recorded, so a test can count these calls
    // but cannot see their arguments.
    void oscSetNeedsDisplay(bool) override { operations.append(QStringLiteral("setNeedsDisplay")); }
    void oscSetCursorUpdatesDisabled(bool) override { operations.append(QStringLiteral("setCursorUpdatesDisabled")); }
    // The menu is neither shown nor executed, so no menu event loop runs during a test.
    void oscPopUpMenu(QMenu*, QPointF) override { operations.append(QStringLiteral("popUpMenu")); }
    void oscShowPopUpHelpForTopic(const QString&, bool) override { operations.append(QStringLiteral("popUpHelp")); }
    void oscFinishShapeEditingForLayerUIController(VivuCanvasEditingOSC&) override
    {
        operations.append(QStringLiteral("finishShapeEditing"));
    }

private:
    // Both are replaced together in setImageToView and released in the destructor; the getters
    // hand them out without taking another reference.
    KMTransform3DRef m_imageToView = nullptr;
    KMTransform3DRef m_viewToImage = nullptr;
};
