/*
 * Holds the kind table in one function-local static list whose order matches the enum, so
 * QBTPluginKindInfoFor indexes it by the enum's value. The lookup from a type id checks the
 * element prefixes first, then exact ids of the other kinds.
 */
#include "QBTPluginKinds.h"

const QList<QBTPluginKindInfo>& QBTPluginKinds()
{
    static const QList<QBTPluginKindInfo> kinds{
        {QBTPluginKind::Element, QStringLiteral("Element Plugins"),
         {kQBTElementPluginHostClassId, kQBTElementPluginHostClassId_openFormat},
         {kQBTElementPluginHostClassId, kQBTElementPluginHostClassId_openFormat, kQBTNonVisualElementPluginHostClassId}},
        {QBTPluginKind::Service, QStringLiteral("Service Plugins"), {kQBTServicePluginHostClassId}, {kQBTServicePluginHostClassId}},
        {QBTPluginKind::WebService, QStringLiteral("Web Service Plugins"),
         {kQBTWebServicePluginHostClassId, kQBTWebServicePluginHostClassId_openFormat},
         {kQBTWebServicePluginHostClassId, kQBTWebServicePluginHostClassId_openFormat}},
        {QBTPluginKind::Animation, QStringLiteral("Animation Plugins"), {kQBTAnimationPluginHostClassId}, {kQBTAnimationPluginHostClassId}},
        {QBTPluginKind::ImageEffect, QStringLiteral("Image Effect Plugins"), {kQBTImageEffectPluginHostClassId},
         {kQBTImageEffectPluginHostClassId}},
        {QBTPluginKind::ShapePainter, QStringLiteral("Shape Painter Plugins"), {kQBTShapePainterPluginHostClassId},
         {kQBTShapePainterPluginHostClassId}},
    };
    return kinds;
}

const QBTPluginKindInfo& QBTPluginKindInfoFor(QBTPluginKind kind)
{
    return QBTPluginKinds().at(int(kind));
}

std::optional<QBTPluginKind> QBTPluginKindForTypeId(const QString& typeId)
{
    // A prefix match: "com.tavrin.zavira.element.nonvisual" begins with the element id, so it is
    // an element too.
    if (typeId.startsWith(kQBTElementPluginHostClassId) || typeId.startsWith(kQBTElementPluginHostClassId_openFormat))
        return QBTPluginKind::Element;
    for (const QBTPluginKindInfo& info : QBTPluginKinds()) {
        // The element kind is skipped here because its ids were already matched by prefix above.
        if (info.kind != QBTPluginKind::Element && info.hostClassIds.contains(typeId))
            return info.kind;
    }
    return std::nullopt;
}
