/*
 * Bridges a project graph (QBTAppPatch) to scripts. Only the application makes the bridge, through
 * createWithAppPatch; a script's attempt to construct one throws. The bridge reads the app display
 * name through a raw patch pointer that it does not retain and that detachFromAppPatch clears.
 */
#include "ZWJSBridge_AppPatch.h"

#include "QBTAppPatch.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_AppPatch, ZWJSBridgeObject)

void ZWJSBridge_AppPatch::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("displayName"), &ZWJSBridge_AppPatch::displayName);
}

ZWJSBridge_AppPatch::ZWJSBridge_AppPatch(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

std::shared_ptr<ZWJSBridge_AppPatch> ZWJSBridge_AppPatch::createWithAppPatch(QBTAppPatch* patch)
{
    if (!patch) {
        ZWLog(QStringLiteral("** %@: tried to init without patch object"), staticClassInfo().name());
        return nullptr;
    }
    ZWJSInterpreter* interpreter = patch->jsInterpreter();
    // The bridge has no owner, and its context is null when the patch has no interpreter.
    auto object = std::make_shared<ZWJSBridge_AppPatch>(interpreter ? interpreter->context() : nullptr, nullptr);
    object->m_patch = patch;
    return object;
}

bool ZWJSBridge_AppPatch::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Every script construction fails with a TypeError, so scripts only reach the object the
    // application hands them.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the project object is made by the application"));
    return false;
}

QString ZWJSBridge_AppPatch::displayName() const
{
    // A detached bridge (null patch) or a graph without a root node answers an empty string.
    const QBTAppPatch* graph = patch();
    const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
    return root ? root->appDisplayName() : QString();
}
