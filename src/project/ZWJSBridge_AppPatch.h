#pragma once

#include "ZWJSBridgeObject.h"

class QBTAppPatch;

// The project graph as scripts see it, the global "project": one read-only property, "displayName"
// (the app's display name from the root node), and no functions. It does not keep the graph alive.
class ZWJSBridge_AppPatch : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_AppPatch, ZWJSBridgeObject)
public:
    explicit ZWJSBridge_AppPatch(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    // The object for `patch`, in the context of the patch's interpreter; none (with a log line) for no
    // patch.
    static std::shared_ptr<ZWJSBridge_AppPatch> createWithAppPatch(QBTAppPatch* patch);

    static QString staticConstructorName() { return QStringLiteral("<AppPatch>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    QBTAppPatch* patch() const { return m_patch; }
    // The graph lets go of the object when it goes; the property then answers nothing.
    void detachFromAppPatch() { m_patch = nullptr; }
    QString displayName() const;

    // Kept for extensions; nothing here reads it. Not retained.
    ZWObject* delegate() const { return m_delegate; }
    void setDelegate(ZWObject* delegate) { m_delegate = delegate; }

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    QBTAppPatch* m_patch = nullptr;
    ZWObject* m_delegate = nullptr;
};
