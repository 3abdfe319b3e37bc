/*
 * Links a data sheet picker's chosen title to the tag of a data sheet in the project graph given
 * by setAppPatch. Reading matches the chosen name against appPatch()->dataSheets() and answers
 * that sheet's tag as decimal text. Writing parses the text with tagFromIdValue and chooses the
 * name of the first sheet that carries the tag.
 */
#include "ZWJSBridge_DataSheetPickerPresenter.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_DataSheetPickerPresenter, ZWJSBridge_ScriptedUIPresenter)

void ZWJSBridge_DataSheetPickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("dataSheetName"), &ZWJSBridge_DataSheetPickerPresenter::dataSheetName, &ZWJSBridge_DataSheetPickerPresenter::setDataSheetName);
    info.addProperty(QStringLiteral("dataSheetId"), &ZWJSBridge_DataSheetPickerPresenter::dataSheetId, &ZWJSBridge_DataSheetPickerPresenter::setDataSheetId);
}

ZWJSBridge_DataSheetPickerPresenter::ZWJSBridge_DataSheetPickerPresenter(ZWJSContext* context, ZWObject* owner) : ZWJSBridge_ScriptedUIPresenter(context, owner) {}

QVariant ZWJSBridge_DataSheetPickerPresenter::dataSheetId() const
{
    const QVariant name = dataSheetName();
    if (!appPatch() || !name.isValid())
        return {};
    for (const auto& node : appPatch()->dataSheets()) {
        if (node->name() == name.toString())
            return node->tag() != 0 ? QVariant(QString::number(node->tag())) : QVariant();
    }
    return {};
}

void ZWJSBridge_DataSheetPickerPresenter::setDataSheetId(const QVariant& value)
{
    const std::optional<qint64> tag = tagFromIdValue(value);
    QVariant name;
    if (tag) {
        bool found = false;
        if (appPatch()) {
            for (const auto& node : appPatch()->dataSheets()) {
                // Tag 0 never matches, so "0" or text with no number logs and chooses the first
                // entry.
                if (node->tag() != 0 && node->tag() == *tag) {
                    name = node->name();
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            ZWLog(QStringLiteral("** %s: can't choose data sheet id '%@', no such tag"), ZW_METHOD_NAME, value.toString());
    }
    // The name stays invalid when nothing matched or the value was a number or empty text.
    // selectTitle then chooses the first entry.
    setDataSheetName(name);
}
