/*
 * Exposes a file picker's path to scripts as the detail text of its button-with-detail view
 * controller.
 */
#include "ZWJSBridge_FilePickerPresenter.h"

#include "ZWGButtonWithDetailController_cocoa.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_FilePickerPresenter, ZWJSBridge_ScriptedUIPresenter)

void ZWJSBridge_FilePickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("filePath"), &ZWJSBridge_FilePickerPresenter::filePath,
                     &ZWJSBridge_FilePickerPresenter::setFilePath);
}

ZWJSBridge_FilePickerPresenter::ZWJSBridge_FilePickerPresenter(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridge_ScriptedUIPresenter(context, owner)
{
}

QVariant ZWJSBridge_FilePickerPresenter::filePath() const
{
    // qobject_cast gives null for any other controller or for none, and reading then answers none.
    auto* picker = qobject_cast<ZWGButtonWithDetailController_cocoa*>(viewController());
    return picker ? QVariant(picker->detailString()) : QVariant();
}

void ZWJSBridge_FilePickerPresenter::setFilePath(const QVariant& value)
{
    // Writing to any other controller is ignored. A non-text value writes its toString form, which
    // is empty for an invalid value.
    if (auto* picker = qobject_cast<ZWGButtonWithDetailController_cocoa*>(viewController()))
        picker->setDetailString(value.toString());
}
