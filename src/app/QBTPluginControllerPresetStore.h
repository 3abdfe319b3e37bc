#pragma once

#include "QBTProjectMapPresetStore.h"

class QBTPluginController;

// The preset panel's store over the plug-in registry: presets are QBTProjectMapPresetPlugin objects kept
// in the registry's list and saved into the user's preset folder. The registry must outlive the store.
class QBTPluginControllerPresetStore : public QBTProjectMapPresetStore {
public:
    explicit QBTPluginControllerPresetStore(QBTPluginController* controller) : m_controller(controller) {}

    bool hasPresetNamed(const QString& name) const override;
    // Blocks that are not project blocks are left out; none when no block is left.
    ZWObjectPtr createPreset(const QString& name, const QList<ZWObjectPtr>& blocks, const QString& note) override;
    bool addPresetSavingInUserPresets(const ZWObjectPtr& preset) override;

private:
    QBTPluginController* m_controller;
};
