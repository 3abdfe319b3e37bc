#pragma once

#include "ZWGCommonUIControllerDelegate.h"

#include <QObject>
#include <array>
#include <memory>

class QWidget;
class VivuSlidersListControllerDelegate;
class VivuTorvixFilterNode;
class ZWGColorPickerController;
class ZWGDetailedViewController;
class ZWGListController;
class ZWGSliderAndFieldController;
class ZWSegmentedControl;

// The parameter block of the effect panels: eight sliders of an effect node (an editable label, the
// value, a curve button and a keyframe button each) followed by four colour pickers, in a list 300
// points wide. It shows one node's values, passes the user's edits and button presses to its delegate
// (the panel) and shows which sliders have a keyframe at the current time.
//
// Slider i edits the standard slider parameter i ("Slider 1" … "Slider 8"); its curve button carries
// the tag kCurveButtonTagBase + i and its keyframe button kKeyframeButtonTagBase + i. An index outside a
// call's range is logged and changes nothing.
class VivuSlidersListController : public QObject, public ZWGCommonUIControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kSliderCount = 8;
    static constexpr int kColorPickerCount = 4;
    static constexpr int kCurveButtonTagBase = 631100;
    static constexpr int kKeyframeButtonTagBase = 632100;
    static constexpr int kListWidth = 300;

    explicit VivuSlidersListController(QObject* parent = nullptr);
    ~VivuSlidersListController() override;

    // Builds the list (once).
    void loadView();
    // The list's view, built first when needed; the panel places it.
    QWidget* nativeView();

    VivuSlidersListControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VivuSlidersListControllerDelegate* delegate) { m_delegate = delegate; }

    // Shows the node's slider values, its custom slider names (empty labels without) and its colours;
    // with no node every slider shows 0 and every picker the zero colour.
    void takeValuesFromNode(const VivuTorvixFilterNode* node);
    void setDoubleValueForSliderAtIndex(double value, qint64 index);
    void setLabelForSliderAtIndex(const QString& label, qint64 index);
    void setRGBAValueForColorPickerAtIndex(const std::array<double, 4>& rgba, qint64 index);
    void setHasKeyframeForSliderAtIndex(bool hasKeyframe, qint64 index);
    void keyframeWindowWillCloseForSliderAtIndex(qint64 index);

    // --- the list's controls
    ZWGListController* listController() const { return m_list.get(); }
    ZWGDetailedViewController* sliderEntry(qint64 index) const;
    ZWGSliderAndFieldController* sliderControl(qint64 index) const;
    ZWGColorPickerController* colorPickerEntry(qint64 index) const;
    ZWSegmentedControl* curveButton(qint64 index) const;
    ZWSegmentedControl* keyframeButton(qint64 index) const;

    // --- button actions (the sender's tag tells the slider)
    void showKeyframeEditorAction(ZWSegmentedControl* sender);
    void toggleKeyframeAction(ZWSegmentedControl* sender);

    // --- the controls' calls
    void valuesDidChangeInViewController(ZWGCommonUIController* viewController) override;
    void actionInViewController(QObject* viewController, const QVariant& context, const QVariant& info) override;

private:
    ZWSegmentedControl* buttonOfSlider(qint64 index, int tagBase) const;

    std::unique_ptr<ZWGListController> m_list;
    std::array<ZWGDetailedViewController*, kSliderCount> m_sliders{};
    std::array<ZWGColorPickerController*, kColorPickerCount> m_pickers{};
    VivuSlidersListControllerDelegate* m_delegate = nullptr;
};
