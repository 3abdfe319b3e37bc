#include "QBTScriptedInspectorPanel.h"

#include "QBTScriptedInspectorPanelStandIn.h"

namespace {

QBTScriptedInspectorPanel::Factory& installedFactory()
{
    static QBTScriptedInspectorPanel::Factory factory;
    return factory;
}

} // namespace

QBTScriptedInspectorPanel::~QBTScriptedInspectorPanel() = default;

void QBTScriptedInspectorPanel::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<QBTScriptedInspectorPanel> QBTScriptedInspectorPanel::make()
{
    if (const Factory& factory = installedFactory()) {
        if (std::unique_ptr<QBTScriptedInspectorPanel> panel = factory())
            return panel;
    }
    return std::make_unique<QBTScriptedInspectorPanelStandIn>();
}
