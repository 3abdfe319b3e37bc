/*
 * Adapts the image effect inspector to shape painters: the plug-in list comes from the shared
 * registry, and the inspected element is laid out again after a painter action.
 */
#include "QBTShapePainterInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTPluginRegistry.h"

const QString QBTShapePainterInspector::kInterfaceFileName = QStringLiteral("ShapePainterProperties");

QBTShapePainterInspector::QBTShapePainterInspector() : QBTImageEffectInspector(kInterfaceFileName) {}

QBTShapePainterInspector::~QBTShapePainterInspector() = default;

QList<ZWObjectPtr> QBTShapePainterInspector::pluginsForDisplay() const
{
    const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
    // Without a registry the list is empty.
    return registry ? registry->shapePainterPlugins() : QList<ZWObjectPtr>();
}

void QBTShapePainterInspector::scriptedInspectorDidPerformJSActionNamed(QObject*, const QString&)
{
    // Only a clip base element is marked; the layout runs either way.
    if (auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject()))
        element->setNeedsLayout(true);
    layOutInspectedElement();
}
