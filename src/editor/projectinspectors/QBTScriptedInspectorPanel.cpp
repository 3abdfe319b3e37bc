#include "QBTScriptedInspectorPanel.h"

#include "QBTScriptedInspectorPanelStandIn.h"

namespace {
QBTScriptedInspectorPanel::Factory& factory()
{
    static QBTScriptedInspectorPanel::Factory installed;
    return installed;
}
} // namespace

void QBTScriptedInspectorPanel::setFactory(Factory newFactory)
{
    factory() = std::move(newFactory);
}

std::unique_ptr<QBTScriptedInspectorPanel> QBTScriptedInspectorPanel::make()
{
    if (factory())
        if (std::unique_ptr<QBTScriptedInspectorPanel> panel = factory()())
            return panel;
    return std::make_unique<QBTScriptedInspectorPanelStandIn>();
}
