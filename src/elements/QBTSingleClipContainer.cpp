/*
 * Keeps at most one element tied to the container. setClip is the one path for changing that
 * element: it retires a replaced element with willDeleteClip, flags the layout inputs as changed,
 * and adopts the new element with the document's tags. The "clip" property is set through setClip
 * too, and so is teardown (with none). Decoding then renames the element after the container, and
 * setName keeps the two names in step. The element is copied separately because the property is
 * marked not copied.
 */
#include "QBTSingleClipContainer.h"
#include "QBTLayoutInputs.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSingleClipContainer, QBTClipContainer)

QBTSingleClipContainer::QBTSingleClipContainer() = default;

QBTSingleClipContainer::~QBTSingleClipContainer()
{
    // An element whose back reference names another container (a damaged archive listed it in two) is
    // that container's to retire.
    if (m_clip && !m_clip->clipContainer())
        willDeleteClip(m_clip);
}

void QBTSingleClipContainer::defineProperties(ZWClassInfo& info)
{
    // Read through setClip, which also retires an element the container held; the copy holds a copy of
    // the element (copyObject).
    using S = QBTSingleClipContainer;
    info.addProperty("clip", &S::clip, &S::setClip).archived("QBT::clip", ZWArchiveOption::WhenSet).notCopied();
}

void QBTSingleClipContainer::initWithName(const QString& name, const ZWClassInfo* preferredClipClass,
                                          const ZWObjectPtr& plugin)
{
    // A null name falls back to "Item", while an empty but non-null name is kept as given. The
    // element, when one is made, gets the same chosen name.
    const QString containerName = name.isNull() ? QStringLiteral("Item") : name;
    QBTClipContainer::initWithName(containerName, preferredClipClass, plugin);
    // Without a preferred class the container starts with no element.
    if (preferredClipClass)
        setClip(makeClip(preferredClipClass, containerName, plugin));
}

void QBTSingleClipContainer::teardown()
{
    // The base's steps run first, then setClip(nullptr) retires the held element. m_clip is null
    // afterwards, so the destructor finds nothing left to retire.
    QBTClipContainer::teardown();
    setClip(nullptr);
}

void QBTSingleClipContainer::setClip(const QBTClipBaseElementPtr& element)
{
    // The tags are read before the old element is retired and are later handed to the new element
    // in adoptClip.
    ZWTagProviding* tags = document();
    // Comparing with the incoming pointer keeps a re-set of the same element from retiring it
    // while it is being stored again.
    if (m_clip && m_clip != element)
        willDeleteClip(m_clip);
    m_clip = element;
    // Layout inputs are flagged even when nothing changes, for example when the same element is
    // set again or none replaces none.
    QBTLayoutInputs::didChange();
    if (m_clip)
        adoptClip(m_clip, tags);
}

QList<QBTClipBaseElementPtr> QBTSingleClipContainer::clipsAndGaps() const
{
    if (!m_clip)
        return {};
    return {m_clip};
}

void QBTSingleClipContainer::setName(const QString& name)
{
    QBTClipContainer::setName(name);
    if (m_clip)
        m_clip->setName(name);
}

ZWObjectPtr QBTSingleClipContainer::copyObject() const
{
    // The base copy leaves the element out ("clip" is not copied), so it is set here on the copy.
    // If the copy is not a single container, it is returned without an element.
    const ZWObjectPtr copy = QBTClipContainer::copyObject();
    if (auto* container = dynamic_cast<QBTSingleClipContainer*>(copy.get()))
        container->setClip(m_clip ? std::dynamic_pointer_cast<QBTClipBaseElement>(m_clip->copyObject()) : nullptr);
    return copy;
}

void QBTSingleClipContainer::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSingleClipContainer::initWithCoder(ZWCoder& coder)
{
    // A failed base or property decode returns false before any renaming happens. A decoded
    // element arrives through setClip, so it has already been adopted here.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    if (m_clip)
        m_clip->setName(name());
    return true;
}
