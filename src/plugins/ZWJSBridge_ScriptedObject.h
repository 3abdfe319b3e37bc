#pragma once

#include "ZWJSBridgeObject.h"

class QBTAppPatch;

// The default script object of a plug-in instance, the `this` of its script: the project's data sheets
// and data slots (nodes searched in the graph's node order, names compared exactly), pictures, a
// message to the user, the inspector's UI and what the project uses of web services.
class ZWJSBridge_ScriptedObject : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_ScriptedObject, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_ScriptedObject)
public:
    explicit ZWJSBridge_ScriptedObject(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<ScriptedObject>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    // Neither is retained: the instance that makes the object keeps both alive while it lives.
    QBTAppPatch* appPatch() const { return m_appPatch; }
    void setAppPatch(QBTAppPatch* patch) { m_appPatch = patch; }
    ZWObject* projectObject() const { return m_projectObject; }
    void setProjectObject(ZWObject* object) { m_projectObject = object; }
    // The scripted inspector showing the instance (a QBTScriptedInspectorUIProviding), or none.
    ZWObject* inspectorUIController() const { return m_inspectorUIController; }
    void setInspectorUIController(ZWObject* controller) { m_inspectorUIController = controller; }

    QVariant zwjsCallGetElementName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetUI(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetDataSheetRows(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetDataSheets(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetDataSlotValue(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetDataSlots(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallLoadImage(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetDataSheetOptions(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetNodeUtils(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallShowMessage(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetProjectInfo(const ZWJSArguments& arguments, ZWJSContext& context);

private:
    QBTAppPatch* m_appPatch = nullptr;
    ZWObject* m_projectObject = nullptr;
    ZWObject* m_inspectorUIController = nullptr;
};
