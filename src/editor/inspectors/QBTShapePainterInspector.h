#pragma once

#include "QBTImageEffectInspector.h"

// The "Vector Graphics Effect" pane: the painter plug-in of a graphic element and its parameter panel,
// as QBTImageEffectInspector does for image effects.
//
// Main thread only.
class QBTShapePainterInspector : public QBTImageEffectInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ShapePainterProperties"

    QBTShapePainterInspector();
    ~QBTShapePainterInspector() override;

    QList<ZWObjectPtr> pluginsForDisplay() const override;
    QString scriptedObjectClass() const override { return QStringLiteral("QBTScriptedShapePainter"); }
    QString scriptedObjectAccessorPropertyInClip() const override { return QStringLiteral("scriptedShapePainter"); }
    QString scriptedObjectDisplayName() const override { return QStringLiteral("Vector Graphics Effect"); }

    // A painter action may change what the element draws: it is marked for layout first.
    void scriptedInspectorDidPerformJSActionNamed(QObject* panel, const QString& name) override;
};
