#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QBTAppPatch;

// A temporary plug-in element the palette makes to read what a plug-in's tile shows: a scripted
// element bound to a new instance of the plug-in's script, released once read.
class QBTPaletteTemporaryElement {
public:
    virtual ~QBTPaletteTemporaryElement();
    // Gives the plug-in instance the project graph its script runs in.
    virtual void setAppPatch(QBTAppPatch* graph) = 0;
    // A null string when the plug-in gives none.
    virtual QString displayName() const = 0;
    virtual QString displayDescription() const = 0;
    virtual QString defaultNameForNewInstance() const = 0;
    // The plug-in's default size in points; zero when it gives none (or an unusable one).
    virtual QSizeF defaultSizeInPoints() const = 0;
    // The plug-in's icon, or a null image when it draws none.
    virtual QImage pluginIcon() const = 0;
    // An element without canvas drawing.
    virtual bool isNonVisualElement() const = 0;
};

// Where the palette's plug-in tiles come from: the installed element plug-ins in the registry's order,
// named by package identifier, and the temporary elements made for them. Tests install a double.
class QBTPaletteElementPlugins {
public:
    virtual ~QBTPaletteElementPlugins();
    virtual QStringList elementPluginPackageIds() const = 0;
    // A temporary element named `name` for the plug-in, or none when the plug-in cannot be instantiated.
    virtual std::unique_ptr<QBTPaletteTemporaryElement> makeTemporaryElement(const QString& name,
                                                                             const QString& packageId) = 0;
};

// The element plug-ins of the shared plug-in registry (the QBTPluginController installed as shared); the
// temporary elements are scripted elements (QBTScriptedClip) of the plug-in.
class QBTRegistryPaletteElementPlugins : public QBTPaletteElementPlugins {
public:
    QStringList elementPluginPackageIds() const override;
    std::unique_ptr<QBTPaletteTemporaryElement> makeTemporaryElement(const QString& name,
                                                                     const QString& packageId) override;
};
