/*
 * Holds one row per inspector section, giving its title, a flag, a member-style name, the
 * inspector class name and the interface file name. A compile-time check makes row i describe
 * section i, so lookups index the array directly with no search. Rows such as MapSection carry
 * empty class and file names. The title strings are not unique, so a section cannot be found by
 * its title.
 */
#include "QBTInspectorSections.h"

namespace {

using S = QBTInspectorSection;

// The array's size is fixed by kQBTInspectorSectionCount: more rows than that fail to compile, and
// fewer leave trailing rows value-initialised with section 0, which the order check rejects.
constexpr std::array<QBTInspectorSectionRow, kQBTInspectorSectionCount> kTable{{
    {S::MapSection, "Map Section", false, "_mapSectionProps", "", ""},
    {S::App, "Mobile App", false, "_appProps", "QBTAppInspector", "AppProperties"},
    {S::ScreenStyle, "Styles", false, "_screenStyleProps", "QBTScreenStyleInspector", "ScreenStyleProperties"},
    {S::Fragment, "Selected Block", true, "_fragmentProps", "QBTFragmentInspector", "FragmentProperties"},
    {S::Track, "Selected Track", true, "_trackProps", "QBTTrackInspector", "TrackProperties"},
    {S::Preset, "Selected Blocks", true, "_presetProps", "QBTPresetInspector", "PresetProperties"},
    {S::ScriptedNode, "Selected Block", true, "_scriptedNodeProps", "QBTScriptedProjectNodeInspector",
     "ScriptedProjectNodeProperties"},
    {S::Clip, "Selected Element", true, "_clipProps", "QBTClipInspector", "ClipProperties"},
    {S::Picker, "Picker", true, "_pickerProps", "QBTPickerInspector", "PickerClipProperties"},
    {S::Box, "Group's Visual Style", true, "_boxProps", "QBTBoxInspector", "BoxClipProperties"},
    {S::Switch, "Switch", false, "_switchProps", "QBTSwitchInspector", "SwitchProperties"},
    {S::DesignTransfer, "Transfer Designs from Sketch", true, "_designTransferProps", "QBTDesignTransferInspector",
     "DesignTransferProperties"},
    {S::ClipEffect, "Element Style", true, "_clipEffectProps", "QBTClipEffectInspector", "ClipEffectProperties"},
    {S::ImageEffect, "Live Image Effects", true, "_imageEffectProps", "QBTImageEffectInspector",
     "ImageEffectProperties"},
    {S::ShapePainter, "Vector Graphics Effect", true, "_shapePainterProps", "QBTShapePainterInspector",
     "ShapePainterProperties"},
    {S::DataSource, "Data Source", true, "_dataSourceProps", "QBTDataSourceInspector", "DataSourceProperties"},
    {S::DataLinkage, "Data Runtime Linkage", true, "_dataLinkageProps", "QBTDataLinkageInspector",
     "DataLinkageProperties"},
    {S::ClipSize, "Physical Size", true, "_clipSizeProps", "QBTClipSizeInspector", "ClipSizeProperties"},
    {S::ClipFlow, "Layout Flow", true, "_clipFlowProps", "QBTClipLayoutFlowInspector", "ClipLayoutFlowProperties"},
    {S::ClipLayout, "Align Edges", true, "_clipLayoutProps", "QBTClipLayoutInspector", "ClipLayoutProperties"},
    {S::ClipInteract, "User Interactions", true, "_clipInteractProps", "QBTClipInteractionListInspector",
     "ClipInteractionList"},
    {S::ClipTriggers, "Animation Triggers", true, "_clipTriggersProps", "QBTClipTriggersInspector",
     "ClipTriggersProperties"},
    {S::ScreenGuide, "Keyline", true, "_screenGuideProps", "QBTScreenGuideInspector", "ScreenGuideProperties"},
    {S::Layer, "Selected Layer", true, "_layerProps", "VivuLayerPropertiesInspector", "LayerProperties"},
    {S::Element, "Selected Element", true, "_elementProps", "VivuElementPropertiesInspector", "ElementProperties"},
    {S::Shape, "Shapes In This Layer", true, "_shapeProps", "VivuShapeLayerInspector", "ShapeLayerProperties"},
    {S::Pattern, "Pattern", true, "_patternProps", "VivuPatternInspector", "PatternProperties"},
    {S::Gradient, "Gradient", true, "_gradientProps", "VivuGradientInspector", "GradientProperties"},
    {S::Script, "Scripted Layer", true, "_scriptProps", "VivuScriptLayerInspector", "ScriptLayerProperties"},
    {S::Text, "Text", true, "_textProps", "VivuTextLayerInspector", "TextLayerProperties"},
    {S::Image, "Image", true, "_imageProps", "VivuBitmapLayerInspector", "BitmapLayerProperties"},
    {S::Movie, "Movie", true, "_movieProps", "VivuMovieLayerInspector", "MovieLayerProperties"},
    {S::Effect, "Layer Effects", true, "_effectProps", "VivuLayerEffectInspector", "LayerEffectProperties"},
    {S::Adjustment, "Adjustment Layer", true, "_adjustmentProps", "VivuAdjustmentLayerInspector",
     "AdjustmentProperties"},
    {S::VideoElement, "Video Settings", true, "_videoElementProps", "VivuVideoElementInspector",
     "VideoElementProperties"},
    {S::AudioElement, "Audio Settings", true, "_audioElementProps", "VivuAudioElementInspector",
     "AudioElementProperties"},
    {S::TimelineEvent, "Timeline Event Settings", true, "_timelineEventProps", "VivuTimelineEventInspector",
     "TimelineEventProperties"},
    {S::ElementEffect, "Element Effects", true, "_elementEffectProps", "VivuElementEffectInspector",
     "ElementEffectProperties"},
}};

// Evaluated by the compiler: each row's section cast to int must equal its position.
constexpr bool tableIsInSectionOrder()
{
    for (int i = 0; i < kQBTInspectorSectionCount; ++i)
        if (static_cast<int>(kTable[static_cast<size_t>(i)].section) != i)
            return false;
    return true;
}
// A row added or moved out of enum order stops the build here instead of giving the wrong row at
// run time.
static_assert(tableIsInSectionOrder(), "row i of the section table is section i");

} // namespace

// Returns the single static table; the reference stays valid for the whole program.
const std::array<QBTInspectorSectionRow, kQBTInspectorSectionCount>& QBTInspectorSectionTable()
{
    return kTable;
}

const QBTInspectorSectionRow& QBTInspectorSectionRowFor(QBTInspectorSection section)
{
    // There is no range check; section must be below kQBTInspectorSectionCount.
    return kTable[static_cast<size_t>(section)];
}

QString QBTInspectorSectionTitle(QBTInspectorSection section)
{
    // The title is stored as a UTF-8 literal and converted to a new QString on each call.
    return QString::fromUtf8(QBTInspectorSectionRowFor(section).title);
}
