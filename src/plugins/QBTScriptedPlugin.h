#pragma once

#include "QBTPlugin.h"
#include "QBTPluginRegistry.h"
#include "ZWJSTopLevelObjectParser.h"

#include <QStringList>
#include <optional>

// A plug-in bundle that holds scripts: "Contents/Executables/Main.js", a list of top-level definitions,
// and the dependency scripts "TavrinPluginDependencies" (else "SPXPluginDependencies") names, each a
// file below "Contents/Resources/", loaded before it in list order.
//
// Every script is read as UTF-8 through the bundle (names and links never lead out of it) and at most
// kMaximumScriptSize bytes long; anything refused reads as a missing file.
class QBTScriptedPlugin : public QBTPlugin, public QBTScriptedPluginTraits {
    ZW_OBJECT(QBTScriptedPlugin, QBTPlugin)
public:
    static constexpr qint64 kMaximumScriptSize = 8 * 1024 * 1024;

    // A plug-in read from the bundle at the file URL, or none (logged). With a required host class id,
    // only a bundle whose type id equals it is accepted (silently refused otherwise; the type id is
    // compared before any script is read).
    static std::shared_ptr<QBTScriptedPlugin> pluginWithURL(const QUrl& url, const QString& requiredHostClassId = {});

    bool initWithURL(const QUrl& url) override { return initWithURL(url, QString()); }
    bool initWithURL(const QUrl& url, const QString& requiredHostClassId);

    // The top-level definitions of the main script of the bundle at `url`, or none with `error` filled:
    // the read's error, or kQBTScriptedPluginErrorDomain 1 when the script does not parse.
    static std::optional<QList<ZWJSTopLevelObject>> parseMainScriptForPluginAtURL(const QUrl& url, ZWError* error);

    // "<bundle>/<relative>" when that file is in the bundle; empty (logged) otherwise.
    QString getFullPath(const QString& relative) const;
    // The text of the file at `path` (inside the bundle); none (logged) when it cannot be read.
    std::optional<QString> loadFile(const QString& path) const;

    QString packageIdentifier() const override { return ZWPlugin::packageIdentifier(); }
    QString script() const { return m_script; }
    // None when the information list names no dependency.
    std::optional<QStringList> scriptDependencies() const { return m_scriptDependencies; }
    QString hostClassId() const { return m_hostClassId; }
    QString description() const override;

    // How many times a main script was parsed in this process (a load parses each at most once).
    static quint64 mainScriptParseCount();

private:
    QString m_script;
    std::optional<QStringList> m_scriptDependencies;
    QString m_hostClassId;
};

using QBTScriptedPluginPtr = std::shared_ptr<QBTScriptedPlugin>;
