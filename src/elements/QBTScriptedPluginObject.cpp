/*
 * Holds one process-wide maker for plug-in objects. make runs it and makes sure a failure always
 * comes with a reason.
 */
#include "QBTScriptedPluginObject.h"

namespace {
QBTScriptedPluginObjectMaker::Maker& installedMaker()
{
    // A function-local static, empty until install is called.
    static QBTScriptedPluginObjectMaker::Maker maker;
    return maker;
}
} // namespace

QBTScriptedPluginObject::~QBTScriptedPluginObject() = default;

ZWObjectPtr QBTScriptedPluginObjectMaker::make(const QString& className, const QString& name, const ZWObjectPtr& plugin,
                                               QString* failure)
{
    const Maker& maker = installedMaker();
    if (!maker) {
        if (failure)
            *failure = QStringLiteral("no plug-in objects can be made (%1)").arg(className);
        return nullptr;
    }
    QString reason;
    ZWObjectPtr object = maker(className, name, plugin, &reason);
    // A maker that fails without saying why gets a generic reason naming the class.
    if (!object && reason.isEmpty())
        reason = QStringLiteral("the plug-in made no %1").arg(className);
    // `failure` is written even on success, with whatever reason the maker left, which may be
    // empty.
    if (failure)
        *failure = reason;
    return object;
}

void QBTScriptedPluginObjectMaker::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

bool QBTScriptedPluginObjectMaker::isInstalled()
{
    return bool(installedMaker());
}
