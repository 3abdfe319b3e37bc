/*
 * Picks the fill, border and shadow of each project-map block from the kind of node it shows. Each
 * function runs a chain of kind tests in which the first match wins, so a test placed earlier
 * takes precedence over a later one that would also match. reachFactor supplies the r that
 * unselectedColor multiplies into the alpha of screens, gates and stencils, which dims blocks the
 * root does not reach. shadow returns one of three shared shadows, or none once the graph grows
 * past a size limit.
 */
#include "QBTProjectGraphBlockStyle.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGateFragment.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectMapSection.h"
#include "QBTSequenceFragment.h"
#include "QBTWidgetFragment.h"

namespace {

QColor rgba(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Tests by registered class name, so these kinds need no header here.
bool isKindOfClassNamed(const TBNNode& node, const QString& name)
{
    return node.classInfo().isSubclassOf(name);
}

bool isServiceNode(const TBNNode& node)
{
    return isKindOfClassNamed(node, QStringLiteral("QBTScriptedWebServiceNode"))
           || isKindOfClassNamed(node, QStringLiteral("QBTScriptedServiceNode"));
}

bool isNote(const TBNNode& node)
{
    return isKindOfClassNamed(node, QStringLiteral("QBTProjectMapNote"));
}

bool isStencil(const TBNNode& node)
{
    // Any node carrying the nestable-fragment traits counts as a stencil.
    return dynamic_cast<const QBTNestableFragmentTraits*>(&node) != nullptr;
}

bool isAutoexpandingSequence(const TBNNode& node)
{
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(&node);
    return sequence && sequence->makesAutoexpandingSequenceFromDataSheet();
}

bool isForeignLanguageSheet(const TBNNode& node)
{
    const auto* sheet = dynamic_cast<const QBTLocalizationSheetNode*>(&node);
    // Only sheets edited in a language other than "en" get the green tint; an "en" sheet falls
    // through to the tests after it.
    return sheet && sheet->editableLanguage() != QLatin1String("en");
}

} // namespace

double QBTProjectGraphBlockStyle::reachFactor(const TBNNode& node, const QBTAppPatch* graph)
{
    // Widget screens always show at full strength, whether or not the root reaches them.
    if (dynamic_cast<const QBTWidgetFragment*>(&node))
        return 1.0;
    const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
    // With no graph or no root, the node counts as unreached. Example: an unreached plain screen
    // gets alpha 0.78 × 0.45 = 0.351 in unselectedColor.
    return root && root->hasUpstreamConnectionToNode(&node) ? 1.0 : 0.45;
}

QColor QBTProjectGraphBlockStyle::unselectedColor(const TBNNode& node, double r)
{
    if (isForeignLanguageSheet(node))
        return rgba(0.49, 0.87, 0.73, 0.5);
    if (dynamic_cast<const QBTDataSheetNode*>(&node))
        return rgba(0.85, 0.785, 0.775, 0.5);
    if (dynamic_cast<const QBTDataSlotNode*>(&node))
        return rgba(0.8, 0.785, 0.795, 0.3);
    if (dynamic_cast<const QBTAssetFolderNode*>(&node))
        return rgba(143 / 255.0, 222 / 255.0, 1.0, 0.6);
    if (isServiceNode(node))
        return rgba(0.63, 0.74, 0.9, 0.74);
    if (isNote(node))
        return rgba(1.0, 0.99, 0.88, 0.35);
    // From here on the alpha scales with r, so only gates, stencils, auto-expanding sequences and
    // the remaining blocks dim when unreached; the kinds tested above keep a fixed alpha.
    if (dynamic_cast<const QBTGateFragment*>(&node))
        return rgba(0.82, 0.71, 0.715, 0.8 * r);
    if (isStencil(node))
        return rgba(0.69, 0.785, 0.775, 0.75 * r);
    if (isAutoexpandingSequence(node))
        return rgba(0.85, 0.78, 0.72, 0.78 * r);
    return rgba(0.78, 0.79, 0.81, 0.78 * r);
}

QColor QBTProjectGraphBlockStyle::selectedColor(const TBNNode& node)
{
    if (isForeignLanguageSheet(node))
        return rgba(0.49, 0.87, 0.73, 1.0);
    if (dynamic_cast<const QBTDataSheetNode*>(&node))
        return rgba(0.89, 0.86, 0.85, 0.8);
    if (dynamic_cast<const QBTAssetFolderNode*>(&node))
        return rgba(163 / 255.0, 235 / 255.0, 250 / 255.0, 0.78);
    if (isServiceNode(node))
        return rgba(0.81, 0.91, 0.85, 0.78);
    if (dynamic_cast<const QBTGateFragment*>(&node))
        return rgba(0.93, 0.87, 0.815, 0.8);
    if (isStencil(node))
        return rgba(0.79, 0.89, 0.85, 0.75);
    if (isAutoexpandingSequence(node))
        return rgba(0.93, 0.88, 0.82, 1.0);
    return rgba(0.85, 0.89, 0.92, 1.0);
}

QColor QBTProjectGraphBlockStyle::borderColor(const TBNNode& node)
{
    if (dynamic_cast<const QBTProjectMapSection*>(&node))
        return rgba(0.06, 0.37, 0.45, 0.33);
    if (isNote(node))
        return rgba(0.56, 0.47, 0.45, 0.15);
    if (dynamic_cast<const QBTDataSheetNode*>(&node) || dynamic_cast<const QBTDataSlotNode*>(&node))
        return rgba(0.11, 0.1, 0.3, 0.3);
    if (isStencil(node))
        return rgba(0.11, 0.3, 0.25, 0.3);
    return rgba(0, 0.1, 0.3, 0.5);
}

ZWShadowPtr QBTProjectGraphBlockStyle::shadow(const TBNNode& node, qsizetype graphNodeCount)
{
    // Above kMaxNodesWithShadows no block gets a shadow, whatever its kind.
    if (graphNodeCount > kMaxNodesWithShadows)
        return nullptr;
    // The offsets are y down, as the blocks are drawn: (1, 2) falls 2 below the block.
    const auto make = [](double r, double g, double b, double a, QSizeF offset, double blur) {
        return ZWShadow::create(ZWColor::colorWithRGBA(r, g, b, a, ZWColor::Space::DeviceRGB), offset, blur);
    };
    // Built on the first call and shared by every block that uses the same shadow.
    static const ZWShadowPtr plain = make(0, 0, 0.1, 0.35, QSizeF(1, 2), 5);
    static const ZWShadowPtr dataObject = make(0.13, 0.02, 0.1, 0.25, QSizeF(1, 1), 4);
    static const ZWShadowPtr section = make(0.08, 0.2, 0.23, 0.4, QSizeF(0, 2), 10);
    if (dynamic_cast<const QBTDataSheetNode*>(&node) || dynamic_cast<const QBTDataSlotNode*>(&node))
        return dataObject;
    if (dynamic_cast<const QBTProjectMapSection*>(&node))
        return section;
    return plain;
}
