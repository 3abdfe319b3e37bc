#pragma once

// The palette's plug-in source as the tests set it: installed element plug-ins described by hand, each
// temporary element answering what its description says, and a count of the temporary elements made.

#include "QBTPaletteElementPlugins.h"

#include <QList>

struct FakeElementPlugin {
    QString packageId;
    QString displayName; // null: the plug-in gives none
    QString description;
    QString defaultName;
    QSizeF size;
    QImage icon;
    bool nonVisual = false;
    bool failsToInstantiate = false;
};

// A plug-in named `name` (null: none) of the default size `size`.
FakeElementPlugin fakePlugin(const QString& packageId, const QString& name, const QSizeF& size, bool nonVisual = false);

class FakeElementPlugins : public QBTPaletteElementPlugins {
public:
    QList<FakeElementPlugin> plugins;
    int temporaryElementsMade = 0;
    QList<QBTAppPatch*> graphsGiven;

    QStringList elementPluginPackageIds() const override;
    std::unique_ptr<QBTPaletteTemporaryElement> makeTemporaryElement(const QString& name,
                                                                     const QString& packageId) override;
    QStringList namesAsked;
};
