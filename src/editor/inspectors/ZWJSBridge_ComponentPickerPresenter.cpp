/*
 * Registers the presenter under its parent class and declares one property, "componentName", whose
 * getter and setter pass through to the base class's title selection.
 */
#include "ZWJSBridge_ComponentPickerPresenter.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ComponentPickerPresenter, ZWJSBridge_ScriptedUIPresenter)

void ZWJSBridge_ComponentPickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("componentName"), &ZWJSBridge_ComponentPickerPresenter::componentName, &ZWJSBridge_ComponentPickerPresenter::setComponentName);
}

ZWJSBridge_ComponentPickerPresenter::ZWJSBridge_ComponentPickerPresenter(ZWJSContext* context, ZWObject* owner) : ZWJSBridge_ScriptedUIPresenter(context, owner) {}
