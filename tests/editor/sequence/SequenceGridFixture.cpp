/*
 * Builds a sequence-grid test setup and the helpers used to check its pixels. The constructor sets
 * the test look and registers the test clip class. It builds a fragment whose clip container
 * groups all have layout flow turned off, and gives the view a fixed background and the recording
 * delegate. Tracks are added with addTrack while the view exists but has no fragment yet; refresh
 * then hands the fragment to the view and settles. sequenceBlend and pixel let tests compare
 * grabbed device pixels with expected colours.
 */
#include "SequenceGridFixture.h"

#include "ZWClassRegistry.h"

#include <cmath>

ZW_DEFINE_CLASS(SequenceTestClip, LayoutTestClip)

uint32_t sequenceBlend(const QColor& color, const QColor& background)
{
    const double a = color.alphaF();
    // Blends one channel as fg·a + bg·(1−a), scaled to 0–255 and rounded; for example, white at
    // alpha 0.25 over the 0x50 background gives 63.75 + 60 = 123.75, which rounds to 124.
    const auto mix = [a](double fg, double bg) { return int(std::lround((fg * a + bg * (1.0 - a)) * 255.0)); };
    // Alpha is fixed at 255 because the background is opaque, so the premultiplied and straight
    // forms of the result are the same.
    return qRgba(mix(color.redF(), background.redF()), mix(color.greenF(), background.greenF()),
                 mix(color.blueF(), background.blueF()), 255);
}

SequenceGrid::SequenceGrid(QSize size, double frameWidth)
{
    EditorUseTestLook();
    RegisterLayoutTestTypes();
    ZWClassRegistry::shared().registerClass<SequenceTestClip>();
    screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    // Every group gets the setting, and only then is the first group kept as `group`.
    for (const QBTClipContainerGroupPtr& g : screen->clipContainerGroups())
        g->setPlacesClipsInLayoutFlow(false);
    group = screen->clipContainerGroups().first();

    view = new QBTSequenceView;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, sequenceTestBackground());
    view->setPalette(palette);
    view->timelineLayoutManager()->setFrameWidth(frameWidth);
    view->setDelegate(&delegate);

    // With lengths {3, 1}, the track's existing first clip gets 3 pages and one new clip gets 1.
    // value() yields a null pointer for an index the track lacks.
    track = addTrack(QStringLiteral("T"), {3, 1});
    e1 = track->clipsAndGaps().value(0);
    e2 = track->clipsAndGaps().value(1);
    longTrack = addTrack(QStringLiteral("L"), {8});
    window = std::make_unique<EditorTestWindow>(view, size);
    // Only the first group is expanded, which gives the row order group, "T", "L" that `at` relies
    // on.
    view->setExpandedGroups({group.get()});
    refresh();
    EditorSettle();
}

SequenceGrid::~SequenceGrid() = default;

QBTTrackPtr SequenceGrid::addTrack(const QString& name, const QList<qint64>& lengths)
{
    auto made = QBTClipContainer::create<QBTTrack>(name, &SequenceTestClip::staticClassInfo());
    QList<QBTClipBaseElementPtr> gaps;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        // Index 0 reuses the clip the new track already holds; each later index creates a clip and
        // appends it.
        QBTClipBaseElementPtr element = i == 0 ? made->firstActualClip() : VivuLayer::create<SequenceTestClip>(name);
        if (i > 0)
            made->addClip(element);
        // Durations are clamped to at least 1, so a 0 entry is first built as a one-page clip and
        // only removed after the loop.
        element->setDurationInClipPoints(std::max<qint64>(1, lengths[i]));
        if (lengths[i] == 0)
            gaps.append(element);
    }
    // Gaps are removed only once every element has been added and sized.
    for (const QBTClipBaseElementPtr& gap : std::as_const(gaps))
        made->liftDeleteClip(gap);
    screen->addClipContainer(made);
    // The track is listed under the group's name in the view, but it appears only after the next
    // refresh.
    view->visibleTracksByGroup()[group->name()].append(made);
    return made;
}

void SequenceGrid::refresh()
{
    view->setFragment(screen);
    EditorSettle();
}

uint32_t SequenceGrid::pixel(const QPointF& point) const
{
    const double ratio = EditorExpectedPixelRatio();
    // The grab is in device pixels, so the logical point is scaled and truncated; at ratio 2,
    // (150.5, 37) becomes (301, 74).
    return EditorGrabPixel(grab(), QPoint(int(point.x() * ratio), int(point.y() * ratio)));
}
