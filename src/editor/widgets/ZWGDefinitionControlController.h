#pragma once

#include "ZWGCommonUIController.h"

#include <memory>

// A control the list controller builds from a definition map (ZWGListController::
// listControllerFromDefinitionPlist) in its own vocabulary: "label", "textinput", "textarea",
// "numberinput", "checkbox", "popup", "slider", "color-picker", "button" and "separator", with the
// keys "label", "value", "items", "min" and "max". The user's edits tell userAction.
class ZWGDefinitionControlController : public ZWGCommonUIController {
    Q_OBJECT
public:
    // None for a type outside the vocabulary.
    static std::unique_ptr<ZWGDefinitionControlController> controllerForDefinition(const QVariantMap& definition);
    static bool knowsType(const QString& type);

    explicit ZWGDefinitionControlController(const QVariantMap& definition);
    ~ZWGDefinitionControlController() override;

    QString controlType() const { return m_type; }
    // The control's widget (the editing one; the label of a "label").
    QWidget* controlWidget() const { return m_control; }

    // Texts for the text kinds and "popup" (the chosen item), numbers for "numberinput" and "slider",
    // true or false for "checkbox", "#rrggbb" for "color-picker"; none for the others.
    QVariant value() const override;
    void setValue(const QVariant& value) override;

private:
    void build(const QVariantMap& definition);

    QString m_type;
    QWidget* m_control = nullptr;
};
