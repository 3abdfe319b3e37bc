#pragma once

#include "QBTClipInspectorBase.h"
#include "QBTInspectorDragStep.h"

#include <QSizeF>

class QBTClipBaseElement;
class QCheckBox;
class QLabel;
class ZWNumberScrubField;
class ZWSegmentedControl;

// The "Physical Size" pane of an element: its width and height in points with read-outs of the same
// size in inches and millimetres, a per-format size override and, for image-like elements, whether the
// height keeps the content's aspect ratio.
//
// The pane edits the element it is given (the host gives the last selected one). A size is shown and
// typed for the format in editing: the override's size when the override holds one for it, else the
// base size. A dimension set by alignments (rules on both edges of its axis) cannot be typed: an alert
// says so and nothing changes. Each change is one undo step that lays the screen out again.
//
// Main thread only.
class QBTClipSizeInspector : public QBTClipInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipSizeProperties"
    // The tags of the views of the interface file.
    static constexpr int kInchReadoutTag = 421;
    static constexpr int kMillimetreReadoutTag = 422;
    static constexpr int kWidthByAlignmentsTags[2] = {461, 462};
    static constexpr int kHeightByAlignmentsTags[2] = {463, 464};
    static const QString kSetSizeActionName;   // "Set Element Physical Size"
    static const QString kSetAspectActionName; // "Set Element Maintains Aspect Ratio"

    QBTClipSizeInspector();
    ~QBTClipSizeInspector() override;

    // The read-outs of a size in points: `%.2f" × %.2f"` (inches) and "%.1f × %.1f mm".
    static QString inchReadout(const QSizeF& points);
    static QString millimetreReadout(const QSizeF& points);
    // Whether the element's width (height) is set by alignments: it has rules on its left and right (top
    // and bottom) edges.
    static bool widthIsSetByAlignments(const QBTClipBaseElement& element);
    static bool heightIsSetByAlignments(const QBTClipBaseElement& element);

    // --- outlets
    ZWNumberScrubField* pointSizeWidth() const { return m_pointSizeWidth; }
    ZWNumberScrubField* pointSizeHeight() const { return m_pointSizeHeight; }
    QCheckBox* maintainHeightCheckbox() const { return m_maintainHeightCheckbox; }
    ZWSegmentedControl* overrideButton() const { return m_overrideButton; }
    QLabel* inchReadoutView() const;
    QLabel* millimetreReadoutView() const;

    void awakeFromNib();
    void updateDisplay() override;

    // --- actions (each takes the sending control)
    void setSizeInPointsAction(QObject* sender);
    void setMaintainSizeAction(QObject* sender);
    void showOverrideMenuAction(QObject* sender) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* loadView();
    QBTClipBaseElement* inspectedElement() const;
    // The size for the format in editing, and whether it is the override's.
    QSizeF shownSize(const QBTClipBaseElement& element, bool* overridden) const;
    void placeOverrideButton();

    ZWNumberScrubField* m_pointSizeWidth = nullptr;
    ZWNumberScrubField* m_pointSizeHeight = nullptr;
    QCheckBox* m_maintainHeightCheckbox = nullptr;
    ZWSegmentedControl* m_overrideButton = nullptr;
    QBTInspectorDragStep m_dragStep;
};
