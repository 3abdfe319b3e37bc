/*
 * Lists installed element plug-ins and makes short-lived scripted elements from them for the
 * palette to read. Both functions look up the shared registry as a QBTPluginController and give
 * nothing when it is absent or of another type. makeTemporaryElement then finds the plug-in by
 * package identifier and creates a QBTScriptedClip initialised with it. It wraps the clip so that
 * the palette sees only the QBTPaletteTemporaryElement interface.
 */
#include "QBTPaletteElementPlugins.h"

#include "QBTPluginController.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"

QBTPaletteTemporaryElement::~QBTPaletteTemporaryElement() = default;

QBTPaletteElementPlugins::~QBTPaletteElementPlugins() = default;

QStringList QBTRegistryPaletteElementPlugins::elementPluginPackageIds() const
{
    // The registry the application installed at start-up; none (tests, batch runs) lists nothing.
    auto* controller = dynamic_cast<QBTPluginController*>(QBTPluginRegistry::shared());
    QStringList ids;
    if (!controller)
        return ids;
    // Null plug-ins are skipped, so the ids keep the controller's order but can be fewer than its
    // plug-ins.
    for (const QBTScriptedPluginPtr& plugin : controller->clipPlugins())
        if (plugin)
            ids.append(plugin->packageIdentifier());
    return ids;
}

namespace {

// A scripted element made only to be asked; its script object leaves the sandbox with it.
class ScriptedTemporaryElement : public QBTPaletteTemporaryElement {
public:
    explicit ScriptedTemporaryElement(QBTScriptedClipPtr element) : m_element(std::move(element)) {}
    ~ScriptedTemporaryElement() override
    {
        // The JS bridge is destroyed only when the instance has an app patch, as after
        // setAppPatch; an element never given one skips this step.
        if (const auto instance = m_element->pluginInstance(); instance && instance->appPatch())
            instance->destroyJSBridgeInAppPatchContext();
    }
    void setAppPatch(QBTAppPatch* graph) override { m_element->setAppPatch(graph); }
    QString displayName() const override { return m_element->displayName(); }
    QString displayDescription() const override { return m_element->displayDescription(); }
    QString defaultNameForNewInstance() const override { return m_element->defaultNameForNewInstance(); }
    QSizeF defaultSizeInPoints() const override { return m_element->defaultSizeInPoints(); }
    QImage pluginIcon() const override { return m_element->pluginIcon().representation; }
    bool isNonVisualElement() const override { return m_element->isNonVisualElement(); }

private:
    QBTScriptedClipPtr m_element;
};

} // namespace

std::unique_ptr<QBTPaletteTemporaryElement> QBTRegistryPaletteElementPlugins::makeTemporaryElement(const QString& name,
                                                                                                   const QString& packageId)
{
    auto* controller = dynamic_cast<QBTPluginController*>(QBTPluginRegistry::shared());
    const ZWObjectPtr plugin = controller ? controller->pluginWithPackageIdentifier(packageId) : nullptr;
    if (!plugin)
        return nullptr;
    auto element = VivuLayer::create<QBTScriptedClip>(name);
    // A plug-in that cannot initialise the element gives no temporary element, just as an unknown
    // package identifier or a missing controller does.
    if (!element->initWithNameAndPlugin(name, plugin))
        return nullptr;
    return std::make_unique<ScriptedTemporaryElement>(element);
}
