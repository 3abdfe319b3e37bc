#pragma once

#include "PlinthResourceDir.h"
#include "PluginTestBundles.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTPluginRegistry.h"
#include "QBTPluginsTypes.h"
#include "QBTScriptedPlugin.h"
#include "ZWJSValue.h"
#include "ZWPlatformFolders.h"

#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// Plug-ins written into a temporary folder and a document whose graph runs their scripts, for the tests
// of the project objects that own plug-in instances. Registers the plug-in system's classes.
class ScriptedPluginTestStage {
public:
    // The registry archives find the stage's plug-ins in (installed while the stage lives).
    class Registry : public QBTPluginRegistry {
    public:
        ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
        {
            for (const auto& plugin : plugins) {
                if (plugin && plugin->packageIdentifier() == identifier)
                    return plugin;
            }
            return nullptr;
        }
        QList<QBTScriptedPluginPtr> plugins;
    };

    ScriptedPluginTestStage()
    {
        QBTPluginsRegisterTypes();
        m_previousRegistry = QBTPluginRegistry::shared();
        QBTPluginRegistry::setShared(&registry);
    }
    ~ScriptedPluginTestStage() { QBTPluginRegistry::setShared(m_previousRegistry); }
    ScriptedPluginTestStage(const ScriptedPluginTestStage&) = delete;
    ScriptedPluginTestStage& operator=(const ScriptedPluginTestStage&) = delete;

    // A plug-in of the kind `typeId` whose main script is `script`.
    QBTScriptedPluginPtr plugin(const QByteArray& script, const QString& typeId, const QString& name = QStringLiteral("Test"))
    {
        PluginTestBundle bundle;
        const QString identifier = QStringLiteral("com.x.fx") + QString::number(++m_bundles);
        bundle.info = PluginTestInfo(identifier, typeId, name);
        bundle.mainScript = script;
        const QString path = PluginTestWriteBundle(m_folder->filePath(QString::number(m_bundles)),
                                                   identifier + QStringLiteral(".plugin"), bundle);
        QBTScriptedPluginPtr loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(path));
        registry.plugins.append(loaded);
        return loaded;
    }
    // One of the application's own plug-ins, by bundle name.
    QBTScriptedPluginPtr defaultPlugin(const QString& bundleName)
    {
        QBTScriptedPluginPtr loaded = QBTScriptedPlugin::pluginWithURL(
            QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/") + bundleName + QStringLiteral(".plugin")));
        registry.plugins.append(loaded);
        return loaded;
    }

    // The value of a script expression of the document's sandbox as JSON ("undefined" for none).
    QString eval(const QString& expression)
    {
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })(") + expression +
            QStringLiteral(")"));
        return value ? value->stringValue() : QStringLiteral("<error>");
    }

    std::unique_ptr<QTemporaryDir> m_folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("fxplugins"));
    int m_bundles = 0;
    Registry registry;
    QBTDocument document;

private:
    QBTPluginRegistry* m_previousRegistry = nullptr;
};
