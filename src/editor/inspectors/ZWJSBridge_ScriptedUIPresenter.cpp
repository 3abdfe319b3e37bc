/*
 * Shared base for the inspector's script-facing control presenters. It stores the context instance
 * id, exposed read-only as "instanceId". It also gives the pickers helpers that read and set a
 * selector button's chosen title and turn id text into a tag.
 */
#include "ZWJSBridge_ScriptedUIPresenter.h"

#include "ZWGSelectorButtonController_cocoa.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ScriptedUIPresenter, ZWJSBridge_ZWGPresenter)

void ZWJSBridge_ScriptedUIPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("instanceId"), &ZWJSBridge_ScriptedUIPresenter::instanceId);
}

ZWJSBridge_ScriptedUIPresenter::ZWJSBridge_ScriptedUIPresenter(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridge_ZWGPresenter(context, owner)
{
}

ZWJSBridge_ScriptedUIPresenter::~ZWJSBridge_ScriptedUIPresenter()
{
    m_uiContextInstanceId.clear();
}

ZWGSelectorButtonController_cocoa* ZWJSBridge_ScriptedUIPresenter::selector() const
{
    return qobject_cast<ZWGSelectorButtonController_cocoa*>(viewController());
}

QVariant ZWJSBridge_ScriptedUIPresenter::selectedTitle() const
{
    ZWGSelectorButtonController_cocoa* picker = selector();
    if (!picker)
        return {};
    const QStringList titles = picker->itemTitles();
    const int index = picker->indexOfSelectedItem();
    // Index 0 counts as no choice: with titles "None" and "A", index 1 answers "A" and index 0
    // answers none.
    return index > 0 && index < titles.size() ? QVariant(titles.at(index)) : QVariant();
}

void ZWJSBridge_ScriptedUIPresenter::selectTitle(const QVariant& value)
{
    ZWGSelectorButtonController_cocoa* picker = selector();
    if (!picker)
        return;
    const int index = value.typeId() == QMetaType::QString ? picker->itemTitles().indexOf(value.toString()) : -1;
    picker->setIndexOfSelectedItem(index > 0 ? index : 0);
}

std::optional<qint64> ZWJSBridge_ScriptedUIPresenter::tagFromIdValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    // Surrounding spaces are dropped and failed parses give 0: " 12 " gives 12, while "x" and a
    // text of only spaces give 0.
    return value.toString().trimmed().toLongLong();
}
