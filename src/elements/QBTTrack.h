#pragma once

#include "QBTClipContainer.h"

#include <QVariantList>

// The container of a multi-page screen: elements and gaps laid end to end across the pages. An element
// covers its durationInClipPoints pages (at least 1), a gap (a null entry, archived as the null marker)
// exactly one. Positions count pages from 0. Every element of a track carries the track's name and has
// the track as its container. After a change of its entries the track tells its owner, when the owner
// implements QBTTrackOwnerTraits.
class QBTTrack : public QBTClipContainer {
    ZW_OBJECT(QBTTrack, QBTClipContainer)
public:
    QBTTrack();
    ~QBTTrack() override;
    static void defineProperties(ZWClassInfo& info);

    // The base's steps; given a class, one element of it named like the track is appended (it takes
    // scene tags when the track joins a screen).
    void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin) override;
    // The owner becomes none (the elements give their tags back), every element is retired, and the
    // list is dropped. Whoever removes the track for good calls it.
    void teardown() override;

    QList<QBTClipBaseElementPtr> clipsAndGaps() const override { return m_clips; }
    // The entries with gaps as the null marker, as key-value coding and archives see them.
    QVariantList clipsAndGapsWithNullMarkers() const;
    // The length in pages. When the list holds more than one entry, the trailing gaps are removed first
    // (a lone gap stays and counts 1).
    qint64 durationInClipPoints() const override;
    qint64 numberOfActualClips() const;
    QBTClipBaseElementPtr firstActualClip() const override;

    // The element in effect at a page, and where it starts; none before 0, at the not-found position
    // (the largest 64-bit integer), on a gap or past the end. On a screen whose pages come from a data
    // sheet the first element is stretched over all of them and answers every position.
    QBTClipBaseElementPtr clipInEffectAtSequencePosition(qint64 position, qint64* startingPosition = nullptr) const;

    // Appends an element (after any trailing gaps), which takes the track as container and scene tags
    // from the document. Nothing for none or an element already in the track.
    void addClip(const QBTClipBaseElementPtr& element);
    // Removes the element: later entries move up by its length.
    void rippleDeleteClip(const QBTClipBaseElementPtr& element);
    // Puts one gap in the element's place, whatever its length.
    void liftDeleteClip(const QBTClipBaseElementPtr& element);
    // Deletes one page: the element there loses a page, or the entry there (an element of one page or a
    // gap) is removed. The owner is told in every case.
    void deleteClipAtSequencePosition(qint64 position);
    // Shortens the track to `pages` pages: the element over the last page ends with it, and the entries
    // starting after it leave the track. They leave intact (their container becomes none and their scene
    // tags go back, but they are not retired), so that restoreClipsAndGaps can bring them back. Nothing
    // below 1 page or for a track no longer than that. The owner is told of every change.
    void truncateToDuration(qint64 pages);
    // Makes the entries exactly `entries` again, the same objects in that order (an undo of the above):
    // elements not held are adopted, held elements not listed leave as truncateToDuration lets them go.
    // The elements' lengths are left as they are. The owner is told.
    void restoreClipsAndGaps(const QList<QBTClipBaseElementPtr>& entries);
    // Moves the element to an index of the list as it is after the element is taken out and the
    // trailing gaps trimmed, padding with gaps as needed. A negative index is refused with a log line.
    void moveClip(const QBTClipBaseElementPtr& element, qint64 index);
    // Moves the element right behind `reference` (to the front for none).
    void moveClipAfter(const QBTClipBaseElementPtr& element, const QBTClipBaseElementPtr& reference);

    void clipTemporalPropertiesDidChange(QBTClipBaseElement& element) override;
    // The base rename, then every element takes the name.
    void setName(const QString& name) override;
    // Replaces the entries by copies of `entries` (gaps stay gaps), each taking the track as container;
    // the previous entries are let go without being retired.
    void _setClipsAndGaps(const QList<QBTClipBaseElementPtr>& entries);

    // The base's copy, owning copies of the elements with the same gaps.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    // The entries from "QBT::clips" (none when missing) take the track as container and its name.
    bool initWithCoder(ZWCoder& coder) override;

private:
    void decodeClips(ZWCoder& coder, const QString& key);
    void trimEmptyNullsAtEndOfClipList() const;
    void insertClipWithPrecedingNullsAsNeeded(const QBTClipBaseElementPtr& element, qint64 index);
    void tellOwnerContentsDidChange();
    // Lets an element go without retiring it: its scene tags go back and it has no container.
    void letClipGo(const QBTClipBaseElementPtr& element);

    // Reading the length trims trailing gaps, also through const access.
    mutable QList<QBTClipBaseElementPtr> m_clips;
};

using QBTTrackPtr = std::shared_ptr<QBTTrack>;
