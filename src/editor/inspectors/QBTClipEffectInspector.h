#pragma once

#include "QBTClipInspectorBase.h"
#include "QBTInspectorDragStep.h"

#include <QList>
#include <QVariant>
#include <memory>

class QBTClipBaseElement;
class QCheckBox;
class QLabel;
class QPushButton;
class VivuLayerOwnedBaseNode;
class ZWColorWell;
class ZWNumberScrubField;
class ZWSegmentedControl;

// The "Element Style" pane: the element's shadow (none, four presets or a custom shadow), the blur of
// image elements, the opacity of the element's picture or of its single shape, three transformation
// fields that stay disabled, and a button that opens the element for content editing.
//
// The pane edits the element it is given (the host gives the last selected one). Each change is one
// undo step holding every value it changed (choosing the custom shadow the first time also seeds the
// custom shadow from the preset shown until then); the element renders again, the screen is laid out
// and the pane refreshes, also on undo and redo. A custom shadow is replaced by a changed copy, never
// changed in place. A scrub drag is one step.
//
// Main thread only.
class QBTClipEffectInspector : public QBTClipInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipEffectProperties"
    // The shadow codes of the segments of shadowSeg: 0 none, 1–4 the presets, 5 custom.
    static constexpr int kCustomShadowSegment = 5;

    QBTClipEffectInspector();
    ~QBTClipEffectInspector() override;

    // --- outlets
    ZWSegmentedControl* shadowSeg() const { return m_shadowSeg; }
    ZWNumberScrubField* shadowSizeField() const { return m_shadowSizeField; }
    ZWNumberScrubField* shadowDistanceXField() const { return m_shadowDistanceXField; }
    ZWNumberScrubField* shadowDistanceYField() const { return m_shadowDistanceYField; }
    ZWColorWell* shadowColor() const { return m_shadowColor; }
    QCheckBox* blurCheckbox() const { return m_blurCheckbox; }
    QCheckBox* customFilterCheckbox() const { return m_customFilterCheckbox; }
    ZWNumberScrubField* blurSizeField() const { return m_blurSizeField; }
    QLabel* blurSizeUnitLabel() const { return m_blurSizeUnitLabel; }
    ZWSegmentedControl* blurScaleTypeSeg() const { return m_blurScaleTypeSeg; }
    QPushButton* editCustomFilterButton() const { return m_editCustomFilterButton; }
    ZWNumberScrubField* opacityField() const { return m_opacityField; }
    ZWNumberScrubField* transformationScaleXField() const { return m_transformationScaleXField; }
    ZWNumberScrubField* transformationScaleYField() const { return m_transformationScaleYField; }
    ZWNumberScrubField* transformationRotationField() const { return m_transformationRotationField; }
    QPushButton* editContentsButton() const { return m_editContentsButton; }

    void awakeFromNib();
    void updateDisplay() override;
    void startTabbingBetweenScrubFields() override;
    void endTabbingBetweenScrubFields() override;

    // --- actions (each takes the sending control)
    void setClipShadowPropertiesAction(QObject* sender);
    void toggleEffectAction(QObject* sender);
    void setEffectPropertiesAction(QObject* sender);
    void editCustomFilterAction(QObject*) {}
    void setOpacityAction(QObject* sender);
    void editContentsAction(QObject* sender);

    // The node whose "opacity" the pane shows for `element`: the output node of its base bitmap layer,
    // else of its content shape layer when it has exactly one; none otherwise.
    static std::shared_ptr<VivuLayerOwnedBaseNode> opacityNodeForElement(const QBTClipBaseElement& element);

private:
    // One value of an edit: `key` of `target` becomes `value`.
    struct Change {
        ZWObject* target;
        QString key;
        QVariant value;
    };

    static QWidget* loadView();
    QBTClipBaseElement* inspectedElement() const;
    // Sets the changes as one undo step on `element` (a later change of a drag on the same key joins
    // the drag's step) and ends the edit.
    void applyChanges(QBTClipBaseElement* element, const QList<Change>& changes);
    // Replays a step: puts the recorded values back and registers the reverse.
    void replayEffectStep(const QVariantMap& step);
    // Re-render, layout-and-notify and refresh: the ending of every edit.
    void finishEdit(QBTClipBaseElement* element);

    ZWSegmentedControl* m_shadowSeg = nullptr;
    ZWNumberScrubField* m_shadowSizeField = nullptr;
    ZWNumberScrubField* m_shadowDistanceXField = nullptr;
    ZWNumberScrubField* m_shadowDistanceYField = nullptr;
    ZWColorWell* m_shadowColor = nullptr;
    QCheckBox* m_blurCheckbox = nullptr;
    QCheckBox* m_customFilterCheckbox = nullptr;
    ZWNumberScrubField* m_blurSizeField = nullptr;
    QLabel* m_blurSizeUnitLabel = nullptr;
    ZWSegmentedControl* m_blurScaleTypeSeg = nullptr;
    QPushButton* m_editCustomFilterButton = nullptr;
    ZWNumberScrubField* m_opacityField = nullptr;
    ZWNumberScrubField* m_transformationScaleXField = nullptr;
    ZWNumberScrubField* m_transformationScaleYField = nullptr;
    ZWNumberScrubField* m_transformationRotationField = nullptr;
    QPushButton* m_editContentsButton = nullptr;
    QBTInspectorDragStep m_dragStep;
};
