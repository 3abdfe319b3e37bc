/*
 * Tests sequence timeline events: the display label chosen by event type and frame, the two
 * comparators used for sorting, and the attribute dictionary with its copy rules. sorted()
 * stable-sorts a copy of the list by a given member comparator and returns one chosen field of
 * each event. event() builds a page marker at a frame with a sort level.
 */
#include "QBTSequenceTimelineEvent.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

QList<qint64> sorted(QList<QBTSequenceTimelineEventPtr> events,
                     int (QBTSequenceTimelineEvent::*compare)(const QBTSequenceTimelineEvent&) const,
                     qint64 (QBTSequenceTimelineEvent::*field)() const)
{
    // The lambda turns the comparator's three-way result into a less-than; stable_sort keeps the
    // given order for events it calls equal.
    std::stable_sort(events.begin(), events.end(),
                     [&](const auto& a, const auto& b) { return ((*a).*compare)(*b) < 0; });
    QList<qint64> out;
    for (const auto& e : events)
        out << ((*e).*field)();
    return out;
}

QBTSequenceTimelineEventPtr event(qint64 frame, qint64 level)
{
    auto e = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventPageMarker, QVariant(), frame);
    e->setSortLevel(level);
    return e;
}

} // namespace

TEST(QBTSequenceTimelineEvent, Labels)
{
    const struct {
        quint32 type;
        QVariant value;
        qint64 frame;
        const char* label;
    } rows[] = {
        {0, {}, 0, "Page 1"},
        {0, {}, 9, "Page 10"},
        {256, {}, 3, "(untitled)"},
        {256, QStringLiteral("Intro"), 3, "Intro"},
        {1, QStringLiteral("Intro"), 3, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(QBTSequenceTimelineEvent(r.type, r.value, r.frame).displayLabel(), QString::fromUtf8(r.label))
            << r.type << " " << r.frame;
}

TEST(QBTSequenceTimelineEvent, OrderingBySortLevelAndFrame)
{
    const QList<QBTSequenceTimelineEventPtr> events{event(4, 1), event(0, 3), event(2, 2)};
    // Sort level orders descending (3, 2, 1) while frame index orders ascending (0, 2, 4).
    EXPECT_EQ(sorted(events, &QBTSequenceTimelineEvent::compareSortLevelTo, &QBTSequenceTimelineEvent::sortLevel),
              (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(sorted(events, &QBTSequenceTimelineEvent::compareFrameIndexTo, &QBTSequenceTimelineEvent::frameIndex),
              (QList<qint64>{0, 2, 4}));
    // Each comparator looks only at its own field: an equal level or equal frame gives 0 whatever
    // the other field holds.
    EXPECT_EQ(events[0]->compareSortLevelTo(*event(7, 1)), 0);
    EXPECT_EQ(events[0]->compareFrameIndexTo(*event(4, 9)), 0);
}

TEST(QBTSequenceTimelineEvent, AttributesAndCopies)
{
    QBTSequenceTimelineEvent source(QBTSequenceTimelineEventLabelledMarker, QStringLiteral("Chapter"), 5);
    source.setSortLevel(5);
    source.setAttribute(QStringLiteral("blue"), QStringLiteral("colour"));
    // A later dictionary overwrites an existing key, so colour becomes red; an empty dictionary
    // changes nothing.
    source.addAttributesFromDictionary({{QStringLiteral("colour"), QStringLiteral("red")}, {QStringLiteral("n"), 2}});
    source.addAttributesFromDictionary({});
    EXPECT_EQ(source.attributeForKey(QStringLiteral("colour")).toString(), QStringLiteral("red"));

    // Setting an invalid QVariant removes the key, and doing so for an absent key leaves the
    // dictionary as it was.
    source.setAttribute(QVariant(), QStringLiteral("n"));
    source.setAttribute(QVariant(), QStringLiteral("missing"));
    EXPECT_EQ(source.attributesDictionary().keys(), QStringList{QStringLiteral("colour")});

    auto copy = std::static_pointer_cast<QBTSequenceTimelineEvent>(source.copyObject());
    EXPECT_EQ(copy->sortLevel(), 0) << "copies start at sort level 0";
    EXPECT_EQ(copy->timelineEventType(), 256u);
    EXPECT_EQ(copy->frameIndex(), 5);
    EXPECT_EQ(copy->objectValue().toString(), QStringLiteral("Chapter"));
    // An attribute added to the copy does not reach the source, so the dictionaries are separate.
    copy->setAttribute(1, QStringLiteral("added"));
    EXPECT_FALSE(source.attributeForKey(QStringLiteral("added")).isValid());
}
