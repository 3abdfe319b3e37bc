#include "QBTPaletteElementPlugins.h"

#include "QBTPluginController.h"
#include "QBTScriptedPlugin.h"

QBTPaletteTemporaryElement::~QBTPaletteTemporaryElement() = default;

QBTPaletteElementPlugins::~QBTPaletteElementPlugins() = default;

QStringList QBTRegistryPaletteElementPlugins::elementPluginPackageIds() const
{
    // The registry the application installed at start-up; none (tests, batch runs) lists nothing.
    auto* controller = dynamic_cast<QBTPluginController*>(QBTPluginRegistry::shared());
    QStringList ids;
    if (!controller)
        return ids;
    for (const QBTScriptedPluginPtr& plugin : controller->clipPlugins())
        if (plugin)
            ids.append(plugin->packageIdentifier());
    return ids;
}

std::unique_ptr<QBTPaletteTemporaryElement> QBTRegistryPaletteElementPlugins::makeTemporaryElement(const QString&,
                                                                                                   const QString&)
{
    return nullptr;
}
