#pragma once

#include "ZWStyledShape.h"

#include <QList>
#include <QString>

// An icon template offered by a plug-in: a named set of vector shapes that buttons take as their icon.
// The plug-in registry hands them out (QBTPluginRegistry::iconTemplatePluginNamed).
class QBTIconTemplatePlugin {
public:
    virtual ~QBTIconTemplatePlugin() = default;
    virtual QString pluginName() const = 0;
    // A deep copy of the template's shapes: the caller may change them.
    virtual QList<ZWStyledShapePtr> shapesForBasePlatform() const = 0;
};
