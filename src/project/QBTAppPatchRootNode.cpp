/*
 * Implements the "App Settings" root node. The constructor gives it its single launch input, and
 * defineProperties registers the two app texts for archiving and the inspector. The coder methods
 * let the base class encode or decode first, then the registered properties. firstLaunchNode walks
 * from the launch input back to whatever node feeds it.
 */
#include "QBTAppPatchRootNode.h"

#include "QBTAppPatchTraits.h"
#include "TBNMutablePatch.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAppPatchRootNode, TBNNode)

QBTAppPatchRootNode::QBTAppPatchRootNode(const QString& name) : TBNNode(name)
{
    // The node's single input; this is the prime input that firstLaunchNode follows.
    _setInputs({TBNInput::create(QStringLiteral("app launch"))});
}

void QBTAppPatchRootNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTAppPatchRootNode;
    info.addProperty("appDisplayName", &T::appDisplayName, &T::setAppDisplayName)
        .archived("QBT::appDisplayName")
        .inspectable();
    // An archive without this key decodes to the empty text.
    info.addProperty("appShortCopyright", &T::appShortCopyright, &T::setAppShortCopyright)
        .archived("QBT::appShortCopyright")
        .whenMissing(QStringLiteral(""))
        .inspectable();
}

// Any link may be absent: no prime input, an unconnected input or an output without owner each
// give null.
TBNNode* QBTAppPatchRootNode::firstLaunchNode() const
{
    const TBNInputPtr launch = primeInput();
    const TBNOutputPtr output = launch ? launch->connectedOutput() : nullptr;
    return output ? output->owner() : nullptr;
}

QBTAppPatchTraits* QBTAppPatchRootNode::ownerAppPatch() const
{
    return dynamic_cast<QBTAppPatchTraits*>(owner());
}

// Base-class keys first, then the properties registered in defineProperties.
void QBTAppPatchRootNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTAppPatchRootNode::initWithCoder(ZWCoder& coder)
{
    // Short-circuits: no property is decoded when the base class fails.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
