#include "QBTScriptedInspectorPanelStandIn.h"

#include "QBTScriptedPluginObject.h"

QBTScriptedInspectorPanelStandIn::QBTScriptedInspectorPanelStandIn() : m_view(new QGroupBox)
{
    m_view->setObjectName(kInterfaceFileName);
    m_view->resize(kWidth, kHeight);
}

QBTScriptedInspectorPanelStandIn::~QBTScriptedInspectorPanelStandIn()
{
    // A pane that placed the view in its own owns it from then on.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

void QBTScriptedInspectorPanelStandIn::inspectScriptForPluginInstanceOwner(ZWObject* owner)
{
    m_owner = owner;
    const auto* object = dynamic_cast<const QBTScriptedPluginObject*>(owner);
    m_view->setTitle(object ? object->displayName() : QString());
}
