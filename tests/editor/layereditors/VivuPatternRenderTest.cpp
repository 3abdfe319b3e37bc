// A pattern-filled shape as the canvas shows it: the colours the pattern panel sets reach the pixels,
// and undo brings back exactly the picture from before.

#include "CanvasTestHarness.h"
#include "QBTCanvasVendrilView.h"
#include "EditorTestSupport.h"
#include "GlyvexTree.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "ShapesTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuPatternInspector.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWTorvixRegisterTypes.h"
#include "ZWUndoManager.h"

#include <QColorDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Pixels of `image` inside `area` holding at least 32 of `channel` (0 red, 1 green, 2 blue). With a
// red background, green or blue can only come from the foreground.
int pixelsWith(const QImage& image, const QRect& area, int channel)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int v[3] = {c.red(), c.green(), c.blue()};
            count += v[channel] >= 32 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// A white element (0, 0, 300, 200) open for editing, with a shape layer at the image origin holding a
// square (40, 40, 100, 100) filled with a 24-point pattern of a red background and a green foreground;
// the pattern panel inspects the square.
TEST(VivuPatternRender, TheForegroundSetInThePanelIsDrawnAndUndoDrawsThePictureFromBefore)
{
    CanvasTestHarness harness;
    QBTEditorRegisterTypes();
    ZWTorvixRegisterTypes();
    QBTDocument& document = harness.document();
    QBTCanvasViewController& canvas = harness.canvas();
    auto element = addColourBlock(harness.screen(), QStringLiteral("board"), QRectF(0, 0, 300, 200),
                                  ZWColor::colorWithWhite(1, 1));
    harness.layOutAndNotify();
    document.setClipInFocus(element.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
    while (ZWReferenceTimeGetCurrent() <= canvas.drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
    CanvasTestHarness::runEventLoop();

    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    element->subpatch()->addLayer(layer);
    element->sublayersWereUpdated();
    auto shape = makeSquare(40, 40, 100, ZWColor::black());
    auto pattern = std::make_shared<VivuTorvixPattern>();
    // The paper design, read here rather than taken from a default another test may have read first.
    const std::shared_ptr<GlyvexTree> paper = GlyvexTree::treeFromTemplateResource(QStringLiteral("Paper 3 pattern"));
    ASSERT_TRUE(paper) << "the paper design is among the resources";
    pattern->setRenderTree(paper);
    pattern->setPatternSize(QSizeF(24, 24));
    pattern->setBackgroundColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    pattern->setForegroundColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    shape->setFillStyle(ZWStyledShape::FillPattern);
    shape->setFillPattern(pattern);
    layer->shapesNode()->setShapes({shape});
    layer->shapesNode()->shapesWereUpdated();
    if (auto* trs = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get())) {
        trs->setAnchorPoint(QPointF(0, 0));
        trs->setCenterPoint(QPointF(0, 0));
    }
    canvas._setZoomIncrementFromNonMouse(0);
    canvas.setPan(QPointF(0, 0));
    document.undoManager()->removeAllActions();

    RecordingInspectorDelegate host(&document);
    VivuPatternInspector panel;
    panel.setDelegate(&host);
    panel.setVisible(true);
    EditorTestWindow panelWindow(panel.view(), panel.view()->size());
    panel.inspectObject(shape.get());
    panel.setNodeContainingInspectedObject(ZWObjectRef(layer->shapesNode().get()));
    EditorSettle();

    const auto grab = [&] {
        CanvasTestHarness::runEventLoop();
        canvas.renderNow(canvas.vendrilView());
        canvas.vendrilView()->drawNow();
        return EditorGrab(canvas.vendrilView());
    };
    // Inside the square, clear of its edges; the element's white outside it.
    const QRect inside(46, 46, 88, 88);
    const QImage first = grab();
    EXPECT_GT(pixelsWith(first, inside, 1), 0) << "the green foreground is drawn";
    EXPECT_EQ(pixelsWith(first, inside, 0), inside.width() * inside.height()) << "on the red background";
    EXPECT_EQ(pixelsWith(first, inside, 2), 0);
    EXPECT_EQ(first.pixelColor(20, 100), QColor(Qt::white));
    EXPECT_EQ(first.pixelColor(160, 100), QColor(Qt::white));

    // Blue chosen for the foreground in the panel's colour panel.
    EditorInput::click(panel.foregroundWell(), QPointF(5, 5));
    ZWColorWell::sharedColorPanel()->setCurrentColor(QColor(0, 0, 255));
    EditorSettle();
    ZWColorWell::sharedColorPanel()->hide();
    EXPECT_EQ(ZWQColorFromColor(pattern->foregroundColor()).toRgb(), QColor(0, 0, 255));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Set Pattern Color"));
    const QImage blue = grab();
    EXPECT_GT(pixelsWith(blue, inside, 2), 0) << "the blue foreground is drawn";
    EXPECT_EQ(pixelsWith(blue, inside, 1), 0) << "no green is left";
    EXPECT_EQ(pixelsWith(blue, inside, 0), inside.width() * inside.height());

    document.undoManager()->undo();
    EditorSettle();
    EXPECT_EQ(ZWQColorFromColor(pattern->foregroundColor()).toRgb(), QColor(0, 255, 0));
    const QImage undone = grab();
    ASSERT_EQ(undone.size(), first.size());
    int differing = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            differing += undone.pixel(x, y) != first.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "undo draws the picture from before the colour change";
}
