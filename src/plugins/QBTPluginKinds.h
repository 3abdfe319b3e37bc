#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The kinds of scripted plug-ins, their host class identifiers and the folders they live in. The host
// classes of the kinds (scripted elements, service nodes, …) answer these identifiers; the registry and
// installation sort plug-ins into kinds with QBTPluginKindForTypeId.

inline const QString kQBTElementPluginHostClassId = QStringLiteral("com.tavrin.zavira.element");
inline const QString kQBTElementPluginHostClassId_openFormat = QStringLiteral("exchange.spx.plugin.element");
inline const QString kQBTNonVisualElementPluginHostClassId = QStringLiteral("com.tavrin.zavira.element.nonvisual");
inline const QString kQBTServicePluginHostClassId = QStringLiteral("com.tavrin.zavira.projectmap.service");
inline const QString kQBTWebServicePluginHostClassId = QStringLiteral("com.tavrin.zavira.projectmap.webservice");
inline const QString kQBTWebServicePluginHostClassId_openFormat = QStringLiteral("exchange.spx.plugin.webservice");
inline const QString kQBTAnimationPluginHostClassId = QStringLiteral("com.tavrin.zavira.animation");
inline const QString kQBTImageEffectPluginHostClassId = QStringLiteral("com.tavrin.zavira.imageeffect");
inline const QString kQBTShapePainterPluginHostClassId = QStringLiteral("com.tavrin.zavira.shape");

// In the order kinds are tried, reloaded and installed.
enum class QBTPluginKind { Element, Service, WebService, Animation, ImageEffect, ShapePainter };

struct QBTPluginKindInfo {
    QBTPluginKind kind;
    QString folderName;          // below each plug-in root ("Element Plugins", …)
    QStringList hostClassIds;    // read from the built-in folder and a project's own plug-in folder
    QStringList rootHostClassIds; // read from a root's kind folder (the element kind adds the non-visual id)
};

// The six kinds in the order above.
const QList<QBTPluginKindInfo>& QBTPluginKinds();
const QBTPluginKindInfo& QBTPluginKindInfoFor(QBTPluginKind kind);

// The kind whose plug-ins have this type id: an element when it begins with either element identifier
// (so the non-visual id is an element too), the other kinds only on equality with one of their
// identifiers. None when no kind matches.
std::optional<QBTPluginKind> QBTPluginKindForTypeId(const QString& typeId);
