/*
 * Maps a data slot picker's chosen title to and from a data slot tag in the project graph set by
 * setAppPatch. The getter takes the first slot in appPatch()->dataSlots() whose name is the chosen
 * title and answers its tag as decimal text. The setter turns the text into a tag and chooses the
 * name of the first slot that carries it.
 */
#include "ZWJSBridge_DataSlotPickerPresenter.h"

#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_DataSlotPickerPresenter, ZWJSBridge_ScriptedUIPresenter)

void ZWJSBridge_DataSlotPickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("dataSlotName"), &ZWJSBridge_DataSlotPickerPresenter::dataSlotName, &ZWJSBridge_DataSlotPickerPresenter::setDataSlotName);
    info.addProperty(QStringLiteral("dataSlotId"), &ZWJSBridge_DataSlotPickerPresenter::dataSlotId, &ZWJSBridge_DataSlotPickerPresenter::setDataSlotId);
}

ZWJSBridge_DataSlotPickerPresenter::ZWJSBridge_DataSlotPickerPresenter(ZWJSContext* context, ZWObject* owner) : ZWJSBridge_ScriptedUIPresenter(context, owner) {}

QVariant ZWJSBridge_DataSlotPickerPresenter::dataSlotId() const
{
    const QVariant name = dataSlotName();
    if (!appPatch() || !name.isValid())
        return {};
    for (const auto& node : appPatch()->dataSlots()) {
        if (node->name() == name.toString())
            return node->tag() != 0 ? QVariant(QString::number(node->tag())) : QVariant();
    }
    return {};
}

void ZWJSBridge_DataSlotPickerPresenter::setDataSlotId(const QVariant& value)
{
    const std::optional<qint64> tag = tagFromIdValue(value);
    // The name stays invalid when no slot matches or the value is a number or empty text.
    // selectTitle then chooses the first entry.
    QVariant name;
    if (tag) {
        bool found = false;
        if (appPatch()) {
            for (const auto& node : appPatch()->dataSlots()) {
                if (node->tag() != 0 && node->tag() == *tag) {
                    name = node->name();
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            ZWLog(QStringLiteral("** %s: can't choose data slot id '%@', no such tag"), ZW_METHOD_NAME, value.toString());
    }
    setDataSlotName(name);
}
