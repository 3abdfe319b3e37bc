#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QBTDataSheetNode;
class ZWObject;

// What the plug-in host objects ask of pieces built elsewhere, each as a small interface.

// A web-service block of the project map (its data sheets name it as their web service).
class QBTScriptedWebServiceNodeServices {
public:
    virtual ~QBTScriptedWebServiceNodeServices() = default;
    // The package identifier of the block's web-service plug-in.
    virtual QString webServicePluginPackageIdentifier() const = 0;
    // The sheet options the block's plug-in offers for one of its sheets.
    virtual QVariant _createSheetOptionsForDataSheet(QBTDataSheetNode* sheet) = 0;
};

// The scripted inspector while it shows an instance: the presenter of its root UI list.
class QBTScriptedInspectorUIProviding {
public:
    virtual ~QBTScriptedInspectorUIProviding() = default;
    virtual QVariant jsBridgeForCustomUI() = 0;
};

// A scripted element as its plug-in's export scripts see it: the plug-in (assets are written only for a
// project object that has one) and the properties its linked elements give the generated class.
class QBTScriptedClipExportServices {
public:
    virtual ~QBTScriptedClipExportServices() = default;
    virtual std::shared_ptr<ZWObject> clipPlugin() const = 0;
    // Maps with at least "propertyName".
    virtual QVariantList propertyDescriptionsForLinkedClips() const = 0;
};

// A project object's name as messages give it: its name when it has one, else its description.
QString QBTPluginProjectObjectName(const ZWObject* object);

// Alerts of plug-in scripts. They go through the prompter (a batch run answers without waiting); while
// an export runs, its sink also receives the text as a warning of the run.
class QBTPluginScriptAlerts {
public:
    using WarningSink = std::function<void(const QString&)>;
    static void show(const QString& messageText, const QString& informativeText);

    // Installed by an export run for its duration; restores the previous sink when it goes.
    class ExportScope {
    public:
        explicit ExportScope(WarningSink sink);
        ~ExportScope();
        ExportScope(const ExportScope&) = delete;
        ExportScope& operator=(const ExportScope&) = delete;

    private:
        WarningSink m_previous;
    };
};
