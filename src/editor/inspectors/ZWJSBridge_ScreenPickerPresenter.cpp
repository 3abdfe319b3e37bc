/*
 * Registers "screenName" as a read-write property backed by the base class's selectedTitle and
 * selectTitle, so no project lookup happens even though takesAppPatch answers true.
 */
#include "ZWJSBridge_ScreenPickerPresenter.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ScreenPickerPresenter, ZWJSBridge_ScriptedUIPresenter)

void ZWJSBridge_ScreenPickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("screenName"), &ZWJSBridge_ScreenPickerPresenter::screenName, &ZWJSBridge_ScreenPickerPresenter::setScreenName);
}

ZWJSBridge_ScreenPickerPresenter::ZWJSBridge_ScreenPickerPresenter(ZWJSContext* context, ZWObject* owner) : ZWJSBridge_ScriptedUIPresenter(context, owner) {}
