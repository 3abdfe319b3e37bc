#include "QBTScriptedInspectorPanelStandIn.h"

QBTScriptedInspectorPanelStandIn::QBTScriptedInspectorPanelStandIn() : m_view(new QWidget)
{
    m_view->setObjectName(kInterfaceFileName);
    m_view->resize(kWidth, kHeight);
}

QBTScriptedInspectorPanelStandIn::~QBTScriptedInspectorPanelStandIn()
{
    // A reparented view is left to its parent; a view already destroyed reads as null through the
    // QPointer.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}
