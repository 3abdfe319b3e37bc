#pragma once

#include <QList>
#include <QString>

class QBTClipBaseElement;
class QObject;
class ZWObject;

// What a plug-in's UI panel asks of the pane that shows it (besides the inspector host's questions).
// `panel` is the asking panel.
class QBTScriptedInspectorDelegate {
public:
    virtual ~QBTScriptedInspectorDelegate() = default;

    // The elements the panel's element pickers may list, in display order (none: no picker lists any).
    virtual QList<QBTClipBaseElement*> linkableClipsForScriptedInspector(QObject* panel) = 0;
    // Called before the panel hands a control's script object `bridge` to the plug-in.
    virtual void scriptedInspectorWillReturnJSBridge(QObject* panel, ZWObject* bridge, QObject* viewController) = 0;
    // A control's action may have changed the links between screens.
    virtual void scriptedInspectorMayHaveModifiedFragmentLinks(QObject* panel) = 0;
    // A plug-in action ran.
    virtual void scriptedInspectorDidPerformJSActionNamed(QObject* panel, const QString& name) = 0;
};
