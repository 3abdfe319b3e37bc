/*
 * Backs the preset panel with the plug-in registry: lookups and additions go through the
 * controller and answer false when it is null, while building a preset needs no controller at all.
 */
#include "QBTPluginControllerPresetStore.h"

#include "QBTPluginController.h"
#include "QBTProjectMapPresetPlugin.h"
#include "TBNNode.h"

bool QBTPluginControllerPresetStore::hasPresetNamed(const QString& name) const
{
    return m_controller && m_controller->projectMapPresetPluginNamed(name);
}

ZWObjectPtr QBTPluginControllerPresetStore::createPreset(const QString& name, const QList<ZWObjectPtr>& blocks, const QString& note)
{
    QList<TBNNodePtr> nodes;
    for (const ZWObjectPtr& block : blocks) {
        // Blocks that fail the cast to TBNNode are skipped without error; initWithName alone
        // decides whether a preset comes back.
        if (auto node = std::dynamic_pointer_cast<TBNNode>(block))
            nodes.append(node);
    }
    auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
    return preset->initWithName(name, nodes, note) ? preset : nullptr;
}

bool QBTPluginControllerPresetStore::addPresetSavingInUserPresets(const ZWObjectPtr& preset)
{
    auto plugin = std::dynamic_pointer_cast<QBTProjectMapPresetPlugin>(preset);
    return m_controller && plugin && m_controller->addProjectMapPresetPlugin(plugin, true);
}
