#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTDocument;
class QBTPaletteElementPlugins;

// Keys of a catalogue entry: a dictionary of property-list values (strings, numbers, booleans) that a
// palette tile carries onto the canvas, which makes the element from it.
namespace QBTElementCatalogKey {
inline const QString className = QStringLiteral("className");
inline const QString title = QStringLiteral("title");
inline const QString description = QStringLiteral("description");
inline const QString defaultInstanceName = QStringLiteral("defaultInstanceName");
inline const QString imageName = QStringLiteral("imageName");
// A size in points in the text form of ZWStringFromSize; absent: the element class's own default.
inline const QString defaultContentSize = QStringLiteral("defaultContentSize");
inline const QString buttonStyle = QStringLiteral("buttonStyle");
inline const QString iconPosition = QStringLiteral("iconPosition");
inline const QString iconTemplatePluginName = QStringLiteral("iconTemplatePluginName");
inline const QString defaultBorderStyle = QStringLiteral("defaultBorderStyle");
inline const QString defaultBackgroundStyle = QStringLiteral("defaultBackgroundStyle");
inline const QString defaultText = QStringLiteral("defaultText");
inline const QString defaultContentImageName = QStringLiteral("defaultContentImageName");
inline const QString defaultTapInteraction = QStringLiteral("defaultTapInteraction");
inline const QString pluginPackageId = QStringLiteral("pluginPackageId");
inline const QString isNonVisual = QStringLiteral("isNonVisual");
// Not written by the palette; an entry may carry its tile image here, and a drag leaves it out.
inline const QString image = QStringLiteral("image");
} // namespace QBTElementCatalogKey

// Keys of an item descriptor: what one tile of the palette shows.
namespace QBTElementItemKey {
inline const QString dragClassDesc = QStringLiteral("dragClassDesc"); // the catalogue entry
inline const QString image = QStringLiteral("image");                 // QImage
inline const QString infoText = QStringLiteral("infoText");           // the title
} // namespace QBTElementItemKey

// Which tiles the palette shows.
enum QBTElementVisibleType : quint64 {
    QBTElementVisibleAll = 0,
    QBTElementVisibleVisual = 1,
    QBTElementVisibleNonVisual = 2,
    QBTElementVisiblePlugins = 3,
};

// The catalogue of element kinds the palette offers, in four sections: containers and top-level
// components (no source of entries yet: always empty), the built-in element kinds ("atomic") and one
// entry per installed element plug-in.
//
// The built-in entries follow the screen's supported element classes; plug-in entries are read from
// temporary plug-in elements once and kept until dropPluginEntries (the plug-ins changed). No widgets.
class QBTElementCatalog {
public:
    explicit QBTElementCatalog(std::shared_ptr<QBTPaletteElementPlugins> plugins);
    ~QBTElementCatalog();

    // Rebuilds every section from the supported element classes (dictionaries {"class": class name, …};
    // empty: no restriction) and the document (none: no plug-in entries are read).
    void recreateContentArrays(const QVariantList& supportedClasses, QBTDocument* document);
    // The plug-ins changed: the next rebuild reads them again.
    void dropPluginEntries() { m_scripted.reset(); }
    // Another document: its top-level components list is made again.
    void dropTopLevelComponents() { m_topLevelComponents.reset(); }

    const QVariantList& containerContentItems() const { return m_containers; }
    const QVariantList& atomicContentItems() const { return m_atomic; }
    QVariantList topLevelComponentContentItems() const { return m_topLevelComponents.value_or(QVariantList()); }
    QVariantList scriptedContentItems() const { return m_scripted.value_or(QVariantList()); }
    // Built-in entries, then plug-in entries: the tiles in order.
    const QVariantList& allContentItems() const { return m_all; }
    // The list of a section: 0 containers, 1 atomic, 2 top-level components, any other plug-ins.
    QVariantList elementsArrayForSection(int section) const;

    // The built-in entries offered for the supported element classes.
    static QVariantList builtInEntries(const QVariantList& supportedClasses);
    // Whether the visible type shows the entry.
    static bool visibleTypeShowsEntry(quint64 visibleType, const QVariantMap& entry);
    // The item descriptors of the entries the visible type shows, in order.
    static QVariantList itemDescriptors(const QVariantList& entries, quint64 visibleType);
    // The tile image of an entry: the picture named by "imageName", else its "image", else the picture
    // "element_placeholder".
    static QImage tileImage(const QVariantMap& entry);

private:
    QVariantList pluginEntries(QBTDocument& document);

    std::shared_ptr<QBTPaletteElementPlugins> m_plugins;
    QVariantList m_containers;
    QVariantList m_atomic;
    std::optional<QVariantList> m_topLevelComponents;
    std::optional<QVariantList> m_scripted;
    QVariantList m_all;
};
