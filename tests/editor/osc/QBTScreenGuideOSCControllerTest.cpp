// The screen guide control on a screen of base format 2 (c = 1) and on format 8: its handle and label
// are pressed and dragged as a user would through the control's operations with a stand-in canvas, and
// with QTest on the canvas itself; positions are worked out by hand from the drag, or are where the
// guide's own model puts it on the edited format.

#include "CanvasTestHarness.h"
#include "EditorPostedNotifications.h"
#include "FakeCanvasOSCHost.h"
#include "PixelTestSupport.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTMenuFragment.h"
#include "QBTScreenGuide.h"
#include "QBTScreenGuideOSCController.h"
#include "VivuDocumentServices.h"
#include "KMSurface.h"
#include "ZWUndoManager.h"

#include <QImage>
#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr QBTMobileScreenFormat kFormat = 2;

struct GuideFixture {
    CanvasTestHarness harness{kFormat};
    FakeCanvasOSCHost host;
    QBTScreenGuidePtr guide;
    std::shared_ptr<QBTScreenGuideOSCController> control;

    explicit GuideFixture(bool horizontal)
    {
        harness.screen().setDefaultScreenFormat(kFormat);
        guide = horizontal ? QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, kFormat)
                           : QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, kFormat);
        guide->setName(QStringLiteral("G"));
        harness.screen().addScreenGuide(guide);
        control = std::make_shared<QBTScreenGuideOSCController>();
        control->setRepresentedObject(std::static_pointer_cast<ZWObject>(guide));
        control->setFragment(&harness.screen());
        host.document = &harness.document();
        host.viewSize = QSizeF(300, 400);
        harness.layOutAndNotify();
    }
    // Draws the control once so that its handle is known.
    void draw()
    {
        KMSurfaceRef surface = KMSurfaceCreate(300, 400, 1);
        control->renderOSCInSurface(surface, host);
        KMSurfaceRelease(surface);
    }
};

} // namespace

TEST(QBTScreenGuideOSCController, ADragMovesTheGuideByWholePixelsPostsEachStepAndUndoesInOneStep)
{
    GuideFixture f(true);
    ASSERT_DOUBLE_EQ(f.control->_conversionToScreenFormat(kFormat), 1.0);
    f.draw();
    const QRectF handle = f.control->handleRect();
    ASSERT_FALSE(handle.isEmpty());
    // A press 1 pixel above the handle still takes it; 2 pixels do not (the label lies left of it).
    const QPointF above(handle.center().x(), handle.top());
    EXPECT_FALSE(f.control->interpretClickAtImagePosition(above - QPointF(0, 2), QString(), nullptr, f.host));
    ASSERT_TRUE(f.control->interpretClickAtImagePosition(above - QPointF(0, 1), QString(), nullptr, f.host));
    EXPECT_TRUE(f.control->isSelected());
    const bool couldUndo = f.harness.document().undoManager()->canUndo();
    Posted posted(kQBTDocumentPatchWasModifiedNotification);
    const QPointF start = above - QPointF(0, 1);
    f.control->mouseDraggedAtImagePosition(start + QPointF(0, 5.2), nullptr, f.host);
    f.control->mouseDraggedAtImagePosition(start + QPointF(0, 10.4), nullptr, f.host);
    f.control->mouseUpAtImagePosition(start + QPointF(0, 10.4), nullptr, f.host);
    EXPECT_DOUBLE_EQ(f.guide->basePosition(), 110);
    int fromControl = 0;
    for (const auto& note : posted.list)
        if (note.userInfo().contains(QStringLiteral("layoutModifiedForScreenGuides")))
            ++fromControl;
    EXPECT_EQ(fromControl, 2);
    CanvasTestHarness::runEventLoop();
    ZWUndoManager& undo = *f.harness.document().undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move Guide"));
    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(f.guide->basePosition(), 100);
    EXPECT_EQ(undo.canUndo(), couldUndo);
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(f.guide->basePosition(), 110);

    // Offered to element drags for the top and bottom edges only.
    double at = 0;
    for (quint64 edge : {1u, 2u})
        EXPECT_FALSE(f.control->getSnapPosition(&at, edge, f.host)) << edge;
    for (quint64 edge : {3u, 4u}) {
        ASSERT_TRUE(f.control->getSnapPosition(&at, edge, f.host)) << edge;
        EXPECT_DOUBLE_EQ(at, 110);
    }
}

// On format 8 (another size than the base format 2) the guide follows the pointer whichever value the
// drag writes: the override (automatic overrides on), or the base position of a guide without one.
TEST(QBTScreenGuideOSCController, OnAnotherFormatTheDraggedGuideStaysUnderThePointer)
{
    constexpr QBTMobileScreenFormat kOther = 8;
    struct Case {
        bool horizontal;
        bool autocreate;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << ", automatic " << c.autocreate);
        GuideFixture f(c.horizontal);
        f.guide->setBasePosition(200);
        f.harness.screen().setScreenFormatInEditing(kOther);
        f.harness.layOutAndNotify();
        f.control->setAutocreateLayoutOverrides(c.autocreate);
        f.draw();
        const double shown = f.guide->computedPositionForScreenFormat(kOther);
        const QPointF start = f.control->handleRect().center();
        ASSERT_TRUE(f.control->interpretClickAtImagePosition(start, QString(), nullptr, f.host));
        const QPointF along = c.horizontal ? QPointF(3, 1) : QPointF(1, 3);
        // A first small step keeps the guide where it was; then it follows the movement along its axis.
        f.control->mouseDraggedAtImagePosition(start + 0.1 * along, nullptr, f.host);
        EXPECT_NEAR(f.guide->computedPositionForScreenFormat(kOther), shown, 0.5);
        f.control->mouseDraggedAtImagePosition(start + QPointF(c.horizontal ? 9 : 17, c.horizontal ? 17 : 9), nullptr,
                                               f.host);
        f.control->mouseUpAtImagePosition(start, nullptr, f.host);
        EXPECT_NEAR(f.guide->computedPositionForScreenFormat(kOther), shown + 17, 0.5);
        double overridden = 0;
        EXPECT_EQ(f.guide->getOverridePosition(&overridden, kOther), c.autocreate);
        if (c.autocreate) {
            EXPECT_DOUBLE_EQ(f.guide->basePosition(), 200);
        }
        // The base format shows a base position moved on format 8 scaled back to its own size.
        ASSERT_TRUE(f.harness.document().undoManager()->undo());
        EXPECT_DOUBLE_EQ(f.guide->basePosition(), 200);
        EXPECT_FALSE(f.guide->getOverridePosition(&overridden, kOther));
    }
}

TEST(QBTScreenGuideOSCController, TheNameLabelSitsBesideTheLineTakesPressesAndIsCachedByNameAndScale)
{
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        GuideFixture f(horizontal);
        f.draw();
        const QRectF handle = f.control->handleRect();
        const QRectF label = f.control->labelRect();
        ASSERT_FALSE(label.isEmpty());
        if (horizontal) {
            // Ending 11 pixels before the line's start (15 pixels left of the screen), left of the diamond.
            EXPECT_DOUBLE_EQ(label.right(), -15 - 11);
            EXPECT_LT(label.right(), handle.left());
            EXPECT_DOUBLE_EQ(label.top(), 100 - 6);
        } else {
            EXPECT_DOUBLE_EQ(label.left(), 100 - 10);
            EXPECT_DOUBLE_EQ(label.top(), -15 - 25);
            EXPECT_LT(label.top(), handle.top());
        }
        // The label's middle takes the press as the diamond does; 2 pixels beyond its left edge nothing.
        const QPointF outside(label.left() - 2, label.center().y());
        EXPECT_FALSE(f.control->interpretClickAtImagePosition(outside, QString(), nullptr, f.host));
        EXPECT_TRUE(f.control->interpretClickAtImagePosition(label.center(), QString(), nullptr, f.host));
        f.control->mouseUpAtImagePosition(label.center(), nullptr, f.host);
    }

    GuideFixture f(true);
    f.draw();
    const QRectF atOne = f.control->labelRect();
    EXPECT_EQ(f.control->labelCacheCount(), 1);
    // Another backing scale draws its own bitmap, twice as large, in the same image rectangle.
    f.host.backingScale = 2;
    f.host.setImageToView(2, QPointF());
    f.draw();
    EXPECT_EQ(f.control->labelCacheCount(), 2);
    EXPECT_NEAR(f.control->labelRect().width(), atOne.width(), 3.0);
    // The cache keeps at most three labels.
    for (const QString& name : {QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J")}) {
        f.guide->setName(name);
        f.draw();
        EXPECT_LE(f.control->labelCacheCount(), 3);
    }
    // Without a name there is no label, and only the diamond takes presses.
    f.guide->setName(QString());
    f.draw();
    EXPECT_TRUE(f.control->labelRect().isNull());
    EXPECT_FALSE(f.control->interpretClickAtImagePosition(atOne.center(), QString(), nullptr, f.host));
}

TEST(QBTScreenGuideOSCController, TheLineAndLabelAreDrawnInTheGuideColourWithTheAlphaOfTheBackingScale)
{
    // On a cleared surface the line's pixels carry the guide's alpha: 0.68 at scale 1, 1.0 at scale 2.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        GuideFixture f(true);
        f.host.backingScale = scale;
        f.host.setImageToView(scale, QPointF(60, 40));
        const int width = 400, height = 400;
        KMSurfaceRef surface = KMSurfaceCreate(width, height, 1);
        KMSurfaceClear(surface);
        f.control->renderOSCInSurface(surface, f.host);
        KMSurfaceFlush(surface);
        size_t rowBytes = 0;
        const uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
        ASSERT_TRUE(pixels);
        const auto at = [&](int x, int y) { return pixels + size_t(y) * rowBytes + size_t(x) * 4; };
        // The line's row (the shadow lies one pixel lower): the most opaque pixel of the column.
        const int x = 150;
        int best = 0;
        for (int y = 0; y < height; ++y)
            best = std::max(best, int(at(x, y)[3]));
        EXPECT_NEAR(best, std::lround((scale > 1 ? 1.0 : 0.68) * 255), 2);
        // The label holds the guide's orange text: red well above blue (the surface keeps BGRA).
        const QRectF label = f.control->labelRect();
        bool orange = false;
        for (int y = int(40 + label.top() * scale); y < int(40 + label.bottom() * scale) && !orange; ++y)
            for (int xx = std::max(0, int(60 + label.left() * scale)); xx < int(60 + label.right() * scale); ++xx) {
                const uint8_t* p = at(xx, y);
                orange = orange || (p[3] > 100 && p[2] > p[0] + 80 && p[1] > p[0]);
            }
        EXPECT_TRUE(orange);
        KMSurfaceRelease(surface);
    }
}

TEST(QBTScreenGuideOSCController, AScrollTriggerGuideOnAHorizontalScreenIsVerticalAndFollowsHorizontalDrags)
{
    GuideFixture f(true);
    auto trigger = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(100, kFormat);
    f.harness.screen().addScreenGuide(trigger);
    f.harness.screen().setLayoutIsHorizontal(true);
    f.harness.layOutAndNotify();
    f.control->setRepresentedObject(std::static_pointer_cast<ZWObject>(trigger));
    EXPECT_FALSE(f.control->isHorizontal());
    f.draw();
    const QRectF handle = f.control->handleRect();
    // Above the screen, as a vertical guide's diamond.
    EXPECT_LT(handle.bottom(), 0);
    ASSERT_TRUE(f.control->interpretClickAtImagePosition(handle.center(), QString(), nullptr, f.host));
    f.control->mouseDraggedAtImagePosition(handle.center() + QPointF(10, 30), nullptr, f.host);
    f.control->mouseUpAtImagePosition(handle.center() + QPointF(10, 30), nullptr, f.host);
    EXPECT_DOUBLE_EQ(trigger->basePosition(), 110);
}

TEST(QBTScreenGuideOSCController, OnTheCanvasTheDraggedGuideShowsAtItsNewPlaceWithAFilledDiamond)
{
    CanvasTestHarness harness(kFormat);
    QBTEditorRegisterTypes();
    harness.screen().setDefaultScreenFormat(kFormat);
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, kFormat);
    harness.screen().addScreenGuide(guide);
    harness.layOutAndNotify();
    QBTCanvasViewController& canvas = harness.canvas();
    QWidget* view = canvas.vendrilView();
    const auto grab = [&] {
        CanvasTestHarness::runEventLoop();
        canvas._setZoomIncrementFromNonMouse(0);
        // 40 pixels of room left of and above the screen: view = image + 40.
        canvas.setPan(QPointF(-40, -40));
        canvas.renderNow(view);
        canvas.vendrilView()->drawNow();
        return EditorGrab(view);
    };
    const auto yellow = [](uint32_t p) { return std::abs(qRed(p) - 255) <= 2 && std::abs(qGreen(p) - 219) <= 2 && std::abs(qBlue(p) - 15) <= 2; };
    grab();
    // The diamond's middle: the guide at x 100, 20 pixels above the screen.
    const QPointF diamond(140, 20);
    EditorInput::drag(view, diamond, diamond + QPointF(10, 4), 4);
    CanvasTestHarness::runEventLoop();
    EXPECT_DOUBLE_EQ(guide->basePosition(), 110);
    QImage shown = grab();
    EXPECT_TRUE(yellow(shown.pixel(150, 20))) << describeARGB(shown.pixel(150, 20)).toStdString();
    EXPECT_TRUE(yellow(shown.pixel(150, 200))) << describeARGB(shown.pixel(150, 200)).toStdString();
    EXPECT_FALSE(yellow(shown.pixel(140, 200))) << describeARGB(shown.pixel(140, 200)).toStdString();
    ASSERT_TRUE(harness.document().undoManager()->undo());
    EXPECT_DOUBLE_EQ(guide->basePosition(), 100);
    shown = grab();
    EXPECT_TRUE(yellow(shown.pixel(140, 200))) << describeARGB(shown.pixel(140, 200)).toStdString();
    EXPECT_FALSE(yellow(shown.pixel(150, 200))) << describeARGB(shown.pixel(150, 200)).toStdString();
}
