#pragma once

#include "ZWJSBridgeObject.h"

#include <QPointer>

class ZWGCommonUIController;
class ZWGListController;

// What a script sees of a control (a ZWGCommonUIController) or of a whole list of controls (a
// ZWGListController): "name" (read-only), "value", "enabled" and "hidden". A list's presenter answers
// getControl(name) with the presenter its owner (a ZWGPresenterOwner) keeps for that control, or
// none. A presenter whose view controller went reads none and ignores writes.
class ZWJSBridge_ZWGPresenter : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_ZWGPresenter, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_ZWGPresenter)
public:
    explicit ZWJSBridge_ZWGPresenter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    // The platform's initialiser: the presented view controller, the context and the owner.
    void initWithViewController(QObject* viewController);

    static QString staticConstructorName() { return QStringLiteral("<Presenter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    QObject* viewController() const { return m_viewController.data(); }
    ZWGCommonUIController* control() const;
    ZWGListController* list() const;

    QVariant name() const;
    QVariant value() const;
    void setValue(const QVariant& value);
    bool enabled() const;
    void setEnabled(bool enabled);
    bool hidden() const;
    void setHidden(bool hidden);

    QVariant zwjsCallGetControl(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    QPointer<QObject> m_viewController;
};
