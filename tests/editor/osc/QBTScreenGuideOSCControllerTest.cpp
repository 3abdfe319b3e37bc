// The screen guide control on a screen of format 2 at its base format (c = 1): its handle is pressed
// and dragged as a user would through the control's operations with a stand-in canvas; positions are
// worked out by hand from the drag.

#include "CanvasTestHarness.h"
#include "EditorPostedNotifications.h"
#include "FakeCanvasOSCHost.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTScreenGuide.h"
#include "QBTScreenGuideOSCController.h"
#include "VivuDocumentServices.h"
#include "KMSurface.h"
#include "ZWUndoManager.h"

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
    // A press 1 pixel outside the handle still takes it; 2 pixels do not.
    EXPECT_FALSE(f.control->interpretClickAtImagePosition(handle.topLeft() - QPointF(2, 0), QString(), nullptr, f.host));
    ASSERT_TRUE(f.control->interpretClickAtImagePosition(handle.topLeft() - QPointF(1, 0), QString(), nullptr, f.host));
    EXPECT_TRUE(f.control->isSelected());
    const bool couldUndo = f.harness.document().undoManager()->canUndo();
    Posted posted(kQBTDocumentPatchWasModifiedNotification);
    const QPointF start = handle.topLeft() - QPointF(1, 0);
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

TEST(QBTScreenGuideOSCController, OnAnotherFormatWithAutomaticOverridesTheDragWritesAnOverride)
{
    GuideFixture f(false);
    constexpr QBTMobileScreenFormat kOther = 8;
    f.harness.screen().setScreenFormatInEditing(kOther);
    f.harness.layOutAndNotify();
    f.control->setAutocreateLayoutOverrides(true);
    f.draw();
    const QPointF start = f.control->handleRect().center();
    ASSERT_TRUE(f.control->interpretClickAtImagePosition(start, QString(), nullptr, f.host));
    const double c = f.control->_conversionToScreenFormat(kOther);
    f.control->mouseDraggedAtImagePosition(start + QPointF(20, 3), nullptr, f.host);
    double overridden = 0;
    ASSERT_TRUE(f.guide->getOverridePosition(&overridden, kOther));
    EXPECT_DOUBLE_EQ(f.guide->basePosition(), 100);
    // The stored position in image pixels plus the movement along x, whole, times the format's factor.
    EXPECT_NEAR(overridden, std::round(100 / c + 20) * c, 1e-9);
    ASSERT_TRUE(f.harness.document().undoManager()->undo());
    EXPECT_FALSE(f.guide->getOverridePosition(&overridden, kOther));
}
