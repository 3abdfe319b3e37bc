// The element control as a designer uses it: coloured elements on a screen of format 2 at 100 %, pinned
// left and top to the screen, driven with QTest mouse and key events on the canvas; what the view shows
// (grab), the rules' offsets, the read-out window and the undo stack are checked. Screen guides get a
// stand-in control that reports the guide's own position. Expected offsets and positions are worked out
// by hand from the format's size (240 pixels over 45.83 mm) and the drag.

#include "CanvasTestHarness.h"
#include "EditorPostedNotifications.h"
#include "FakeCanvasOSCHost.h"
#include "PixelTestSupport.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCardClip.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTEditorTypes.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTGraphicClip.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayerUIController_Clip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTOSCPositioningHelperView.h"
#include "QBTOSCPositioningHelperWindowController.h"
#include "QBTScreenGuide.h"
#include "QBTScreenGuideOSCController.h"
#include "QBTSingleClipContainer.h"
#include "QBTSnapPositionProviding.h"
#include "QBTSyncSiteRendering.h"
#include "QBTWebViewClip.h"
#include "ZWBatchPrompter.h"
#include "ZWCursor.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Format 2: 240 pixels across 45.83 mm, a point being 1/72 inch.
constexpr QBTMobileScreenFormat kFormat = 2;
// Pixels per point of format 2: 45.83 mm is about 129.91 points, so kPpp is about 1.847; a
// 20-point offset lands near image x 36.9 and a 30-pixel drag adds about 16.24 points to an
// offset.
const double kPpp = 240.0 / (45.83 / 25.4 * 72.0);

// A screen guide's control as the guide control offers itself to element drags: its guide's position.
class GuideControlDouble : public VivuCanvasEditingOSC, public QBTSnapPositionProviding {
public:
    // Nothing is drawn and every click and drag is declined, so only getSnapPosition carries
    // behaviour; element drags ask it where the guide is.
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    // Fails when the represented object is not a screen guide or no fragment is in editing;
    // otherwise writes the guide's computed position, in image pixels, for the format being
    // edited. The quint64 argument is ignored, so the same position is offered whatever is asked
    // for.
    bool getSnapPosition(double* position, quint64, VivuCanvasOSCHost& controller) override
    {
        // The factory in ElementCanvas sets the guide itself as the represented object, so this
        // cast succeeds for every guide created while that factory is installed.
        const auto guide = std::dynamic_pointer_cast<QBTScreenGuide>(representedObject());
        QBTDocument* document = controller.oscActiveDocument();
        if (!guide || !document || !document->fragmentInEditing())
            return false;
        *position = guide->computedPositionForScreenFormat(document->fragmentInEditing()->screenFormatInEditing());
        return true;
    }
};

// A graphic that counts the layout passes that reach it.
class PassCountingClip : public QBTGraphicClip {
    ZW_OBJECT(PassCountingClip, QBTGraphicClip)
public:
    // Shared by every instance and never reset by the class; a test zeroes it just before the step
    // it wants to count.
    static int passes;
    // Counts the call before forwarding, so a pass is counted even when the base class changes
    // nothing.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override
    {
        ++passes;
        QBTGraphicClip::applySuggestedLayoutSize(size, format);
    }
};
int PassCountingClip::passes = 0;

} // namespace

// Pairs with the ZW_OBJECT declaration in the class, giving PassCountingClip::staticClassInfo()
// that the three-element test hands to a container.
ZW_DEFINE_CLASS(PassCountingClip, QBTGraphicClip)

namespace {

// Answers every alert with its first button and counts them.
class CountingPrompter : public ZWBatchPrompter {
public:
    // Each alert's text in the order the alerts arrived, so a test checks both how many came and
    // what they said.
    QStringList messages;
    ZWAlertResponse runAlert(const ZWAlert& alert) override
    {
        messages.append(alert.messageText);
        // A default-constructed response, whatever buttons the alert offers.
        return {};
    }
};

using LayerList = QList<std::shared_ptr<VivuLayer>>;

// Loose bounds so the block's red still counts after blending at its edges, while the white screen
// (255, 255, 255) and the pink outline (green near 127) fail.
bool isRed(uint32_t argb)
{
    return qRed(argb) > 200 && qGreen(argb) < 70 && qBlue(argb) < 70;
}

// Fixture for every test below: a harness on format 2, guides given GuideControlDouble as their
// control, and the view at 100 % with no pan, where view points equal image pixels.
class ElementCanvas {
public:
    // Built before the constructor body runs, so screen() and canvas() are usable there.
    CanvasTestHarness harness{kFormat};

    ElementCanvas()
    {
        // The factory is global, so every guide created from here on gets a GuideControlDouble
        // until the destructor resets the editor's registrations.
        QBTScreenGuide::setCanvasEditingUIControllerFactory([](QBTScreenGuide& guide) -> ZWObjectPtr {
            auto control = std::make_shared<GuideControlDouble>();
            // weak_from_this().lock() yields an owning pointer to the guide, which getSnapPosition
            // later casts back to QBTScreenGuide.
            control->setRepresentedObject(guide.weak_from_this().lock());
            return control;
        });
        // Format 2 is the screen's base format.
        screen().setDefaultScreenFormat(kFormat);
        // Lays out before the first render so frames exist when show() draws.
        harness.layOutAndNotify();
        show();
    }
    // Re-registers the editor's types, which puts the editor's own guide control back (the
    // real-guide test relies on the same call), so this fixture's factory does not outlive it.
    ~ElementCanvas() { QBTEditorRegisterTypes(); }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    // Dereferences the document's undo manager, so the harness document must have one.
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    QBTMenuFragment& screen() { return harness.screen(); }

    // With the defaults the zoom is 100 % and there is no pan, which every image-to-view
    // conversion in this file assumes; show(2, pan) is used once for a zoomed check.
    void show(double increment = 0, QPointF pan = QPointF())
    {
        canvas()._setZoomIncrementFromNonMouse(increment);
        canvas().setPan(pan);
        canvas().renderNow(canvas().vendrilView());
    }
    // A red block (points), pinned left and top to the screen, laid out.
    std::shared_ptr<QBTGraphicClip> add(const QString& name, const QRectF& points,
                                        const ZWColor& colour = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1))
    {
        // Offsets are in points from the screen's left and top edges, so the frame's x in image
        // pixels is points.x() × kPpp.
        auto element = addColourBlock(screen(), name, points, colour);
        // Without this the element's layoutFrame is not yet valid for middle() or the pixel
        // checks.
        harness.layOutAndNotify();
        return element;
    }
    // Pending events run first so changes posted by clicks or undo are applied before rendering;
    // drawNow then forces the paint that EditorGrab reads.
    QImage drawAndGrab()
    {
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(view());
    }
    // The middle of an element's frame in view points (100 %, no pan).
    static QPointF middle(const QBTClipBaseElement& element) { return element.layoutFrame().center(); }
    // A real click at the middle, so selection goes through the canvas's hit testing; Shift adds
    // to the selection, as the multi-select tests use it.
    void select(const QBTClipBaseElement& element, Qt::KeyboardModifiers modifiers = {})
    {
        EditorInput::click(view(), middle(element), Qt::LeftButton, modifiers);
        CanvasTestHarness::runEventLoop();
    }
    // Null when the element's controller is not a QBTLayerUIController_Clip; tests assert on the
    // result before using it.
    std::shared_ptr<QBTLayerUIController_Clip> control(const QBTClipBaseElement& element)
    {
        // layerUIController is called through a non-const reference, hence the const_cast of the
        // caller's const element.
        return std::dynamic_pointer_cast<QBTLayerUIController_Clip>(
            const_cast<QBTClipBaseElement&>(element).layerUIController());
    }
    // Clicks only when the button's state differs, since each click toggles it.
    void setSnapToGrid(bool on)
    {
        if (canvas().snapToGridButton()->isChecked() != on)
            canvas().snapToGridButton()->click();
    }
    // A press at `from`, moves in four steps to `to` and the release.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        // Four intermediate moves between press and release, then pending events run so the end of
        // the drag is applied.
        EditorInput::drag(view(), from, to, 4, modifiers);
        CanvasTestHarness::runEventLoop();
    }
    // The edge must carry a rule; every caller asks only for edges the element was given.
    static double offset(const QBTClipBaseElement& element, quint64 edge)
    {
        return element.priorityRuleForEdge(edge)->pointOffsetFromConstrainer();
    }
};

// A vertical guide at x = pixels in format 2; tests assert its computed position comes back as the
// same number.
QBTScreenGuidePtr addVerticalGuide(QBTFragment& screen, double pixels, const QString& name)
{
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(pixels, kFormat);
    guide->setName(name);
    screen.addScreenGuide(guide);
    return guide;
}

// Straight-alpha colour over a background pixel.
uint32_t over(uint32_t background, KMRGBA colour)
{
    // Straight-alpha mix per channel; for the band (green 0.5, alpha 0.776) over white: 0.5 × 255
    // × 0.776 + 255 × 0.224 ≈ 98.9 + 57.1, so 156.
    const auto mix = [&](int channel, double value) {
        return int(std::lround(value * 255 * colour.a + channel * (1 - colour.a)));
    };
    return qRgb(mix(qRed(background), colour.r), mix(qGreen(background), colour.g), mix(qBlue(background), colour.b));
}
// Compares red, green and blue only; alpha is ignored, and a tolerance of 14 per channel absorbs
// rounding and antialiasing.
bool near(uint32_t a, uint32_t b, int tolerance = 14)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(QBTLayerUIController_Clip, TheFormatsPixelsPerPointAreTheOnesWorkedOutByHand)
{
    // At 20 points the frame's x is 20 × 1.847 ≈ 36.95, so 37 after rounding; the 0.5 tolerance
    // allows for that rounding.
    ElementCanvas f;
    auto element = f.add(QStringLiteral("a"), QRectF(20, 30, 40, 30));
    EXPECT_NEAR(element->layoutFrame().x(), std::round(20 * kPpp), 0.5);
    f.select(*element);
    // Checked after selection, since the control is fetched from the element once it is on the
    // canvas and selected.
    ASSERT_TRUE(f.control(*element)) << "elements get the element control on the canvas";
    // The control's scale must equal the hand-worked one, since every later expected offset
    // divides pixels by kPpp.
    EXPECT_NEAR(f.control(*element)->pixelsPerPoint(), kPpp, 1e-9);
}

TEST(QBTLayerUIController_Clip, TheWireframeShowsTheFlowColourTheRuleBandAndTheTriggeredFill)
{
    ElementCanvas f;
    // Grid snapping off so nothing moves elements away from the positions the pixel checks assume.
    f.setSnapToGrid(false);
    auto outside = f.add(QStringLiteral("outside"), QRectF(30, 90, 40, 30));
    auto inFlow = f.add(QStringLiteral("flow"), QRectF(30, 20, 40, 30));
    inFlow->setFollowsLayoutFlow(true);
    f.harness.layOutAndNotify();
    // Grabbed before anything is selected, so a colour found later at the same pixel belongs to
    // the selection outline.
    const QImage before = f.drawAndGrab();
    f.select(*outside);
    // Shift-click adds the second element instead of replacing the first.
    f.select(*inFlow, Qt::ShiftModifier);
    ASSERT_EQ(f.canvas().selectedLayers().size(), 2);
    const QImage shown = f.drawAndGrab();
    // The outline half a pixel above each frame, over the screen: the in-flow blue (0.02, 0.58, 1.0), the
    // outside-flow pink (1.0, 0.5, 0.52), whatever part of the pixel it covers.
    const auto isFlowBlue = [](uint32_t p) {
        return qBlue(p) > 200 && qRed(p) < 40 && qGreen(p) > 100 && qGreen(p) < 180;
    };
    const auto isOutsidePink = [](uint32_t p) {
        return qRed(p) > 230 && qGreen(p) > 110 && qGreen(p) < 215 && std::abs(qGreen(p) - qBlue(p)) < 15;
    };
    for (const auto& element : {inFlow, outside}) {
        const QRectF frame = element->layoutFrame();
        // Right of the name label above the box.
        const int x = int(frame.right()) - 8, y = int(std::round(frame.y())) - 1;
        const uint32_t pixel = shown.pixel(x, y);
        // Exactly one of the two colour tests may match, and which one depends on whether the
        // element follows the layout flow.
        EXPECT_EQ(isFlowBlue(pixel), element == inFlow)
            << element->name().toStdString() << " " << describeARGB(pixel).toStdString();
        EXPECT_EQ(isOutsidePink(pixel), element == outside)
            << element->name().toStdString() << " " << describeARGB(pixel).toStdString();
        // Neither outline colour is present before selection, so the colours found above come from
        // the selection.
        EXPECT_FALSE(isFlowBlue(before.pixel(x, y)) || isOutsidePink(before.pixel(x, y)));
    }

    // A left rule bound to a guide at offset 0: a band 3 view pixels across the edge (zoom 2).
    auto guide = addVerticalGuide(f.screen(), 60, QStringLiteral("G"));
    // A fresh left rule pointed at the guide; its offset is left at the rule's default, which the
    // assertion below checks lands the edge on the guide.
    auto bound = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeLeft);
    bound->setConstrainer(QBTLayoutConstrainerCustom);
    bound->setCustomConstrainer(guide);
    // The existing screen-based left rule is removed first so only the guide rule governs that
    // edge.
    outside->removeLayoutRule(outside->priorityRuleForEdge(QBTLayoutEdgeLeft));
    outside->addLayoutRule(bound);
    f.harness.layOutAndNotify();
    // The guide was placed at image x 60, so the frame's left must land there within half a pixel.
    ASSERT_NEAR(outside->layoutFrame().x(), guide->computedPositionForScreenFormat(kFormat), 0.5);
    // At zoom 2 with the image's y 120 at the view's top: image x 59.5 (the padded edge) is view x 119 and
    // the band runs from view x 117 to 120 (pixels are centred on whole coordinates).
    f.show(2, QPointF(0, 120));
    // An unselected grab at the same zoom and pan gives the reference pixels the band is blended
    // over.
    f.canvas()._setSelectedLayers({});
    const QImage unselected = f.drawAndGrab();
    f.canvas()._setSelectedLayers(LayerList{outside});
    const QImage zoomed = f.drawAndGrab();
    // Frame top at 90 points is near image y 166, so (166 − 120) × 2 = 92 view pixels plus 11
    // gives a row about 103, inside the element beside its left edge.
    const int row = int((outside->layoutFrame().y() - 120) * 2) + 11;
    ASSERT_LT(row, zoomed.height());
    // The band's pink at alpha 0.97 × 0.8 = 0.776, blended over the unselected pixel by over().
    const KMRGBA band = {1.0, 0.5, 0.52, 0.97 * 0.8};
    // Tolerance 40 because column 118 sits next to the band's antialiased boundary.
    EXPECT_TRUE(near(zoomed.pixel(118, row), over(unselected.pixel(118, row), band), 40))
        << describeARGB(zoomed.pixel(118, row)).toStdString();
    // Column 117 is still inside the band, so it differs from the unselected grab; column 115 lies
    // outside and must be unchanged.
    EXPECT_NE(zoomed.pixel(117, row), unselected.pixel(117, row));
    EXPECT_EQ(zoomed.pixel(115, row), unselected.pixel(115, row));
    // Back to 100 % with no pan, which the rest of the test's coordinates assume.
    f.show(0);

    // Triggers: filled only while triggered elements are hidden (display mode 2).
    outside->setTriggeredEventSequences({std::make_shared<QBTInteractEventSequence>()});
    f.canvas()._setSelectedLayers(LayerList{outside});
    // A point inside the element, away from its outline and label, where a fill would show.
    const QPointF inside = ElementCanvas::middle(*outside) + QPointF(3, 5);
    const QImage modeZero = f.drawAndGrab();
    // In the starting display mode the triggered element is drawn as its own red block with no
    // fill.
    EXPECT_TRUE(isRed(modeZero.pixel(inside.toPoint())))
        << describeARGB(modeZero.pixel(inside.toPoint())).toStdString();
    // Clicking the button moves the display mode to 2, where triggered elements are hidden; the
    // assertion confirms the mode before the fill is checked.
    f.canvas().showTriggeredClipsButton()->click();
    ASSERT_EQ(f.canvas().oscDisplayModeForTriggeredClips(), 2u);
    f.canvas()._setSelectedLayers(LayerList{outside});
    // The unselected grab in mode 2 is the background the fill is expected to be blended over.
    const QImage hidden = [&] {
        f.canvas()._setSelectedLayers({});
        return f.drawAndGrab();
    }();
    f.canvas()._setSelectedLayers(LayerList{outside});
    const QImage filled = f.drawAndGrab();
    // Half the band's strength: 0.97 × 0.4 ≈ 0.388.
    const KMRGBA fill = {1.0, 0.5, 0.52, 0.97 * 0.4};
    EXPECT_TRUE(near(filled.pixel(inside.toPoint()), over(hidden.pixel(inside.toPoint()), fill)))
        << describeARGB(filled.pixel(inside.toPoint())).toStdString();
}

TEST(QBTLayerUIController_Clip, ThinBoxesLoseTheirTopAndLeftEdgesFirstAndCornersCarryDiagonalCursors)
{
    ElementCanvas f;
    // h = 6 image pixels at 100 %. Box = frame grown by 0.5, and by 2 more at both ends while under 5.
    struct Case {
        double pixels;
        bool first, second; // top (left) and bottom (right) edges offered
    };
    // Square boxes of 12, 7.5, 4.3 and 3 image pixels; the flags say which pair of edge handles
    // each size offers.
    const Case cases[] = {{12, true, true}, {7.5, false, true}, {4.3, false, false}, {3, false, true}};
    int n = 0;
    for (const Case& c : cases) {
        // Size in points is pixels / kPpp so the laid-out height equals c.pixels; boxes sit 20
        // points apart so they never overlap.
        auto element = f.add(QStringLiteral("e%1").arg(n), QRectF(20 + 20 * n, 30, c.pixels / kPpp, c.pixels / kPpp));
        ++n;
        ASSERT_NEAR(element->layoutFrame().height(), c.pixels, 1e-6);
        // Selected directly rather than by clicking, since the thinnest boxes are hard to hit at
        // their middle.
        f.canvas()._setSelectedLayers(LayerList{element});
        // Drawn once before asking, as in every case here, so the control works from a rendered,
        // selected element.
        f.drawAndGrab();
        auto control = f.control(*element);
        ASSERT_TRUE(control);
        QRectF rects[4];
        ASSERT_TRUE(control->getClipEdgeDragRects(rects, f.canvas()));
        // Entries 0 and 2 are checked against the top/left flag and 1 and 3 against the
        // bottom/right flag; the boxes are square, so both axes give the same answer.
        EXPECT_EQ(!rects[0].isEmpty(), c.first) << c.pixels;
        EXPECT_EQ(!rects[1].isEmpty(), c.second) << c.pixels;
        EXPECT_EQ(!rects[2].isEmpty(), c.first) << c.pixels;
        EXPECT_EQ(!rects[3].isEmpty(), c.second) << c.pixels;
    }

    auto large = f.add(QStringLiteral("large"), QRectF(30, 60, 60, 40));
    f.canvas()._setSelectedLayers(LayerList{large});
    f.drawAndGrab();
    auto control = f.control(*large);
    QBTCanvasVendrilView& view = *f.canvas().vendrilView();
    // One tracking area per edge and per corner, eight for an element this size.
    const QVariantList areas = control->recreateCursorTrackingAreasAndAddToView(&view, f.canvas());
    ASSERT_EQ(areas.size(), 8);
    const QRectF frame = large->layoutFrame();
    const QPointF corners[4] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    // Edge masks in area order, in the same bits grabPoint reads: 4 top, 8 bottom, 1 left, 2
    // right, then the sums 5 top-left, 6 top-right, 9 bottom-left and 10 bottom-right, matching
    // the corners array.
    const QList<quint64> edges = {4, 8, 1, 2, 5, 6, 9, 10};
    for (int i = 0; i < 8; ++i) {
        const auto area = areas[i].value<std::shared_ptr<ZWTrackingArea>>();
        EXPECT_EQ(area->userInfo().value(QStringLiteral("clipDragEdge")).toULongLong(), edges[i]);
        // Every area carries the same option bits.
        EXPECT_EQ(area->options(), 0x27u);
        // Cursor updates push onto the view's cursor stack, which is read back straight
        // afterwards.
        control->cursorUpdateWithUserInfo(area->userInfo(), nullptr);
        const ZWCursor cursor = view.cursorStack().current();
        if (i < 2) {
            EXPECT_EQ(cursor, ZWCursor::resizeUpDownCursor());
        } else if (i < 4) {
            EXPECT_EQ(cursor, ZWCursor::resizeLeftRightCursor());
        } else {
            // Our own pictures at half their size, the hot spot in the middle; each corner's area holds it.
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << i;
            EXPECT_EQ(cursor.image().size(), QSize(16, 16));
            EXPECT_EQ(cursor.hotSpot(), QPointF(8, 8));
            // Grown by one pixel on each side so a corner lying exactly on the area's border still
            // counts.
            EXPECT_TRUE(area->rect().adjusted(-1, -1, 1, 1).contains(corners[i - 4])) << i;
        }
        // Removed each time so the areas created here do not stay in the view.
        view.removeTrackingArea(area);
    }
    // The two corner cursors must be different pictures, not one image reused.
    EXPECT_NE(QBTLayerUIController_Clip::resizeNWCursor().image().cacheKey(),
              QBTLayerUIController_Clip::resizeNECursor().image().cacheKey());

    // At ratio 2 the corner areas (points) still cover the corners of the box.
    FakeCanvasOSCHost host;
    host.toolName = QStringLiteral("select");
    host.backingScale = 2;
    host.setImageToView(2, QPointF(0, 0));
    const QVariantList doubled = control->recreateCursorTrackingAreasAndAddToView(nullptr, host);
    ASSERT_EQ(doubled.size(), 8);
    for (int i = 4; i < 8; ++i) {
        const auto area = doubled[i].value<std::shared_ptr<ZWTrackingArea>>();
        const QPointF corner = corners[i - 4];
        EXPECT_TRUE(area->rect().adjusted(-1, -1, 1, 1).contains(corner)) << i;
        // The corner areas keep at least 5 units across at this scale.
        EXPECT_GE(area->rect().width(), 5);
    }
}

TEST(QBTLayerUIController_Clip, ADragRewritesTheOffsetsShowsTheReadOutAndIsOneUndoStep)
{
    ElementCanvas f;
    // Grid snapping off so the offsets follow the pointer exactly.
    f.setSnapToGrid(false);
    auto element = f.add(QStringLiteral("a"), QRectF(30, 40, 40, 30));
    f.select(*element);
    const QImage before = f.drawAndGrab();
    const QRectF frame = element->layoutFrame();
    const QPointF from = ElementCanvas::middle(*element);
    // Recorded so the test can later check that one undo returns to exactly this state.
    const bool couldUndo = f.undo().canUndo();
    // Press and two moves without release, so the read-out can be checked mid-drag.
    EditorInput::press(f.view(), from);
    EditorInput::move(f.view(), from + QPointF(15, 10));
    EditorInput::move(f.view(), from + QPointF(30, 20));
    CanvasTestHarness::runEventLoop();
    QBTOSCPositioningHelperWindowController& readOut = QBTOSCPositioningHelperWindowController::sharedController();
    EXPECT_TRUE(readOut.window()->isVisible());
    // A 30-pixel move is about 16.24 points, so the left offset reads "46.2 pts"; the 20-pixel
    // vertical move gives about 10.83, so the top reads "50.8 pts".
    EXPECT_EQ(readOut.oscPositioningView()->line1String(), QString::asprintf("Left offset: %.1f pts", 30 + 30 / kPpp));
    EXPECT_EQ(readOut.oscPositioningView()->line2String(), QString::asprintf("Top offset: %.1f pts", 40 + 20 / kPpp));
    // Bottom-left corner 12 right of and 20 above the pressed point, moved with the pointer.
    const QPoint pressed = f.view()->mapToGlobal(from.toPoint());
    // The window starts 12 right of and 20 above the press point and follows the pointer's (30,
    // 20): 12 + 30 across and −20 + 20 down. QRect::bottom() is one less than y + height, hence
    // the added 1.
    EXPECT_EQ(readOut.window()->geometry().bottomLeft() + QPoint(0, 1), pressed + QPoint(12 + 30, -20 + 20));
    // Two lines of read-out give a window 50 high.
    EXPECT_EQ(readOut.window()->height(), 50);
    EditorInput::release(f.view(), from + QPointF(30, 20));
    CanvasTestHarness::runEventLoop();
    // The read-out is hidden once the button is released.
    EXPECT_FALSE(readOut.window()->isVisible());

    // Offsets move by the drag divided by kPpp exactly, not rounded to whole pixels.
    EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 30 + 30 / kPpp, 1e-9);
    EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 40 + 20 / kPpp, 1e-9);
    const QImage moved = f.drawAndGrab();
    // The block moved by (30, 20) pixels, so a point 25 right of and 15 below the old bottom-right
    // corner now lies inside it.
    EXPECT_TRUE(isRed(moved.pixel(int(frame.right()) + 25, int(frame.bottom()) + 15)));
    // The old top-left area plus 10 is left behind, since the block moved further than that in
    // both directions.
    EXPECT_FALSE(isRed(moved.pixel(int(frame.x()) + 10, int(frame.y()) + 10)));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Element Position Drag"));

    // One undo must restore the exact starting offsets and leave the undo stack as it was before
    // the drag.
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.undo().canUndo(), couldUndo) << "the drag was more than one step";
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 30);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 40);
    const QImage undone = f.drawAndGrab();
    // Both sample points look as they did before the drag.
    for (const QPoint& p :
         {QPoint(int(frame.x()) + 10, int(frame.y()) + 10), QPoint(int(frame.right()) + 25, int(frame.bottom()) + 15)})
        EXPECT_EQ(isRed(undone.pixel(p)), isRed(before.pixel(p))) << p.x() << "," << p.y();
    // Redo reapplies the drag's offsets and drawing.
    ASSERT_TRUE(f.undo().redo());
    EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 30 + 30 / kPpp, 1e-9);
    EXPECT_TRUE(isRed(f.drawAndGrab().pixel(int(frame.right()) + 25, int(frame.bottom()) + 15)));
}

TEST(QBTLayerUIController_Clip, MovesSnapToGuidesScreenEdgesAndBindToGuidesWithAlt)
{
    struct Case {
        const char* what;
        double guideAt;       // image pixels; below 0: no guide
        double leftEdgeTo;    // where the drag would put the left edge (image pixels)
        Qt::KeyboardModifiers modifiers;
        double expectedLeft;  // the left edge after the drag; NAN: bound to the guide at offset 0
        bool snaps;
    };
    // Each case runs on its own fixture; guide positions and targets are in image pixels, and
    // expected lefts are image pixels too except NAN, which means bound to the guide.
    const Case cases[] = {
        {"5 pixels from the guide: on it", 100, 95, {}, 100, true},
        {"8 pixels from it: stays", 100, 92, {}, 92, false},
        {"the guide before a nearer screen edge", 7, 2, {}, 7, true},
        {"alt near the guide binds the edge", 100, 96, Qt::AltModifier, NAN, true},
        {"alt near the screen edge: no snap", -1, 3, Qt::AltModifier, 3, false},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so guides and rules from one case never reach the next.
        ElementCanvas f;
        f.setSnapToGrid(false);
        QBTScreenGuidePtr guide;
        if (c.guideAt >= 0)
            guide = addVerticalGuide(f.screen(), c.guideAt, QStringLiteral("Keyline"));
        auto element = f.add(QStringLiteral("a"), QRectF(60, 60, 40, 30));
        f.select(*element);
        if (guide) {
            ASSERT_NEAR(guide->computedPositionForScreenFormat(kFormat), c.guideAt, 1e-9) << c.what;
        }
        // About 110.8 image pixels for a 60-point offset.
        const double left = element->layoutFrame().x();
        const double originalOffset = ElementCanvas::offset(*element, QBTLayoutEdgeLeft);
        const QPointF from = ElementCanvas::middle(*element);
        // A horizontal move that would put the left edge at leftEdgeTo if nothing snapped.
        const QPointF to = from + QPointF(c.leftEdgeTo - left, 0);
        // One move: the snap comes in the drag's first written step.
        EditorInput::press(f.view(), from, Qt::LeftButton, c.modifiers);
        EditorInput::move(f.view(), to, c.modifiers);
        CanvasTestHarness::runEventLoop();
        // Read before release, because the read-out window hides when the drag ends.
        const QString line1 =
            QBTOSCPositioningHelperWindowController::sharedController().oscPositioningView()->line1String();
        EditorInput::release(f.view(), to, Qt::LeftButton, c.modifiers);
        CanvasTestHarness::runEventLoop();
        const QBTLayoutRulePtr rule = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
        if (std::isnan(c.expectedLeft)) {
            EXPECT_EQ(rule->constrainer(), QBTLayoutConstrainerCustom) << c.what;
            EXPECT_EQ(rule->customConstrainer(), guide) << c.what;
            EXPECT_EQ(rule->pointOffsetFromConstrainer(), 0.0) << c.what;
            EXPECT_EQ(line1, QStringLiteral("KEYLINE SNAP: Aligned to \"Keyline\"")) << c.what;
            // The frame's left lies on the guide's position, within half a pixel.
            EXPECT_NEAR(element->layoutFrame().x(), c.guideAt, 0.5) << c.what;
            // An arrow key afterwards moves one point from the guide, not by the snap's correction.
            EditorInput::keyClick(f.view(), Qt::Key_Right);
            CanvasTestHarness::runEventLoop();
            EXPECT_DOUBLE_EQ(element->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 1.0);
            // The first undo takes back the nudge and the second the drag.
            ASSERT_TRUE(f.undo().undo());
            // Undo puts the original rule back although the snap came in the first step.
            ASSERT_TRUE(f.undo().undo());
            const QBTLayoutRulePtr restored = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
            EXPECT_EQ(restored->constrainer(), QBTLayoutConstrainerScreen) << c.what;
            EXPECT_DOUBLE_EQ(restored->pointOffsetFromConstrainer(), originalOffset) << c.what;
            // The screen rules left and top again, and no leftover guide rule alongside them.
            EXPECT_EQ(element->layoutRules().size(), 2) << c.what;
        } else {
            EXPECT_EQ(rule->constrainer(), QBTLayoutConstrainerScreen) << c.what;
            // A snapped edge lands on the target exactly; otherwise it follows the pointer.
            const double expected = c.snaps ? c.expectedLeft / kPpp : originalOffset + (c.leftEdgeTo - left) / kPpp;
            EXPECT_NEAR(rule->pointOffsetFromConstrainer(), expected, 1e-9) << c.what;
        }
    }
}

TEST(QBTLayerUIController_Clip, ShiftKeepsTheMoveStraightAndABottomPinnedElementDoesNotSnapVertically)
{
    ElementCanvas f;
    f.setSnapToGrid(false);
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    f.select(*element);
    const QPointF from = ElementCanvas::middle(*element);
    // With a move of (30, 7) under Shift only the horizontal part is applied, so the top offset
    // stays 40.
    f.drag(from, from + QPointF(30, 7), Qt::ShiftModifier);
    EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 40 + 30 / kPpp, 1e-9);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 40);

    // Pinned by its bottom only (a bottom offset counts down from the screen's bottom edge), 10 pixels
    // above the screen's bottom; dragged to 3 pixels above it.
    auto bottom = f.add(QStringLiteral("b"), QRectF(120, 40, 30, 20));
    // The top rule is removed and a bottom rule added, leaving the element held by left and
    // bottom.
    bottom->removeLayoutRule(bottom->priorityRuleForEdge(QBTLayoutEdgeTop));
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeBottom);
    // −10 pixels expressed in points, so the bottom edge sits 10 pixels above the screen's bottom,
    // as asserted below.
    rule->setPointOffsetFromConstrainer(-10 / kPpp);
    bottom->addLayoutRule(rule);
    f.harness.layOutAndNotify();
    const double screenBottom = QBTMobileScreenFormatResolutionInPixels(kFormat).height();
    ASSERT_NEAR(bottom->layoutFrame().bottom(), screenBottom - 10, 0.5);
    // Cleared first so the click on the second element selects it alone.
    f.canvas()._setSelectedLayers({});
    f.select(*bottom);
    const QPointF middle = ElementCanvas::middle(*bottom);
    f.drag(middle, middle + QPointF(0, 7));
    // Moving down 7 pixels leaves it 3 pixels above the screen's bottom; the offset becomes −3 /
    // kPpp and does not jump to the edge.
    EXPECT_NEAR(ElementCanvas::offset(*bottom, QBTLayoutEdgeBottom), (-10 + 7) / kPpp, 1e-9);
}

TEST(QBTLayerUIController_Clip, OnAnotherFormatTheMoveWritesOverridesAndOnTheBaseFormatTheBaseOffsets)
{
    struct Case {
        const char* what;
        QBTMobileScreenFormat format;
        bool overrideAlready;
        bool expectOverride;
    };
    // Format 8 is not the base, so automatic overrides apply there; the base format writes base
    // offsets unless an override for it already exists.
    const Case cases[] = {{"another format, automatic overrides", 8, false, true},
                          {"the base format", kFormat, false, false},
                          {"the base format with an override for it", kFormat, true, true}};
    for (const Case& c : cases) {
        ElementCanvas f;
        f.setSnapToGrid(false);
        // The canvas must be creating overrides automatically for the first case's expectation to
        // hold.
        ASSERT_TRUE(f.canvas().autocreateDeviceOverrides());
        auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
        // Gives the left rule an override of 50 points for the case's format before the drag.
        if (c.overrideAlready)
            element->priorityRuleForEdge(QBTLayoutEdgeLeft)
                ->pointOffsetFromConstrainerOverride()
                ->setDouble(50, c.format);
        f.screen().setScreenFormatInEditing(c.format);
        f.harness.layOutAndNotify();
        f.show();
        // Points per pixel differ per format, so the expected offset uses the format being edited,
        // not kPpp.
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(c.format);
        f.select(*element);
        const QPointF from = ElementCanvas::middle(*element);
        f.drag(from, from + QPointF(20, 0));
        const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
        double overridden = 0;
        const bool hasOverride = left->pointOffsetFromConstrainerOverride()->getDouble(&overridden, c.format);
        EXPECT_EQ(hasOverride, c.expectOverride) << c.what;
        // The drag starts from the override's 50 when one existed, otherwise from the base 40.
        const double start = c.overrideAlready ? 50 : 40;
        if (c.expectOverride) {
            EXPECT_NEAR(overridden, start + 20 / ppp, 1e-9) << c.what;
            // When an override is written, the base offset must still be 40.
            EXPECT_DOUBLE_EQ(left->pointOffsetFromConstrainer(), 40) << c.what;
        } else {
            EXPECT_NEAR(left->pointOffsetFromConstrainer(), start + 20 / ppp, 1e-9) << c.what;
        }
    }
}

TEST(QBTLayerUIController_Clip, AnElementWithoutRulesShowsTheAlertOnceAndStays)
{
    ElementCanvas f;
    // Installed for this scope so the alert is answered and recorded instead of shown.
    auto prompter = std::make_shared<CountingPrompter>();
    ZWPrompter::Scope scope(prompter);
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    const QRectF frame = element->layoutFrame();
    f.select(*element);
    // Iterates a copy of the rule list, since removing rules changes the element's own list.
    for (const QBTLayoutRulePtr& rule : QList<QBTLayoutRulePtr>(element->layoutRules()))
        element->removeLayoutRule(QBTLayoutRulePtr(rule));
    const bool couldUndo = f.undo().canUndo();
    const QString undoName = f.undo().undoActionName();
    // A full drag of four moves, yet only one alert is expected.
    f.drag(ElementCanvas::middle(*element), ElementCanvas::middle(*element) + QPointF(30, 30));
    EXPECT_EQ(prompter->messages, QStringList{QStringLiteral("This element does not have any alignments.")});
    // The frame stays put and no undo step or read-out appears.
    EXPECT_EQ(element->layoutFrame(), frame);
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    EXPECT_EQ(f.undo().undoActionName(), undoName);
    EXPECT_FALSE(QBTOSCPositioningHelperWindowController::sharedController().window()->isVisible());
}

TEST(QBTLayerUIController_Clip, ArrowKeysNudgeByOnePointEachItsOwnStepAndKeepTheWidth)
{
    ElementCanvas f;
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    f.select(*element);
    // Each arrow key is its own undo step of one point, so the first undo below takes back only
    // the Down nudge.
    EditorInput::keyClick(f.view(), Qt::Key_Right);
    CanvasTestHarness::runEventLoop();
    EditorInput::keyClick(f.view(), Qt::Key_Down);
    CanvasTestHarness::runEventLoop();
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 41);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 41);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Element Position Nudge"));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 40);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 41);
    ASSERT_TRUE(f.undo().undo());
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 40);

    // Pinned left and right: both offsets follow, the width stays.
    auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
    // The right edge 50 points in from the screen's right edge; right offsets are negative.
    right->setPointOffsetFromConstrainer(-50);
    element->addLayoutRule(right);
    f.harness.layOutAndNotify();
    const QRectF frame = element->layoutFrame();
    EditorInput::keyClick(f.view(), Qt::Key_Left);
    CanvasTestHarness::runEventLoop();
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 39);
    // Both side offsets move left by one point, so −50 becomes −51 while the width stays within a
    // pixel.
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeRight), -51);
    EXPECT_NEAR(element->layoutFrame().width(), frame.width(), 1.0);
    EXPECT_LT(element->layoutFrame().x(), frame.x());
}

TEST(QBTLayerUIController_Clip, ThreeSelectedElementsMoveTogetherWithOneLayoutPerStepAndOneUndo)
{
    ElementCanvas f;
    f.setSnapToGrid(false);
    // A container of a PassCountingClip, so layout passes during the drag can be counted.
    auto counting = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("counter"),
                                                                     &PassCountingClip::staticClassInfo());
    f.screen().addClipContainer(counting);
    std::shared_ptr<QBTGraphicClip> elements[3];
    for (int i = 0; i < 3; ++i)
        elements[i] = f.add(QStringLiteral("e%1").arg(i), QRectF(30 + 30 * i, 40, 20, 20));
    f.select(*elements[0]);
    f.select(*elements[1], Qt::ShiftModifier);
    f.select(*elements[2], Qt::ShiftModifier);
    ASSERT_EQ(f.canvas().selectedLayers().size(), 3);
    const bool couldUndo = f.undo().canUndo();
    // Pressing the middle of one selected element drags all three.
    const QPointF from = ElementCanvas::middle(*elements[1]);
    EditorInput::press(f.view(), from);
    EditorInput::move(f.view(), from + QPointF(10, 5));
    CanvasTestHarness::runEventLoop();
    // Reset after the first move, so only the second move's passes are counted.
    PassCountingClip::passes = 0;
    EditorInput::move(f.view(), from + QPointF(20, 10));
    // One pass for all three elements together, not one per element.
    EXPECT_EQ(PassCountingClip::passes, 1);
    EditorInput::release(f.view(), from + QPointF(20, 10));
    CanvasTestHarness::runEventLoop();
    for (int i = 0; i < 3; ++i) {
        // Every element moves by the same 20 / kPpp ≈ 10.83 points left and 10 / kPpp ≈ 5.41 top.
        EXPECT_NEAR(ElementCanvas::offset(*elements[i], QBTLayoutEdgeLeft), 30 + 30 * i + 20 / kPpp, 1e-9) << i;
        EXPECT_NEAR(ElementCanvas::offset(*elements[i], QBTLayoutEdgeTop), 40 + 10 / kPpp, 1e-9) << i;
    }
    ASSERT_TRUE(f.undo().undo());
    // One undo takes back all three moves.
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(ElementCanvas::offset(*elements[i], QBTLayoutEdgeLeft), 30 + 30 * i) << i;
}

TEST(QBTLayerUIController_Clip, ADoubleClickOpensAnEditableElementForEditingOnly)
{
    ElementCanvas f;
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    f.select(*element);
    // Records the focus notifications posted from here on.
    Posted posted(kQBTDocumentFocusElementDidChangeNotification);
    // A double click on an element that allows content editing puts it in focus.
    EditorInput::clicks(f.view(), ElementCanvas::middle(*element), 2);
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(f.harness.document().clipInFocus(), element.get());
    EXPECT_GE(posted.list.size(), 1);

    // A second fixture, this time with a card element that does not allow content editing.
    ElementCanvas g;
    auto container =
        QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("card"), &QBTCardClip::staticClassInfo());
    g.screen().addClipContainer(container);
    const QBTClipBaseElementPtr card = container->clipsAndGaps().value(0);
    ASSERT_TRUE(card);
    ASSERT_FALSE(card->allowsContentEditing());
    // The size is set before the default rules, whose left and top offsets are then moved to 40
    // points.
    card->setContentSizeInPoints(QSizeF(40, 30));
    card->setDefaultLayoutRules();
    for (const quint64 edge : {quint64(QBTLayoutEdgeLeft), quint64(QBTLayoutEdgeTop)})
        card->priorityRuleForEdge(edge)->setPointOffsetFromConstrainer(40);
    g.harness.layOutAndNotify();
    g.canvas()._setSelectedLayers(LayerList{card});
    g.drawAndGrab();
    Posted none(kQBTDocumentFocusElementDidChangeNotification);
    EditorInput::clicks(g.view(), ElementCanvas::middle(*card), 2);
    CanvasTestHarness::runEventLoop();
    // The double click neither focuses the card nor posts the notification.
    EXPECT_EQ(g.harness.document().clipInFocus(), nullptr);
    EXPECT_EQ(none.list.size(), 0);
}

TEST(QBTOSCPositioningHelperView, OneLineSitsLowerThanTheFirstOfTwoAndTheWindowFitsTheText)
{
    QBTOSCPositioningHelperWindowController& readOut = QBTOSCPositioningHelperWindowController::sharedController();
    // Placed 12 right of the point and its bottom 20 above it: top 300 − 20 − 50 = 230, window 132
    // wide and 50 high.
    readOut.placeForDragAtGlobalPosition(QPointF(300, 300));
    QWidget* window = readOut.window();
    EXPECT_EQ(window->geometry(), QRect(312, 230, 132, 50));
    QBTOSCPositioningHelperView* view = readOut.oscPositioningView();
    view->setDisplayedOffsetLine1String(QString(), QString());
    // An empty first line leaves the width alone.
    EXPECT_EQ(window->width(), 132) << "no text: the width stays";
    const QString text = QStringLiteral("Left offset: 12.0 pts");
    view->setDisplayedOffsetLine1String(text, QString());
    // The window's width is the text's advance, rounded up, plus 28.
    EXPECT_EQ(window->width(),
              int(std::ceil(QFontMetricsF(QBTOSCPositioningHelperView::textFont()).horizontalAdvance(text)) + 28));
    EXPECT_EQ(window->height(), 50);
    EXPECT_EQ(window->pos(), QPoint(312, 230));

    // The first line's top: 4 points lower when it is alone than when a second line follows.
    const auto topmostTextRow = [&] {
        const QImage image = view->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 200 && qGray(image.pixel(x, y)) < 90)
                    return y;
        return -1;
    };
    const int alone = topmostTextRow();
    view->setDisplayedOffsetLine1String(text, QStringLiteral("Top offset: 3.0 pts"));
    const int withSecond = topmostTextRow();
    ASSERT_GT(alone, 0);
    // A lone first line is drawn 4 pixels lower than the first of two lines.
    EXPECT_EQ(alone - withSecond, 4);
    // Hides the shared window so its state does not reach other tests.
    readOut.orderOut();
}

TEST(QBTLayerUIController_Clip, AStepWithoutAScreenWritesNothingAndSaysSo)
{
    ElementCanvas f;
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    // A control that is never given a fragment, so the drag steps have no screen to work with.
    auto control = std::make_shared<QBTLayerUIController_Clip>();
    control->setRepresentedObject(std::static_pointer_cast<ZWObject>(element));
    FakeCanvasOSCHost host;
    host.document = &f.harness.document();
    host.selectedLayers = {element};
    const bool couldUndo = f.undo().canUndo();
    ZWLogCapture logs;
    // Begins without a host; the host's drag start is set after the begin call.
    control->beginTranslateDragAtImagePosition(QPointF(100, 90), nullptr);
    host.dragStart = QPointF(100, 90);
    control->translateDragContinuesAtImagePosition(QPointF(130, 110), nullptr, host);
    control->endTranslateDragAtImagePosition(QPointF(130, 110), nullptr);
    // Both steps log their missing-fragment messages, and neither offsets nor the undo stack
    // change.
    EXPECT_TRUE(logs.contains(QStringLiteral("fragment missing")));
    EXPECT_TRUE(logs.contains(QStringLiteral("no fragment")));
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 40);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeTop), 40);
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    // The control does not stay in live resize after the failed drag.
    EXPECT_FALSE(control->inLiveResize());
}

// --- resizes

namespace {

// A horizontal guide at y = pixels in format 2.
QBTScreenGuidePtr addHorizontalGuide(QBTFragment& screen, double pixels, const QString& name)
{
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(pixels, kFormat);
    guide->setName(name);
    screen.addScreenGuide(guide);
    return guide;
}

// The outside-flow wireframe colour within 3 pixels of (x, y) (a thin box's outline is padded) in a row or a column.
bool outlineNear(const QImage& image, int x, int y, bool alongX)
{
    // Searches three pixels either side along a row or a column, because a thin box's outline is
    // padded away from its frame.
    for (int d = -3; d <= 3; ++d) {
        const uint32_t p = alongX ? image.pixel(x + d, y) : image.pixel(x, y + d);
        // The same pink test as isOutsidePink in the wireframe test.
        if (qRed(p) > 230 && qGreen(p) > 110 && qGreen(p) < 215 && std::abs(qGreen(p) - qBlue(p)) < 15)
            return true;
    }
    return false;
}

// A point on the grabbed edges of a frame (view points = image pixels at 100 %), whole pixels.
QPointF grabPoint(const QRectF& frame, quint64 mask)
{
    // Bit 1 left, bit 2 right, neither the centre; right and bottom add 1 so the press lands past
    // the last pixel of the frame, e.g. a right edge at 147.8 gives 149.
    const double x = (mask & 1) ? std::round(frame.left()) : (mask & 2) ? std::round(frame.right()) + 1
                                                                         : std::round(frame.center().x());
    const double y = (mask & 4) ? std::round(frame.top()) : (mask & 8) ? std::round(frame.bottom()) + 1
                                                                        : std::round(frame.center().y());
    return QPointF(x, y);
}

// The constrainer is set explicitly, whatever layoutRuleForScreenEdge starts with.
void addScreenRule(QBTClipBaseElement& element, quint64 edge, double points)
{
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    rule->setPointOffsetFromConstrainer(points);
    element.addLayoutRule(rule);
}

// A picture whose intrinsic size is 60 by 30 image pixels.
class IntrinsicClip : public QBTGraphicClip {
    ZW_OBJECT(IntrinsicClip, QBTGraphicClip)
public:
    // A 2:1 intrinsic size, the ratio Shift keeps when a box is drawn.
    QRectF intrinsicContentRect() const override { return QRectF(0, 0, 60, 30); }
};

} // namespace

ZW_DEFINE_CLASS(IntrinsicClip, QBTGraphicClip)

TEST(QBTLayerUIController_Clip, EdgeAndCornerDragsRewriteTheGrabbedRuleAndTheSizeAndUndoInOneStep)
{
    // A 40 by 30 point block at 40, 40 held by a top rule, and by a left and a right rule as told; the
    // grabbed edges are pressed and moved by `move` image pixels.
    struct Case {
        const char* what;
        // The grabbed edges as grabPoint's bits: 1 left, 2 right, 4 top, 8 bottom.
        quint64 mask;
        bool leftRule, rightRule;
        QPointF move;
        // Expected, in points: NAN for "as before".
        double left, right, width, height;
    };
    // NAN marks an expected value as unchecked or unchanged.
    const double n = NAN;
    const Case cases[] = {
        {"right edge, left rule: wider", 2, true, false, {20, 0}, 40, n, 40 + 20 / kPpp, 30},
        {"right edge, right rule: the rule moves", 2, false, true, {20, 0}, n, -50 + 20 / kPpp, 40, 30},
        {"left edge, both rules: only the left edge", 1, true, true, {10, 0}, 40 + 10 / kPpp, -50, n, 30},
        {"left edge past the right edge: 1 point", 1, true, false, {100, 0}, 40 + 100 / kPpp, n, 1, 30},
        {"bottom edge: taller", 8, true, false, {0, 15}, 40, n, 40, 30 + 15 / kPpp},
        {"top edge, top rule", 4, true, false, {0, 12}, 40, n, 40, 30 - 12 / kPpp},
    };
    for (const Case& c : cases) {
        ElementCanvas f;
        f.setSnapToGrid(false);
        auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
        // Without a left rule the element is held by its right and top rules only.
        if (!c.leftRule)
            element->removeLayoutRule(element->priorityRuleForEdge(QBTLayoutEdgeLeft));
        if (c.rightRule)
            addScreenRule(*element, QBTLayoutEdgeRight, -50);
        f.harness.layOutAndNotify();
        f.select(*element);
        const QRectF frame = element->layoutFrame();
        const QImage before = f.drawAndGrab();
        const bool couldUndo = f.undo().canUndo();
        const QPointF from = grabPoint(frame, c.mask);
        f.drag(from, from + c.move);
        // The control reports the grabbed edge, so the press hit the intended handle.
        ASSERT_EQ(f.control(*element)->dragEdge(), c.mask) << c.what;
        if (!std::isnan(c.left)) {
            EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), c.left, 1e-9) << c.what;
        }
        if (!std::isnan(c.right)) {
            EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeRight), c.right, 1e-9) << c.what;
        }
        // Held by both side rules, the width follows from them.
        if (std::isnan(c.width)) {
            // Held by both side rules, the laid-out width shrinks by the left edge's move.
            EXPECT_NEAR(element->layoutFrame().width(), frame.width() - c.move.x(), 0.5) << c.what;
        } else {
            EXPECT_NEAR(element->contentSizeInPoints().width(), c.width, 1e-9) << c.what;
        }
        EXPECT_NEAR(element->contentSizeInPoints().height(), c.height, 1e-9) << c.what;
        // Only a top-edge grab changes the top offset.
        EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeTop), c.mask & 4 ? 40 + 12 / kPpp : 40, 1e-9) << c.what;
        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Element Resize")) << c.what;

        // The wireframe shows the grabbed edge where the pointer left it.
        const QRectF moved = element->layoutFrame();
        const QImage shown = f.drawAndGrab();
        const int midY = int(std::round(moved.center().y())), midX = int(std::round(moved.center().x()));
        if (c.mask & 3) {
            const int edgeX = int(std::round((c.mask & 1) ? moved.left() : moved.right()));
            EXPECT_TRUE(outlineNear(shown, edgeX, midY, true)) << c.what << " " << edgeX;
            // The edge ends where the pointer left it, less the 1 that grabPoint added for right
            // edges, within 2 pixels.
            EXPECT_NEAR(edgeX, from.x() + c.move.x() - ((c.mask & 2) ? 1 : 0), 2) << c.what;
        } else {
            const int edgeY = int(std::round((c.mask & 4) ? moved.top() : moved.bottom()));
            EXPECT_TRUE(outlineNear(shown, midX, edgeY, false)) << c.what << " " << edgeY;
        }

        ASSERT_TRUE(f.undo().undo()) << c.what;
        // One undo returns to the stack as it was before the drag, with frame, rules and drawing
        // all restored.
        EXPECT_EQ(f.undo().canUndo(), couldUndo) << c.what << ": more than one step";
        EXPECT_EQ(element->layoutFrame(), frame) << c.what;
        if (c.leftRule) {
            EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 40) << c.what;
        }
        if (c.rightRule) {
            EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeRight), -50) << c.what;
        }
        // The drawing is identical to the grab taken before the drag.
        EXPECT_EQ(f.drawAndGrab(), before) << c.what;
        if (!std::isnan(c.width)) {
            EXPECT_EQ(element->contentSizeInPoints(), QSizeF(40, 30)) << c.what;
        }
        ASSERT_TRUE(f.undo().redo()) << c.what;
        if (!std::isnan(c.width)) {
            EXPECT_NEAR(element->contentSizeInPoints().width(), c.width, 1e-9) << c.what;
        }
        EXPECT_NEAR(element->contentSizeInPoints().height(), c.height, 1e-9) << c.what;
    }
}

TEST(QBTLayerUIController_Clip, CornerDragsSnapEachAxisOnItsOwnAndShiftKeepsTheRatio)
{
    // The bottom-right corner of a 40 by 30 point block; guides at x 180 and y 160.
    struct Case {
        const char* what;
        QPointF to;  // pointer target, image pixels
        Qt::KeyboardModifiers modifiers;
        bool snapX, snapY;
    };
    const Case cases[] = {
        {"x near the guide, y free", {177, 150}, {}, true, false},
        {"y near the guide, x free", {170, 157}, {}, false, true},
        {"shift: projected onto the diagonal", {170, 140}, Qt::ShiftModifier, false, false},
        {"shift after x snapped", {177, 140}, Qt::ShiftModifier, true, false},
    };
    for (const Case& c : cases) {
        ElementCanvas f;
        f.setSnapToGrid(false);
        addVerticalGuide(f.screen(), 180, QStringLiteral("V"));
        addHorizontalGuide(f.screen(), 160, QStringLiteral("H"));
        auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
        f.select(*element);
        // Bits 2 and 8: the bottom-right corner.
        const QPointF from = grabPoint(element->layoutFrame(), 10);
        EditorInput::press(f.view(), from, Qt::LeftButton, c.modifiers);
        // The canvas's own drag start, which the expected sizes are measured from.
        const QPointF start = f.canvas().oscDragStartPointInImage();
        EditorInput::move(f.view(), c.to, c.modifiers);
        EditorInput::release(f.view(), c.to, Qt::LeftButton, c.modifiers);
        CanvasTestHarness::runEventLoop();
        ASSERT_EQ(f.control(*element)->dragEdge(), 10u) << c.what;
        const QSizeF size = element->contentSizeInPoints();
        // A snapped axis ends on its guide; the other follows the pointer.
        double dx = (c.snapX ? 180 : c.to.x()) - start.x();
        double dy = (c.snapY ? 160 : c.to.y()) - start.y();
        if (c.modifiers & Qt::ShiftModifier) {
            EXPECT_NEAR(size.width() / size.height(), 4.0 / 3.0, 1e-9) << c.what;
            // When x has snapped, the snapped width is kept and the height follows the ratio.
            if (!c.snapX) {
                // Shift projects the move onto the box's 40:30 diagonal: a move of (21, 10) pixels
                // gives (840 + 300) / 2500 / kPpp ≈ 0.247, so the width grows by about 18.2
                // pixels.
                const double t = (dx * 40 + dy * 30) / (40 * 40 + 30 * 30) / kPpp;
                dx = t * 40 * kPpp;
            }
            EXPECT_NEAR(size.width(), 40 + dx / kPpp, 1e-9) << c.what;
        } else {
            EXPECT_NEAR(size.width(), 40 + dx / kPpp, 1e-9) << c.what;
            EXPECT_NEAR(size.height(), 30 + dy / kPpp, 1e-9) << c.what;
        }
        // The read-out shows both sizes to one decimal.
        EXPECT_EQ(QBTOSCPositioningHelperWindowController::sharedController().oscPositioningView()->line1String(),
                  QString::asprintf("Size: %.1f x %.1f pts", size.width(), size.height()))
            << c.what;
    }
}

TEST(QBTLayerUIController_Clip, TheResizeReadOutNamesTheEdgeAndAltBindsTheEdgeToAGuide)
{
    ElementCanvas f;
    f.setSnapToGrid(false);
    auto guide = addVerticalGuide(f.screen(), 70, QStringLiteral("Keyline"));
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    f.select(*element);
    QBTOSCPositioningHelperView* readOut =
        QBTOSCPositioningHelperWindowController::sharedController().oscPositioningView();
    const QPointF right = grabPoint(element->layoutFrame(), 2);
    EditorInput::press(f.view(), right);
    CanvasTestHarness::runEventLoop();
    // At press the read-out names what the edge changes, with no second line.
    EXPECT_EQ(readOut->line1String(), QStringLiteral("Content width"));
    EXPECT_EQ(readOut->line2String(), QString());
    // Cursor updates are off for the whole drag and come back on release.
    EXPECT_TRUE(f.canvas().cursorUpdatesDisabled());
    EditorInput::move(f.view(), right + QPointF(10, 0));
    CanvasTestHarness::runEventLoop();
    // 10 pixels is about 5.41 points, so the width reads "45.4 pts".
    EXPECT_EQ(readOut->line1String(), QString::asprintf("Width: %.1f pts", 40 + 10 / kPpp));
    EditorInput::release(f.view(), right + QPointF(10, 0));
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(f.canvas().cursorUpdatesDisabled());
    EXPECT_FALSE(QBTOSCPositioningHelperWindowController::sharedController().window()->isVisible());

    // Alt with the pointer 4 pixels from the guide: the left edge is bound to it, the width stays.
    const QSizeF size = element->contentSizeInPoints();
    const QPointF left = grabPoint(element->layoutFrame(), 1);
    auto control = f.control(*element);
    FakeCanvasOSCHost host;
    host.document = &f.harness.document();
    host.alt = true;
    host.dragStart = left;
    // Fragment and guide snapping are set by hand, since the host is not the canvas.
    control->setFragment(&f.screen());
    control->setSnapToGuides(true);
    const bool couldUndo = f.undo().canUndo();
    ASSERT_TRUE(control->checkForResizeDragStartAtImagePosition(left, nullptr, host));
    ASSERT_EQ(control->dragEdge(), 1u);
    // The pointer is 4 pixels from the guide at 70, with Alt held.
    control->checkForResizeDragContinuesAtImagePosition(QPointF(74, left.y()), nullptr, host);
    EXPECT_EQ(readOut->line1String(), QStringLiteral("KEYLINE SNAP: Aligned to \"Keyline\""));
    control->checkForResizeDragEndAtImagePosition(QPointF(74, left.y()), nullptr, host);
    const QBTLayoutRulePtr rule = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
    EXPECT_EQ(rule->customConstrainer(), guide);
    EXPECT_EQ(rule->pointOffsetFromConstrainer(), 0.0);
    // Binding the left edge to the guide moves the element but keeps its content size.
    EXPECT_EQ(element->contentSizeInPoints(), size);
    EXPECT_NEAR(element->layoutFrame().x(), 70, 0.5);
    ASSERT_TRUE(f.undo().undo());
    // One undo restores the screen rule and its offset of 40.
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    EXPECT_EQ(element->priorityRuleForEdge(QBTLayoutEdgeLeft)->constrainer(), QBTLayoutConstrainerScreen);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), 40);
}

TEST(QBTLayerUIController_Clip, ABoxElementsEdgeMovesItsPaddingAndACornerChangesNothing)
{
    ElementCanvas f;
    f.setSnapToGrid(false);
    auto container =
        QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("box"), &QBTExpandingBoxClip::staticClassInfo());
    f.screen().addClipContainer(container);
    const auto box = std::dynamic_pointer_cast<QBTExpandingBoxClip>(container->clipsAndGaps().value(0));
    ASSERT_TRUE(box);
    box->setContentSizeInPoints(QSizeF(40, 30));
    addScreenRule(*box, QBTLayoutEdgeLeft, 40);
    addScreenRule(*box, QBTLayoutEdgeTop, 40);
    // A 6-point left padding, which a left-edge drag is expected to change.
    box->setLeftPaddingInPoints(6);
    f.harness.layOutAndNotify();
    f.canvas()._setSelectedLayers(LayerList{box});
    f.drawAndGrab();
    const QRectF frame = box->layoutFrame();
    ASSERT_FALSE(frame.isEmpty());
    const bool couldUndo = f.undo().canUndo();
    const QString undoName = f.undo().undoActionName();

    // A corner: nothing changes, no undo step.
    const QPointF corner = grabPoint(frame, 10);
    // A corner drag on this element changes neither its size nor the undo stack.
    f.drag(corner, corner + QPointF(12, 9));
    EXPECT_EQ(f.control(*box)->dragEdge(), 10u);
    EXPECT_EQ(box->contentSizeInPoints(), QSizeF(40, 30));
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    EXPECT_EQ(f.undo().undoActionName(), undoName);

    const QPointF left = grabPoint(frame, 1);
    // Dragging the left edge 10 pixels left adds 10 / kPpp ≈ 5.41 to the padding and takes the
    // same from the offset, so the content itself stays in place.
    f.drag(left, left + QPointF(-10, 0));
    EXPECT_NEAR(box->leftPaddingInPoints(), 6 + 10 / kPpp, 1e-9);
    EXPECT_NEAR(ElementCanvas::offset(*box, QBTLayoutEdgeLeft), 40 - 10 / kPpp, 1e-9);
    EXPECT_EQ(box->contentSizeInPoints(), QSizeF(40, 30));
    EXPECT_EQ(QBTOSCPositioningHelperWindowController::sharedController().oscPositioningView()->line1String(),
              QStringLiteral("Box offset + left padding"));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_DOUBLE_EQ(box->leftPaddingInPoints(), 6);
    EXPECT_DOUBLE_EQ(ElementCanvas::offset(*box, QBTLayoutEdgeLeft), 40);
}

TEST(QBTLayerUIController_Clip, ShiftOnACornerOfAnElementWithoutHeightFollowsThePointer)
{
    // On a format other than the base one an element held by top and bottom rules keeps its stored
    // height of 0 while its rules give it a frame: no ratio to keep.
    ElementCanvas f;
    f.setSnapToGrid(false);
    auto element = f.add(QStringLiteral("a"), QRectF(40, 40, 40, 30));
    // Top and bottom rules together give the element a height from its rules.
    addScreenRule(*element, QBTLayoutEdgeBottom, -40);
    constexpr QBTMobileScreenFormat kOther = 8;
    f.screen().setScreenFormatInEditing(kOther);
    // A stored height of 0, while the rules still give the frame more than 10 pixels.
    element->setContentSizeInPoints(QSizeF(40, 0));
    f.harness.layOutAndNotify();
    f.show();
    ASSERT_GT(element->layoutFrame().height(), 10);
    ASSERT_EQ(element->contentSizeInPoints(), QSizeF(40, 0));
    f.canvas()._setSelectedLayers(LayerList{element});
    f.drawAndGrab();
    auto control = f.control(*element);
    ASSERT_TRUE(control);
    FakeCanvasOSCHost host;
    host.document = &f.harness.document();
    host.shift = true;
    const QPointF start = grabPoint(element->layoutFrame(), 10);
    host.dragStart = start;
    control->setFragment(&f.screen());
    // Set by hand so the drag writes overrides for the other format.
    control->setAutocreateLayoutOverrides(true);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(kOther);
    ASSERT_TRUE(control->checkForResizeDragStartAtImagePosition(start, nullptr, host));
    ASSERT_EQ(control->dragEdge(), 10u);
    // A Shift drag of (20, 10) pixels at the bottom-right corner.
    control->checkForResizeDragContinuesAtImagePosition(start + QPointF(20, 10), nullptr, host);
    control->checkForResizeDragEndAtImagePosition(start + QPointF(20, 10), nullptr, host);
    QSizeF size;
    ASSERT_TRUE(element->contentSizeInPointsOverride()->getSize(&size, kOther));
    // With height 0 there is no ratio to keep, and the sizes must still be finite numbers.
    EXPECT_TRUE(std::isfinite(size.width()) && std::isfinite(size.height()));
    EXPECT_NEAR(size.width(), 40 + 20 / ppp, 1e-9);
    // The width follows the pointer, the stored height stays 0, and the bottom rule's override
    // moves by 10 / ppp.
    EXPECT_EQ(size.height(), 0.0);
    double bottom = 0;
    ASSERT_TRUE(element->priorityRuleForEdge(QBTLayoutEdgeBottom)->pointOffsetFromConstrainerOverride()->getDouble(&bottom, kOther));
    EXPECT_NEAR(bottom, -40 + 10 / ppp, 1e-9);
    // The base content size is untouched; the change went to the override.
    EXPECT_EQ(element->contentSizeInPoints(), QSizeF(40, 0));
}

TEST(QBTLayerUIController_Clip, ABoxDrawnUpAndLeftPlacesTheElementAndShiftKeepsTheIntrinsicRatio)
{
    struct Case {
        const char* what;
        QPointF press, release;
        Qt::KeyboardModifiers modifiers;
        QRectF expected; // image pixels
    };
    // With Shift: t = ((60, 10) · (60, 30)) / |(60, 30)|² = 3900 / 4500.
    const double t = 3900.0 / 4500.0;
    const Case cases[] = {
        {"bottom-right to top-left", {150, 120}, {90, 80}, {}, QRectF(90, 80, 60, 40)},
        {"top-left to bottom-right", {90, 80}, {150, 120}, {}, QRectF(90, 80, 60, 40)},
        {"shift keeps 2:1", {50, 50}, {110, 60}, Qt::ShiftModifier, QRectF(50, 50, 60 * t, 30 * t)},
    };
    for (const Case& c : cases) {
        ElementCanvas f;
        f.setSnapToGrid(false);
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("picture"),
                                                                          &IntrinsicClip::staticClassInfo());
        f.screen().addClipContainer(container);
        const QBTClipBaseElementPtr element = container->clipsAndGaps().value(0);
        ASSERT_TRUE(element);
        // A 10 by 10 point element at the screen's origin before the box is drawn.
        element->setContentSizeInPoints(QSizeF(10, 10));
        addScreenRule(*element, QBTLayoutEdgeLeft, 0);
        addScreenRule(*element, QBTLayoutEdgeTop, 0);
        f.harness.layOutAndNotify();
        // Starts the session where the next press and drag draw the element's box.
        f.canvas().startLayoutBoxingSessionWithClip(element);
        EditorInput::press(f.view(), c.press, Qt::LeftButton, c.modifiers);
        // A midpoint move before the final one, so the box is updated during the drag.
        EditorInput::move(f.view(), (c.press + c.release) / 2, c.modifiers);
        EditorInput::move(f.view(), c.release, c.modifiers);
        EditorInput::release(f.view(), c.release, Qt::LeftButton, c.modifiers);
        CanvasTestHarness::runEventLoop();
        // The session ends on release and the element stays in its container.
        EXPECT_EQ(f.canvas().boxingSessionClip(), nullptr) << c.what;
        ASSERT_TRUE(container->clipsAndGaps().contains(element)) << c.what << ": the element was removed";
        // Offsets and size are the box in pixels divided by kPpp, e.g. x 90 gives about 48.72
        // points.
        EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeLeft), c.expected.x() / kPpp, 1e-9) << c.what;
        EXPECT_NEAR(ElementCanvas::offset(*element, QBTLayoutEdgeTop), c.expected.y() / kPpp, 1e-9) << c.what;
        EXPECT_NEAR(element->contentSizeInPoints().width(), c.expected.width() / kPpp, 1e-9) << c.what;
        EXPECT_NEAR(element->contentSizeInPoints().height(), c.expected.height() / kPpp, 1e-9) << c.what;
        EXPECT_FALSE(f.control(*element)->inLiveResize()) << c.what;
    }
}

TEST(QBTLayerUIController_Clip, AnElementDraggedNearARealGuideSnapsToIt)
{
    ElementCanvas f;
    // The editor's own guide control instead of the stand-in.
    QBTEditorRegisterTypes();
    f.setSnapToGrid(false);
    auto guide = addVerticalGuide(f.screen(), 100, QStringLiteral("G"));
    auto element = f.add(QStringLiteral("a"), QRectF(60, 60, 40, 30));
    f.select(*element);
    // The guide's line, orange over the white screen, in the guide's column only.
    const QImage shown = f.drawAndGrab();
    const auto orange = [](uint32_t p) { return qRed(p) > 220 && qBlue(p) < 170 && qGreen(p) > qBlue(p) + 20; };
    // Column 100 shows the guide's orange; column 104 does not.
    EXPECT_TRUE(orange(shown.pixel(100, 250))) << describeARGB(shown.pixel(100, 250)).toStdString();
    EXPECT_FALSE(orange(shown.pixel(104, 250))) << describeARGB(shown.pixel(104, 250)).toStdString();
    ASSERT_TRUE(dynamic_cast<QBTScreenGuideOSCController*>(guide->canvasEditingUIController().get()));
    const QPointF from = ElementCanvas::middle(*element);
    // Moves the left edge to about x 95, 5 pixels from the guide, near enough to snap.
    const QPointF to = from + QPointF(std::round(95 - element->layoutFrame().x()), 0);
    EditorInput::press(f.view(), from);
    EditorInput::move(f.view(), to);
    EditorInput::release(f.view(), to);
    CanvasTestHarness::runEventLoop();
    EXPECT_NEAR(element->layoutFrame().x(), 100, 0.5);
}

namespace clipcontrol_webtest {

// A page renderer that records the sizes asked and whether the element was in a live drag then; it
// answers a green picture of the size asked.
struct SizesAsked {
    // One entry per createImage call, in call order.
    QList<QSize> sizes;
    // Parallel to sizes: whether the element was in live resize at each call.
    QList<bool> duringDrag;
    // Weak, so the renderer can ask the element about its state without owning it.
    std::weak_ptr<QBTWebViewClip> element;
};

class RecordingRenderer : public QBTSyncSiteRendering {
public:
    explicit RecordingRenderer(SizesAsked& asked) : m_asked(asked) {}
    // Only the size is kept; the URL is ignored.
    void setSourceURL(const QString&, const QSize& size) override { m_size = size; }
    QImage createImage() override
    {
        // Records the size last given to setSourceURL.
        m_asked.sizes.append(m_size);
        const auto element = m_asked.element.lock();
        m_asked.duringDrag.append(element && element->inLiveResize());
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0, 200, 0));
        return image;
    }

private:
    SizesAsked& m_asked;
    QSize m_size;
};

} // namespace clipcontrol_webtest

// A web content element renders its page at every layout, which blocks: while its edge is dragged it
// renders nothing, once the drag ends it renders the new size once, and undo brings the old size's
// picture back from its cache.
TEST(QBTLayerUIController_Clip, AWebContentElementRendersItsPageOnlyWhenTheResizeDragEnds)
{
    using namespace clipcontrol_webtest;
    SizesAsked asked;
    // Installed before the fixture so the web element's first render already goes through the
    // recorder.
    QBTSyncSiteRendering::setFactory([&asked] { return std::make_unique<RecordingRenderer>(asked); });
    struct Uninstall {
        // Resets the factory when the test's scope ends, including an early return from a failed
        // ASSERT.
        ~Uninstall() { QBTSyncSiteRendering::setFactory({}); }
    } uninstall;
    ElementCanvas f;
    f.setSnapToGrid(false);
    auto container =
        QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("web"), &QBTWebViewClip::staticClassInfo());
    f.screen().addClipContainer(container);
    const auto web = std::dynamic_pointer_cast<QBTWebViewClip>(container->clipsAndGaps().value(0));
    ASSERT_TRUE(web);
    asked.element = web;
    web->setContentSizeInPoints(QSizeF(40, 30));
    addScreenRule(*web, QBTLayoutEdgeLeft, 40);
    addScreenRule(*web, QBTLayoutEdgeTop, 40);
    web->setWebURL(QUrl(QStringLiteral("https://example.com/")));
    f.harness.layOutAndNotify();
    f.select(*web);
    const QRectF frame = web->layoutFrame();
    ASSERT_FALSE(frame.isEmpty());
    // The first layout renders once.
    ASSERT_EQ(asked.sizes.size(), 1);
    const QSize before = asked.sizes.first();
    // The page shows in the frame.
    EXPECT_TRUE(qGreen(f.drawAndGrab().pixel(frame.center().toPoint())) > 150);

    const QPointF from = grabPoint(frame, 2);
    const QPointF to = from + QPointF(30, 0);
    EditorInput::press(f.view(), from);
    // Three moves of a third of the way each, with events run after each one.
    for (int step = 1; step <= 3; ++step) {
        EditorInput::move(f.view(), from + (to - from) * step / 3);
        CanvasTestHarness::runEventLoop();
        EXPECT_TRUE(web->inLiveResize()) << step;
    }
    EXPECT_GT(web->layoutFrame().width(), frame.width() + 20);
    // The frame widened during the drag, yet no page was rendered.
    EXPECT_EQ(asked.sizes.size(), 1) << "a page was rendered during the drag";
    EditorInput::release(f.view(), to);
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(web->inLiveResize());
    EXPECT_FALSE(f.control(*web)->inLiveResize());
    // Exactly one more render after release, made when the element was no longer in live resize.
    ASSERT_EQ(asked.sizes.size(), 2);
    EXPECT_EQ(asked.duringDrag, QList<bool>({false, false}));
    // Only the width changes in the new render; the height stays.
    EXPECT_GT(asked.sizes[1].width(), before.width() + 8);
    EXPECT_EQ(asked.sizes[1].height(), before.height());
    const QPoint nearTheNewRightEdge(int(web->layoutFrame().right()) - 3, int(frame.center().y()));
    EXPECT_TRUE(qGreen(f.drawAndGrab().pixel(nearTheNewRightEdge)) > 150);

    ASSERT_TRUE(f.undo().undo());
    f.harness.layOutAndNotify();
    EXPECT_EQ(web->layoutFrame(), frame);
    // Undo restores the old frame without another render.
    EXPECT_EQ(asked.sizes.size(), 2) << "the old size was rendered again instead of taken from the cache";
}
