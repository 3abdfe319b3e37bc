// The canvas driven as a designer drives it (QTest mouse, key, wheel and gesture events on the
// offscreen canvas view): clicks, Shift and Ctrl clicks and rubber bands select elements, the space
// bar pans, arrows nudge, keys zoom and pick tools, the wheel, pinch and trackpad pan and zoom, and
// the picking and boxing sessions take the left button. The checks read the document's
// notifications, the canvas's selection and pan, what the view shows, the controls' records and the
// undo stack; expected frames, offsets and texts are written out by hand.

#include "CanvasTestHarness.h"
#include "PixelTestSupport.h"
#include "QBTCanvasHelpPopupWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTPickingSessionDelegate.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenGuide.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasOSCHost.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuColorPicker.h"
#include "VivuLayer.h"
#include "VivuShapeLayer.h"
#include "VivuTiledPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpWindow.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using LayerList = QList<std::shared_ptr<VivuLayer>>;

// The translucent blue a selected control lays over its element, over the element's opaque grey.
constexpr uint32_t kElementGrey = 0xff808080;

// The selected control's translucent blue over an element's grey: blue clearly above red and green.
bool blueOverGrey(uint32_t argb)
{
    // True only when blue exceeds red by more than 80 and red and green are exactly equal. Plain
    // grey 0x80 fails, because 128 is not above 208. Half-alpha blue laid over that grey raises
    // blue and lowers red and green together, so it passes.
    return qBlue(argb) > qRed(argb) + 80 && qRed(argb) == qGreen(argb);
}

// The rubber band's yellow (ffcc00) at 90 % over what was shown.
uint32_t bandOver(uint32_t under)
{
    // Starts from a fully opaque alpha, so the result is opaque whatever alpha the pixel
    // underneath had.
    uint32_t out = 0xff000000;
    // Shifts 16, 8 and 0 pick out the red, green and blue bytes in turn, from both the band colour
    // and the pixel underneath.
    for (int shift : {16, 8, 0}) {
        // Worked through over grey 0x80: red 0.9·255 + 0.1·128 = 242.3, green 0.9·204 + 0.1·128 =
        // 196.4, blue 0 + 12.8 = 12.8. These round to 242, 196 and 13.
        const double c = 0.9 * ((0xffcc00u >> shift) & 0xff) + 0.1 * ((under >> shift) & 0xff);
        // The weights sum to 1, so each rounded channel stays within 0..255 and never spills into
        // the next byte.
        out |= uint32_t(std::lround(c)) << shift;
    }
    return out;
}

// A control that records what the canvas asks of it and, while selected, lays translucent blue over
// its element's frame. Each control can take presses, answer nudges, or throw.
class RecordingControl : public VivuCanvasEditingOSC, public VivuOSCScreenSettings {
public:
    // Shared by every control. EventsCanvas points it at its `calls` list and resets it in its
    // destructor. While it is null, note() records nothing.
    static QStringList* log;
    // Returned by both the left and right press handlers. The tests rely on it to decide whether
    // the canvas treats the press as taken by this control.
    bool takesPress = false;
    // The throw comes after the press is noted, so a failing control still leaves its "press" line
    // in the log.
    bool throwsOnPress = false;
    // Returned from handleNudgeBy. False leaves the nudge to the canvas, which then asks each
    // selected layer's control to translate its layer.
    bool takesNudge = false;
    QString label; // names a control without a layer

    // The label wins when it is set. Otherwise the represented layer's name is used, and "?" when
    // the represented object is not a VivuLayer.
    QString name() const
    {
        if (!label.isEmpty())
            return label;
        // dynamic_pointer_cast gives null when the represented object is not a VivuLayer, and that
        // leads to the "?" fallback.
        auto layer = std::dynamic_pointer_cast<VivuLayer>(representedObject());
        return layer ? layer->name() : QStringLiteral("?");
    }
    // Entries read as name, a space, then the action, for example "B press select at 50.5,32.5"
    // for a select-tool press in B's middle.
    void note(const QString& what) const
    {
        if (log)
            log->append(name() + QLatin1Char(' ') + what);
    }
    // Draws only while selected and only for a QBTClipBaseElement. It fills the element's layout
    // frame with half-alpha blue, which is what blueOverGrey looks for in the grabbed view.
    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& host) override
    {
        auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(representedObject());
        if (!isSelected() || !element)
            return;
        fillImageRectAsControl(surface, element->layoutFrame(), KMRGBAMake(0, 0, 1, 0.5), host);
    }
    // The tool name and image position are noted before the throw check, and the return value
    // tells the canvas whether this control took the press.
    bool interpretClickAtImagePosition(QPointF p, const QString& tool, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        note(QStringLiteral("press %1 at %2,%3").arg(tool).arg(p.x()).arg(p.y()));
        if (throwsOnPress)
            throw std::runtime_error("control failed");
        return takesPress;
    }
    // A right press is noted without a position. It answers with the same takesPress flag as a
    // left press, which is how the Meta-click test sees it reach B.
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        note(QStringLiteral("right press"));
        return takesPress;
    }
    // Only controls that took the press receive drags, so a "drag" line names the control the
    // canvas kept the press with.
    void mouseDraggedAtImagePosition(QPointF p, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        note(QStringLiteral("drag %1,%2").arg(p.x()).arg(p.y()));
    }
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { note(QStringLiteral("up")); }
    // Every nudge is noted whether or not it is taken, so the log shows which control the canvas
    // asked first.
    bool handleNudgeBy(QPointF offset) override
    {
        note(QStringLiteral("nudge %1,%2").arg(offset.x()).arg(offset.y()));
        return takesNudge;
    }
    // Called per selected layer when no control took the nudge. The tests read the order of these
    // lines to learn the canvas's selection order.
    void translateLayerBy(QPointF offset, VivuCanvasOSCHost&) override
    {
        note(QStringLiteral("translate %1,%2").arg(offset.x()).arg(offset.y()));
    }
    // These four setters are overridden with empty bodies, so whatever the canvas hands them
    // leaves no trace in the log.
    void setFragment(QBTFragment*) override {}
    void setAutocreateLayoutOverrides(bool) override {}
    void setSnapToGrid(bool) override {}
    void setSnapToGuides(bool) override {}
};
// Starts null, so controls made outside an EventsCanvas record nothing.
QStringList* RecordingControl::log = nullptr;

// A control of every kind the canvas asks for: it draws boxes and new shapes too (the settings it is
// handed are listed in `settings`, the onion skin in `onionSkin`).
class BoxingControl : public RecordingControl,
                      public VivuOSCBoxingResize,
                      public VivuOSCNewShapeSettings,
                      public VivuOSCOnionSkin {
public:
    // One entry per setter call, in call order, as the setting's name, a space and its value, for
    // example "width 7".
    QStringList settings;
    // Written by two calls in turn: the enabled flag replaces it, then the backward and forward
    // frame counts are appended, giving "0 <backward> <forward>".
    QString onionSkin;

    // Appends rather than replaces, so repeated calls for the same setting all show up.
    void set(const QString& what, const QString& value) { settings.append(what + QLatin1Char(' ') + value); }
    // Colours become their HTML sRGB string followed by "/" and the alpha, so opaque red reads
    // "#ff0000/1" as the drawing-tool test expects.
    static QString hex(const ZWColor& colour)
    {
        return colour.htmlFormattedSRGBString() + QStringLiteral("/%1").arg(colour.alpha());
    }
    void setStrokeColorForNewShape(const ZWColor& colour) override { set(QStringLiteral("stroke"), hex(colour)); }
    void setFillColorForNewShape(const ZWColor& colour) override { set(QStringLiteral("fill"), hex(colour)); }
    void setStrokeWidthForNewShape(double width) override { set(QStringLiteral("width"), QString::number(width)); }
    void setStrokeStyleForNewShape(int style) override { set(QStringLiteral("style"), QString::number(style)); }
    void setVaryingStrokeWidthForNewShape(bool varying) override { set(QStringLiteral("varying"), QString::number(varying)); }
    void setCreatesFixedShapeForNewShape(bool fixed) override { set(QStringLiteral("fixed"), QString::number(fixed)); }
    void setGradientStartColorForNewShape(const ZWColor& colour) override { set(QStringLiteral("start"), hex(colour)); }
    void setGradientEndColorForNewShape(const ZWColor& colour) override { set(QStringLiteral("end"), hex(colour)); }
    void setSolidGradientFillForNewShape(bool solid) override { set(QStringLiteral("solid"), QString::number(solid)); }
    // Assigning rather than appending clears earlier frame counts. The test's expected "0 b f"
    // therefore depends on this call coming before setOnionSkinFramesBackward.
    void setOnionSkinEnabled(bool enabled) override { onionSkin = QString::number(enabled); }
    void setOnionSkinFramesBackward(int backward, int forward) override
    {
        onionSkin += QStringLiteral(" %1 %2").arg(backward).arg(forward);
    }

    // Records only the start of a box. The continue step is left empty, so the boxing test sees
    // exactly "box from" and "box end".
    void beginBoxingResizeDragAtImagePosition(QPointF p, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        note(QStringLiteral("box from %1,%2").arg(p.x()).arg(p.y()));
    }
    void continueBoxingResizeDragAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    // Noted so the test can check that releasing the mouse closed the box drag on the element's
    // control.
    void endBoxingResizeDrag(const ZWEvent*) override { note(QStringLiteral("box end")); }
};

// The canvas with four grey elements in a row, 25 points square: A locked, B, C, and D in a container
// hidden from editing; the screen shown at 100 % with the image's origin at the view's.
class EventsCanvas {
public:
    // Owns the document, screen, delegate and canvas that the other members reach through canvas()
    // and view().
    CanvasTestHarness harness;
    // Filled through RecordingControl::log, which the constructor points here.
    QStringList calls;
    std::shared_ptr<QBTGraphicClip> a, b, c, d;
    // The user info of each project-level selection post, so a test can count posts and read the
    // selected clips, project nodes and guides.
    QList<QVariantMap> announced; // the user info of each project-level selection post
    // Holds the observation registered at the end of the constructor, whose callback appends to
    // `announced`.
    ZWNotificationToken observation;
    // Collects log output for the fixture's lifetime; the throwing-control test searches it.
    ZWLogCapture logs;

    // Builds the fixture in order: the log pointer and controller factory come first, so the
    // elements get recording controls; then layout, settling and showing; then observing, so setup
    // posts are not counted.
    EventsCanvas()
    {
        // Must come before any control exists, so nothing a control does during setup is lost.
        RecordingControl::log = &calls;
        // An empty class name gets no controller. Every other layer gets a BoxingControl, so both
        // control() and the dynamic_cast to BoxingControl in the drawing test succeed.
        VivuLayer::setLayerUIControllerFactory([](const QString& className) -> std::shared_ptr<VivuLayerUIControlling> {
            if (className.isEmpty())
                return nullptr;
            return std::make_shared<BoxingControl>();
        });
        // All four elements go onto the harness's single screen.
        QBTMenuFragment& screen = harness.screen();
        const ZWColor grey = ZWColor::colorWithRGBA_sRGB(128 / 255.0, 128 / 255.0, 128 / 255.0, 1);
        // Frames sit 33 points apart: A spans x 5–30, B 38–63, C 71–96 and D 104–129, all at y
        // 20–45. middleOf(b) is therefore (50.5, 32.5).
        a = addColourBlock(screen, QStringLiteral("A"), QRectF(5, 20, 25, 25), grey);
        b = addColourBlock(screen, QStringLiteral("B"), QRectF(38, 20, 25, 25), grey);
        c = addColourBlock(screen, QStringLiteral("C"), QRectF(71, 20, 25, 25), grey);
        d = addColourBlock(screen, QStringLiteral("D"), QRectF(104, 20, 25, 25), grey);
        // A locked element is skipped by clicks and rubber bands.
        a->setLocked(true);
        // D's own container is marked hidden from UI editing, so a click on D selects nothing even
        // though D itself is unlocked.
        std::dynamic_pointer_cast<QBTClipContainer>(d->clipContainer())->setHiddenFromUIEditing(true);
        // Lays out and notifies before settling, so the work queued by opening the screen refers
        // to the final frames.
        harness.layOutAndNotify();
        settle();
        // Increment 0 with no pan makes view points equal image pixels, which every hand-written
        // coordinate in the tests assumes.
        show(0, QPointF(0, 0));
        // Registered last and filtered to this document, so only posts caused by the tests land in
        // `announced`.
        observation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(&harness.document()),
            [this](const ZWNotification& n) { announced.append(n.userInfo()); });
    }
    // The log pointer is cleared because `calls` dies with the fixture, and controls can outlive
    // it.
    ~EventsCanvas()
    {
        RecordingControl::log = nullptr;
        QBTEditorRegisterTypes();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    // Dereferences the cast directly, relying on the factory having given every element a
    // RecordingControl.
    RecordingControl& control(const std::shared_ptr<QBTGraphicClip>& element)
    {
        return *std::dynamic_pointer_cast<RecordingControl>(element->layerUIController());
    }
    // What the opening of the screen queued has run, so that it does not replace the selection.
    void settle()
    {
        // Polls the run loop in 20 ms steps until the current time is past the canvas's drawing
        // block, then drains the Qt event loop once.
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
    }
    void show(double increment, const QPointF& pan)
    {
        // Zoom is set before pan and the view rendered at once. Mouse handling needs the
        // view-to-image transform from a render, which the last test shows is missing before the
        // first one.
        canvas()._setZoomIncrementFromNonMouse(increment);
        canvas().setPan(pan);
        canvas().renderNow(canvas().vendrilView());
    }
    // Renders what changed, draws, and reads what the view shows.
    QImage drawAndGrab()
    {
        // Renders and then draws before grabbing, so the image reflects the selection or band
        // state set just before.
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return canvas().vendrilView()->grab().toImage();
    }
    // The view point (points, zoom 1, no pan) at the middle of an element.
    QPointF middleOf(const std::shared_ptr<QBTGraphicClip>& element) const { return element->layoutFrame().center(); }
    // Order matters to callers: several tests compare this list against an expected order.
    LayerList selection() { return canvas().selectedLayers(); }
    QStringList selectedNames()
    {
        QStringList names;
        for (const auto& layer : canvas().selectedLayers())
            names.append(layer->name());
        return names;
    }
    // The tests compare this before and after an interaction to show that selecting, panning,
    // boxing and picking make no undo step.
    bool canUndo() { return harness.document().undoManager()->canUndo(); }
};

// Builds the ZWEvent handed straight to handleMouseDown/Dragged/Up, skipping Qt's mouse path. It
// defaults to no modifier flags and one click.
ZWEvent mouseEvent(ZWEventType type, const QPointF& location, quint64 flags = 0, int clicks = 1)
{
    ZWEvent event(type);
    event.setLocation(location);
    event.setModifierFlags(flags);
    event.setClickCount(clicks);
    return event;
}

} // namespace

TEST(QBTCanvasViewControllerEvents, AClickSelectsAnUnlockedElementShowsItsControlAndEmptyCanvasDeselects)
{
    EventsCanvas f;
    // Undo state is sampled rather than assumed false, since setting up the fixture may already
    // have left steps.
    const bool couldUndo = f.canUndo();
    const QImage before = f.drawAndGrab();
    // Checks that B's middle is the element grey first, so the later blue check really shows the
    // control's overlay.
    ASSERT_TRUE(nearARGB(before.pixel(f.middleOf(f.b).toPoint()), kElementGrey, 2));

    // Locked A and D of the hidden container select nothing, and nothing is announced.
    for (const auto& element : {f.a, f.d}) {
        // Both clicks land on elements that can't be selected: A is locked and D's container is
        // hidden from editing.
        EditorInput::click(f.view(), f.middleOf(element));
        EXPECT_TRUE(f.selection().isEmpty()) << element->name().toStdString();
    }
    // The failed clicks made no selection change, so not one post arrived.
    EXPECT_TRUE(f.announced.isEmpty());

    // One click on B gives exactly one post. Its user info lists B under "selectedClips" and the
    // screen under "selectedProjectNodes".
    EditorInput::click(f.view(), f.middleOf(f.b));
    ASSERT_EQ(f.announced.size(), 1);
    const QVariantMap& info = f.announced.first();
    const QVariantList clips = info.value(QStringLiteral("selectedClips")).toList();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(clips.first()), f.b);
    const QVariantList nodes = info.value(QStringLiteral("selectedProjectNodes")).toList();
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<ZWObject>(nodes.first()).get(), static_cast<ZWObject*>(&f.harness.screen()));
    EXPECT_EQ(f.selection(), LayerList{f.b});
    EXPECT_TRUE(f.control(f.b).isSelected());
    // Only B's control is selected, so only B's middle turns blue and C stays grey.
    const QImage selected = f.drawAndGrab();
    EXPECT_TRUE(blueOverGrey(selected.pixel(f.middleOf(f.b).toPoint())))
        << describeARGB(selected.pixel(f.middleOf(f.b).toPoint())).toStdString();
    EXPECT_TRUE(nearARGB(selected.pixel(f.middleOf(f.c).toPoint()), kElementGrey, 2));

    EditorInput::click(f.view(), QPointF(250, 250)); // clear of the quick tools bar
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_FALSE(f.control(f.b).isSelected());
    // Deselecting brings the whole grabbed view back to the exact pixels from before the
    // selection.
    EXPECT_EQ(f.drawAndGrab(), before);
    EXPECT_EQ(f.canUndo(), couldUndo) << "selecting made an undo step";
}

TEST(QBTCanvasViewControllerEvents, ShiftDeselectsCtrlOnlyAddsAndAnUnchangedSelectionPostsNothing)
{
    EventsCanvas f;
    // The delegate counts begun and ended actions. A single selecting click should bracket exactly
    // one of each.
    RecordingCanvasDelegate& delegate = f.harness.delegate;
    const int started = delegate.actionsStarted, ended = delegate.actionsEnded;
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_EQ(delegate.actionsStarted, started + 1);
    EXPECT_EQ(delegate.actionsEnded, ended + 1);
    // Ctrl adds C after B, and the selection keeps that click order.
    EditorInput::click(f.view(), f.middleOf(f.c), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), (LayerList{f.b, f.c}));
    const qsizetype posts = f.announced.size();
    // A second Ctrl click on the already selected C leaves the set as it is, and no post goes out.
    EditorInput::click(f.view(), f.middleOf(f.c), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(f.selection(), (LayerList{f.b, f.c}));
    EXPECT_EQ(f.announced.size(), posts) << "a release that keeps the selection posted";
    // Shift on a selected element removes it: B goes, C stays, and B's control is deselected.
    EditorInput::click(f.view(), f.middleOf(f.b), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(f.selection(), LayerList{f.c});
    EXPECT_FALSE(f.control(f.b).isSelected());

    // A single selected clip layer keeps the selection.
    f.c->setIsClipLayer(true);
    // With the clip layer C as the only selection, a plain click on B leaves the selection
    // unchanged.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_EQ(f.selection(), LayerList{f.c});
}

TEST(QBTCanvasViewControllerEvents, ARubberBandSelectsInHitOrderShowsWhileDraggedAndSkipsLockedElements)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // From empty canvas below the row, up and left over B and C and partly over locked A.
    const QPointF from(std::floor(f.c->layoutFrame().right() - 5), 200);
    const QPointF to(f.a->layoutFrame().right() - 5, f.a->layoutFrame().bottom() - 5);
    // C was added after B: it lies above B, and the search walks from the top.
    const LayerList hitOrder{f.c, f.b};
    // (A release that would select the set already selected changes nothing, order included.)
    const QList<LayerList> startingSelections{{}, {f.b}, {f.c}, {f.d}};
    // The view before any band is drawn, for comparing the band pixel and checking that it clears
    // afterwards.
    const QImage before = f.drawAndGrab();
    // (91, 150) lies on the band's vertical edge at the press x, between the release y of 40 and
    // the press y of 200, clear of every element.
    const QPoint edge(int(from.x()), 150);
    // Ten runs walk the four starting selections by run % 4. Whatever was selected before, the
    // result must be C then B.
    for (int run = 0; run < 10; ++run) {
        // Sets the starting selection directly, without a click, so the run starts from each case
        // in turn.
        canvas._notifyOfSelection(startingSelections.at(run % startingSelections.size()));
        EditorInput::press(f.view(), from);
        // Two moves, to the midpoint and then to the end, so the band is drawn while dragging and
        // not only at release.
        EditorInput::move(f.view(), (from + to) / 2);
        EditorInput::move(f.view(), to);
        // The drawing is checked only on the first run; later runs check only the resulting
        // selection.
        if (run == 0) {
            ASSERT_TRUE(canvas.inRubberband());
            const QImage during = f.drawAndGrab();
            // The band's edge at the press point's x, below the elements.
            EXPECT_TRUE(nearARGB(during.pixel(edge), bandOver(before.pixel(edge)), 3))
                << describeARGB(during.pixel(edge)).toStdString();
        }
        // Releasing at the band's far corner settles the selection from the elements the band
        // covers.
        EditorInput::release(f.view(), to);
        EXPECT_EQ(f.selection(), hitOrder) << "run " << run;
    }
    const QImage after = f.drawAndGrab();
    EXPECT_FALSE(canvas.inRubberband());
    // Once released, the edge pixel is back to exactly what it was before any band.
    EXPECT_EQ(after.pixel(edge), before.pixel(edge));

    // A band that ends 1 view pixel from its start is a click at the release point.
    canvas._notifyOfSelection({});
    // Starts at B's middle (50.5, 32.5), goes 6 points right, then comes back to within (1, 1) of
    // the start before releasing.
    const QPointF start = f.middleOf(f.b);
    EditorInput::press(f.view(), start);
    EditorInput::move(f.view(), start + QPointF(6, 0));
    EditorInput::move(f.view(), start + QPointF(1, 1));
    EditorInput::release(f.view(), start + QPointF(1, 1));
    // A release that close to its start acts as a click at (51.5, 33.5), which is still inside B.
    EXPECT_EQ(f.selection(), LayerList{f.b});
}

TEST(QBTCanvasViewControllerEvents, TheFirstDragCountsFromThreeViewPixelsInEveryDirection)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // (300, 250) is empty canvas, so each press there starts from nothing under the mouse.
    const QPointF start(300, 250);
    // r = √0.5 makes every direction a unit vector, so distance is measured along the line.
    // Diagonally, 3 points is only about 2.12 on each axis and still counts.
    const double r = std::sqrt(0.5);
    const QPointF directions[] = {{1, 0}, {r, r}, {0, 1}, {-r, r}, {-1, 0}, {-r, -r}, {0, -1}, {r, -r}};
    for (const QPointF& direction : directions) {
        // For each direction, 2 points must not count as a drag and 3 points must.
        for (const auto& [distance, accepted] : {std::pair{2.0, false}, std::pair{3.0, true}}) {
            // Every pair starts with a fresh press, so no earlier drag state carries over.
            ASSERT_TRUE(canvas.handleMouseDown(mouseEvent(ZWEventType::LeftMouseDown, start), canvas.vendrilView()));
            EXPECT_EQ(canvas.handleMouseDragged(mouseEvent(ZWEventType::LeftMouseDragged, start + direction * distance),
                                                canvas.vendrilView()),
                      accepted)
                << direction.x() << ", " << direction.y() << " by " << distance;
            // The release goes back at the start point to end the press before the next pair.
            canvas.handleMouseUp(mouseEvent(ZWEventType::LeftMouseUp, start), canvas.vendrilView());
        }
    }
}

TEST(QBTCanvasViewControllerEvents, SpaceBarPansWithTheClosedHandSelectsNothingAndGivesTheArrowBack)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // Zoom factor 2 with pan (10, 10), so the pan check below can see the halving.
    f.show(2, QPointF(10, 10)); // zoom factor 2
    const bool couldUndo = f.canUndo();
    auto& cursors = canvas.vendrilView()->cursorStack();
    // Holding space alone shows the open hand before any click.
    EditorInput::keyPress(f.view(), Qt::Key_Space);
    EXPECT_TRUE(canvas.spacebarIsPressed());
    EXPECT_EQ(cursors.current(), ZWCursor::openHandCursor());
    const QPointF from = f.middleOf(f.b);
    EditorInput::press(f.view(), from);
    // Pressing with space held switches the cursor to the closed hand.
    EXPECT_EQ(cursors.current(), ZWCursor::closedHandCursor());
    EditorInput::move(f.view(), from + QPointF(15, 0));
    EditorInput::move(f.view(), from + QPointF(30, 0));
    EditorInput::release(f.view(), from + QPointF(30, 0));
    // A 30-point drag at factor 2 is 15 image pixels. Dragging right lowers pan x from 10 to 10 −
    // 15 = −5, and y stays 10.
    EXPECT_NEAR(canvas.pan().x(), 10 - 30 / 2.0, 1e-9);
    EXPECT_NEAR(canvas.pan().y(), 10, 1e-9);
    EXPECT_TRUE(f.selection().isEmpty());
    // After the release the hand opens again, because space is still down.
    EXPECT_EQ(cursors.current(), ZWCursor::openHandCursor());
    EditorInput::keyRelease(f.view(), Qt::Key_Space);
    EXPECT_FALSE(canvas.spacebarIsPressed());
    // Releasing space gives the arrow back.
    EXPECT_EQ(cursors.current(), ZWCursor::arrowCursor());
    EXPECT_EQ(f.canUndo(), couldUndo);
}

TEST(QBTCanvasViewControllerEvents, ArrowsNudgeTheTopmostControlOrMoveEverySelectedLayer)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // Selects B and then C directly. C was added after B and lies above it.
    canvas._notifyOfSelection({f.b, f.c});
    // C, the topmost selected control, takes each nudge, so no layer is moved by the canvas.
    f.control(f.c).takesNudge = true;
    // Each arrow is expected to nudge by one point in its direction, with y growing downward.
    const std::pair<Qt::Key, QString> arrows[] = {{Qt::Key_Left, QStringLiteral("-1,0")},
                                                  {Qt::Key_Right, QStringLiteral("1,0")},
                                                  {Qt::Key_Down, QStringLiteral("0,1")},
                                                  {Qt::Key_Up, QStringLiteral("0,-1")}};
    // Plain and Shift arrows are expected to give the same one-point offsets.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        for (const auto& [key, offset] : arrows) {
            f.calls.clear();
            EditorInput::keyClick(f.view(), key, modifiers);
            // Only C is asked. Once it takes the nudge, no other control hears of it.
            EXPECT_EQ(f.calls, QStringList{QStringLiteral("C nudge ") + offset});
        }
    }
    // The topmost control leaves it to the canvas: each selected layer's control moves its layer.
    f.control(f.c).takesNudge = false;
    // With C declining, C is still asked first. Then each selected layer's control translates its
    // layer, B before C.
    f.calls.clear();
    EditorInput::keyClick(f.view(), Qt::Key_Right);
    EXPECT_EQ(f.calls, (QStringList{QStringLiteral("C nudge 1,0"), QStringLiteral("B translate 1,0"),
                                    QStringLiteral("C translate 1,0")}));

    // Another pane's nudge moves the selection only while the mouse is over the canvas view.
    f.calls.clear();
    // The view is 400 × 300, so the mapped point (420, 320) is past its lower right corner and the
    // nudge is ignored.
    QCursor::setPos(f.view()->mapToGlobal(QPoint(400, 300) + QPoint(20, 20)));
    canvas.nudgeSelectionIfMouseInViewByAmount(QPointF(0, 5));
    EXPECT_TRUE(f.calls.isEmpty());
    // (200, 150) is the middle of the view, so this nudge goes through to C.
    QCursor::setPos(f.view()->mapToGlobal(QPoint(200, 150)));
    canvas.nudgeSelectionIfMouseInViewByAmount(QPointF(0, 5));
    // value(0) gives an empty string when nothing was recorded, so a missing nudge shows as a
    // mismatch rather than an out-of-range read.
    EXPECT_EQ(f.calls.value(0), QStringLiteral("C nudge 0,5"));
}

TEST(QBTCanvasViewControllerEvents, CtrlKeysZoomToolLettersPickToolsAndOtherKeysReachTheParent)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double increment;
    };
    // Starting from increment 0, Ctrl+Plus steps up to 1, Ctrl+= up again to 2, and Ctrl+Minus
    // back down to 1.
    const Row rows[] = {{Qt::Key_Plus, Qt::ControlModifier, 1},
                        {Qt::Key_Equal, Qt::ControlModifier, 2},
                        {Qt::Key_Minus, Qt::ControlModifier, 1}};
    for (const Row& row : rows) {
        EditorInput::keyClick(f.view(), row.key, row.modifiers);
        EXPECT_DOUBLE_EQ(canvas.zoomIncrement(), row.increment) << QTest::toString(row.key);
    }
    // The point tools work inside an element open for editing.
    QBTDocument& document = f.harness.document();
    // Opens B for editing and posts the focus change, so the canvas switches to editing inside B.
    document.setClipInFocus(f.b.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
    // Both passes reset the tool to select first, then S with or without Shift picks the shape
    // component select tool.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        canvas.setActiveToolName(QStringLiteral("select"));
        EditorInput::keyClick(f.view(), Qt::Key_S, modifiers);
        EXPECT_EQ(canvas.oscActiveToolName(), kVivuToolID_ShapeComponentSelect);
    }
    // Z without modifiers picks the zoom tool.
    EditorInput::keyClick(f.view(), Qt::Key_Z);
    EXPECT_EQ(canvas.oscActiveToolName(), QStringLiteral("zoom"));

    // A key without a binding is not handled: the canvas view's parent gets it.
    struct KeyRecorder : QObject {
        // Key codes of the key presses that reach the parent.
        QList<int> keys;
        // Returns false so events pass through the filter unchanged, and the parent handles them
        // as it would without it.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent*>(event)->key());
            return false;
        }
    } recorder;
    // Filters on the canvas view's parent, so only keys the canvas did not handle are recorded.
    f.view()->parentWidget()->installEventFilter(&recorder);
    // Q has no binding and reaches the parent. A is handled by the canvas, and the tool check
    // below expects select after it.
    EditorInput::keyClick(f.view(), Qt::Key_Q);
    EditorInput::keyClick(f.view(), Qt::Key_A);
    EXPECT_EQ(recorder.keys, QList<int>{Qt::Key_Q});
    EXPECT_EQ(canvas.oscActiveToolName(), QStringLiteral("select"));
}

TEST(QBTCanvasViewControllerEvents, WheelPansByDeltaOverZoomPinchSnapsAndSlowTrackpadMovesAreReplayedAtTheEnd)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // Zoom factor 2 with no pan, so each pan change below is the point delta halved.
    f.show(2, QPointF(0, 0));
    const bool couldUndo = f.canUndo();
    // Pixel deltas (a touchpad) in points; a wheel notch is a line, 10 points.
    EXPECT_TRUE(EditorInput::wheel(f.view(), QPointF(100, 100), QPoint(8, -4), QPoint(16, -8)));
    EXPECT_NEAR(canvas.pan().x(), -4, 1e-9);
    EXPECT_NEAR(canvas.pan().y(), 2, 1e-9);
    // With no pixel delta, 120 eighths of a degree is one notch, one line or 10 points. At factor
    // 2 that is 5 pixels, so y goes 2 → −3.
    EXPECT_TRUE(EditorInput::wheel(f.view(), QPointF(100, 100), QPoint(), QPoint(0, 120)));
    EXPECT_NEAR(canvas.pan().y(), 2 - 10 / 2.0, 1e-9);
    // The momentum after the fingers left is not the user's.
    EXPECT_FALSE(EditorInput::wheel(f.view(), QPointF(100, 100), QPoint(8, 8), QPoint(16, 16), {},
                                    Qt::ScrollMomentum));
    // The momentum event was refused, so pan x is still −4.
    EXPECT_NEAR(canvas.pan().x(), -4, 1e-9);

    // A pinch that ends a little past 2 lands on 2.
    canvas._setZoomIncrementFromNonMouse(0);
    // The gesture value log(2.04) scales factor 1 by e to that power, giving 2.04, and the zoom
    // snaps that to 2.
    EXPECT_TRUE(EditorInput::nativeGesture(f.view(), Qt::ZoomNativeGesture, QPointF(100, 100), std::log(2.04)));
    EXPECT_DOUBLE_EQ(canvas._currentZoomFactor(), 2.0);

    // A trackpad pan: the wheel is ignored while it runs; while redraws take 10 ms, a move that waited
    // longer than 15 ms is dropped, and the end of the gesture pans where it would have.
    double now = 100.0;
    // Every reading of the clock advances it by 5 ms, so the canvas measures redraws as 10 ms
    // without real waiting.
    canvas.setGestureClock([&now] {
        now += 0.005; // each reading of the clock: a redraw takes two readings, 10 ms
        return now;
    });
    const QPointF panBefore = canvas.pan();
    // One touch, identity 7, at the middle of the touchpad. Moves keep the identity, so they
    // continue the same touch.
    ZWTouch touch;
    touch.identity = 7;
    touch.normalizedPosition = QPointF(0.5, 0.5);
    ZWEvent begin(ZWEventType::BeginGesture);
    begin.setTouches({touch});
    // Once the gesture has begun, the canvas owns panning until it ends.
    EXPECT_TRUE(canvas.handleBeginGesture(begin, canvas.vendrilView()));
    // During the gesture the wheel is refused, so its delta never mixes with the touch pan.
    EXPECT_FALSE(EditorInput::wheel(f.view(), QPointF(100, 100), QPoint(8, 8), QPoint(16, 16)));
    // Each move sets only x, and `age` backdates its timestamp from the fake clock to say how long
    // the event has waited.
    const auto move = [&](double x, double age) {
        ZWEvent event(ZWEventType::Gesture);
        ZWTouch moved = touch;
        moved.normalizedPosition = QPointF(x, 0.5);
        event.setTouches({moved});
        event.setTimestamp(now - age);
        return event;
    };
    // 0.1 of the touchpad's width is 40 points of the 400-point view, 20 image pixels at zoom 2.
    ASSERT_TRUE(canvas.handleTouchesMovedInGesture(move(0.6, 0), canvas.vendrilView()));
    EXPECT_NEAR(canvas.pan().x(), panBefore.x() - 20, 1e-9);
    // This move waited 50 ms, past the 15 ms limit, so it is dropped and the pan stays 20 down.
    ASSERT_TRUE(canvas.handleTouchesMovedInGesture(move(0.7, 0.05), canvas.vendrilView()));
    EXPECT_NEAR(canvas.pan().x(), panBefore.x() - 20, 1e-9) << "a late move was applied";
    // Ending the gesture pans to where the dropped move would have: 0.2 of the pad is 80 points,
    // or 40 image pixels.
    EXPECT_TRUE(canvas.handleEndGesture(ZWEvent(ZWEventType::EndGesture), canvas.vendrilView()));
    EXPECT_NEAR(canvas.pan().x(), panBefore.x() - 40, 1e-9);
    EXPECT_EQ(f.canUndo(), couldUndo);
}

TEST(QBTCanvasViewControllerEvents, TheClickThatClosedAPopUpDoesNothingAndAMetaClickIsARightClick)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // The press carries the same event number that the canvas is told dismissed an inline editor,
    // so the canvas treats it as the closing click.
    ZWEvent closing = mouseEvent(ZWEventType::LeftMouseDown, f.middleOf(f.b));
    closing.setEventNumber(4711);
    canvas.setInlineEditorDismissEventNumber(4711);
    // Neither that press nor the following release is handled, and nothing is selected.
    EXPECT_FALSE(canvas.handleMouseDown(closing, canvas.vendrilView()));
    EXPECT_FALSE(canvas.handleMouseUp(mouseEvent(ZWEventType::LeftMouseUp, f.middleOf(f.b)), canvas.vendrilView()));
    EXPECT_TRUE(f.selection().isEmpty());
    // The next ordinary click selects normally again, so the skipped number affected only that one
    // press.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_EQ(f.selection(), LayerList{f.b});

    // B takes presses, so the right press below is logged as B's.
    f.control(f.b).takesPress = true;
    f.calls.clear();
    // A left press carrying the Control flag is routed to the right-press handler.
    EXPECT_TRUE(canvas.handleMouseDown(mouseEvent(ZWEventType::LeftMouseDown, f.middleOf(f.b), kZWEventModifierFlagControl),
                                       canvas.vendrilView()));
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("B right press")});
    f.calls.clear();
    // Through QTest, a Meta-modified click likewise reaches B as a right press.
    EditorInput::click(f.view(), f.middleOf(f.b), Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("B right press")});
}

TEST(QBTCanvasViewControllerEvents, AThrowingControlIsLoggedAndTheNextControlTakesThePress)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // C lies above B, so C is asked first. It throws, and B takes the press.
    canvas._notifyOfSelection({f.b, f.c});
    f.control(f.c).throwsOnPress = true;
    f.control(f.b).takesPress = true;
    f.calls.clear();
    const QPointF at = f.middleOf(f.c);
    EditorInput::press(f.view(), at);
    EditorInput::move(f.view(), at + QPointF(10, 0));
    EditorInput::release(f.view(), at + QPointF(10, 0));
    // Four calls are expected: C's press that threw, B's press, B's drag and B's release. Nothing
    // further goes to C.
    ASSERT_EQ(f.calls.size(), 4) << f.calls.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(f.calls[0].startsWith(QStringLiteral("C press select")));
    EXPECT_TRUE(f.calls[1].startsWith(QStringLiteral("B press select")));
    EXPECT_TRUE(f.calls[2].startsWith(QStringLiteral("B drag")));
    EXPECT_EQ(f.calls[3], QStringLiteral("B up"));
    // The thrown exception is logged with its message, and handling goes on with the next control.
    EXPECT_TRUE(f.logs.contains(QStringLiteral(": exception in layeruictrl ")));
    EXPECT_TRUE(f.logs.contains(QStringLiteral("control failed")));
    // Drags and the release went to B, which took the press, so the selection of B and C is left
    // as it was.
    EXPECT_EQ(f.selection(), (LayerList{f.b, f.c})) << "a drag of a taken press changed the selection";
}

TEST(QBTCanvasViewControllerEvents, InsideAnElementOpenForEditingAClickSelectsItsLayerAndADoubleClickOutsideLeaves)
{
    EventsCanvas f;
    QBTDocument& document = f.harness.document();
    // Outside focus editing a click on the element's shape selects the element.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_EQ(f.selection(), LayerList{f.b});

    // Counts focus posts from this document, to show that leaving focus with a double click posts.
    int focusPosts = 0;
    const ZWNotificationToken focus = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document),
        [&focusPosts](const ZWNotification&) { ++focusPosts; });
    document.setClipInFocus(f.b.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
    // Lets the focus change's queued work run, then restores 100 % with no pan so the hand-written
    // points still hold.
    f.settle();
    f.show(0, QPointF(0, 0));
    // Resets the count, so only posts after this point are checked.
    focusPosts = 0;
    // Inside B, the click selects one layer of B named "shapes", not B.
    EditorInput::click(f.view(), f.middleOf(f.b));
    ASSERT_EQ(f.selection().size(), 1);
    EXPECT_NE(f.selection().first(), f.b);
    EXPECT_EQ(f.selection().first()->name(), QStringLiteral("shapes"));

    // A double click on empty canvas ends focus editing: no clip stays in focus, and at least one
    // focus post follows.
    EditorInput::clicks(f.view(), QPointF(300, 250), 2);
    EXPECT_EQ(document.clipInFocus(), nullptr);
    EXPECT_GE(focusPosts, 1);
}

TEST(QBTCanvasViewControllerEvents, TheGradientToolAlertDependsOnlyOnWhetherSomethingIsSelected)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // The scoped batch prompter records alerts rather than showing them, so the test can read each
    // one's texts and buttons.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    canvas.setActiveToolName(kVivuToolID_GradientFill);
    // With nothing selected, the gradient click on B raises the "No selection." alert.
    EditorInput::click(f.view(), f.middleOf(f.b));
    // With C selected, the same click raises the alert for an element the gradient tool can't
    // apply to.
    canvas._notifyOfSelection({f.c});
    EditorInput::click(f.view(), f.middleOf(f.b));
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("No selection."));
    EXPECT_EQ(prompter->records()[0].alert.informativeText,
              QStringLiteral("The Gradient tool can be applied to a Graphic or Pattern element.\n\nTo make a gradient "
                             "fill, first create a graphic (e.g. using the Rectangle tool), then use the Gradient tool "
                             "on it."));
    EXPECT_EQ(prompter->records()[1].alert.messageText,
              QStringLiteral("Gradient fill cannot be applied to this kind of element."));
    EXPECT_EQ(prompter->records()[1].alert.informativeText,
              QStringLiteral("This tool can be used only on Graphic and Pattern elements."));
    // Both alerts offer a single "Ok" button.
    for (const auto& record : prompter->records())
        EXPECT_EQ(record.alert.buttons, QStringList{QStringLiteral("Ok")});
}

TEST(QBTCanvasViewControllerEvents, ABoxingSessionPlacesTheElementAtThePressAndRemovesItWhenNoBoxWasDrawn)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    QBTMenuFragment& screen = f.harness.screen();
    // Notes, when the alert shows, whether the session had already ended (the alert comes after the release).
    struct OrderingPrompter : ZWBatchPrompter {
        // Called inside runAlert before the base records the alert, so it sees the canvas state at
        // the moment the alert shows.
        std::function<void()> onAlert;
        ZWAlertResponse runAlert(const ZWAlert& alert) override
        {
            if (onAlert)
                onAlert();
            return ZWBatchPrompter::runAlert(alert);
        }
    };
    // Installed through the scope, so the boxing session's alert goes through onAlert.
    auto prompter = std::make_shared<OrderingPrompter>();
    ZWPrompter::Scope scope(prompter);
    // E is the element being placed: red, 10 points square, at the origin until the press moves
    // it.
    auto e = addColourBlock(screen, QStringLiteral("E"), QRectF(0, 0, 10, 10),
                            ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    f.harness.layOutAndNotify();
    f.show(0, QPointF(0, 0));
    // The screen's container count before the session; a failed placement must bring it one lower.
    const qsizetype containers = screen.clipContainers().size();
    auto& cursors = canvas.vendrilView()->cursorStack();
    const bool couldUndo = f.canUndo();
    // Stays empty if no alert runs, so a missing alert fails the comparison below.
    std::optional<bool> endedAtAlert;
    // At alert time, the session must already have ended: no boxing clip, E's container removed
    // and cursor updates enabled again.
    prompter->onAlert = [&] {
        endedAtAlert = !canvas.boxingSessionClip() && screen.clipContainers().size() == containers - 1 &&
                       !canvas.cursorUpdatesDisabled();
    };

    // Starting the session sets a crosshair, freezes cursor updates and shows a help popup
    // explaining how to place the image.
    canvas.startLayoutBoxingSessionWithClip(e);
    EXPECT_EQ(cursors.current(), ZWCursor::crosshairCursor());
    EXPECT_TRUE(canvas.cursorUpdatesDisabled());
    ASSERT_TRUE(canvas.helpPopupController());
    EXPECT_TRUE(canvas.helpPopupController()->window()->isVisible());
    EXPECT_EQ(canvas.helpPopupController()->infoField1()->text(),
              QStringLiteral("To place the image, draw a box in the Canvas area. Hold Shift key to keep aspect ratio."));

    // Pixels per point of the screen format being edited. Rules store point offsets, so a press at
    // pixel 100 becomes 100 / ppp points.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing());
    f.calls.clear();
    const QPointF press(100, 60); // view points = image pixels at 100 % without pan
    // The press moves E's left and top rules to the press point, sets its content to 1 × 1, and
    // starts the box on E's control.
    EditorInput::press(f.view(), press);
    EXPECT_DOUBLE_EQ(e->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 100 / ppp);
    EXPECT_DOUBLE_EQ(e->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 60 / ppp);
    EXPECT_EQ(e->contentSizeInPoints(), QSizeF(1, 1));
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("E box from 100,60")});
    // Releasing where the press was draws no box. E is removed, the session ends, the arrow
    // returns and the popup hides.
    EditorInput::release(f.view(), press);
    EXPECT_EQ(f.calls.last(), QStringLiteral("E box end"));
    EXPECT_EQ(screen.clipContainers().size(), containers - 1);
    EXPECT_EQ(canvas.boxingSessionClip(), nullptr);
    EXPECT_EQ(cursors.current(), ZWCursor::arrowCursor());
    EXPECT_FALSE(canvas.cursorUpdatesDisabled());
    EXPECT_FALSE(canvas.helpPopupController()->window()->isVisible());
    // The alert is queued, so it runs only after the event loop turns.
    CanvasTestHarness::runEventLoop();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(endedAtAlert, std::optional<bool>(true)) << "the alert came before the release was handled";
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Image was not placed."));
    EXPECT_EQ(prompter->records()[0].alert.informativeText,
              QStringLiteral("The action was cancelled.\n\nTo place the imported image, draw a box with the mouse after "
                             "choosing the file."));
    EXPECT_EQ(f.canUndo(), couldUndo);
}

TEST(QBTCanvasViewControllerEvents, APickingSessionGetsThePressAndDragsAsPickedPointsAndTheReleasePoint)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    struct Picker : QBTPickingSessionDelegate {
        // Image points of the press and each accepted drag, in order.
        QList<QPointF> picked;
        // Image point of the release.
        QList<QPointF> released;
        void pickingSessionControllerPickedPointInImage(QBTCanvasViewController*, QPointF p, const LayerList&) override
        {
            picked.append(p);
        }
        void pickingSessionControllerMouseUpAtPointInImage(QBTCanvasViewController*, QPointF p, const LayerList&) override
        {
            released.append(p);
        }
    } picker;
    // At 200 % with the image's (10, 10) at the view's origin: view (x, y) is image (10 + x/2, 10 + y/2).
    f.show(2, QPointF(10, 10));
    // With the session running, the left button goes to the picker instead of selection.
    canvas.startPickingSessionWithDelegate(&picker);
    // B's middle is kept for a click after the session ends, once zoom and pan are back at 100 %
    // and (0, 0).
    const QPointF at = f.middleOf(f.b);
    // View (40, 60) is image (10 + 20, 10 + 30) = (30, 40), the first picked point.
    EditorInput::press(f.view(), QPointF(40, 60));
    // One point each way is under the 3-point drag threshold, so no point is picked.
    EditorInput::move(f.view(), QPointF(41, 61)); // under the threshold
    // (60, 80) maps to (40, 50), and the next move to (80, 100) maps to (50, 60).
    EditorInput::move(f.view(), QPointF(60, 80));
    EditorInput::move(f.view(), QPointF(80, 100));
    // The release at (80, 100) reports image (50, 60) through the release callback.
    EditorInput::release(f.view(), QPointF(80, 100));
    const QList<QPointF> expected{{30, 40}, {40, 50}, {50, 60}};
    ASSERT_EQ(picker.picked.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(picker.picked[i].x(), expected[i].x(), 1e-9);
        EXPECT_NEAR(picker.picked[i].y(), expected[i].y(), 1e-9);
    }
    ASSERT_EQ(picker.released.size(), 1);
    EXPECT_NEAR(picker.released[0].x(), 50, 1e-9);
    EXPECT_NEAR(picker.released[0].y(), 60, 1e-9);
    // Picking selects nothing and leaves no undo step.
    EXPECT_TRUE(f.selection().isEmpty());
    EXPECT_FALSE(f.canUndo());
    // Once the session ends, a click selects B as usual and the picker gets no more points.
    canvas.endPickingSession();
    f.show(0, QPointF(0, 0));
    EditorInput::click(f.view(), at);
    EXPECT_EQ(f.selection(), LayerList{f.b});
    EXPECT_EQ(picker.picked.size(), 3);
}

TEST(QBTCanvasViewControllerEvents, BeforeTheFirstRenderAPressIsNotHandledAndItsReleaseChangesNothing)
{
    CanvasTestHarness harness(2, false);
    QBTCanvasViewController& canvas = harness.canvas();
    addColourBlock(harness.screen(), QStringLiteral("B"), QRectF(0, 0, 300, 200), ZWColor::colorWithWhite(0.5, 1));
    // Blocks rendering, so the canvas never gets a view-to-image transform.
    harness.delegate.shouldRender = false;
    // The delegate and document are attached by hand here rather than by the fixture.
    canvas.setCanvasDelegate(&harness.delegate);
    canvas.setDocument(&harness.document());
    CanvasTestHarness::runEventLoop();
    // Confirms that no render has happened before any mouse event is sent.
    ASSERT_EQ(canvas.latestViewToImageTransform(), nullptr);
    // Captures only from here on, so the count below covers just the three events.
    ZWLogCapture logs;
    // Without a transform the press is refused, and so are the drag and release that follow it.
    EXPECT_FALSE(canvas.handleMouseDown(mouseEvent(ZWEventType::LeftMouseDown, QPointF(50, 50)), canvas.vendrilView()));
    EXPECT_FALSE(canvas.handleMouseDragged(mouseEvent(ZWEventType::LeftMouseDragged, QPointF(90, 90)), canvas.vendrilView()));
    EXPECT_FALSE(canvas.handleMouseUp(mouseEvent(ZWEventType::LeftMouseUp, QPointF(90, 90)), canvas.vendrilView()));
    // Exactly one line about the missing transform across the three events.
    EXPECT_EQ(logs.count(QStringLiteral("transform missing (view has not been refreshed?)")), 1);
    EXPECT_FALSE(canvas.inRubberband());
    EXPECT_TRUE(canvas.selectedLayers().isEmpty());
}

TEST(QBTCanvasViewControllerEvents, TheZoomToolZoomsAboutTheClickAndItsCursorFollowsAlt)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // With the zoom tool active, clicks change zoom and pan instead of selecting.
    canvas.setActiveToolName(QStringLiteral("zoom"));
    // Image (100, 60) comes to the middle of the 400 × 300 view at the next step up, √2.
    EditorInput::click(f.view(), QPointF(100, 60));
    EXPECT_DOUBLE_EQ(canvas.zoomIncrement(), 1);
    EXPECT_NEAR(canvas.pan().x(), 100 - 200 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(canvas.pan().y(), 60 - 150 / std::sqrt(2.0), 1e-9);
    // Renders so the Alt click below is mapped through the new transform.
    canvas.renderNow(canvas.vendrilView());
    // The view centre (200, 150) is image (100, 60). Alt steps back to factor 1 around it: pan
    // becomes (100 − 200, 60 − 150) = (−100, −90).
    EditorInput::click(f.view(), QPointF(200, 150), Qt::LeftButton, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(canvas.zoomIncrement(), 0);
    EXPECT_NEAR(canvas.pan().x(), 100 - 200, 1e-6);
    EXPECT_NEAR(canvas.pan().y(), 60 - 150, 1e-6);
    EXPECT_TRUE(f.selection().isEmpty());

    // The magnifiers: made once, at half the pictures' 32 pixels, pointing with their top left corner.
    const ZWCursor in = QBTCanvasViewController::zoomInCursor();
    // Asking twice gives an equal cursor, and the zoom-out cursor differs from it.
    EXPECT_EQ(in, QBTCanvasViewController::zoomInCursor());
    EXPECT_EQ(in.image().size(), QSize(16, 16));
    EXPECT_EQ(in.hotSpot(), QPointF(0, 0));
    EXPECT_FALSE(in == QBTCanvasViewController::zoomOutCursor());
    auto& cursors = canvas.vendrilView()->cursorStack();
    ZWEvent update(ZWEventType::MouseMoved);
    // A mouse-moved update with no modifiers shows the zoom-in magnifier while the zoom tool is
    // active.
    canvas.cursorUpdate(update);
    EXPECT_EQ(cursors.current(), in);
    // The option flag switches the zoom tool's cursor to the zoom-out magnifier.
    update.setModifierFlags(kZWEventModifierFlagOption);
    canvas.cursorUpdate(update);
    EXPECT_EQ(cursors.current(), QBTCanvasViewController::zoomOutCursor());
    // The pan tool shows the open hand and the rectangle tool a crosshair, each on the next cursor
    // update.
    canvas.setActiveToolName(QStringLiteral("pan"));
    canvas.cursorUpdate(update);
    EXPECT_EQ(cursors.current(), ZWCursor::openHandCursor());
    canvas.setActiveToolName(kVivuToolID_DrawRect);
    canvas.cursorUpdate(update);
    EXPECT_EQ(cursors.current(), ZWCursor::crosshairCursor());
}

TEST(QBTCanvasViewControllerEvents, APressHandsTheDrawingToolsSettingsAndTheTakenPenPressStartsAShape)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // These shared tool settings are what the presses below hand to the controls: red and blue
    // colours, brush width 7 and varying, line width 3, and rectangles not fixed.
    canvas.colorPicker()->setForegroundColor(QColor(255, 0, 0));
    canvas.colorPicker()->setBackgroundColor(QColor(0, 0, 255));
    canvas.brushStrokeWidth()->setDoubleValue(7);
    canvas.brushVaryStrokeCheckbox()->setChecked(true);
    canvas.lineStrokeWidth()->setDoubleValue(3);
    canvas.rectCreateFixedCheckbox()->setChecked(false);
    canvas._notifyOfSelection({f.b});
    // The reference cast throws std::bad_cast if B's control is not a BoxingControl.
    auto& control = dynamic_cast<BoxingControl&>(f.control(f.b));
    // Opaque red and blue in BoxingControl::hex form.
    const QString red = QStringLiteral("#ff0000/1"), blue = QStringLiteral("#0000ff/1");
    struct Row {
        QString tool;
        QStringList settings;
    };
    // Each tool hands only its own settings, in this order. The line tool's fill is fully
    // transparent white, and select hands none.
    const Row rows[] = {
        {kVivuToolID_DrawBrushStroke, {"stroke " + red, "width 7", "varying 1"}},
        {kVivuToolID_DrawRect, {"fill " + red, "fixed 0"}},
        {kVivuToolID_DrawOval, {"fill " + red}},
        {kVivuToolID_DrawLine, {"fill rgba(255, 255, 255, 0)/0", "stroke " + red, "width 3", "style 1"}},
        {kVivuToolID_GradientFill, {"start " + red, "end " + blue, "solid 1"}},
        {QStringLiteral("select"), {}},
    };
    // The gradient tool works on the graphic's base shape layer, and asks its control.
    auto& shapeControl = dynamic_cast<BoxingControl&>(*f.b->baseShapeLayer()->layerUIController());
    // The controls take the presses: a drawing press that no control takes would create a new element.
    control.takesPress = true;
    // Both controls take presses, so no drawing press creates a new element.
    shapeControl.takesPress = true;
    for (const Row& row : rows) {
        canvas.setActiveToolName(row.tool);
        // The gradient tool asks B's base shape layer's control; every other tool asks B's
        // control.
        BoxingControl& asked = row.tool == kVivuToolID_GradientFill ? shapeControl : control;
        // Both lists are cleared every row, so each row's result holds only that click's settings.
        control.settings.clear();
        shapeControl.settings.clear();
        asked.onionSkin.clear();
        f.harness.delegate.actionsStarted = 0;
        ZWBatchPrompter prompter; // the gradient tool's alert, when nothing takes the press
        // The no-op deleter keeps the scope's shared_ptr from deleting the prompter, which lives
        // on the stack.
        ZWPrompter::Scope scope(std::shared_ptr<ZWPrompter>(&prompter, [](ZWPrompter*) {}));
        EditorInput::click(f.view(), f.middleOf(f.b));
        EXPECT_EQ(asked.settings, row.settings) << row.tool.toStdString();
        // Every press hands the onion skin as disabled, followed by the shape tools controller's
        // backward and forward frame counts.
        EXPECT_EQ(asked.onionSkin, QStringLiteral("0 %1 %2")
                                         .arg(canvas.shapeToolsController()->onionSkinFramesBackward())
                                         .arg(canvas.shapeToolsController()->onionSkinFramesForward()));
    }

    // The pen: the first press a control takes starts a shape; the shape ends when the control says so,
    // and the next taken press ends the drawing.
    canvas.setActiveToolName(kVivuToolID_DrawShape);
    control.takesPress = true;
    // The first press that B's control takes starts a shape: the info text and the Finish button
    // appear.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_TRUE(canvas.inShapeDraw());
    EXPECT_EQ(canvas.shapeCreationInfo()->text(), QStringLiteral("Now drawing a new shape."));
    EXPECT_FALSE(canvas.shapeCreationFinishButton()->isHidden());
    // The pen strokes in the second colour, 2 wide.
    EXPECT_TRUE(control.settings.contains("stroke " + blue));
    EXPECT_TRUE(control.settings.contains(QStringLiteral("width 2")));
    // A further taken press while the shape is open keeps drawing.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_TRUE(canvas.inShapeDraw()) << "the shape is not finished yet";
    // The control's notification marks the shape as finished.
    ZWNotificationCenter::defaultCenter().post(kVivuShapeOSCDrawingFinishedNotification, ZWObjectRef(&control));
    EXPECT_TRUE(canvas.shapeDrawFinished());
    // The next taken press after the finish ends the drawing.
    EditorInput::click(f.view(), f.middleOf(f.b));
    EXPECT_FALSE(canvas.inShapeDraw());
}

TEST(QBTCanvasViewControllerEvents, AGuideThatTakesThePressBecomesTheOnlySelectedGuideAndGetsItsDragAndRelease)
{
    EventsCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    QBTMenuFragment& screen = f.harness.screen();
    // Every guide gets a RecordingControl, so guide presses, drags and releases show in `calls`.
    QBTScreenGuide::setCanvasEditingUIControllerFactory(
        [](QBTScreenGuide&) -> ZWObjectPtr { return std::make_shared<RecordingControl>(); });
    const QBTMobileScreenFormat format = screen.screenFormatInEditing();
    // One guide of each axis at position 100 in the screen's format.
    auto first = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, format);
    auto second = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, format);
    screen.addScreenGuide(first);
    screen.addScreenGuide(second);
    auto firstControl = std::dynamic_pointer_cast<RecordingControl>(first->canvasEditingUIController());
    auto secondControl = std::dynamic_pointer_cast<RecordingControl>(second->canvasEditingUIController());
    ASSERT_TRUE(firstControl && secondControl);
    // Guides have no layer, so labels give the controls the names seen in `calls`.
    firstControl->label = QStringLiteral("g1");
    secondControl->label = QStringLiteral("g2");
    // g1 starts out selected and must be deselected. g2 is the one that takes the press.
    firstControl->setSelected(true);
    secondControl->takesPress = true;
    // Selects B and then clears the records, so only the guide press's effects are checked.
    canvas._notifyOfSelection({f.b});
    f.announced.clear();
    f.calls.clear();

    // Away from the quick tools bar at the view's lower right.
    const QPointF at(250, 250);
    // (250, 250) is away from the elements and the quick tools bar, so only the guides are asked.
    EditorInput::press(f.view(), at);
    EditorInput::move(f.view(), at + QPointF(0, 10));
    EditorInput::release(f.view(), at + QPointF(0, 10));
    // The walk asks the guides in the screen's order until one takes the press; the other's control is
    // deselected all the same.
    ASSERT_GE(f.calls.size(), 3) << f.calls.join(QStringLiteral("; ")).toStdString();
    // g2 is asked with the select tool at the press point and takes it.
    EXPECT_TRUE(f.calls.contains(QStringLiteral("g2 press select at 250,250")));
    // The last two calls are g2's drag 10 points down and its release; no other control gets them.
    EXPECT_EQ(f.calls.mid(f.calls.size() - 2), (QStringList{QStringLiteral("g2 drag 250,260"), QStringLiteral("g2 up")}));
    // g1's control is deselected even though it never took the press.
    EXPECT_FALSE(firstControl->isSelected());
    // One selection post without a "sender" key. Its "selectedScreenGuides" holds only the second
    // guide, matching the canvas's single selected guide.
    ASSERT_EQ(f.announced.size(), 1);
    EXPECT_FALSE(f.announced[0].contains(QStringLiteral("sender")));
    const QVariantList guides = f.announced[0].value(QStringLiteral("selectedScreenGuides")).toList();
    ASSERT_EQ(guides.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTScreenGuide>(guides[0]), second);
    EXPECT_EQ(canvas.selectedScreenGuides().size(), 1);
}
