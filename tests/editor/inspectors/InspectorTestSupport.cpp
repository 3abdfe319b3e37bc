#include "InspectorTestSupport.h"

#include "QBTDocument.h"
#include "ZWClassInfo.h"

#include "EditorTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

ZW_DEFINE_CLASS_WITH_PROPERTIES(InspectedThing, ZWObject)
ZW_DEFINE_CLASS_WITH_PROPERTIES(CaptionOnlyThing, ZWObject)
ZW_DEFINE_CLASS(DataSourceTestClip, TestClip)

void InspectedThing::defineProperties(ZWClassInfo& info)
{
    info.addProperty("locked", &InspectedThing::locked, &InspectedThing::setLocked).title(QStringLiteral("Locked"));
    info.addProperty("alignment", &InspectedThing::alignment, &InspectedThing::setAlignment)
        .options({{QStringLiteral("Left"), 0}, {QStringLiteral("Centre"), 1}, {QStringLiteral("Right"), 2}})
        .title(QStringLiteral("Alignment"));
    info.addProperty("spacing", &InspectedThing::spacing, &InspectedThing::setSpacing)
        .title(QStringLiteral("Spacing"))
        .range(0, 10)
        .step(0.1)
        .decimals(1);
    info.addProperty("caption", &InspectedThing::caption, &InspectedThing::setCaption).title(QStringLiteral("Caption"));
    info.addProperty("slot", &InspectedThing::slot, &InspectedThing::setSlot).title(QStringLiteral("Data Slot"));
    info.addProperty("note", &InspectedThing::note, &InspectedThing::setNote);
    info.addProperty("flags", &InspectedThing::flags, &InspectedThing::setFlags);
}

void CaptionOnlyThing::defineProperties(ZWClassInfo& info)
{
    info.addProperty("caption", &CaptionOnlyThing::caption, &CaptionOnlyThing::setCaption).title(QStringLiteral("Caption"));
}

VivuPatch* RecordingInspectorDelegate::patchInEditingForInspector(VivuInspector*)
{
    return document ? document->tiledPatch() : nullptr;
}

void SettleUndoGroups()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void TypeIntoField(QLineEdit* field, const QString& text, Qt::Key commit)
{
    EditorInput::click(field, QPointF(10, field->height() / 2.0));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    EditorInput::keyClick(field, commit);
}
