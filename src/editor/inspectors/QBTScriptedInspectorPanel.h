#pragma once

#include <QString>
#include <functional>
#include <memory>

class QBTScriptedInspectorDelegate;
class QWidget;
class VivuInspector;
class ZWObject;

// A plug-in's parameter panel, as the panes that show one inside their view use it: the panel builds
// the controls of the plug-in instance its owner holds. The plug-in system's scripted inspector
// implements it and installs its factory; until then panels are stand-ins
// (QBTScriptedInspectorPanelStandIn) that show an empty box titled with the plug-in's display name.
class QBTScriptedInspectorPanel {
public:
    static inline const QString kInterfaceFileName = QStringLiteral("ScriptedInspector");

    virtual ~QBTScriptedInspectorPanel();

    // The panel's view; the pane places it and the panel keeps owning it.
    virtual QWidget* view() = 0;
    // The pane that shows the panel: its questions go to `delegate`, the document and the host's
    // questions to `inspector`. Neither is owned.
    virtual void setDelegate(QBTScriptedInspectorDelegate* delegate, VivuInspector* inspector) = 0;
    // Shows the plug-in instance of `owner` (an element's plug-in object, a scripted animation),
    // rebuilding the controls and leaving the instance shown before; none only leaves it.
    virtual void inspectScriptForPluginInstanceOwner(ZWObject* owner) = 0;

    using Factory = std::function<std::unique_ptr<QBTScriptedInspectorPanel>()>;
    // Installs the factory of new panels (an empty function brings the stand-in back).
    static void setFactory(Factory factory);
    // A new panel from the installed factory, else a stand-in.
    static std::unique_ptr<QBTScriptedInspectorPanel> make();
};
