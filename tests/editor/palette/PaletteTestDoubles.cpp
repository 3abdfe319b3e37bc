/*
 * Stands in for the element plugins in palette tests: FakeElementPlugins holds plugin descriptions
 * and records what the palette asks of them. makeTemporaryElement wraps a copy of the matching
 * description in a FakeTemporaryElement, which answers from that copy and logs each graph it is
 * given back to its owner.
 */
#include "PaletteTestDoubles.h"

namespace {

// Keeps a reference to its owner, so the owner must outlive every element it makes.
class FakeTemporaryElement : public QBTPaletteTemporaryElement {
public:
    FakeTemporaryElement(FakeElementPlugin plugin, FakeElementPlugins& owner) : m_plugin(std::move(plugin)), m_owner(owner)
    {
    }
    void setAppPatch(QBTAppPatch* graph) override { m_owner.graphsGiven.append(graph); }
    QString displayName() const override { return m_plugin.displayName; }
    QString displayDescription() const override { return m_plugin.description; }
    QString defaultNameForNewInstance() const override { return m_plugin.defaultName; }
    QSizeF defaultSizeInPoints() const override { return m_plugin.size; }
    QImage pluginIcon() const override { return m_plugin.icon; }
    bool isNonVisualElement() const override { return m_plugin.nonVisual; }

private:
    FakeElementPlugin m_plugin;
    FakeElementPlugins& m_owner;
};

} // namespace

FakeElementPlugin fakePlugin(const QString& packageId, const QString& name, const QSizeF& size, bool nonVisual)
{
    FakeElementPlugin plugin;
    plugin.packageId = packageId;
    plugin.displayName = name;
    plugin.size = size;
    plugin.nonVisual = nonVisual;
    return plugin;
}

QStringList FakeElementPlugins::elementPluginPackageIds() const
{
    QStringList ids;
    for (const FakeElementPlugin& plugin : plugins)
        ids.append(plugin.packageId);
    return ids;
}

std::unique_ptr<QBTPaletteTemporaryElement> FakeElementPlugins::makeTemporaryElement(const QString& name,
                                                                                     const QString& packageId)
{
    // The name is logged before the search, so it is logged even when no plugin matches or
    // creation fails.
    namesAsked.append(name);
    // Only the first plugin with the package id is used; later duplicates are never reached.
    for (const FakeElementPlugin& plugin : plugins) {
        if (plugin.packageId != packageId)
            continue;
        if (plugin.failsToInstantiate)
            return nullptr;
        // Counts only successful creations, not failures.
        ++temporaryElementsMade;
        return std::make_unique<FakeTemporaryElement>(plugin, *this);
    }
    return nullptr;
}
