#pragma once

#include <QString>

class VivuSlidersListController;
class ZWGCommonUIController;

// What the sliders list tells the effect panel that embeds it.
class VivuSlidersListControllerDelegate {
public:
    virtual ~VivuSlidersListControllerDelegate() = default;

    // The user moved a slider or picked a colour; `subitem` is its control (its title names the parameter).
    virtual void valueDidChangeInListController(VivuSlidersListController* list, ZWGCommonUIController* subitem) = 0;
    // The user edited a slider's label.
    virtual void labelDidChangeInListController(VivuSlidersListController* list, ZWGCommonUIController* subitem) = 0;
    // A curve button was pressed (`show`: its segment is now selected).
    virtual void listControllerShowKeyframeEditor(VivuSlidersListController* list, bool show,
                                                  const QString& parameterName) = 0;
    // A keyframe button was pressed.
    virtual void toggleKeyframeInListController(VivuSlidersListController* list, const QString& parameterName) = 0;
};
