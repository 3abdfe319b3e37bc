#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// An element picker's presenter: "elementId" reads the tag, as decimal text, of the first layer of the
// screen being edited whose name is the chosen title, and writing a tag chooses that layer's name
// (logging when no layer has the tag) or the first entry.
class ZWJSBridge_ElementPickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_ElementPickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_ElementPickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<ElementPickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool takesFragmentInEditing() const override { return true; }

    QVariant elementId() const;
    void setElementId(const QVariant& value);

protected:
    static void defineProperties(ZWClassInfo& info);
};
