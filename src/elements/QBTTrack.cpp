/*
 * Keeps one ordered list of elements and null gaps, and finds pages by summing lengths from the
 * front: an element counts its durationInClipPoints, a gap counts 1. Each edit changes the list
 * and then calls tellOwnerContentsDidChange. Elements join through adoptClip and are retired
 * through willDeleteClip; letClipGo only releases them, so restoreClipsAndGaps can take them back.
 * Archives read the list through decodeClips, and copies rebuild it through _setClipsAndGaps.
 */
#include "QBTTrack.h"

#include "QBTTrackOwnerTraits.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <limits>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTrack, QBTClipContainer)

namespace {
const qint64 kNotFound = std::numeric_limits<qint64>::max();
} // namespace

QBTTrack::QBTTrack()
{
    m_clips.reserve(30);
}

QBTTrack::~QBTTrack() = default;

void QBTTrack::defineProperties(ZWClassInfo& info)
{
    // Always written, gaps as the null marker. Read by hand: only elements and gaps count, an element
    // listed twice is kept once. The copy holds copies (copyObject).
    using T = QBTTrack;
    info.addProperty("clips", &T::clipsAndGapsWithNullMarkers)
        .archived("QBT::clips", nullptr, &T::decodeClips)
        .notCopied();
}

void QBTTrack::initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin)
{
    // The list is cleared after the base runs, so the track holds at most the element makeClip
    // gives, or nothing when it gives none.
    QBTClipContainer::initWithName(name, preferredClipClass, plugin);
    m_clips.clear();
    if (const QBTClipBaseElementPtr element = makeClip(preferredClipClass, name, plugin)) {
        m_clips.append(element);
        element->setClipContainer(shared_from_this());
    }
}

void QBTTrack::teardown()
{
    QBTClipContainer::teardown();
    for (const QBTClipBaseElementPtr& element : std::as_const(m_clips)) {
        if (element)
            willDeleteClip(element);
    }
    m_clips.clear();
}

QVariantList QBTTrack::clipsAndGapsWithNullMarkers() const
{
    QVariantList entries;
    entries.reserve(m_clips.size());
    // A gap becomes the null marker rather than being dropped, so every entry keeps its index.
    for (const QBTClipBaseElementPtr& entry : std::as_const(m_clips))
        entries.append(entry ? ZWVariant(entry) : ZWNullValue());
    return entries;
}

// --- length and lookup

void QBTTrack::trimEmptyNullsAtEndOfClipList() const
{
    // Example: [A, gap, gap] becomes [A]. A list made only of gaps is emptied completely, which is
    // why durationInClipPoints calls this only for more than one entry.
    while (!m_clips.isEmpty() && !m_clips.last())
        m_clips.removeLast();
}

qint64 QBTTrack::durationInClipPoints() const
{
    if (m_clips.size() > 1)
        trimEmptyNullsAtEndOfClipList();
    qint64 duration = 0;
    for (const QBTClipBaseElementPtr& entry : std::as_const(m_clips))
        duration += entry ? entry->durationInClipPoints() : 1;
    return duration;
}

qint64 QBTTrack::numberOfActualClips() const
{
    return std::count_if(m_clips.begin(), m_clips.end(), [](const QBTClipBaseElementPtr& e) { return bool(e); });
}

QBTClipBaseElementPtr QBTTrack::firstActualClip() const
{
    for (const QBTClipBaseElementPtr& entry : std::as_const(m_clips)) {
        if (entry)
            return entry;
    }
    return nullptr;
}

QBTClipBaseElementPtr QBTTrack::clipInEffectAtSequencePosition(qint64 position, qint64* startingPosition) const
{
    if (position < 0 || position == kNotFound)
        return nullptr;
    // The first element's length is set to the owner's page count on each call, even through this
    // const method. That element then answers any position, past the end too; without an element,
    // the scan below runs.
    if (const auto* owner = ownerAs<QBTTrackOwnerTraits>(); owner && owner->makesAutoexpandingSequenceFromDataSheet()) {
        if (const QBTClipBaseElementPtr first = firstActualClip()) {
            first->setDurationInClipPoints(owner->durationInClipPoints());
            if (startingPosition)
                *startingPosition = 0;
            return first;
        }
    }
    qint64 end = 0;
    // Example with [A of 3, gap, B of 2]: position 3 lands on the gap (end 4 > 3) and gives none;
    // position 4 gives B, starting at 6 − 2 = 4. On a gap or a miss, *startingPosition is not
    // written.
    for (const QBTClipBaseElementPtr& entry : std::as_const(m_clips)) {
        const qint64 length = entry ? entry->durationInClipPoints() : 1;
        end += length;
        if (end > position) {
            if (entry && startingPosition)
                *startingPosition = end - length;
            return entry;
        }
    }
    return nullptr;
}

// --- editing

void QBTTrack::tellOwnerContentsDidChange()
{
    if (auto* owner = ownerAs<QBTTrackOwnerTraits>())
        owner->trackContentsDidChange(*this);
}

void QBTTrack::addClip(const QBTClipBaseElementPtr& element)
{
    if (!element || m_clips.contains(element))
        return;
    // No trailing gaps are trimmed, so they stay in front of the new element.
    ZWTagProviding* tags = document();
    m_clips.append(element);
    adoptClip(element, tags);
    tellOwnerContentsDidChange();
}

void QBTTrack::rippleDeleteClip(const QBTClipBaseElementPtr& element)
{
    const qsizetype index = element ? m_clips.indexOf(element) : -1;
    if (index < 0)
        return;
    // Retired before removal; later entries move up by the element's full length.
    willDeleteClip(element);
    m_clips.removeAt(index);
    tellOwnerContentsDidChange();
}

void QBTTrack::liftDeleteClip(const QBTClipBaseElementPtr& element)
{
    const qsizetype index = element ? m_clips.indexOf(element) : -1;
    if (index < 0)
        return;
    willDeleteClip(element);
    // The index stays: a 3-page element becomes a 1-page gap, so later entries move up by 2.
    m_clips[index] = nullptr;
    tellOwnerContentsDidChange();
}

void QBTTrack::deleteClipAtSequencePosition(qint64 position)
{
    qint64 end = 0;
    // Example with [A of 3, gap, B of 2]: position 1 shortens A to 2, position 3 removes the gap,
    // and position 9 changes nothing. A negative position hits the first entry, whose end is at
    // least 1.
    for (qsizetype index = 0; index < m_clips.size(); ++index) {
        const QBTClipBaseElementPtr entry = m_clips[index];
        end += entry ? entry->durationInClipPoints() : 1;
        if (end <= position)
            continue;
        if (entry && entry->durationInClipPoints() > 1) {
            entry->setDurationInClipPoints(entry->durationInClipPoints() - 1);
        } else {
            if (entry)
                willDeleteClip(entry);
            m_clips.removeAt(index);
        }
        break;
    }
    tellOwnerContentsDidChange();
}

void QBTTrack::letClipGo(const QBTClipBaseElementPtr& element)
{
    if (!element)
        return;
    element->releaseSceneTagsWithTagProvider(document());
    element->setClipContainer(nullptr);
}

void QBTTrack::truncateToDuration(qint64 pages)
{
    if (pages < 1)
        return;
    qint64 start = 0;
    qsizetype kept = 0;
    bool changed = false;
    // Example with [A of 3, gap, B of 2]: 4 pages keeps A and the gap and lets B go; 2 pages cuts
    // A to 2 and lets the gap and B go.
    for (; kept < m_clips.size() && start < pages; ++kept) {
        const QBTClipBaseElementPtr& entry = m_clips[kept];
        const qint64 length = entry ? entry->durationInClipPoints() : 1;
        if (entry && start + length > pages) {
            entry->setDurationInClipPoints(pages - start);
            changed = true;
        }
        start += length;
    }
    if (kept < m_clips.size()) {
        for (qsizetype i = kept; i < m_clips.size(); ++i)
            letClipGo(m_clips[i]);
        m_clips.resize(kept);
        changed = true;
    }
    if (changed)
        tellOwnerContentsDidChange();
}

void QBTTrack::restoreClipsAndGaps(const QList<QBTClipBaseElementPtr>& entries)
{
    // Both passes compare against the old list, so it is replaced only after them; an element in
    // both lists is neither released nor adopted again.
    for (const QBTClipBaseElementPtr& entry : std::as_const(m_clips)) {
        if (entry && !entries.contains(entry))
            letClipGo(entry);
    }
    ZWTagProviding* tags = document();
    for (const QBTClipBaseElementPtr& entry : entries) {
        if (entry && !m_clips.contains(entry))
            adoptClip(entry, tags);
    }
    m_clips = entries;
    tellOwnerContentsDidChange();
}

void QBTTrack::insertClipWithPrecedingNullsAsNeeded(const QBTClipBaseElementPtr& element, qint64 index)
{
    // Example: size 2 and index 4 append two gaps, then insert at 4.
    while (m_clips.size() < index)
        m_clips.append(nullptr);
    m_clips.insert(index, element);
}

void QBTTrack::moveClip(const QBTClipBaseElementPtr& element, qint64 index)
{
    const qsizetype current = element ? m_clips.indexOf(element) : -1;
    if (current < 0)
        return;
    if (index < 0) {
        ZWLog(QStringLiteral("** %s: invalid index %ld for %@ in '%@'"), ZW_METHOD_NAME, index, element, name());
        return;
    }
    // Its own strong reference, since `element` may be the very entry that removeAt destroys.
    const QBTClipBaseElementPtr kept = element;
    m_clips.removeAt(current);
    // Example: moving A of [A, B, gap] to 2 leaves [B], pads to [B, gap] and gives [B, gap, A].
    trimEmptyNullsAtEndOfClipList();
    insertClipWithPrecedingNullsAsNeeded(kept, index);
    tellOwnerContentsDidChange();
}

void QBTTrack::moveClipAfter(const QBTClipBaseElementPtr& element, const QBTClipBaseElementPtr& reference)
{
    if (!element || !m_clips.contains(element))
        return;
    // A reference not in the track gives -1 + 1 = 0, the front.
    const qint64 index = reference ? m_clips.indexOf(reference) + 1 : 0;
    moveClip(element, index);
}

void QBTTrack::clipTemporalPropertiesDidChange(QBTClipBaseElement& element)
{
    tellOwnerContentsDidChange();
}

void QBTTrack::setName(const QString& name)
{
    QBTClipContainer::setName(name);
    for (const QBTClipBaseElementPtr& element : std::as_const(m_clips)) {
        if (element)
            element->setName(name);
    }
}

void QBTTrack::_setClipsAndGaps(const QList<QBTClipBaseElementPtr>& entries)
{
    QList<QBTClipBaseElementPtr> copies;
    copies.reserve(std::max<qsizetype>(30, entries.size()));
    // A copy that is not a QBTClipBaseElement ends up as a gap.
    for (const QBTClipBaseElementPtr& entry : entries)
        copies.append(entry ? std::dynamic_pointer_cast<QBTClipBaseElement>(entry->copyObject()) : nullptr);
    m_clips = copies;
    for (const QBTClipBaseElementPtr& element : std::as_const(m_clips)) {
        if (element)
            element->setClipContainer(shared_from_this());
    }
}

// --- copy and archive

ZWObjectPtr QBTTrack::copyObject() const
{
    const ZWObjectPtr copy = QBTClipContainer::copyObject();
    // The base skips "clips" (notCopied), so the entries are set here from copies of this track's
    // elements.
    if (auto* track = dynamic_cast<QBTTrack*>(copy.get()))
        track->_setClipsAndGaps(m_clips);
    return copy;
}

void QBTTrack::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

void QBTTrack::decodeClips(ZWCoder& coder, const QString& key)
{
    m_clips.clear();
    for (const QBTClipBaseElementPtr& entry : coder.decodeObjectList<QBTClipBaseElement>(key, true)) {
        // Only repeated elements are dropped, never gaps: [A, gap, A, gap] reads as [A, gap, gap].
        if (entry && m_clips.contains(entry)) {
            ZWLog(QStringLiteral("** %s: %@ is listed more than once in '%@'; kept once"), ZW_METHOD_NAME, entry,
                  name());
            continue;
        }
        m_clips.append(entry);
    }
}

bool QBTTrack::initWithCoder(ZWCoder& coder)
{
    // Elements are attached only once the base and all properties have decoded; a failure returns
    // before any is touched.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    const ZWObjectPtr self = shared_from_this();
    for (const QBTClipBaseElementPtr& element : std::as_const(m_clips)) {
        if (!element)
            continue;
        element->setClipContainer(self);
        element->setName(name());
    }
    return true;
}
