// Hover previews on the project map, driven by pointer moves over the map's viewport on a fake clock:
// the delays, the quiet period after a close, the candidate search, the preview's size and pixels, Esc
// through the application's pop-up stack, and the check box that turns previews off.

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorFakeTime.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectMapSection.h"
#include "QBTSampleProject.h"
#include "QBTSequenceFragment.h"
#include "ZWPopUpWindow.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QCheckBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace projectmaphover_test {

const QString kDisableKey = QStringLiteral("QBT::ProjectMap::disableHoverPreviews");

// An image of four coloured quarters: red, green (top), blue, yellow (bottom).
QImage quarters(const QSize& size, const QColor& tint = QColor())
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, tint.isValid() ? tint : QColor(Qt::red));
    painter.fillRect(w, 0, size.width() - w, h, QColor(Qt::green));
    painter.fillRect(0, h, w, size.height() - h, QColor(Qt::blue));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(Qt::yellow));
    return image;
}

// Checks the middle of each quarter of the image view's grab against the image's quarters.
void expectQuarters(QWidget* imageView, const QColor& topLeft)
{
    const QImage grab = EditorGrab(imageView);
    const QSize size = imageView->size();
    const double ratio = EditorExpectedPixelRatio();
    const QList<std::pair<QPointF, QColor>> samples = {{{0.25, 0.25}, topLeft},
                                                        {{0.75, 0.25}, QColor(Qt::green)},
                                                        {{0.25, 0.75}, QColor(Qt::blue)},
                                                        {{0.75, 0.75}, QColor(Qt::yellow)}};
    for (const auto& [where, colour] : samples) {
        const QPoint pixel(int(where.x() * size.width() * ratio), int(where.y() * size.height() * ratio));
        EXPECT_EQ(QColor::fromRgba(EditorGrabPixel(grab, pixel)).rgb(), colour.rgb())
            << where.x() << "," << where.y();
    }
}

// A project with screens A (a 1600 × 1200 thumbnail) and B in a row, the project's other blocks far
// below them, shown in a map on a fake clock.
struct HoverMap {
    HoverMap()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Hover"), QStringLiteral("com.example.hover"))),
          graph(document->appPatch())
    {
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kDisableKey);
        double x = 150;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 240;
        }
        a = QBTAddSampleScreen(*graph, QStringLiteral("A"), 0);
        b = QBTAddSampleScreen(*graph, QStringLiteral("B"), 1);
        a->setCenterPoint(QPointF(150, -420));
        b->setCenterPoint(QPointF(450, -420));
        // Thumbnails set before the blocks bind are not rendered again.
        a->setThumbnailImage(quarters(QSize(1600, 1200)));
        b->setThumbnailImage(quarters(QSize(100, 100)));
    }
    ~HoverMap()
    {
        if (map) {
            map->setDocument(nullptr);
            map->view()->setParent(nullptr);
        }
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kDisableKey);
    }
    void show()
    {
        map = std::make_unique<QBTProjectGraphViewController>();
        map->setClock([this] { return time.now; });
        map->setScheduler(time.scheduler());
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(800, 600));
        map->setDocument(document.get());
        map->compView()->setScrollOrigin(QPointF(0, 0));
        EditorSettle();
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    EDUICompNodeView* viewOf(const TBNNodePtr& node) const
    {
        return map->compViewController()->findNodeViewWithNode(node.get());
    }
    // A viewport point `inset` points in from the block's top left corner, or its middle.
    QPointF pointIn(const TBNNodePtr& node, double inset = -1) const
    {
        const QRectF frame = viewOf(node)->frameInScene();
        const QPointF scene = inset < 0 ? frame.center() : frame.topLeft() + QPointF(inset, inset);
        return map->compView()->viewportPointFromScene(scene);
    }
    void moveTo(double t, const QPointF& point)
    {
        time.advanceTo(t);
        EditorInput::move(viewport(), point);
    }
    ZWPopUpWindow* popUp() const { return map->contextPopUpWindow(); }

    EditorFakeTime time{100};
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTMenuFragment> a, b;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace projectmaphover_test

TEST(ProjectMapHover, AScreenPreviewShowsAfterItsDelayClosesLateAndHonoursTheQuietPeriod)
{
    using namespace projectmaphover_test;
    QBTApplication app;
    HoverMap f;
    f.show();
    const QPointF empty(700, 40);
    f.moveTo(100, empty);
    ASSERT_EQ(f.map->hoverItem(), nullptr);
    ASSERT_TRUE(f.viewOf(f.a));

    // Resting on A: the preview is due 0.08 s later, checked at 0.09 s.
    f.time.delays.clear();
    f.moveTo(100, f.pointIn(f.a));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(f.a));
    EXPECT_FALSE(f.popUp()->isVisible());
    EXPECT_EQ(f.time.delays, QList<double>({0.09}));
    f.time.advanceTo(100.089);
    EXPECT_FALSE(f.popUp()->isVisible());
    f.time.advanceTo(100.09);
    ASSERT_TRUE(f.popUp()->isVisible());
    EXPECT_TRUE(app.closablePopUps().contains(f.popUp()));
    // Half of 1600 × 1200, halved again as wider than 640; the image 8 points in from every edge.
    EXPECT_EQ(f.popUp()->size(), QSize(400, 300));
    QWidget* image = f.map->hoverImageView();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->geometry(), QRect(8, 8, 384, 284));
    expectQuarters(image, Qt::red);
    f.time.advanceTo(100.3);
    EXPECT_EQ(f.time.delays, QList<double>({0.09, 0.2}));
    EXPECT_DOUBLE_EQ(f.popUp()->alphaValue(), f.popUp()->maxAlpha());

    // Above the block: its bottom 2 points below the block's top, 4 points in, inside the screen.
    const QRect block = f.map->compView()->mapFromScene(f.viewOf(f.a)->frameInScene()).boundingRect();
    const QPoint blockTopLeft = f.viewport()->mapToGlobal(block.topLeft());
    const QRect available = f.window->window()->screen()->availableGeometry();
    const QRect frame = f.popUp()->geometry();
    EXPECT_TRUE(available.contains(frame));
    EXPECT_EQ(frame.left(), std::clamp(blockTopLeft.x() + 4, available.left(), available.right() + 1 - 400));
    EXPECT_EQ(frame.bottom() + 1, std::clamp(blockTopLeft.y() + 2, available.top() + 300, available.bottom() + 1));

    // Off the block: still shown until 0.25 s later.
    f.moveTo(100.4, empty);
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    f.time.advanceTo(100.649);
    EXPECT_TRUE(f.popUp()->isVisible());
    f.time.advanceTo(100.66);
    EXPECT_FALSE(f.popUp()->isVisible());
    EXPECT_FALSE(app.closablePopUps().contains(f.popUp()));
    EXPECT_FALSE(f.map->hoverImageView());

    // Within 0.1 s of the close moves are ignored; after it they count again.
    f.time.delays.clear();
    f.moveTo(100.7, f.pointIn(f.a) + QPointF(1, 0));
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    EXPECT_TRUE(f.time.delays.isEmpty());
    f.moveTo(100.8, f.pointIn(f.a));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(f.a));
    f.time.advanceTo(100.9);
    ASSERT_TRUE(f.popUp()->isVisible());

    // Away and back before the close time: it stays open.
    f.moveTo(101, empty);
    f.moveTo(101.1, f.pointIn(f.a) + QPointF(2, 0));
    f.time.advanceTo(101.5);
    EXPECT_TRUE(f.popUp()->isVisible());
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(f.a));

    // Esc closes it through the application.
    EditorInput::keyClick(f.viewport(), Qt::Key_Escape);
    EXPECT_FALSE(f.popUp()->isVisible());
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    EXPECT_FALSE(app.closablePopUps().contains(f.popUp()));

    // Leaving the map closes it at once.
    f.moveTo(102, f.pointIn(f.a));
    f.time.advanceTo(102.2);
    ASSERT_TRUE(f.popUp()->isVisible());
    EditorInput::move(f.map->view(), QPointF(5, 5));
    EXPECT_FALSE(f.popUp()->isVisible());
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    f.time.runAll();
}

TEST(ProjectMapHover, PreviewSizesFollowTheLimitsOfTheBlocksKind)
{
    struct Case {
        QSizeF image;
        bool section;
        QSizeF expected;
    };
    const Case cases[] = {
        {{1600, 1200}, false, {400, 300}},  // wider than 640: × 0.5
        {{600, 400}, false, {300, 200}},    // small: half only
        {{600, 2400}, false, {150, 600}},   // taller than 500 at half: × 0.5
        {{2000, 1500}, true, {650, 487.5}}, // wider than 800: × 0.65
        {{800, 1600}, true, {260, 520}},    // not wider than 800, but 800 high at half: × 0.65
    };
    for (const Case& c : cases) {
        const QSizeF size = QBTProjectGraphViewController::hoverPreviewSize(c.image, c.section);
        EXPECT_DOUBLE_EQ(size.width(), c.expected.width()) << c.image.width() << "x" << c.image.height();
        EXPECT_DOUBLE_EQ(size.height(), c.expected.height()) << c.image.width() << "x" << c.image.height();
    }
    // Both shrinks: 2000 × 6000 → 1000 × 3000 → × 0.65 → 650 × 1950 → × 0.65 → 422.5 × 1267.5.
    const QSizeF twice = QBTProjectGraphViewController::hoverPreviewSize(QSizeF(2000, 6000), true);
    EXPECT_DOUBLE_EQ(twice.width(), 422.5);
    EXPECT_DOUBLE_EQ(twice.height(), 1267.5);
}

TEST(ProjectMapHover, TheSearchSkipsEdgesAndScreensWithoutThumbnailsAndTheLaterSectionWins)
{
    using namespace projectmaphover_test;
    QBTApplication app;
    HoverMap f;
    // Two overlapping sections, each holding a multi-page screen with its own preview, and a section
    // holding only a single-page screen.
    const auto sectionWith = [&](const QString& name, const TBNNodePtr& member, const QPointF& centre) {
        auto section = std::make_shared<QBTProjectMapSection>(name, f.graph);
        f.graph->addSection(section);
        section->addProjectNode(member);
        section->setCenterPoint(centre);
        return section;
    };
    const auto pages = [&](const QString& name, const QColor& tint) {
        auto screen = std::make_shared<QBTSequenceFragment>(name);
        f.graph->addNode(screen);
        screen->setThumbnailImage(quarters(QSize(2000, 1500), tint));
        return screen;
    };
    auto first = sectionWith(QStringLiteral("S1"), pages(QStringLiteral("P1"), Qt::red), QPointF(150, -100));
    auto second = sectionWith(QStringLiteral("S2"), pages(QStringLiteral("P2"), Qt::magenta), QPointF(190, -110));
    auto single = QBTAddSampleScreen(*f.graph, QStringLiteral("Single"), 2);
    single->setThumbnailImage(quarters(QSize(100, 100)));
    auto plain = sectionWith(QStringLiteral("S3"), single, QPointF(500, -100));
    f.show();
    ASSERT_TRUE(f.viewOf(first) && f.viewOf(second) && f.viewOf(plain));
    const QPointF empty(700, 40);
    f.moveTo(100, empty);

    // Within 8 points of the edge: not over the block.
    f.moveTo(100.1, f.pointIn(f.a, 6));
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    f.moveTo(100.2, f.pointIn(f.a, 10));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(f.a));
    f.moveTo(100.3, empty);
    f.time.advanceTo(101);

    // A screen without a thumbnail never previews.
    f.b->setThumbnailImage(QImage());
    f.moveTo(102, f.pointIn(f.b));
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    f.time.advanceTo(102.5);
    EXPECT_FALSE(f.popUp()->isVisible());

    // Where the two sections overlap the later one wins: 650 × 487.5 of its preview.
    const QRectF overlap = f.viewOf(first)->frameInScene().intersected(f.viewOf(second)->frameInScene());
    ASSERT_GT(overlap.width(), 20);
    ASSERT_GT(overlap.height(), 20);
    f.moveTo(103, f.map->compView()->viewportPointFromScene(overlap.center()));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(second));
    f.time.advanceTo(103.1);
    ASSERT_TRUE(f.popUp()->isVisible());
    EXPECT_EQ(f.popUp()->width(), 650);
    EXPECT_NEAR(f.popUp()->height(), 487.5, 0.5);
    ASSERT_TRUE(f.map->hoverImageView());
    expectQuarters(f.map->hoverImageView(), Qt::magenta);
    f.map->closeHoverPopUp();
    EXPECT_FALSE(f.popUp()->isVisible());

    // A section without a multi-page screen shows no pop-up at all.
    f.moveTo(104, f.pointIn(plain));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(plain));
    f.time.advanceTo(104.5);
    EXPECT_FALSE(f.popUp()->isVisible());
    EXPECT_FALSE(app.closablePopUps().contains(f.popUp()));
    f.time.runAll();
}

TEST(ProjectMapHover, TheCheckBoxTurnsPreviewsOffAndStoresTheChoice)
{
    using namespace projectmaphover_test;
    HoverMap f;
    f.show();
    auto* box = f.map->view()->findChild<QCheckBox*>(QStringLiteral("hoverPreviewsCheckbox"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(f.map->hoverPreviewsEnabled());

    EditorInput::click(box, QPointF(6, box->height() / 2.0));
    EXPECT_FALSE(f.map->hoverPreviewsEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(ZWUserDefaults::standardUserDefaults()->boolForKey(kDisableKey));
    f.moveTo(100, f.pointIn(f.a));
    EXPECT_EQ(f.map->hoverItem(), nullptr);
    EXPECT_TRUE(f.time.tasks.isEmpty());
    // Navigation aids register nothing to undo.
    EXPECT_FALSE(f.document->undoManager()->canUndo());

    EditorInput::click(box, QPointF(6, box->height() / 2.0));
    EXPECT_TRUE(f.map->hoverPreviewsEnabled());
    EXPECT_FALSE(ZWUserDefaults::standardUserDefaults()->boolForKey(kDisableKey));
    f.moveTo(100.5, f.pointIn(f.a) + QPointF(1, 1));
    EXPECT_EQ(f.map->hoverItem(), f.viewOf(f.a));
    f.time.runAll();
}
