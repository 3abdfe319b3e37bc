#pragma once

#include "VivuInspector.h"
#include "ZWMenuModel.h"

#include <QHash>
#include <QMap>
#include <optional>

class QCheckBox;
class QLabel;
class VivuLayer;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The "Selected Layer" panel: the position, anchor, scale, rotation and opacity of one layer at the
// document's current frame, with a keyframe button per parameter (tag + 1000) and the layer's parent,
// clip and inherit flags. Field edits take the auto-keyframeable edit path; flag and parent edits are
// undo records {"target", "property", "value"} replayed by setLayerPropertyFromUndo.
//
// Keyframe operations work at the layer frame: the document's current frame converted by the patch in
// editing for the inspected layer. Main thread only.
class VivuLayerPropertiesInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "LayerProperties"
    // Parameter tags: 701 to 707 on the transform node, 710 (opacity) on the output node.
    enum Tag {
        kCenterXTag = 701,
        kCenterYTag = 702,
        kScaleXTag = 703,
        kScaleYTag = 704,
        kRotationTag = 705,
        kAnchorXTag = 706,
        kAnchorYTag = 707,
        kOpacityTag = 710,
    };
    struct Parameter {
        QString name;
        bool onOutputNode = false;
        QString actionName;
    };
    // The fixed map of tags to parameters.
    static const QMap<int, Parameter>& tagToParamNameMap();
    static void registerInterfaceFile();

    explicit VivuLayerPropertiesInspector(QObject* parent = nullptr);
    ~VivuLayerPropertiesInspector() override;

    VivuLayer* inspectedLayer() const;

    // --- controls (outlets of the interface file)
    ZWNumberScrubField* fieldForTag(int tag) const { return m_fields.value(tag); }
    ZWSegmentedControl* keyframeButtonForTag(int tag) const;
    QCheckBox* clipCheckBox() const { return m_clip; }
    QCheckBox* inheritsClipCheckBox() const { return m_inheritsClip; }
    QCheckBox* inheritsTransformCheckBox() const { return m_inheritsTransform; }
    ZWPopUpButton* parentPopUp() const { return m_parentPopUp; }
    QLabel* rotationLabel() const { return m_rotationLabel; }

    // --- VivuInspector
    void updateDisplay() override;
    void updateKeyframeDisplayForCurrentTime() override;
    void floatingEditorWillCloseForParameterNamed(const QString& parameter) override;
    void showKeyframeEditorAction(QObject* sender) override;
    void paramKeyframeButtonAction(QObject* sender) override;

    // --- actions
    void setPositionAction(QObject* sender);
    void setAnchorAction(QObject* sender);
    void setScaleAction(QObject* sender);
    void setRotationAction(QObject* sender);
    void setOpacityAction(QObject* sender);
    void toggleClipAction(QObject* sender);
    void toggleInheritPropertyAction(QObject* sender);
    void toggleAutoresizeAction(QObject*) {}
    void selectParentAction(QObject* sender);
    // `tag` is a keyframe button's tag (parameter tag + 1000).
    void toggleKeyframeAction(int tag);
    void deleteAllKeyframesAction(int tag);
    void saveChangedKeyframeAction(int tag);
    // The request to edit the parameter's expression: no pop-up is made for it, so it does nothing.
    void editExpressionAction(int tag);

    // The context menu of the keyframe button tagged `tag`, as it opens now: "Auto-keyframe is on" or
    // "Save Current Value In Keyframe", then "Clear This Keyframe" or "Add Keyframe" (tagged `tag`).
    // `menu` is left alone when no button has the tag.
    void menuNeedsUpdate(ZWMenuModel& menu, int tag);

    // --- undo handlers
    void setLayerPropertyFromUndo(const QVariantMap& record);
    void setKeyframeValueFromUndo(const QVariantMap& record);

    // The layer frame of the document's current frame; none without a document or layer.
    std::optional<qint64> layerFrame() const;

private:
    void loadView();
    // The edit of the transform node's parameter of `xTag` when the sender is that tag's field, else `yTag`'s.
    void setTransformValueFromField(QObject* sender, int xTag, int yTag);
    void setBoolValueForLayerProperty(bool value, const QString& key, const QString& actionName);
    void populateLayersMenu();
    void patchWasModified(const QVariantMap& userInfo);
    void openKeyframeMenu(ZWSegmentedControl* button);
    bool rotationAllowed() const;

    QMap<int, ZWNumberScrubField*> m_fields;
    QHash<int, ZWSegmentedControl*> m_keyframeEditors;
    QLabel* m_rotationLabel = nullptr;
    QWidget* m_rotationRowControl = nullptr;
    QWidget* m_opacityRowControl = nullptr;
    QCheckBox* m_clip = nullptr;
    QCheckBox* m_inheritsClip = nullptr;
    QCheckBox* m_inheritsTransform = nullptr;
    QCheckBox* m_autoresize = nullptr;
    ZWPopUpButton* m_parentPopUp = nullptr;
    ZWNotificationToken m_patchToken;
};
