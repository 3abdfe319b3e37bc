#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// A data slot picker's presenter: "dataSlotName" reads and chooses a data slot by name (as the screen
// picker's does), "dataSlotId" by tag, as decimal text: reading answers the tag of the project's
// first data slot of the chosen name; writing chooses the name of the first data slot with that tag
// (logging when there is none) or the first entry.
class ZWJSBridge_DataSlotPickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_DataSlotPickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_DataSlotPickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<DataSlotPickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool takesAppPatch() const override { return true; }

    QVariant dataSlotName() const { return selectedTitle(); }
    void setDataSlotName(const QVariant& value) { selectTitle(value); }
    QVariant dataSlotId() const;
    void setDataSlotId(const QVariant& value);

protected:
    static void defineProperties(ZWClassInfo& info);
};
