#pragma once

#include <QString>
#include <array>

// The sections of the inspector panel, in list order (top to bottom). Each wraps the inspector of its
// slot; the host's list has one row per section.
enum class QBTInspectorSection : int {
    MapSection = 0, // no inspector: an empty, plain section
    App,
    ScreenStyle,
    Fragment,
    Track,
    Preset,
    ScriptedNode,
    Clip,
    Picker,
    Box,
    Switch,
    DesignTransfer,
    ClipEffect,
    ImageEffect,
    ShapePainter,
    DataSource,
    DataLinkage,
    ClipSize,
    ClipFlow,
    ClipLayout,
    ClipInteract,
    ClipTriggers,
    ScreenGuide,
    Layer,
    Element,
    Shape,
    Pattern,
    Gradient,
    Script,
    Text,
    Image,
    Movie,
    Effect,
    Adjustment,
    VideoElement,
    AudioElement,
    TimelineEvent,
    ElementEffect,
};

inline constexpr int kQBTInspectorSectionCount = 38;

// One row of the section table: the section's title, whether it is drawn in a titled box, the slot
// (the host's name for its inspector), the inspector class the slot is meant for and the interface
// file that inspector loads.
struct QBTInspectorSectionRow {
    QBTInspectorSection section;
    const char* title;
    bool boxed;
    const char* slot;
    const char* inspectorClass; // empty: the slot stays empty
    const char* interfaceFile;
};

// The table, in list order: row i is section i.
const std::array<QBTInspectorSectionRow, kQBTInspectorSectionCount>& QBTInspectorSectionTable();
const QBTInspectorSectionRow& QBTInspectorSectionRowFor(QBTInspectorSection section);
QString QBTInspectorSectionTitle(QBTInspectorSection section);
