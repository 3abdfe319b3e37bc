#pragma once

#include "QBTPickingSessionDelegate.h"
#include "VivuInspector.h"
#include "ZWGradientStyle.h"
#include "ZWObjectRef.h"

#include <QPointF>
#include <optional>
#include <QVariantMap>

class QAbstractButton;
class QLabel;
class QSlider;
class TBNNode;
class VivuGradientView;
class ZWColorWell;
class ZWNumberScrubField;
class ZWSegmentedControl;
class ZWStyledShape;

// The "Gradient" panel: the gradient fill of the shape selected in the shape layer's panel. It sets the
// number of colour points (2 to 5), the gradient kind, each point's colour and position, the start and
// end points (typed, or picked on the canvas by clicking and dragging) and reverses the colours.
//
// Every edit puts a new style object on the shape, so an undo step can put the previous one back as it
// was; a whole canvas pick is one step. Main thread only.
class VivuGradientInspector : public VivuInspector, public QBTPickingSessionDelegate {
    Q_OBJECT
    Q_PROPERTY(ZWObjectRef nodeContainingInspectedObject READ nodeContainingInspectedObject WRITE
                   setNodeContainingInspectedObject)
public:
    static const QString kInterfaceFileName; // "GradientProperties"
    static void registerInterfaceFile();

    explicit VivuGradientInspector(QObject* parent = nullptr);
    ~VivuGradientInspector() override;

    // The node that draws the inspected shape (the shapes node); not owned.
    ZWObjectRef nodeContainingInspectedObject() const { return m_containingNode; }
    void setNodeContainingInspectedObject(const ZWObjectRef& node) { m_containingNode = node; }

    // --- controls
    QLabel* infoText() const { return m_info; }
    ZWSegmentedControl* numberOfPointsControl() const { return m_numPoints; }
    ZWSegmentedControl* typeControl() const { return m_type; }
    ZWNumberScrubField* startXField() const { return m_startX; }
    ZWNumberScrubField* startYField() const { return m_startY; }
    ZWNumberScrubField* endXField() const { return m_endX; }
    ZWNumberScrubField* endYField() const { return m_endY; }
    QAbstractButton* pickStartButton() const { return m_pickStart; }
    QAbstractButton* pickEndButton() const { return m_pickEnd; }
    VivuGradientView* gradientView() const { return m_preview; }
    ZWSegmentedControl* pointSelector() const { return m_pointSelector; }
    ZWColorWell* colorWell() const { return m_colorWell; }
    QSlider* positionSlider() const { return m_slider; }
    QAbstractButton* reverseButton() const { return m_reverse; }
    // The slider's steps from 0 to 1.
    static constexpr int kSliderSteps = 1000;
    int selectedPoint() const { return m_selPoint; }

    void updateDisplay() override;

    // --- actions
    void setNumberOfColorPointsAction(QObject* sender);
    void selectGradientTypeAction(QObject* sender);
    void setPointPropertyAction(QObject* sender);
    void pickPointAction(QObject* sender);
    void selectGradientPointAction(QObject* sender);
    void setColorAction(QObject* sender);
    void setPositionAction(QObject* sender);
    void reverseColorsAction(QObject* sender);

    // --- canvas picking
    void pickingSessionControllerPickedPointInImage(QBTCanvasViewController* canvas, QPointF imagePoint,
                                                    const QList<std::shared_ptr<VivuLayer>>& selectedLayers) override;
    void pickingSessionControllerMouseUpAtPointInImage(QBTCanvasViewController* canvas, QPointF imagePoint,
                                                       const QList<std::shared_ptr<VivuLayer>>& selectedLayers) override;

    // The gradient after changing `gradient`'s number of stops to `count`: the first count − 2 inner stops
    // are kept, further stops take the ending colour and spread from just past the last inner stop
    // toward 1. The new gradient has the default kind.
    static ZWGradientPtr gradientWithNumberOfPoints(const ZWGradient& gradient, int count);
    // The colours in reverse order, each inner stop at 1 − its position; the kind is kept.
    static ZWGradientPtr reversedGradient(const ZWGradient& gradient);

    // --- undo replay
    void setShapePropertyFromUndo(const QVariantMap& record);

private:
    void loadView();
    ZWStyledShape* inspectedShape() const;
    std::shared_ptr<TBNNode> containingNode() const;
    // The image point in the coordinates of the containing node's layer; none without a layer.
    std::optional<QPointF> _layerPointFromImagePoint(QPointF imagePoint) const;
    void _didModifyGradientStyle();
    // Puts `style` on the shape as one step named `actionName` whose undo puts `previous` back.
    void applyStyle(const ZWGradientStylePtr& style, const ZWGradientStylePtr& previous, const QString& actionName);
    // A copy of the current style with `gradient` (kept as is) in place of its gradient.
    ZWGradientStylePtr styleWithGradient(const ZWGradientPtr& gradient) const;
    ZWGradientStylePtr currentStyle() const;
    void endPick(QPointF imagePoint);

    ZWObjectRef m_containingNode;
    int m_selPoint = 0;
    QAbstractButton* m_activePickSender = nullptr;
    ZWGradientStylePtr m_activePickOriginalGrad;
    bool m_displaying = false;

    QLabel* m_info = nullptr;
    ZWSegmentedControl* m_numPoints = nullptr;
    ZWSegmentedControl* m_type = nullptr;
    ZWNumberScrubField* m_startX = nullptr;
    ZWNumberScrubField* m_startY = nullptr;
    ZWNumberScrubField* m_endX = nullptr;
    ZWNumberScrubField* m_endY = nullptr;
    QAbstractButton* m_pickStart = nullptr;
    QAbstractButton* m_pickEnd = nullptr;
    VivuGradientView* m_preview = nullptr;
    ZWSegmentedControl* m_pointSelector = nullptr;
    ZWColorWell* m_colorWell = nullptr;
    QSlider* m_slider = nullptr;
    QAbstractButton* m_reverse = nullptr;
};
