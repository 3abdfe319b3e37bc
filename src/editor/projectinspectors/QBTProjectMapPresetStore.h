#pragma once

#include "ZWObject.h"

#include <QList>
#include <QString>
#include <memory>

// Where the preset panel keeps project-map presets: the plug-in registry's preset operations (a preset
// by name, a new preset made of blocks and a note, adding one and saving it among the user's presets).
// The registry does not hold presets yet; until one is installed here, making a preset fails.
class QBTProjectMapPresetStore {
public:
    virtual ~QBTProjectMapPresetStore() = default;

    // Whether a preset of that name is known.
    virtual bool hasPresetNamed(const QString& name) const = 0;
    // A new preset named `name` holding copies of `blocks` and `note`; none when it cannot be made.
    virtual ZWObjectPtr createPreset(const QString& name, const QList<ZWObjectPtr>& blocks, const QString& note) = 0;
    // Adds the preset and writes it among the user's presets; false when it was not written.
    virtual bool addPresetSavingInUserPresets(const ZWObjectPtr& preset) = 0;

    // The store the panel uses (none by default).
    static QBTProjectMapPresetStore* shared();
    static void setShared(std::shared_ptr<QBTProjectMapPresetStore> store);
};
