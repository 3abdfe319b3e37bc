#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// A component picker's presenter: "componentName" reads and chooses a component by name.
// Reading answers the chosen title (none when nothing but the first entry is chosen); writing a name
// that is not among the titles chooses the first entry.
class ZWJSBridge_ComponentPickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_ComponentPickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_ComponentPickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<ComponentPickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool takesAppPatch() const override { return true; }

    QVariant componentName() const { return selectedTitle(); }
    void setComponentName(const QVariant& value) { selectTitle(value); }

protected:
    static void defineProperties(ZWClassInfo& info);
};
