#pragma once

#include "QBTClipBaseElement.h"
#include "QBTClipContainerTraits.h"
#include "ZWNotificationToken.h"
#include "ZWObject.h"

#include <QList>
#include <QString>
#include <memory>

class QBTClipContainer;
class QBTFragmentTraits;
class ZWNotification;
class ZWTagProviding;
using QBTClipContainerPtr = std::shared_ptr<QBTClipContainer>;

// A container of elements on a screen: the unit that the element list shows, hides, locks, protects,
// renames, boxes and copies. Screens never hold elements directly; they hold groups of containers.
// The base holds no elements itself; the single container (one element) and the track (elements and
// gaps across the pages of a multi-page screen) supply them.
//
// Ownership. A container owns its elements and points each back to itself through the element's
// clipContainer (which the element keeps weakly). Its owner (the screen) and its containing box are
// not kept alive. While it has an owner it observes the screen's container changes.
//
// Scene tags. Elements take their tags from the document of the owner's project graph when they join
// and give them back when they leave; a container moved to a screen of another document gives its
// elements' tags back to the old document and takes new ones from the new, so no document ever holds
// two elements with one tag.
//
// Make new containers with create<T>(…) (what a plain initialiser made: the subclasses' default
// elements come into being there); decoding and copying start from a constructed object and replace
// the elements anyway.
//
// Main thread only.
class QBTClipContainer : public ZWObject, public QBTClipContainerTraits {
    ZW_OBJECT(QBTClipContainer, ZWObject)
public:
    QBTClipContainer();
    ~QBTClipContainer() override;
    static void defineProperties(ZWClassInfo& info);

    template <class T = QBTClipContainer>
    static std::shared_ptr<T> create(const QString& name = QString(), const ZWClassInfo* preferredClipClass = nullptr,
                                     const ZWObjectPtr& plugin = nullptr)
    {
        auto container = std::make_shared<T>();
        container->initWithName(name, preferredClipClass, plugin);
        return container;
    }
    // Stores the name, the preferred element class and the plug-in (a scripted plug-in, else none).
    // Subclasses make their default elements here.
    virtual void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin);

    // The release steps, called by whoever removes the container for good: the owner becomes none (the
    // elements give their tags back and the screen is no longer observed); subclasses then retire their
    // elements.
    virtual void teardown();

    // --- elements (the base has none)
    // The entries: elements and, in tracks, gaps (null entries).
    virtual QList<QBTClipBaseElementPtr> clipsAndGaps() const { return {}; }
    // The elements, without gaps.
    QList<QBTClipBaseElementPtr> clips() const;
    virtual QBTClipBaseElementPtr firstActualClip() const { return nullptr; }
    virtual qint64 durationInClipPoints() const { return 0; }
    // Prepares an element for leaving the container: it is told willBeDeleted, gives its scene tags back
    // to the document and loses its container. None is ignored.
    void willDeleteClip(const QBTClipBaseElementPtr& element);

    // --- owner and observation
    ZWObjectPtr owner() const { return m_owner.lock(); }
    // Stores the owner, then ownerDidChangeTo with the new and the previous one.
    virtual void setOwner(const ZWObjectPtr& owner);
    // The owner as a screen, or none.
    QBTFragmentTraits* ownerFragment() const override;
    // The scene-tag provider: the document of the owner's project graph, or none.
    ZWTagProviding* document() const;
    // The screen's containers changed: every published-action step of the elements whose target's
    // element is no longer on the screen loses its target, with a log line.
    virtual void clipContainersWereModified(const ZWNotification& notification);

    // A container name for a copy that no container of the screen uses yet: "Photo" → "Photo copy" →
    // "Photo copy 2"; a trailing number after a space is dropped first ("Item 12" → "Item copy").
    static QString incrementedNameForCopyOfName(const QString& name, const QBTFragmentTraits* fragment);

    // --- fields
    QString name() const { return m_name; }
    virtual void setName(const QString& name);
    const ZWClassInfo* preferredClipClass() const { return m_preferredClipClass; }
    // The stored class name: the class's, or the name read from an archive that named no element class
    // this program has (kept, so that saving writes it back).
    QString preferredClipClassName() const;
    // Resolves the name through the class registry: an element class becomes the preferred class;
    // any other name is logged and kept as the stored name, with no preferred class.
    void setPreferredClipClassName(const QString& className);
    ZWObjectPtr plugin() const { return m_plugin; }
    // The plug-in's package identifier, or the identifier read from an archive whose plug-in is not
    // installed (kept and written back).
    QString pluginPackageIdentifier() const;
    // Looks the plug-in up in the registry; only a scripted plug-in is kept.
    void setPluginPackageIdentifier(const QString& identifier);
    // Replaces the preferred class and the plug-in (a scripted plug-in, else none).
    void _setClipClass(const ZWClassInfo* clipClass, const ZWObjectPtr& plugin);
    bool isProtectedFromDelete() const { return m_protectedFromDelete; }
    void setProtectedFromDelete(bool value) { m_protectedFromDelete = value; }
    bool isHiddenFromUIEditing() const { return m_hiddenFromUIEditing; }
    void setHiddenFromUIEditing(bool value) { m_hiddenFromUIEditing = value; }
    bool isDisabledFromElementListEditing() const { return m_disabledFromElementListEditing; }
    void setDisabledFromElementListEditing(bool value) { m_disabledFromElementListEditing = value; }
    bool isLockedByUser() const { return m_lockedByUser; }
    // Every element is locked or unlocked with it.
    void setLockedByUser(bool value);
    bool isHiddenByUser() const override { return m_hiddenByUser; }
    // Each hides every element exactly when hiddenByUser or exportsAsInvisible is set.
    void setHiddenByUser(bool value);
    bool exportsAsInvisible() const override { return m_exportsAsInvisible; }
    void setExportsAsInvisible(bool value);
    bool isBoxContainer() const { return m_isBoxContainer; }
    void setIsBoxContainer(bool value) { m_isBoxContainer = value; }
    QBTClipContainerPtr containingBox() const { return m_containingBox.lock(); }
    // A box that is this container or holds it, directly or through its own boxes, is refused with a log
    // line (as is a chain of boxes deeper than kMaximumBoxDepth): walkers of the boxes must end.
    void setContainingBox(const QBTClipContainerPtr& box);
    static constexpr int kMaximumBoxDepth = 1000;
    bool containerIsExpandedInUI() const { return m_containerIsExpandedInUI; }
    void setContainerIsExpandedInUI(bool value) { m_containerIsExpandedInUI = value; }

    // "<Class: 0x… -- 'name', duration N".
    QString description() const override;
    // A new container of the class (no default element), with name, flags, class and plug-in.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    virtual void ownerDidChangeTo(const ZWObjectPtr& newOwner, const ZWObjectPtr& oldOwner);
    // Sets a new element's container to this one and lets it take scene tags from the document.
    void adoptClip(const QBTClipBaseElementPtr& element, ZWTagProviding* document);
    // A new element of the class named `name`, made through the plug-in when one is given; none when the
    // class is missing or not an element class.
    static QBTClipBaseElementPtr makeClip(const ZWClassInfo* clipClass, const QString& name, const ZWObjectPtr& plugin);
    // An element made by class name through the class registry, or none while the class is not registered.
    static QBTClipBaseElementPtr makeClipOfClassNamed(const QString& className, const QString& name);
    // The track owner's interface and the like reach the owner through this.
    template <class T> T* ownerAs() const { return dynamic_cast<T*>(m_owner.lock().get()); }

private:
    void applyHiddenStateToClips();
    void decodeClipClassName(ZWCoder& coder, const QString& key);
    static ZWTagProviding* documentOf(const ZWObjectPtr& owner);

    QString m_name;
    std::weak_ptr<ZWObject> m_owner;
    bool m_hiddenFromUIEditing = false;
    bool m_protectedFromDelete = false;
    bool m_disabledFromElementListEditing = false;
    bool m_hiddenByUser = false;
    bool m_lockedByUser = false;
    bool m_exportsAsInvisible = false;
    const ZWClassInfo* m_preferredClipClass = nullptr;
    QString m_unresolvedClipClassName;
    ZWObjectPtr m_plugin;
    QString m_unresolvedPluginPackageIdentifier;
    bool m_isBoxContainer = false;
    std::weak_ptr<QBTClipContainer> m_containingBox;
    bool m_containerIsExpandedInUI = false;

    ZWNotificationToken m_ownerObservation;
};
