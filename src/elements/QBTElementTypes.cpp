/*
 * Registers the element model's creatable classes with the shared ZWClassRegistry, after the
 * render layer has registered its own types. Registration is a flat list with no conditions. The
 * value objects that elements hold come first: format overrides, guides, layout rules,
 * interactions, shadows, text styles, data links and timeline events. The base element follows,
 * then each clip, chrome, container and track class. Last, the background-shape filter is given a
 * function that supplies its pixels-per-point scale.
 */
#include "QBTElementTypes.h"

#include "QBTBackgroundShapeFilterNode.h"
#include "QBTCardClip.h"
#include "QBTClipBaseElement.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerGroup.h"
#include "QBTFixedTextClip.h"
#include "QBTPickerClip.h"
#include "QBTGateTextFieldClipContainer.h"
#include "QBTImageClip.h"
#include "QBTMenuBackgroundClipContainer.h"
#include "QBTMapViewClip.h"
#include "QBTWebViewClip.h"
#include "QBTMenuItemClipContainer.h"
#include "QBTGraphicClip.h"
#include "QBTGridContainerClip.h"
#include "QBTNestingContainerClip.h"
#include "QBTPatternClip.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTEditableTextClipBase.h"
#include "QBTTextAreaClip.h"
#include "QBTTextFieldClip.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTNavBarClip.h"
#include "QBTSequenceNavClip.h"
#include "QBTTabBarClip.h"
#include "QBTExpandingBoxClip.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTSliderClip.h"
#include "QBTSwitchClip.h"
#include "QBTMultipartButtonClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTTrack.h"
#include "QBTVideoClip.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSourceLinkage.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTScreenGuide.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSequenceTimelineEvent.h"
#include "QBTShadow.h"
#include "QBTTextStyleDescriptor.h"
#include "QBTTrigger.h"
#include "VivuRenderTypes.h"
#include "ZWClassRegistry.h"

void QBTElementsRegisterTypes()
{
    // Runs first, so the render layer's types are already in the registry when any element class
    // is added.
    VivuRenderRegisterTypes();
    // The one process-wide registry. Each registerClass<T>() call below adds one class, so a class
    // must appear here to be creatable by name.
    auto& registry = ZWClassRegistry::shared();
    // Value classes that elements hold as properties.
    registry.registerClass<QBTScreenFormatPropertyOverride>();
    registry.registerClass<QBTScreenGuide>();
    registry.registerClass<QBTScrollTriggerGuide>();
    registry.registerClass<QBTFragmentGridDescriptor>();
    registry.registerClass<QBTLayoutRule>();
    registry.registerClass<QBTCustomInteractEventAction>();
    registry.registerClass<QBTTrigger>();
    registry.registerClass<QBTInteractEventSequence>();
    registry.registerClass<QBTInteractEventDescriptor>();
    registry.registerClass<QBTShadow>();
    registry.registerClass<QBTTextStyleDescriptor>();
    registry.registerClass<QBTDataSourceLinkage>();
    registry.registerClass<QBTSequenceTimelineEvent>();
    // The base element, ahead of the concrete clips that derive from it.
    registry.registerClass<QBTClipBaseElement>();
    // The text elements: field, area, the two bases, the growing text and the fixed text.
    registry.registerClass<QBTTextFieldClip>();
    registry.registerClass<QBTTextAreaClip>();
    // The two text bases are never archived by their own names; registered, every archive check and the
    // element fuzz target reach their keys.
    registry.registerClass<QBTTextClipBase>();
    registry.registerClass<QBTEditableTextClipBase>();
    registry.registerClass<QBTExpandingTextClip>();
    registry.registerClass<QBTFixedTextClip>();
    registry.registerClass<QBTPickerClip>();
    registry.registerClass<QBTButtonClip>();
    registry.registerClass<QBTImageClip>();
    // Chrome clips that draw device furniture: the status bar, navigation bars and the tab bar.
    registry.registerClass<QBTDeviceChromeClip>();
    registry.registerClass<QBTDeviceStatusBarClip>();
    registry.registerClass<QBTNavBarClip>();
    registry.registerClass<QBTSequenceNavClip>();
    registry.registerClass<QBTRoundScreenSequenceNavClip>();
    registry.registerClass<QBTTabBarClip>();
    registry.registerClass<QBTExpandingBoxClip>();
    registry.registerClass<QBTProgressIndicatorClip>();
    registry.registerClass<QBTSliderClip>();
    registry.registerClass<QBTSwitchClip>();
    registry.registerClass<QBTMultipartButtonClip>();
    registry.registerClass<QBTPatternClip>();
    registry.registerClass<QBTGraphicClip>();
    registry.registerClass<QBTScriptedShapePainterBase>();
    registry.registerClass<QBTCardClip>();
    registry.registerClass<QBTVideoClip>();
    registry.registerClass<QBTNestingContainerClip>();
    registry.registerClass<QBTGridContainerClip>();
    registry.registerClass<QBTMapViewClip>();
    registry.registerClass<QBTWebViewClip>();
    // Container classes, including the generic and single-child bases that sit beside the concrete
    // containers.
    registry.registerClass<QBTClipContainerGroup>();
    registry.registerClass<QBTClipContainer>();
    registry.registerClass<QBTSingleClipContainer>();
    registry.registerClass<QBTMenuBackgroundClipContainer>();
    registry.registerClass<QBTGateTextFieldClipContainer>();
    registry.registerClass<QBTMenuItemClipContainer>();
    registry.registerClass<QBTTrack>();
    // Background shapes size their padding and point radii for the reference format.
    QBTBackgroundShapeFilterNode::setPixelsPerPointProvider(
        [] { return QBTMobileScreenFormatPixelsPerPoint(QBTMobileScreenFormat(5)); });
}
