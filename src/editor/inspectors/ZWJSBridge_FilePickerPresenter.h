/*
 * Declares the file picker presenter. It overrides neither takesAppPatch nor
 * takesFragmentInEditing, so both answer false and a host need not give it the project graph or
 * the screen being edited.
 */
#pragma once

#include "ZWJSBridge_ScriptedUIPresenter.h"

// A file picker's presenter: "filePath" reads and writes the control's detail text.
class ZWJSBridge_FilePickerPresenter : public ZWJSBridge_ScriptedUIPresenter {
    ZW_OBJECT(ZWJSBridge_FilePickerPresenter, ZWJSBridge_ScriptedUIPresenter)
public:
    explicit ZWJSBridge_FilePickerPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<FilePickerPresenter>"); }
    QString constructorName() const override { return staticConstructorName(); }

    QVariant filePath() const;
    void setFilePath(const QVariant& value);

protected:
    static void defineProperties(ZWClassInfo& info);
};
