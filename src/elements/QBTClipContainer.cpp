/*
 * Implements the element container: a property table for archiving and copying, owner tracking,
 * creation of elements by class and plug-in, flags pushed down to every element, the box-chain
 * check and copy naming. setOwner is the hub: it stores the weak owner, and ownerDidChangeTo moves
 * the elements' scene tags between documents and rebinds the notification token. That token's
 * callback, clipContainersWereModified, clears published-action targets whose elements have left
 * the screen. Class and plug-in are each kept resolved, or else as the unresolved string read from
 * an archive, so saving writes back what was read.
 */
#include "QBTClipContainer.h"

#include "QBTAppPatchTraits.h"
#include "QBTLayoutInputs.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragmentTraits.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"

#include <QSet>
#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTClipContainer, ZWObject)

namespace {
// A scripted plug-in, or none.
ZWObjectPtr scriptedPluginOrNone(const ZWObjectPtr& plugin)
{
    // Null, and any plug-in that is not a QBTScriptedPluginTraits, become null.
    return dynamic_cast<QBTScriptedPluginTraits*>(plugin.get()) ? plugin : nullptr;
}

bool isElementClass(const ZWClassInfo* info)
{
    // A class must exist, be creatable and derive from QBTClipBaseElement; the same test guards
    // element creation and the stored preferred class.
    return info && info->canCreate() && info->isSubclassOf(QBTClipBaseElement::staticClassInfo());
}
} // namespace

QBTClipContainer::QBTClipContainer() = default;
QBTClipContainer::~QBTClipContainer() = default;

void QBTClipContainer::defineProperties(ZWClassInfo& info)
{
    // Declared in the order of the archive, which reading follows too: the owner is set early, through
    // its setter, so the container observes its screen at once; the flags go through their setters so
    // that elements present take their hidden and locked state.
    using C = QBTClipContainer;
    info.addProperty("name", &C::name, &C::setName).archived("QBT::name");
    // Weak and not copied: a copy starts with no owner, so it observes no screen until it is
    // placed.
    info.addProperty("owner", &C::owner, &C::setOwner)
        .archived("QBT::owner", ZWArchiveOption::Conditional)
        .weak()
        .notCopied();
    info.addProperty("hiddenFromUIEditing", &C::isHiddenFromUIEditing, &C::setHiddenFromUIEditing)
        .archived("QBT::hidden");
    info.addProperty("protectedFromDelete", &C::isProtectedFromDelete, &C::setProtectedFromDelete)
        .archived("QBT::protectedFromDelete");
    info.addProperty("disabledFromElementListEditing", &C::isDisabledFromElementListEditing,
                     &C::setDisabledFromElementListEditing)
        .archived("QBT::disabledFromElementListEditing");
    info.addProperty("hiddenByUser", &C::isHiddenByUser, &C::setHiddenByUser).archived("QBT::hiddenByUser");
    info.addProperty("lockedByUser", &C::isLockedByUser, &C::setLockedByUser).archived("QBT::lockedByUser");
    info.addProperty("exportsAsInvisible", &C::exportsAsInvisible, &C::setExportsAsInvisible)
        .archived("QBT::exportsAsInvisible");
    // Class and plug-in are copied together by hand (_setClipClass), the names that could not be
    // resolved with them.
    info.addProperty("preferredClipClassName", &C::preferredClipClassName, &C::setPreferredClipClassName)
        .archived("QBT::clipClassName", nullptr, &C::decodeClipClassName, ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("pluginPackageIdentifier", &C::pluginPackageIdentifier, &C::setPluginPackageIdentifier)
        .archived("QBT::pluginPackageId", ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("isBoxContainer", &C::isBoxContainer, &C::setIsBoxContainer).archived("QBT::isBoxContainer");
    // Weak like the owner, and not copied, so a copy sits in no box.
    info.addProperty("containingBox", &C::containingBox, &C::setContainingBox)
        .archived("QBT::containingBox", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .notCopied();
    info.addProperty("containerIsExpandedInUI", &C::containerIsExpandedInUI, &C::setContainerIsExpandedInUI)
        .archived("QBT::containerIsExpandedInUI")
        .notCopied();
}

void QBTClipContainer::initWithName(const QString& name, const ZWClassInfo* preferredClipClass,
                                    const ZWObjectPtr& plugin)
{
    // The name is stored directly rather than through the virtual setName.
    m_name = name;
    _setClipClass(preferredClipClass, plugin);
}

void QBTClipContainer::teardown()
{
    setOwner(nullptr);
}

QList<QBTClipBaseElementPtr> QBTClipContainer::clips() const
{
    QList<QBTClipBaseElementPtr> elements;
    for (const QBTClipBaseElementPtr& entry : clipsAndGaps()) {
        if (entry)
            elements.append(entry);
    }
    return elements;
}

// --- owner, tags and observation

ZWTagProviding* QBTClipContainer::documentOf(const ZWObjectPtr& owner)
{
    // Owner to screen to project graph to document; any missing link yields null.
    const auto* fragment = dynamic_cast<QBTFragmentTraits*>(owner.get());
    const QBTAppPatchTraits* graph = fragment ? fragment->appPatch() : nullptr;
    return graph ? graph->document() : nullptr;
}

ZWTagProviding* QBTClipContainer::document() const
{
    // The weak owner is locked on each call, so an owner that is already gone gives no document.
    return documentOf(m_owner.lock());
}

QBTFragmentTraits* QBTClipContainer::ownerFragment() const
{
    return dynamic_cast<QBTFragmentTraits*>(m_owner.lock().get());
}

void QBTClipContainer::setOwner(const ZWObjectPtr& owner)
{
    // The previous owner is locked before the weak pointer is replaced, so ownerDidChangeTo can
    // still release tags to its document; if that owner is already destroyed, this yields null and
    // no release happens.
    const ZWObjectPtr previous = m_owner.lock();
    m_owner = owner;
    ownerDidChangeTo(owner, previous);
}

void QBTClipContainer::ownerDidChangeTo(const ZWObjectPtr& newOwner, const ZWObjectPtr& oldOwner)
{
    ZWTagProviding* oldDocument = documentOf(oldOwner);
    ZWTagProviding* newDocument = documentOf(newOwner);
    const QList<QBTClipBaseElementPtr> elements = clips();
    // Elements leaving a document give their tags back; within one document they keep them. A move to
    // a screen of another document gives them back too, so that the new document hands out fresh tags
    // that none of its elements holds.
    if (oldDocument && oldDocument != newDocument) {
        for (const QBTClipBaseElementPtr& element : elements) {
            element->releaseSceneTagsWithTagProvider(oldDocument);
            element->invalidateCaches();
        }
    }
    // When the document is unchanged, the release above is skipped but acquire still runs for
    // every element.
    if (newOwner && newDocument) {
        for (const QBTClipBaseElementPtr& element : elements)
            element->acquireSceneTagsWithTagProvider(newDocument);
    }
    // The previous token is dropped first, so at most one observation is held and a null owner
    // leaves none.
    m_ownerObservation.reset();
    if (newOwner) {
        // Only notifications posted by the new owner are observed.
        m_ownerObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(newOwner.get()),
            [this](const ZWNotification& notification) { clipContainersWereModified(notification); });
    }
}

void QBTClipContainer::clipContainersWereModified(const ZWNotification& notification)
{
    const QBTFragmentTraits* fragment = ownerFragment();
    // Without a screen as owner, nothing is checked.
    if (!fragment)
        return;
    static const QString method = ZW_METHOD_NAME;
    // Every touch sequence, then every triggered one, of every element; each published-action step whose
    // target's element the screen no longer holds (or that has no target) loses its target.
    const auto clearStaleTargets = [&](const QBTClipBaseElementPtr& element, const QBTInteractEventSequencePtr& sequence) {
        if (!sequence)
            return;
        for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
            // Null steps and steps with any other action are skipped.
            if (!step || step->eventAction() != QBTInteractEventActionElementAction)
                continue;
            // A missing target, a target that is not a QBTCustomInteractEventAction, or one whose
            // owner is not an element, all reach containsClip with a null element.
            const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(step->targetInProject());
            const ZWObjectPtr publisher = target ? target->owner() : nullptr;
            const auto* publisherElement = dynamic_cast<const QBTClipBaseElement*>(publisher.get());
            if (fragment->containsClip(publisherElement))
                continue;
            // The log uses the publisher's name while it still resolves to an element, else an
            // empty name.
            QBTLog(QStringLiteral("%s, '%@' -- clip %@: target '%@' has been deleted"), method, m_name,
                   element.get(), publisherElement ? publisherElement->name() : QString());
            step->setTargetInProject(nullptr);
        }
    };
    // The entries are walked directly, and gaps are skipped.
    for (const QBTClipBaseElementPtr& element : clipsAndGaps()) {
        if (!element)
            continue;
        for (const QBTInteractEventSequencePtr& sequence : element->touchInteractionEventSequences())
            clearStaleTargets(element, sequence);
        for (const QBTInteractEventSequencePtr& sequence : element->allTriggeredEventSequences())
            clearStaleTargets(element, sequence);
    }
}

// --- elements

void QBTClipContainer::willDeleteClip(const QBTClipBaseElementPtr& element)
{
    if (!element)
        return;
    // Order matters: the element is told first, while it still has its container and tags; then
    // its tags go to the current document (null when unowned); the container link is cut last.
    element->willBeDeleted();
    element->releaseSceneTagsWithTagProvider(document());
    element->setClipContainer(nullptr);
}

void QBTClipContainer::adoptClip(const QBTClipBaseElementPtr& element, ZWTagProviding* document)
{
    // shared_from_this needs the container to be held by a shared_ptr already, which create<T>
    // ensures.
    element->setClipContainer(shared_from_this());
    element->acquireSceneTagsWithTagProvider(document);
}

QBTClipBaseElementPtr QBTClipContainer::makeClip(const ZWClassInfo* clipClass, const QString& name,
                                                 const ZWObjectPtr& plugin)
{
    // Missing, non-creatable or non-element classes give null before anything is created.
    if (!isElementClass(clipClass))
        return nullptr;
    // Null if create produced something that is not an element.
    const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(clipClass->create());
    if (!element)
        return nullptr;
    // With a plug-in, an element that supports QBTPluginClipInitializing is initialised through it
    // and discarded if that fails. Otherwise, or without a plug-in, plain initWithName is used and
    // any plug-in is ignored.
    if (plugin) {
        auto* pluginElement = dynamic_cast<QBTPluginClipInitializing*>(element.get());
        if (pluginElement)
            return pluginElement->initWithNameAndPlugin(name, plugin) ? element : nullptr;
    }
    element->initWithName(name);
    return element;
}

QBTClipBaseElementPtr QBTClipContainer::makeClipOfClassNamed(const QString& className, const QString& name)
{
    // An unregistered name gives a null class, which makeClip rejects.
    return makeClip(ZWClassRegistry::shared().classNamed(className), name, nullptr);
}

// --- flags

void QBTClipContainer::setName(const QString& name)
{
    m_name = name;
}

void QBTClipContainer::setHiddenByUser(bool value)
{
    m_hiddenByUser = value;
    // Layout inputs are notified only for this flag, not for exportsAsInvisible.
    QBTLayoutInputs::didChange();
    applyHiddenStateToClips();
}

void QBTClipContainer::setExportsAsInvisible(bool value)
{
    m_exportsAsInvisible = value;
    applyHiddenStateToClips();
}

void QBTClipContainer::applyHiddenStateToClips()
{
    // The flags combine: with hiddenByUser false and exportsAsInvisible true every element is
    // still hidden, and clearing one flag leaves the elements hidden while the other is set.
    for (const QBTClipBaseElementPtr& element : clips())
        element->setHidden(m_hiddenByUser || m_exportsAsInvisible);
}

void QBTClipContainer::setLockedByUser(bool value)
{
    m_lockedByUser = value;
    for (const QBTClipBaseElementPtr& element : clips())
        element->setLocked(value);
}

void QBTClipContainer::setContainingBox(const QBTClipContainerPtr& box)
{
    // Walks up from the proposed box; meeting this container means the boxes would hold each
    // other. depth counts the boxes seen, so with kMaximumBoxDepth at 1000 the 1001st box in the
    // chain is refused. A null box skips the loop and clears the box.
    int depth = 0;
    for (QBTClipContainerPtr outer = box; outer; outer = outer->containingBox()) {
        if (outer.get() == this || ++depth > kMaximumBoxDepth) {
            ZWLog(QStringLiteral("** %s: %@ cannot be the box of '%@': the boxes would hold each other or nest too deep"),
                  ZW_METHOD_NAME, box, m_name);
            // On refusal the previous box stays.
            return;
        }
    }
    m_containingBox = box;
}

// --- class and plug-in

QString QBTClipContainer::preferredClipClassName() const
{
    // The resolved class wins; otherwise the unresolved name is returned, which is empty when none
    // was read.
    return m_preferredClipClass ? m_preferredClipClass->name() : m_unresolvedClipClassName;
}

void QBTClipContainer::setPreferredClipClassName(const QString& className)
{
    // An empty name skips the registry and is not logged; a registered class that is not an
    // element class is treated like an unknown one.
    const ZWClassInfo* info = className.isEmpty() ? nullptr : ZWClassRegistry::shared().classNamed(className);
    if (!isElementClass(info))
        info = nullptr;
    m_preferredClipClass = info;
    // An unknown name such as FooClip leaves no class, keeps the text and logs a warning.
    m_unresolvedClipClassName = info ? QString() : className;
    if (!info && !className.isEmpty())
        ZWLog(QStringLiteral("** warning: could not load class for %@, coded as: '%@'"), this, className);
}

void QBTClipContainer::decodeClipClassName(ZWCoder& coder, const QString& key)
{
    // Only text counts as a class name; a missing key leaves no preferred class.
    setPreferredClipClassName(coder.decodeCheckedString(key));
}

QString QBTClipContainer::pluginPackageIdentifier() const
{
    // Only a scripted plug-in reports an identifier; otherwise the unresolved identifier is
    // returned.
    if (const auto* scripted = dynamic_cast<const QBTScriptedPluginTraits*>(m_plugin.get()))
        return scripted->packageIdentifier();
    return m_unresolvedPluginPackageIdentifier;
}

void QBTClipContainer::setPluginPackageIdentifier(const QString& identifier)
{
    const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
    // An empty identifier, no registry, or a plug-in that is missing or not scripted all leave no
    // plug-in; a non-empty identifier is then kept as unresolved text.
    m_plugin = identifier.isEmpty() || !registry
                   ? nullptr
                   : scriptedPluginOrNone(registry->pluginWithPackageIdentifier(identifier));
    m_unresolvedPluginPackageIdentifier = m_plugin ? QString() : identifier;
}

void QBTClipContainer::_setClipClass(const ZWClassInfo* clipClass, const ZWObjectPtr& plugin)
{
    // Both unresolved strings are cleared, so the given class and plug-in replace whatever an
    // archive named, even when they are null.
    m_preferredClipClass = isElementClass(clipClass) ? clipClass : nullptr;
    m_unresolvedClipClassName.clear();
    m_plugin = scriptedPluginOrNone(plugin);
    m_unresolvedPluginPackageIdentifier.clear();
}

// --- names of copies

QString QBTClipContainer::incrementedNameForCopyOfName(const QString& name, const QBTFragmentTraits* fragment)
{
    // Item 12: the last space is at 4 and the tail 12 is all digits, so the base becomes Item,
    // then Item copy. A space at index 0 is ignored, and an empty tail counts as all digits, so
    // "Photo " becomes Photo copy. "Photo copy 2" drops the 2 and keeps Photo copy.
    QString base = name;
    const qsizetype space = base.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const QStringView tail = QStringView(base).mid(space + 1);
        if (std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); }))
            base.truncate(space);
    }
    if (!base.endsWith(QLatin1String(" copy")))
        base += QLatin1String(" copy");
    // Without a fragment no names are taken, so the base is returned.
    const QStringList names = fragment ? fragment->clipContainerNames() : QStringList();
    const QSet<QString> taken(names.begin(), names.end());
    if (!taken.contains(base))
        return base;
    // Numbering starts at 2: if Photo copy and Photo copy 2 are taken, Photo copy 3 is returned;
    // the set of names is finite, so the loop ends.
    for (qint64 number = 2;; ++number) {
        const QString candidate = ZWFormat(QStringLiteral("%@ %ld"), base, number);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// --- description, copy, archive

QString QBTClipContainer::description() const
{
    // The duration comes from the virtual durationInClipPoints, which is 0 in the base.
    return ZWFormat(QStringLiteral("<%@: %p -- '%@', duration %ld"), className(), static_cast<const void*>(this), m_name,
                    durationInClipPoints());
}

ZWObjectPtr QBTClipContainer::copyObject() const
{
    // Class and plug-in are marked notCopied, so they are set here by hand; the unresolved strings
    // are copied after _setClipClass because it clears them.
    const ZWObjectPtr copy = copyWithProperties();
    if (auto* container = dynamic_cast<QBTClipContainer*>(copy.get())) {
        container->_setClipClass(m_preferredClipClass, m_plugin);
        container->m_unresolvedClipClassName = m_unresolvedClipClassName;
        container->m_unresolvedPluginPackageIdentifier = m_unresolvedPluginPackageIdentifier;
    }
    return copy;
}

void QBTClipContainer::encodeWithCoder(ZWCoder& coder) const
{
    // The superclass goes first, then this class's table; decoding follows the same order and
    // stops at the first failure.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTClipContainer::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
