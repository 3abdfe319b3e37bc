#pragma once

#include "ZWStyledShape.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// An icon template offered by a plug-in: a named set of vector shapes that buttons take as their icon.
// The plug-in registry hands them out (QBTPluginRegistry::iconTemplatePluginNamed).
class QBTIconTemplateProviding {
public:
    virtual ~QBTIconTemplateProviding() = default;
    virtual QString pluginName() const = 0;
    // A deep copy of the template's shapes: the caller may change them.
    virtual QList<ZWStyledShapePtr> shapesForBasePlatform() const = 0;

    // Where it comes from: its plug-in's package identifier, the file name of its template (the last
    // path component of the plug-in's location) and when that file last changed (invalid: unknown).
    virtual QString packageIdentifier() const { return QString(); }
    virtual QString templateFileName() const { return QString(); }
    virtual QDateTime modificationDate() const { return QDateTime(); }
    // A preview of the icon drawn into `size` points at twice their pixels; a null image when it
    // cannot be drawn.
    virtual QImage previewImageWithSize(const QSize& size) const
    {
        (void)size;
        return QImage();
    }
};
