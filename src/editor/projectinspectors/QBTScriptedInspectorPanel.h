#pragma once

#include <QString>
#include <functional>
#include <memory>

class QBTScriptedInspectorDelegate;
class QWidget;
class ZWObject;

// The scripted inspector as the panes that embed it need it: a view (owned by the panel) that shows the
// controls of one plug-in instance, a delegate for the panel's questions, and the owner of the instance
// to show. The application installs a factory for the scripted inspector; until it does, panels are
// stand-ins that show nothing (QBTScriptedInspectorPanelStandIn).
class QBTScriptedInspectorPanel {
public:
    static inline const QString kInterfaceFileName = QStringLiteral("ScriptedInspector");

    virtual ~QBTScriptedInspectorPanel() = default;
    virtual QWidget* view() = 0;
    // Not owned.
    virtual void setDelegate(QBTScriptedInspectorDelegate* delegate) = 0;
    // Shows the controls of the plug-in instance of `owner` (an object owning a plug-in instance, such as
    // a scripted animation); none detaches the panel from the instance it showed.
    virtual void inspectScriptForPluginInstanceOwner(ZWObject* owner) = 0;

    using Factory = std::function<std::unique_ptr<QBTScriptedInspectorPanel>()>;
    // Registers (or, with null, removes) the factory; panes made later use it.
    static void setFactory(Factory factory);
    // A panel from the factory, else a stand-in.
    static std::unique_ptr<QBTScriptedInspectorPanel> make();
};
