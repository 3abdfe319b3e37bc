#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// A data sheet picker's presenter: "dataSheetName" reads and chooses a data sheet by name (as the screen
// picker's does), "dataSheetId" by tag, as decimal text: reading answers the tag of the project's
// first data sheet of the chosen name; writing chooses the name of the first data sheet with that tag
// (logging when there is none) or the first entry.
class ZWJSBridge_DataSheetPickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_DataSheetPickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_DataSheetPickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<DataSheetPickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool takesAppPatch() const override { return true; }

    QVariant dataSheetName() const { return selectedTitle(); }
    void setDataSheetName(const QVariant& value) { selectTitle(value); }
    QVariant dataSheetId() const;
    void setDataSheetId(const QVariant& value);

protected:
    static void defineProperties(ZWClassInfo& info);
};
