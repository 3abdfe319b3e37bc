#pragma once

#include "VivuInspector.h"
#include "VivuSlidersListControllerDelegate.h"

#include <QPointer>
#include <memory>
#include <optional>

class GlyvexTree;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;
class TBNNode;
class VivuLayer;
class VivuSlidersListController;
class VivuTorvixFilterNode;
class ZWObject;
class ZWUndoManager;

// What the three effect panels share (layer effects, adjustment layer, element effects): a sliders list
// placed in the panel's parameters box, the slider edits it reports, slider renaming, keyframe requests,
// the undo records {"target", "property", "value", "layerNode"} with their replay, the effect-graph
// editor's reports and the alert shown when its layer is no longer inspected.
//
// Slider values go through the auto-keyframeable edit; a slider drag is one undo step. Renaming a
// slider is an undo step ("Rename Slider") that restores the former name. Keyframe marks are shown at
// the layer frame: the document's current frame converted by the patch in editing for the inspected
// layer.
//
// Main thread only.
class VivuEffectInspectorBase : public VivuInspector, public VivuSlidersListControllerDelegate {
    Q_OBJECT
public:
    // Longest custom slider name kept.
    static constexpr int kMaxSliderNameLength = 30;
    // How often one panel class shows the "layer not selected" alert in a run.
    static constexpr int kMaxNotSelectedAlerts = 5;

    ~VivuEffectInspectorBase() override;

    VivuLayer* inspectedLayer() const;
    VivuSlidersListController* slidersList() const { return m_sliders.get(); }

    // --- controls
    QCheckBox* filterCheckBox() const { return m_filterCheckBox; }
    QAbstractButton* editFilterButton() const { return m_editFilterButton; }
    QLabel* filterInfoField() const { return m_filterInfo; }
    QWidget* parametersBox() const { return m_parametersBox; }

    // --- sliders list
    void valueDidChangeInListController(VivuSlidersListController* list, ZWGCommonUIController* subitem) override;
    void labelDidChangeInListController(VivuSlidersListController* list, ZWGCommonUIController* subitem) override;
    void listControllerShowKeyframeEditor(VivuSlidersListController* list, bool show, const QString& parameterName) override;
    void toggleKeyframeInListController(VivuSlidersListController* list, const QString& parameterName) override;

    // --- the effect-graph editor
    // Asks the host to show the editor for the node this button edits.
    virtual void showTorvixEditorAction(QObject* sender);

    // --- undo
    // Puts the record's value back on its target (none for a record without "value"), tells of the
    // "layerNode", refreshes, tells the host of a new effect tree, and registers the reverse.
    void setLayerPropertyFromUndo(const QVariantMap& record);
    // Puts a slider's former name back {"target": node, "index", "value": name (none: no name)}.
    void setSliderNameFromUndo(const QVariantMap& record);

    // The layer frame of the document's current frame; none without a document or layer, or when an
    // element around the layer shows nothing at that frame.
    std::optional<qint64> layerFrame();

    // The name cleaned as a custom slider name: trimmed of white space and line breaks, at most
    // kMaxSliderNameLength characters (a character pair is never cut in half).
    static QString cleanedSliderName(const QString& label);
    // The slider number in a title "Slider N" (the integer one character after "Slider"), or 0.
    static int sliderNumberInTitle(const QString& title);

protected:
    // `view` comes from the panel's interface file; its outlets "_filterCheckBox", "_editFilterButton",
    // "_filterInfoField" and "_parametersBox" are bound when present.
    explicit VivuEffectInspectorBase(QWidget* view, QObject* parent = nullptr);

    // Builds the sliders list and places it in the parameters box at (x, 3), box width − `widthInset`
    // wide; the box and the panel grow by the list's height − 25. The list follows the box's width.
    void placeSlidersList(int x, int widthInset);

    // The node whose sliders the panel shows and edits, or none.
    virtual std::shared_ptr<VivuTorvixFilterNode> sliderNode() const = 0;
    // The node a slider value edit changes, or none (the panel's rule of who edits sliders).
    virtual std::shared_ptr<VivuTorvixFilterNode> sliderValueNode() const { return sliderNode(); }
    // The node that takes a slider's custom name, or none.
    virtual std::shared_ptr<VivuTorvixFilterNode> sliderNameNode() const { return sliderNode(); }
    virtual QString sliderActionName() const = 0;
    // The node whose change (a patch-modified notification naming it) refreshes the panel, or none.
    virtual std::shared_ptr<TBNNode> observedNode() const { return nullptr; }
    // The counter of the "layer not selected" alerts of the panel's class.
    virtual int& notSelectedAlertCount() const = 0;

    // Whether the inspected object is a layer or element with an effect filter (it answers filterNode).
    bool inspectedAnswersFilterNode() const;
    // The inspected layer's effect filter node, or none.
    std::shared_ptr<VivuTorvixFilterNode> inspectedFilterNode() const;
    // Shows the slider keyframe marks at the layer frame (all off without a frame).
    void showSliderKeyframes();
    // The filter check box, button and info for the inspected object's filter node: enabled with the
    // state of "torvixFilterEnabled" when the object answers filterNode, else disabled with "This layer
    // doesn't support filters.". Answers whether it answers filterNode.
    bool showFilterControls();
    // Sets "torvixFilterEnabled" from the check box, as one undo step "Toggle Layer Filter".
    void setFilterEnabledFromCheckBox();
    // Shows the "layer not selected" alert unless the class showed it kMaxNotSelectedAlerts times.
    void alertLayerNotSelected();
    // Sets `property` of `target` to the editor's tree as one undo step named `actionName`; the record
    // holds the former tree (`previousTree`, else a copy of the current one) and `node` as "layerNode".
    void applyNewTree(ZWObject* target, const QString& property, const std::shared_ptr<GlyvexTree>& tree,
                      const std::shared_ptr<TBNNode>& node, const std::shared_ptr<GlyvexTree>& previousTree,
                      const QString& actionName);
    // Records the value of `property` of `target` (with "layerNode"), sets `value`, tells of `node` and
    // registers the replay named `actionName`.
    void setLayerProperty(ZWObject* target, const QString& property, const QVariant& value,
                          const std::shared_ptr<TBNNode>& node, const QString& actionName);
    // Shows an informational alert with "Ok".
    void showInformationalAlert(const QString& message, const QString& informative);

private:
    void patchWasModified(const QVariantMap& userInfo);
    void endSliderDrag();

    std::unique_ptr<VivuSlidersListController> m_sliders;
    QCheckBox* m_filterCheckBox = nullptr;
    QAbstractButton* m_editFilterButton = nullptr;
    QLabel* m_filterInfo = nullptr;
    QWidget* m_parametersBox = nullptr;
    ZWNotificationToken m_patchToken;
    // The slider being dragged while its edits form one undo group.
    QPointer<QSlider> m_draggedSlider;
    QPointer<ZWUndoManager> m_dragUndo;
    QMetaObject::Connection m_dragEnd;
};
