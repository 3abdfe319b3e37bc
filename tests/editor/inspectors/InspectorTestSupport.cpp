/*
 * Registers the inspector test classes with the class-info system. For `InspectedThing` and
 * `CaptionOnlyThing`, it also declares the properties, titles, option lists and numeric limits the
 * inspector builds its fields from.
 */
#include "InspectorTestSupport.h"

#include "ZWClassInfo.h"

// The `_WITH_PROPERTIES` form is used for the two classes whose `defineProperties` appear below.
// `DataSourceTestClip` declares no properties of its own.
ZW_DEFINE_CLASS_WITH_PROPERTIES(InspectedThing, ZWObject)
ZW_DEFINE_CLASS_WITH_PROPERTIES(CaptionOnlyThing, ZWObject)
ZW_DEFINE_CLASS(DataSourceTestClip, TestClip)

void InspectedThing::defineProperties(ZWClassInfo& info)
{
    info.addProperty("locked", &InspectedThing::locked, &InspectedThing::setLocked).title(QStringLiteral("Locked"));
    // Each option pairs a shown title with the integer stored through `setAlignment`: Left 0,
    // Centre 1, Right 2.
    info.addProperty("alignment", &InspectedThing::alignment, &InspectedThing::setAlignment)
        .options({{QStringLiteral("Left"), 0}, {QStringLiteral("Centre"), 1}, {QStringLiteral("Right"), 2}})
        .title(QStringLiteral("Alignment"));
    // Spacing is limited to 0–10, moves in steps of 0.1 and shows one decimal.
    info.addProperty("spacing", &InspectedThing::spacing, &InspectedThing::setSpacing)
        .title(QStringLiteral("Spacing"))
        .range(0, 10)
        .step(0.1)
        .decimals(1);
    info.addProperty("caption", &InspectedThing::caption, &InspectedThing::setCaption).title(QStringLiteral("Caption"));
    info.addProperty("slot", &InspectedThing::slot, &InspectedThing::setSlot).title(QStringLiteral("Data Slot"));
    // `note` and `flags` are registered without a title.
    info.addProperty("note", &InspectedThing::note, &InspectedThing::setNote);
    info.addProperty("flags", &InspectedThing::flags, &InspectedThing::setFlags);
    info.addProperty("tint", &InspectedThing::tint, &InspectedThing::setTint).title(QStringLiteral("Tint"));
}

void CaptionOnlyThing::defineProperties(ZWClassInfo& info)
{
    info.addProperty("caption", &CaptionOnlyThing::caption, &CaptionOnlyThing::setCaption).title(QStringLiteral("Caption"));
}
