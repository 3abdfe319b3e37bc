/*
 * Keeps a named, ordered list of shared containers and a layout-flow flag, which defineProperties
 * exposes to the property system for archiving and copying. Each edit of the list or the flag
 * replaces the stored value and then calls QBTLayoutInputs::didChange, so layout sees it; setName
 * does not call it. Decoding restores the properties and then drops repeated containers.
 */
#include "QBTClipContainerGroup.h"

#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTClipContainerGroup, ZWObject)

QBTClipContainerGroup::QBTClipContainerGroup() = default;
QBTClipContainerGroup::~QBTClipContainerGroup() = default;

void QBTClipContainerGroup::defineProperties(ZWClassInfo& info)
{
    using G = QBTClipContainerGroup;
    info.addProperty("name", &G::name, &G::setName).archived("QBT::name", ZWArchiveOption::WhenSet);
    info.addProperty("contents", &G::contents, &G::setContents)
        .archived("QBT::contents", ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("placesClipsInLayoutFlow", &G::placesClipsInLayoutFlow, &G::setPlacesClipsInLayoutFlow)
        .archived("QBT::placesClipsInLayoutFlow");
}

QList<QBTClipContainerPtr> QBTClipContainerGroup::contentsExcludingHiddenFromUIEditing() const
{
    QList<QBTClipContainerPtr> visible;
    // Keeps the group's order; a group whose containers are all hidden gives an empty list.
    for (const QBTClipContainerPtr& container : m_contents) {
        if (!container->isHiddenFromUIEditing())
            visible.append(container);
    }
    return visible;
}

void QBTClipContainerGroup::insertClipContainer(const QBTClipContainerPtr& container, qint64 index)
{
    if (!container || m_contents.contains(container))
        return;
    // An index equal to the count appends: a group of 3 accepts 0 to 3 and refuses 4.
    if (index < 0 || index > m_contents.size()) {
        ZWLog(QStringLiteral("** %s: index %ld is outside 0 … %ld; %@ is not inserted into '%@'"), ZW_METHOD_NAME,
              index, qint64(m_contents.size()), container, m_name);
        return;
    }
    // Edits a copy and assigns it whole, so m_contents changes in one assignment before didChange
    // runs.
    QList<QBTClipContainerPtr> contents = m_contents;
    if (contents.isEmpty())
        contents.reserve(20);
    contents.insert(index, container);
    m_contents = contents;
    QBTLayoutInputs::didChange();
}

void QBTClipContainerGroup::removeClipContainer(const QBTClipContainerPtr& container)
{
    if (!container || !m_contents.contains(container))
        return;
    QList<QBTClipContainerPtr> contents = m_contents;
    // Insertion refuses duplicates, so removeAll takes out the single entry.
    contents.removeAll(container);
    m_contents = contents;
    QBTLayoutInputs::didChange();
}

void QBTClipContainerGroup::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTClipContainerGroup::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // A damaged archive may list a container twice; the group holds each once, as inserting does.
    QList<QBTClipContainerPtr> unique;
    for (const QBTClipContainerPtr& container : std::as_const(m_contents)) {
        if (unique.contains(container)) {
            ZWLog(QStringLiteral("** %s: %@ is listed more than once in '%@'; kept once"), ZW_METHOD_NAME, container,
                  m_name);
            continue;
        }
        unique.append(container);
    }
    m_contents = unique;
    // Runs after the deduplicated list is in place, so layout reads the list without repeats.
    QBTLayoutInputs::didChange();
    return true;
}
