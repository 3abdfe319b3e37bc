#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class VivuCanvasShapeToolsControllerDelegate;

// The shape tools bar over the canvas. It has two layouts, a wide box and a narrow one, and places the
// one that suits its view's width: the narrow box above the width threshold (980 points once a delegate
// is set) or when there is no wide box, else the wide one. While a box is placed the controller watches
// its view's resizes and places the other box when the width crosses the threshold.
//
// The auxiliary box holds the controls, found by tag: 210 the onion-skin check box, 211 the onion-skin
// pop-up button (its title "<back> + <forward>", its menu the frame counts to choose from), 250 the
// autopose check box, 251 the control shown only while autoposing.
class VivuCanvasShapeToolsController : public QObject {
    Q_OBJECT
public:
    enum : int {
        kOnionSkinCheckBoxTag = 210,
        kOnionSkinPopUpTag = 211,
        kAutoposeCheckBoxTag = 250,
        kAutoposeOnlyControlTag = 251,
    };

    // Builds the two boxes and the auxiliary box with its controls.
    explicit VivuCanvasShapeToolsController(QObject* parent = nullptr);
    ~VivuCanvasShapeToolsController() override;

    // Keeps the delegate (not owned), sets the width threshold and fills the onion-skin menu.
    void setDelegate(VivuCanvasShapeToolsControllerDelegate* delegate);
    VivuCanvasShapeToolsControllerDelegate* delegate() const { return m_delegate; }
    double wideThreshold() const { return m_useWideTresholdW; }

    // Places the box that suits `view`'s width at `suggestedFrame` (the box keeps its own height),
    // following the view's width and keeping its distance to the view's top; nothing when that box is
    // placed already.
    void placeToolsInView(QWidget* view, const QRectF& suggestedFrame);
    void removeToolsFromView();
    // The box placed now, or null.
    QWidget* activeView() const { return m_activeView; }
    // The narrow box's height.
    double toolsViewHeight() const;

    void setAutoposingEnabled(bool enabled);
    void setOnionSkinEnabled(bool enabled);
    void setOnionSkinFramesBackward(qint64 backward, qint64 forward);
    bool onionSkinEnabled() const { return m_onionSkinEnabled; }
    qint64 onionSkinFramesBackward() const { return m_onionSkinFramesBack; }
    qint64 onionSkinFramesForward() const { return m_onionSkinFramesFwd; }

    // The controls' actions; each ends by telling the delegate. `sender` carries the state ("checked")
    // or the tag ("tag") read.
    void toggleAutokeyframeAction(QObject* sender);
    void toggleOnionSkinAction(QObject* sender);
    void selectOnionSkinTypeAction(QObject* sender);

    // The boxes (not owned once replaced).
    QWidget* toolsBox_wide() const { return m_toolsBoxWide; }
    void setToolsBox_wide(QWidget* box) { m_toolsBoxWide = box; }
    QWidget* toolsBox_narrow() const { return m_toolsBoxNarrow; }
    void setToolsBox_narrow(QWidget* box) { m_toolsBoxNarrow = box; }
    QWidget* shapeAuxToolsBox() const { return m_shapeAuxToolsBox; }
    void setShapeAuxToolsBox(QWidget* box) { m_shapeAuxToolsBox = box; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* viewForSuperviewWidth(double width) const;
    void viewFrameDidChange(QWidget* superview);
    void populateOnionSkinMenu();
    QWidget* control(int tag) const;

    double m_useWideTresholdW = 0;
    QPointer<QWidget> m_activeView;
    QPointer<QWidget> m_observedSuperview;
    VivuCanvasShapeToolsControllerDelegate* m_delegate = nullptr;
    bool m_onionSkinEnabled = false;
    qint64 m_onionSkinFramesBack = 0;
    qint64 m_onionSkinFramesFwd = 0;
    QPointer<QWidget> m_toolsBoxWide;
    QPointer<QWidget> m_toolsBoxNarrow;
    QPointer<QWidget> m_shapeAuxToolsBox;
    QList<QPointer<QWidget>> m_builtBoxes;
};
