/*
 * Keeps the members of a map section and the archived properties they rest on. The property table
 * in defineProperties drives both encodeWithCoder and initWithCoder through encodeProperties and
 * decodeProperties, so a property added there is archived without touching either method. The
 * member list is decoded through decodeMembers, which also records whether the archive had a list
 * at all; addProjectNode relies on that flag and on the app patch to decide what it admits. The
 * thumbnail is taken from the first member that is a QBTSequenceFragment and cached on that
 * screen.
 */
#include "QBTProjectMapSection.h"

#include "QBTAppPatch.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTSequenceFragment.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTProjectMapSection, TBNNode)

QBTProjectMapSection::QBTProjectMapSection(const QString& name, QBTAppPatch* appPatch)
    : TBNNode(name), m_appPatch(appPatch)
{
    m_allNodes.reserve(32);
    _setOutputs({TBNOutput::create(QStringLiteral("link to this section"))});
}

QBTProjectMapSection::~QBTProjectMapSection()
{
    // Inputs are cleared of their owner so that none keeps pointing at the section being
    // destroyed.
    for (const TBNInputPtr& input : inputs())
        input->setOwner(nullptr);
}

void QBTProjectMapSection::defineProperties(ZWClassInfo& info)
{
    using T = QBTProjectMapSection;
    // The app patch is archived only as a weak, conditional reference and only when set; it is
    // reached through appPatchObject and setAppPatchObject, which turn the raw pointer into an
    // object pointer and back.
    info.addProperty("appPatch", &T::appPatchObject, &T::setAppPatchObject)
        .archived("QBT::appPatch", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .notCopied();
    // Decoded by decodeMembers rather than the default decoding, so that a missing key can be told
    // apart from an empty list.
    info.addProperty("allNodes", &T::allNodes, &T::setAllNodes)
        .archived("QBT::nodes", nullptr, &T::decodeMembers)
        .notCopied();
    // The node's name by key, as the section inspector's undo sets it back; archived by the node itself.
    info.addProperty("name", &TBNNode::name, &TBNNode::setName).notCopied();
    info.addProperty("userNote", &T::userNote, &T::setUserNote)
        .archived("QBT::userNote", ZWArchiveOption::NullAsEmpty);
    info.addProperty("firstLaunchNode", &T::firstLaunchNode, &T::setFirstLaunchNode)
        .archived("QBT::firstLaunchNode", ZWArchiveOption::WhenSet)
        .notCopied();
}

ZWObjectPtr QBTProjectMapSection::appPatchObject() const
{
    // lock() answers null when the patch is not held by a shared pointer, so the property then
    // reads as unset.
    return m_appPatch ? m_appPatch->weak_from_this().lock() : nullptr;
}

void QBTProjectMapSection::setAppPatchObject(const ZWObjectPtr& object)
{
    // Any object that is not a QBTAppPatch, or null, leaves the section without a patch, and
    // addProjectNode then ignores every node.
    m_appPatch = dynamic_cast<QBTAppPatch*>(object.get());
}

void QBTProjectMapSection::decodeMembers(ZWCoder& coder, const QString& key)
{
    // Without the key the section has no member list at all, and adding members has no effect.
    m_hasMemberList = coder.containsValueForKey(key);
    m_allNodes = coder.decodeObjectList<TBNNode>(key);
}

bool QBTProjectMapSection::containsNode(const TBNNode* node) const
{
    for (const TBNNodePtr& member : m_allNodes) {
        if (member.get() == node)
            return true;
    }
    return false;
}

void QBTProjectMapSection::addProjectNode(const TBNNodePtr& node)
{
    // For example, a node that is already a member, or any node while the section was decoded
    // without QBT::nodes, returns here unchanged.
    if (!node || node.get() == this || !m_hasMemberList || !m_appPatch || !m_appPatch->containsNode(node.get()) || containsNode(node.get()))
        return;
    m_allNodes.append(node);
}

void QBTProjectMapSection::removeProjectNode(const TBNNodePtr& node)
{
    // removeOne drops only the first entry holding this pointer.
    m_allNodes.removeOne(node);
}

QImage QBTProjectMapSection::renderThumbnailImage() const
{
    for (const TBNNodePtr& member : m_allNodes) {
        auto* screen = dynamic_cast<QBTSequenceFragment*>(member.get());
        if (!screen)
            continue;
        if (!screen->thumbnailImage().isNull())
            return screen->thumbnailImage();
        // The render uses the screen's default format and thumbnail size; the result is stored on
        // the screen, so the next call returns it from the check above unless it came out null.
        QBTFragmentPreviewRenderer renderer;
        const QImage image =
            renderer.renderImageForFragment(screen, screen->defaultScreenFormat(), screen->thumbnailDefaultSize())
                .representation;
        screen->setThumbnailImage(image);
        return image;
    }
    return QImage();
}

QList<QVariantMap> QBTProjectMapSection::referencesToProjectNode(const TBNNode& node) const
{
    // The keys name the two properties that clearReferencesToProjectNode below clears.
    return QBTReferencesToProjectNodeUnderKeys(*this, {QStringLiteral("allNodes"), QStringLiteral("firstLaunchNode")},
                                               node);
}

void QBTProjectMapSection::clearReferencesToProjectNode(const TBNNode& node)
{
    // Removes every entry for the node, not just the first as removeProjectNode does.
    m_allNodes.removeIf([&node](const TBNNodePtr& member) { return member.get() == &node; });
    if (m_firstLaunchNode.get() == &node)
        m_firstLaunchNode.reset();
}

void QBTProjectMapSection::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTProjectMapSection::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // A section never holds itself (a damaged archive could say so, and the section would keep itself).
    m_allNodes.removeIf([this](const TBNNodePtr& member) { return member.get() == this; });
    if (m_firstLaunchNode.get() == this)
        m_firstLaunchNode.reset();
    return true;
}
