#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// A screen picker's presenter: "screenName" reads and chooses a screen by name.
// Reading answers the chosen title (none when nothing but the first entry is chosen); writing a name
// that is not among the titles chooses the first entry.
class ZWJSBridge_ScreenPickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_ScreenPickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_ScreenPickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<ScreenPickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool takesAppPatch() const override { return true; }

    QVariant screenName() const { return selectedTitle(); }
    void setScreenName(const QVariant& value) { selectTitle(value); }

protected:
    static void defineProperties(ZWClassInfo& info);
};
