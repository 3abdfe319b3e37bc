#pragma once

#include "ZWShadow.h"

#include <QColor>

class QBTAppPatch;
class TBNNode;

// The look of the project map's blocks by node kind: body colours unselected and selected, border
// colours and shadows. Blocks of kinds whose classes come later (service plug-ins, sticky notes) are
// recognised by class name, so their rows apply as soon as the classes exist.
namespace QBTProjectGraphBlockStyle {

// 1 for a widget screen or a node the project's root reaches, 0.45 for any other: it scales the alpha
// of the unselected screen colours, so screens the app never reaches stay faint.
double reachFactor(const TBNNode& node, const QBTAppPatch* graph);
QColor unselectedColor(const TBNNode& node, double reachFactor);
QColor selectedColor(const TBNNode& node);
QColor borderColor(const TBNNode& node);

// No block casts a shadow once the graph holds more nodes than this.
constexpr qsizetype kMaxNodesWithShadows = 20;
// The shadow of a node's block (one object per kind, shared by every block); none when the graph holds
// more than kMaxNodesWithShadows nodes.
ZWShadowPtr shadow(const TBNNode& node, qsizetype graphNodeCount);

} // namespace QBTProjectGraphBlockStyle
