#pragma once

#include "ZWJSBridgeObject.h"

#include <QVariant>

class QBTPlugin;
class ZWJSValue;

// The global "Plugin" during every call into a plug-in instance's script: the plug-in bundle's name
// ("name", read-only) and its resources ("readResourceFile", "getPathForResource", "loadImage").
// Resources are read inside the bundle's resources folder only, at most 32 MiB.
class ZWJSBridge_Plugin : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_Plugin, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_Plugin)
public:
    explicit ZWJSBridge_Plugin(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<Plugin>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    std::shared_ptr<QBTPlugin> plugin() const { return m_plugin; }
    void setPlugin(std::shared_ptr<QBTPlugin> plugin) { m_plugin = std::move(plugin); }
    QString name() const;

    QVariant zwjsCallReadResourceFile(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetPathForResource(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallLoadImage(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    std::shared_ptr<QBTPlugin> m_plugin;
};

// Loading a picture for a plug-in script: a file path (read only where the project's scripts may read,
// QBTScriptFileAccess, through the graph's system-object owner `fileOwner`) or a platform image. An
// Image object, or an invalid value for anything else and for files that cannot be read or decoded.
class ZWJSSystemBridgeOwner;
QVariant QBTPluginScriptLoadImage(const QVariant& argument, ZWJSSystemBridgeOwner* fileOwner, ZWJSContext& context,
                                  QString* failedPath = nullptr);
