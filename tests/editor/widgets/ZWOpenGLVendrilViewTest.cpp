// The canvas view: its surface in view pixels and what it shows, when it asks its delegate to draw, the
// events it hands over, drags, tracking areas and the cursor stack. Runs at a device pixel ratio of 1
// and again at 2 (see tests/CMakeLists.txt).

#include "EditorTestSupport.h"
#include "KMPlatform.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "QBTCanvasVendrilView.h"
#include "RecordingTrackingAreaOwner.h"
#include "RecordingVendrilViewDelegate.h"
#include "ZWLog.h"
#include "ZWTrackingArea.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Colours as read back from a grab, matching the KMRGBA fills the tests draw.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;

// Turns a size in points into the view pixels the surface uses; 400 × 300 at a ratio of 2 becomes
// 800 × 600.
QSize inViewPixels(const QSize& points)
{
    const double ratio = EditorExpectedPixelRatio();
    return QSize(qRound(points.width() * ratio), qRound(points.height() * ratio));
}

// Fills the whole surface with one colour.
void fill(KMSurfaceRef surface, const KMRGBA& color)
{
    KMSurfaceClearRegionWithRGBA(surface, KMSurfaceGetBounds(surface), color);
}

// A parent that keeps the keys and wheels its child did not take.
class InputRecordingParent : public QWidget {
public:
    // Keys and wheels recorded here are the ones the view let pass on to its parent.
    QList<int> keys;
    int wheels = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

// A canvas view filling a 400 × 300-point window (inside a parent that records what passes it by),
// with a recording delegate.
struct ViewFixture {
    // Members are built in declaration order: the delegate before the view that points at it, the
    // parent before its child view, and the window last around the parent.
    RecordingVendrilViewDelegate delegate;
    InputRecordingParent* parent = new InputRecordingParent;
    QBTCanvasVendrilView* view = new QBTCanvasVendrilView(parent);
    EditorTestWindow window{parent, QSize(400, 300)};

    ViewFixture()
    {
        view->setDelegate(&delegate);
        view->setGeometry(0, 0, 400, 300);
        EditorSettle();
        // Showing the window already drew and recorded calls; clearing them lets each test count
        // from zero.
        delegate.clear();
    }
    // The destructor body runs before any member is destroyed, so the view drops its delegate
    // while both still exist.
    ~ViewFixture() { view->setDelegate(nullptr); }
};

} // namespace

TEST(ZWOpenGLVendrilView, DrawsIntoASurfaceOfItsSizeInViewPixels)
{
    ViewFixture f;
    f.delegate.paint = [](KMSurfaceRef surface) {
        fill(surface, KMRGBAMake(1, 0, 0, 1));
        // The square is given in surface pixels, so it lies at (20, 40) to (29, 49) in the grab at
        // any pixel ratio, while the corners move with the surface size.
        KMSurfaceClearRegionWithRGBA(surface, KMRectMake(20, 40, 10, 10), KMRGBAMake(0, 0, 1, 1));
    };
    f.view->drawNow();
    const QSize pixels = inViewPixels(QSize(400, 300));
    EXPECT_EQ(f.delegate.lastSurfaceSize, pixels);
    // Both the size handed to the delegate and the backing size are the view's points times the
    // pixel ratio.
    EXPECT_EQ(f.view->backingPixelSize(), pixels);
    f.view->setValue(true, QStringLiteral("isDocumentCanvas"));
    EXPECT_EQ(f.view->valueForUIContextAttribute(QStringLiteral("isDocumentCanvas")), QVariant(true));
    // Origin and size are both scaled, so (10, 20, 30, 40) at a ratio of 2 becomes (20, 40, 60,
    // 80).
    EXPECT_EQ(f.view->convertRectToBacking(QRectF(10, 20, 30, 40)),
              QRectF(QPointF(10, 20) * EditorExpectedPixelRatio(), QSizeF(30, 40) * EditorExpectedPixelRatio()));
    expectGrabSamples(f.view, {
                                  {"top left corner", {0, 0}, kRed},
                                  {"bottom right corner", {pixels.width() - 1, pixels.height() - 1}, kRed},
                                  {"square's first pixel", {20, 40}, kBlue},
                                  {"square's last pixel", {29, 49}, kBlue},
                                  {"right of the square", {30, 45}, kRed},
                                  {"above the square", {25, 39}, kRed},
                                  {"below the square", {25, 50}, kRed},
                              });

    // A resize makes a new drawing at the new size, and the surface width follows the view's width
    // in pixels.
    f.view->resize(250, 120);
    EditorSettle();
    EXPECT_EQ(f.delegate.lastSurfaceSize, inViewPixels(QSize(250, 120)));
    EXPECT_EQ(KMSurfaceGetWidth(f.view->surface()), uint32_t(inViewPixels(QSize(250, 120)).width()));
}

TEST(ZWOpenGLVendrilView, AsksTheDelegateOnlyWhenMarked)
{
    ViewFixture f;
    KMRGBA color = KMRGBAMake(1, 0, 0, 1);
    f.delegate.paint = [&](KMSurfaceRef surface) { fill(surface, color); };
    f.view->drawNow();
    ASSERT_EQ(f.delegate.drawCount, 1);

    // Unmarked before the paint came: the paint and any expose show the last drawing.
    color = KMRGBAMake(0, 1, 0, 1);
    // Clearing the mark before the event loop runs means the coming paint finds nothing to draw
    // and shows the red drawing already made.
    f.view->setNeedsDisplay(true);
    f.view->setNeedsDisplay(false);
    EditorSettle();
    // repaint() paints at once, and still the delegate is not asked.
    f.view->repaint();
    expectGrabSamples(f.view, {{"last drawing", {5, 5}, kRed}});
    EXPECT_EQ(f.delegate.drawCount, 1);

    // drawNow() draws without waiting for a paint, even though the view is not marked.
    f.view->drawNow();
    EXPECT_EQ(f.delegate.drawCount, 2);
    expectGrabSamples(f.view, {{"drawn at once", {5, 5}, kGreen}});

    // Three marks before the loop runs give one drawing, not three.
    for (int i = 0; i < 3; ++i)
        f.view->setNeedsDisplay(true);
    EXPECT_EQ(f.delegate.drawCount, 2);
    EditorSettle();
    EXPECT_EQ(f.delegate.drawCount, 3);
    EXPECT_FALSE(f.view->needsDisplay());
    // Every drawing asked for the content texture and the surface pool first.
    EXPECT_EQ(f.delegate.contentTextureRequests, 3);
    EXPECT_EQ(f.delegate.surfacePoolRequests, 3);
}

TEST(ZWOpenGLVendrilView, ARefusedSurfaceAccessShowsTheLastDrawing)
{
    ViewFixture f;
    KMRGBA color = KMRGBAMake(1, 0, 0, 1);
    f.delegate.paint = [&](KMSurfaceRef surface) { fill(surface, color); };
    f.view->drawNow();
    color = KMRGBAMake(0, 0, 1, 1);
    {
        // Starts from the current settings and changes only the one that refuses surface access.
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        // The override holds until the closing brace; after it the test expects drawing to work
        // again.
        const KMPlatformSettingsOverride refusing(settings);
        ZWLogCapture log;
        f.view->setNeedsDisplay(true);
        EditorSettle();
        EXPECT_TRUE(log.contains(QStringLiteral("surface access refused"))) << log.lines().join('\n').toStdString();
        // The refused drawing never reached the delegate's paint, so the count stays at the first
        // drawing.
        EXPECT_EQ(f.delegate.drawCount, 1);
        expectGrabSamples(f.view, {{"the drawing before", {5, 5}, kRed}});
        // A failed drawing leaves the view marked so a later paint can try again.
        EXPECT_TRUE(f.view->needsDisplay());
        // A drawing asked for at once is tried once, not again by the paint that shows it.
        const int asked = f.delegate.contentTextureRequests;
        log.clear();
        f.view->drawNow();
        EXPECT_EQ(f.delegate.contentTextureRequests, asked + 1);
        EXPECT_EQ(log.lines().filter(QStringLiteral("the view shows its last drawing")).size(), 1);
        EXPECT_TRUE(f.view->needsDisplay());
    }
    // The mark stayed: the next paint draws.
    f.view->update();
    EditorSettle();
    EXPECT_EQ(f.delegate.drawCount, 2);
    expectGrabSamples(f.view, {{"drawn once access was given", {5, 5}, kBlue}});
}

TEST(ZWOpenGLVendrilView, CopiesTheContentTextureAndHandsNewSurfacesToThePool)
{
    ViewFixture f;
    // A 50 × 50 green surface whose texture the delegate offers as the view's content.
    KMSurfaceRef content = KMSurfaceCreate(50, 50, 1);
    fill(content, KMRGBAMake(0, 1, 0, 1));
    f.delegate.contentTexture = KMSurfaceGetTexture(content);
    KMPoolRef pool = KMPoolCreateForThread();
    f.delegate.surfacePool = pool;

    f.view->resize(200, 100);
    EditorSettle();
    EXPECT_EQ(f.delegate.drawCount, 1);
    // The texture lands pixel for pixel at the top left: its last pixel is (49, 49) in the grab at
    // either ratio.
    expectGrabSamples(f.view, {{"content texture", {10, 10}, kGreen}, {"content texture's last pixel", {49, 49}, kGreen}});
    // The new surface is also held by the pool; a drawing into the same surface hands over nothing.
    EXPECT_EQ(KMPoolGetObjectCount(pool), 1u);
    f.view->drawNow();
    EXPECT_EQ(KMPoolGetObjectCount(pool), 1u);

    // The delegate drops its pointers before the pool and surface are released, so later requests
    // from the view are not answered with released objects.
    f.delegate.contentTexture = nullptr;
    f.delegate.surfacePool = nullptr;
    KMPoolRelease(pool);
    KMSurfaceRelease(content);
}

TEST(ZWOpenGLVendrilView, HandsEveryEventToItsDelegate)
{
    ViewFixture f;
    // Touch events reach the delegate only while the view accepts them, which the touchpad row
    // needs.
    f.view->setAcceptsTouchEvents(true);
    const ZWRunLoopMode tracking = ZWRunLoopMode::EventTracking;
    using RD = RecordingVendrilViewDelegate;
    // One input case: how to send it, the delegate methods expected in order, and further checks
    // on the recorded calls.
    struct Row {
        const char* name;
        std::function<void(QWidget* view)> input;
        QStringList methods;
        std::function<void(const QList<RD::Call>& calls)> check;
    };
    // Each helper returns the input function for a row, capturing its arguments by value.
    const auto mouse = [](int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        return [=](QWidget* view) { EditorInput::click(view, QPointF(x, y), button, modifiers); };
    };
    const auto key = [](Qt::Key qtKey, Qt::KeyboardModifiers modifiers = {}) {
        return [=](QWidget* view) { EditorInput::keyClick(view, qtKey, modifiers); };
    };
    // Checks key code, unmodified characters and modifier flags on every call, then that the first
    // call is the key down and the second the key up.
    const auto keyCheck = [](quint32 code, const QString& characters, quint64 flags = 0) {
        return [=](const QList<RD::Call>& calls) {
            for (const RD::Call& call : calls) {
                EXPECT_EQ(call.event.keyCode(), code) << call.method.toStdString();
                EXPECT_EQ(call.event.charactersIgnoringModifiers(), characters) << call.method.toStdString();
                EXPECT_EQ(call.event.modifierFlags(), flags) << call.method.toStdString();
            }
            EXPECT_EQ(calls[0].event.type(), ZWEventType::KeyDown);
            EXPECT_EQ(calls[1].event.type(), ZWEventType::KeyUp);
        };
    };
    const QStringList keyMethods{QStringLiteral("handleKeyDown"), QStringLiteral("handleKeyUp")};
    const QStringList clickMethods{QStringLiteral("handleMouseDown"), QStringLiteral("handleMouseUp")};

    const Row rows[] = {
        {"Ctrl+Shift press", mouse(10, 20, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier), clickMethods,
         [](const QList<RD::Call>& calls) {
             const ZWEvent& press = calls[0].event;
             EXPECT_EQ(press.type(), ZWEventType::LeftMouseDown);
             // The Control modifier given to the click arrives as the Command flag, and Shift as
             // Shift.
             EXPECT_EQ(press.modifierFlags(), kZWEventModifierFlagCommand | kZWEventModifierFlagShift);
             EXPECT_EQ(press.clickCount(), 1);
             EXPECT_EQ(press.buttonNumber(), 0);
             EXPECT_EQ(press.location(), QPointF(10, 20));
             // In seconds; QTest moved its clock on by the double-click interval after the release.
             EXPECT_DOUBLE_EQ(press.timestamp(), (QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval) / 1000.0);
             EXPECT_EQ(calls[1].event.type(), ZWEventType::LeftMouseUp);
         }},
        {"double click", [](QWidget* view) { EditorInput::clicks(view, QPointF(30, 30), 2); },
         clickMethods + clickMethods,
         [](const QList<RD::Call>& calls) {
             EXPECT_EQ(calls[0].event.clickCount(), 1);
             // Click counts are read from the down events, which sit at even indices because each
             // click records a down then an up.
             EXPECT_EQ(calls[2].event.clickCount(), 2);
         }},
        {"triple click", [](QWidget* view) { EditorInput::clicks(view, QPointF(30, 30), 3); },
         clickMethods + clickMethods + clickMethods,
         [](const QList<RD::Call>& calls) {
             EXPECT_EQ(calls[0].event.clickCount(), 1);
             EXPECT_EQ(calls[2].event.clickCount(), 2);
             EXPECT_EQ(calls[4].event.clickCount(), 3);
         }},
        {"a double-click event without its press, as some platforms send it",
         [](QWidget* view) {
             // mouseDClick sends the double-click event with no press before it; the view still
             // reports a left mouse down.
             QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(30, 30));
             QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(30, 30));
         },
         clickMethods, [](const QList<RD::Call>& calls) { EXPECT_EQ(calls[0].event.type(), ZWEventType::LeftMouseDown); }},
        {"right button", mouse(40, 50, Qt::RightButton, {}), {QStringLiteral("handleRightMouseDown")},
         [](const QList<RD::Call>& calls) {
             // Only the down is expected for the right button; no up method appears in the row.
             EXPECT_EQ(calls[0].event.type(), ZWEventType::RightMouseDown);
             EXPECT_EQ(calls[0].event.buttonNumber(), 1);
             EXPECT_EQ(calls[0].event.location(), QPointF(40, 50));
         }},
        {"Meta-click", mouse(40, 50, Qt::LeftButton, Qt::MetaModifier), clickMethods,
         [](const QList<RD::Call>& calls) { EXPECT_EQ(calls[0].event.modifierFlags(), kZWEventModifierFlagControl); }},
        {"Alt-click", mouse(40, 50, Qt::LeftButton, Qt::AltModifier), clickMethods,
         [](const QList<RD::Call>& calls) { EXPECT_EQ(calls[0].event.modifierFlags(), kZWEventModifierFlagOption); }},
        {"drag", [](QWidget* view) { EditorInput::drag(view, QPointF(10, 10), QPointF(60, 40), 2); },
         {QStringLiteral("handleMouseDown"), QStringLiteral("handleMouseDragged"), QStringLiteral("handleMouseDragged"),
          QStringLiteral("handleMouseUp")},
         [=](const QList<RD::Call>& calls) {
             for (const RD::Call& call : calls)
                 EXPECT_EQ(call.mode, tracking) << call.method.toStdString();
             // The tracking mode lasts only while the button is down; after the release the loop
             // is back in its default mode.
             EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
             EXPECT_EQ(calls[1].event.type(), ZWEventType::LeftMouseDragged);
             // Two steps from (10, 10) to (60, 40) pass through the midpoint (35, 25) before the
             // end point.
             EXPECT_EQ(calls[1].event.location(), QPointF(35, 25));
             EXPECT_EQ(calls[2].event.location(), QPointF(60, 40));
         }},
        {"Escape", key(Qt::Key_Escape), keyMethods, keyCheck(53, QStringLiteral("\x1b"))},
        {"left arrow", key(Qt::Key_Left), keyMethods, keyCheck(123, QString(QChar(0xF702)))},
        {"right arrow", key(Qt::Key_Right), keyMethods, keyCheck(124, QString(QChar(0xF703)))},
        {"down arrow", key(Qt::Key_Down), keyMethods, keyCheck(125, QString(QChar(0xF701)))},
        {"up arrow", key(Qt::Key_Up), keyMethods, keyCheck(126, QString(QChar(0xF700)))},
        {"Shift+up arrow", key(Qt::Key_Up, Qt::ShiftModifier), keyMethods,
         keyCheck(126, QString(QChar(0xF700)), kZWEventModifierFlagShift)},
        {"Ctrl+=", key(Qt::Key_Equal, Qt::ControlModifier), keyMethods,
         keyCheck(0x100 + Qt::Key_Equal, QStringLiteral("="), kZWEventModifierFlagCommand)},
        {"a letter", key(Qt::Key_H), keyMethods, keyCheck(0x100 + Qt::Key_H, QStringLiteral("h"))},
        {"wheel with pixel deltas", [](QWidget* view) { EditorInput::wheel(view, QPointF(100, 80), QPoint(3, -7), QPoint(0, -120)); },
         {QStringLiteral("handleScrollWheel")},
         [](const QList<RD::Call>& calls) {
             const ZWEvent& wheel = calls[0].event;
             // Given pixel deltas, the view passes them on unchanged as precise deltas.
             EXPECT_TRUE(wheel.hasPreciseScrollingDeltas());
             EXPECT_EQ(wheel.scrollingDeltaX(), 3.0);
             EXPECT_EQ(wheel.scrollingDeltaY(), -7.0);
             EXPECT_EQ(wheel.momentumPhase(), kZWEventPhaseNone);
             EXPECT_EQ(wheel.location(), QPointF(100, 80));
         }},
        {"wheel with angle deltas only", [](QWidget* view) { EditorInput::wheel(view, QPointF(100, 80), QPoint(), QPoint(-120, 240)); },
         {QStringLiteral("handleScrollWheel")},
         [](const QList<RD::Call>& calls) {
             const ZWEvent& wheel = calls[0].event;
             EXPECT_FALSE(wheel.hasPreciseScrollingDeltas());
             // With angle deltas only, each 120 becomes one step: -120 gives -1 and 240 gives 2,
             // and the deltas are not precise.
             EXPECT_EQ(wheel.scrollingDeltaX(), -1.0);
             EXPECT_EQ(wheel.scrollingDeltaY(), 2.0);
         }},
        {"wheel in the momentum phase",
         [](QWidget* view) { EditorInput::wheel(view, QPointF(100, 80), QPoint(0, 4), QPoint(), {}, Qt::ScrollMomentum); },
         {QStringLiteral("handleScrollWheel")},
         [](const QList<RD::Call>& calls) { EXPECT_EQ(calls[0].event.momentumPhase(), kZWEventPhaseChanged); }},
        {"pinch", [](QWidget* view) {
             EditorInput::nativeGesture(view, Qt::BeginNativeGesture, QPointF(200, 150));
             EditorInput::nativeGesture(view, Qt::ZoomNativeGesture, QPointF(200, 150), 0.25);
             EditorInput::nativeGesture(view, Qt::EndNativeGesture, QPointF(200, 150));
         },
         {QStringLiteral("handleBeginGesture"), QStringLiteral("handleMagnify"), QStringLiteral("handleEndGesture")},
         [](const QList<RD::Call>& calls) {
             EXPECT_EQ(calls[0].event.type(), ZWEventType::BeginGesture);
             EXPECT_EQ(calls[1].event.type(), ZWEventType::Magnify);
             // The zoom gesture's value arrives unchanged as the magnification.
             EXPECT_DOUBLE_EQ(calls[1].event.magnification(), 0.25);
             EXPECT_EQ(calls[2].event.type(), ZWEventType::EndGesture);
         }},
        {"smart zoom", [](QWidget* view) { EditorInput::nativeGesture(view, Qt::SmartZoomNativeGesture, QPointF(200, 150)); },
         {QStringLiteral("handleSmartMagnify")},
         [](const QList<RD::Call>& calls) { EXPECT_EQ(calls[0].event.type(), ZWEventType::SmartMagnify); }},
        {"touchpad touches", [](QWidget* view) {
             EditorInput::touchpad(view, QEvent::TouchBegin,
                                   {{1, QPointF(100, 75), QEventPoint::Pressed}, {2, QPointF(300, 225), QEventPoint::Pressed}});
             EditorInput::touchpad(view, QEvent::TouchUpdate,
                                   {{1, QPointF(100, 45), QEventPoint::Updated}, {2, QPointF(300, 225), QEventPoint::Stationary}});
         },
         {QStringLiteral("handleTouchesMovedInGesture"), QStringLiteral("handleTouchesMovedInGesture")},
         [](const QList<RD::Call>& calls) {
             // Normalised over the view, y up as on the touchpad.
             EXPECT_EQ(calls[0].event.type(), ZWEventType::Gesture);
             // On the 400 × 300 view, (100, 75) becomes x 100 / 400 = 0.25 and y 1 − 75 / 300 =
             // 0.75; the finger moved to y 45 gives 1 − 45 / 300 = 0.85.
             EXPECT_EQ(calls[0].event.touches(),
                       (QList<ZWTouch>{{1, QPointF(0.25, 0.75), kZWTouchPhaseBegan}, {2, QPointF(0.75, 0.25), kZWTouchPhaseBegan}}));
             EXPECT_EQ(calls[1].event.touches(),
                       (QList<ZWTouch>{{1, QPointF(0.25, 0.85), kZWTouchPhaseMoved}, {2, QPointF(0.75, 0.25), kZWTouchPhaseStationary}}));
             EXPECT_DOUBLE_EQ(calls[0].event.touches()[0].deviceSize.width() / calls[0].event.touches()[0].deviceSize.height(), 1.6);
         }},
    };
    // Not reset between rows, so event numbers must rise across the whole table, not just within a
    // row.
    qint64 lastNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.delegate.clear();
        row.input(f.view);
        EditorSettle();
        // ASSERT stops the test on a wrong call list, so the check below can index the calls it
        // expects.
        ASSERT_EQ(f.delegate.methods(), row.methods);
        row.check(f.delegate.calls);
        // Every event has a number of its own, greater than the one before it.
        for (const RD::Call& call : f.delegate.calls) {
            EXPECT_GT(call.event.eventNumber(), lastNumber) << call.method.toStdString();
            lastNumber = call.event.eventNumber();
        }
    }
    // Only the modifier keys went on to the parent: alone they are no key events of the view.
    EXPECT_EQ(f.parent->keys, (QList<int>{Qt::Key_Shift, Qt::Key_Control}));
    // The delegate handled every wheel, so none reached the parent.
    EXPECT_EQ(f.parent->wheels, 0);
}

TEST(ZWOpenGLVendrilView, UnhandledKeysAndWheelsReachTheParent)
{
    ViewFixture f;
    // Methods named here are answered as unhandled, so the view passes those events on to its
    // parent.
    f.delegate.unhandled = {QStringLiteral("handleKeyDown"), QStringLiteral("handleScrollWheel")};
    EditorInput::keyClick(f.view, Qt::Key_Q);
    EditorInput::wheel(f.view, QPointF(10, 10), QPoint(0, 5), QPoint());
    EXPECT_EQ(f.delegate.methods(),
              (QStringList{QStringLiteral("handleKeyDown"), QStringLiteral("handleKeyUp"), QStringLiteral("handleScrollWheel")}));
    // Only the key down was unhandled, so the Q reaches the parent once.
    EXPECT_EQ(f.parent->keys, QList<int>{Qt::Key_Q});
    EXPECT_EQ(f.parent->wheels, 1);

    // Touches reach the delegate only when the view accepts them, and only from a touchpad.
    f.delegate.clear();
    f.view->setAcceptsTouchEvents(false);
    // With touches turned off, even a touchpad touch begin produces no delegate call.
    EditorInput::touchpad(f.view, QEvent::TouchBegin, {{1, QPointF(10, 10), QEventPoint::Pressed}});
    EXPECT_TRUE(f.delegate.calls.isEmpty());
}

TEST(ZWOpenGLVendrilView, DragsOfRegisteredTypes)
{
    ViewFixture f;
    const QString elementType = QStringLiteral("com.tavrin.trackClassDesc");
    // The view reacts only to drags carrying one of these registered types.
    f.view->registerForDraggedTypes({QStringLiteral("com.tavrin.assetsReference"), kZWURLPboardType, elementType,
                                     QStringLiteral("com.tavrin.propertyDesc")});
    QMimeData element;
    element.setData(elementType, QByteArrayLiteral("<plist/>"));

    EXPECT_TRUE(EditorInput::dragEnter(f.view, element, QPointF(50, 60)));
    EXPECT_TRUE(EditorInput::dragMove(f.view, element, QPointF(70, 80)));
    EditorInput::dragLeave(f.view);
    ASSERT_EQ(f.delegate.methods(), (QStringList{QStringLiteral("dragOperationForDrag"), QStringLiteral("dragOperationForDrag"),
                                                 QStringLiteral("dragExitedVendrilView")}));
    // The first call of a drag marks the entry; later moves over the view call the same method
    // without it.
    EXPECT_TRUE(f.delegate.calls[0].didEnter);
    EXPECT_FALSE(f.delegate.calls[1].didEnter);
    // Only the registered types present in the drag are reported, with their data.
    EXPECT_EQ(f.delegate.calls[0].dragTypes, QStringList{elementType});
    EXPECT_EQ(f.delegate.calls[0].dragData.value(elementType), QByteArrayLiteral("<plist/>"));
    EXPECT_EQ(f.delegate.calls[0].dragLocation, QPointF(50, 60));
    EXPECT_EQ(f.delegate.calls[1].dragLocation, QPointF(70, 80));

    f.delegate.clear();
    EXPECT_TRUE(EditorInput::dragEnter(f.view, element, QPointF(50, 60)));
    EXPECT_TRUE(EditorInput::drop(f.view, element, QPointF(55, 65)));
    // A drop makes one more call, performDragOperation, at the drop location.
    ASSERT_EQ(f.delegate.methods(), (QStringList{QStringLiteral("dragOperationForDrag"), QStringLiteral("performDragOperation")}));
    EXPECT_EQ(f.delegate.calls[1].dragLocation, QPointF(55, 65));

    // Refusals: the delegate answers none, or does not take the drop; a drag of other types never
    // reaches the delegate.
    f.delegate.clear();
    f.delegate.dragOperation = ZWDragOperation::None;
    // Answering no operation refuses the drag at entry.
    EXPECT_FALSE(EditorInput::dragEnter(f.view, element, QPointF(50, 60)));
    f.delegate.dragOperation = ZWDragOperation::Copy;
    f.delegate.takesDrop = false;
    EXPECT_TRUE(EditorInput::dragEnter(f.view, element, QPointF(50, 60)));
    // Accepting the drag but not the drop makes drop() fail, though performDragOperation was still
    // called.
    EXPECT_FALSE(EditorInput::drop(f.view, element, QPointF(50, 60)));
    EXPECT_EQ(f.delegate.methods(), (QStringList{QStringLiteral("dragOperationForDrag"), QStringLiteral("dragOperationForDrag"),
                                                 QStringLiteral("performDragOperation")}));
    QMimeData text;
    text.setText(QStringLiteral("words"));
    f.delegate.clear();
    // Plain text is not a registered type, so the drag is refused before the delegate hears of it.
    EXPECT_FALSE(EditorInput::dragEnter(f.view, text, QPointF(50, 60)));
    EXPECT_TRUE(f.delegate.calls.isEmpty());
}

TEST(ZWOpenGLVendrilView, TrackingAreasFollowTheMouse)
{
    ViewFixture f;
    auto control = std::make_shared<RecordingTrackingAreaOwner>();
    // The user info carries the recording owner under the delegate key, where cursor updates are
    // sent, plus a value the update must bring back.
    const QVariantMap userInfo{{kZWTrackingAreaDelegateKey, ZWVariant(control)}, {QStringLiteral("dragHandle"), 5}};
    auto area = std::make_shared<ZWTrackingArea>(QRectF(50, 50, 100, 100), 0x27, control.get(), userInfo);
    f.view->addTrackingArea(area);
    // Adding the same area twice keeps one entry.
    f.view->addTrackingArea(area);
    EXPECT_EQ(f.view->trackingAreas(), (QList<std::shared_ptr<ZWTrackingArea>>{area}));

    // The rect covers x and y from 50 to 149: (49, 100) is outside, (50, 50) enters, (149, 149)
    // moves inside, and (150, 149) has left through the right edge.
    const struct {
        QPoint to;
        QStringList calls;
    } moves[] = {
        {{10, 10}, {}},
        {{49, 100}, {}},
        {{50, 50}, {QStringLiteral("mouseEntered"), QStringLiteral("cursorUpdateWithUserInfo")}},
        {{149, 149}, {QStringLiteral("mouseMoved")}},
        {{150, 149}, {QStringLiteral("mouseExited")}},
        {{100, 100}, {QStringLiteral("mouseEntered"), QStringLiteral("cursorUpdateWithUserInfo")}},
        {{100, 160}, {QStringLiteral("mouseExited")}},
    };
    // Each move is checked on its own, so the owner's calls are cleared before it.
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "to " << move.to.x() << ", " << move.to.y());
        control->calls.clear();
        EditorInput::move(f.view, move.to);
        EXPECT_EQ(control->methods(), move.calls);
    }

    // The cursor update went through the view's delegate to the user info's "delegate".
    control->calls.clear();
    f.delegate.clear();
    // Moving from (10, 10) outside into the area gives the entry and then the cursor update.
    EditorInput::move(f.view, QPoint(60, 70));
    ASSERT_EQ(control->calls.size(), 2);
    const RecordingTrackingAreaOwner::Call& update = control->calls[1];
    EXPECT_EQ(update.userInfo.value(QStringLiteral("dragHandle")), QVariant(5));
    EXPECT_EQ(update.event.type(), ZWEventType::CursorUpdate);
    // The update event carries the area itself and its full user info, at the mouse location in
    // points.
    EXPECT_EQ(update.event.trackingArea(), area);
    EXPECT_EQ(update.event.userData(), userInfo);
    EXPECT_EQ(update.event.location(), QPointF(60, 70));
    EXPECT_EQ(control->calls[0].event.type(), ZWEventType::MouseEntered);
    EXPECT_EQ(f.delegate.methods(), QStringList{QStringLiteral("cursorUpdate")});

    // Invalidating the cursor rectangles updates the cursor once, on the next turn.
    control->calls.clear();
    f.view->invalidateCursorRects();
    f.view->invalidateCursorRects();
    // Nothing happens at the call: the two invalidations are gathered into one cursor update on
    // the next turn of the loop.
    EXPECT_TRUE(control->calls.isEmpty());
    EditorSettle();
    EXPECT_EQ(control->methods(), QStringList{QStringLiteral("cursorUpdateWithUserInfo")});

    // A removed area hears nothing more.
    f.view->removeTrackingArea(area);
    control->calls.clear();
    EditorInput::move(f.view, QPoint(10, 10));
    EditorInput::move(f.view, QPoint(60, 60));
    f.view->invalidateCursorRects();
    EditorSettle();
    // Neither the moves nor the invalidation reach the owner once the area is removed.
    EXPECT_TRUE(control->calls.isEmpty());
    EXPECT_TRUE(f.view->trackingAreas().isEmpty());
}

TEST(ZWOpenGLVendrilView, TrackingAreasWaitForTheReleaseAndOutliveTheirOwners)
{
    ViewFixture f;
    auto control = std::make_shared<RecordingTrackingAreaOwner>();
    const QVariantMap userInfo{{kZWTrackingAreaDelegateKey, ZWVariant(control)}};
    f.view->addTrackingArea(std::make_shared<ZWTrackingArea>(QRectF(50, 50, 100, 100), 0x47, control.get(), userInfo));

    // A drag into the area says nothing until the release.
    EditorInput::move(f.view, QPoint(10, 10));
    EditorInput::press(f.view, QPoint(10, 10));
    EditorInput::move(f.view, QPoint(80, 80));
    // While the button is held, crossing into the area is held back.
    EXPECT_TRUE(control->calls.isEmpty());
    EditorInput::release(f.view, QPoint(80, 80));
    // The release at (80, 80), inside the area, delivers the entry and the cursor update.
    EXPECT_EQ(control->methods(), (QStringList{QStringLiteral("mouseEntered"), QStringLiteral("cursorUpdateWithUserInfo")}));

    // An owner that went away is told nothing; the area stays harmless.
    auto owner = std::make_unique<RecordingTrackingAreaOwner>();
    // This area has no user info, only the owner pointer.
    auto orphan = std::make_shared<ZWTrackingArea>(QRectF(200, 50, 100, 100), 0x27, owner.get());
    f.view->addTrackingArea(orphan);
    EXPECT_EQ(orphan->owner(), owner.get());
    owner.reset();
    // The area's owner reads back as null once the owner object is destroyed.
    EXPECT_EQ(orphan->owner(), nullptr);
    // These moves enter, move within and leave the area with no owner left to tell.
    EditorInput::move(f.view, QPoint(250, 100));
    EditorInput::move(f.view, QPoint(260, 110));
    EditorInput::move(f.view, QPoint(10, 10));
}

TEST(ZWOpenGLVendrilView, APressIsTrackedUntilItsReleaseOrUntilTheViewHides)
{
    ViewFixture f;
    EditorInput::press(f.view, QPointF(10, 10));
    // A press puts the run loop in event-tracking mode.
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::EventTracking);
    f.view->hide();
    // Hiding the view ends the tracking at once, without waiting for a release.
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
    f.view->show();
    EditorInput::release(f.view, QPointF(10, 10));
    // The later release produces no handleMouseUp; only the press reached the delegate.
    EXPECT_EQ(f.delegate.methods(), QStringList{QStringLiteral("handleMouseDown")});
}

TEST(ZWOpenGLVendrilView, TrackingAreaOptions)
{
    ViewFixture f;
    // A second window whose activation leaves the view's window inactive for the inactive rows.
    EditorTestWindow elsewhere(new QWidget, QSize(50, 50));
    const QStringList enteredAndUpdated{QStringLiteral("mouseEntered"), QStringLiteral("cursorUpdateWithUserInfo")};
    // Each row pairs an options value with the case its name describes. The last row's 1 × 1 rect
    // at (300, 250) holds neither (60, 60) nor (70, 70), so its expected entry shows the area
    // following the view's visible rectangle instead.
    const struct {
        const char* name;
        quint32 options;
        QRectF rect;
        bool viewWindowActive;
        QStringList calls; // on moving into the area and once more inside it
    } rows[] = {
        {"key window, active", 0x21 | 0x04, {50, 50, 100, 100}, true, enteredAndUpdated},
        {"key window, inactive", 0x21 | 0x04, {50, 50, 100, 100}, false, {}},
        {"always, inactive", 0x81 | 0x04, {50, 50, 100, 100}, false, enteredAndUpdated},
        {"active application", 0x41, {50, 50, 100, 100}, true, {QStringLiteral("mouseEntered")}},
        {"cursor update alone", 0x24, {50, 50, 100, 100}, true, {QStringLiteral("cursorUpdateWithUserInfo")}},
        {"moves alone", 0x22, {50, 50, 100, 100}, true, {QStringLiteral("mouseMoved")}},
        {"the visible rectangle", 0x221, {300, 250, 1, 1}, true, {QStringLiteral("mouseEntered")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto control = std::make_shared<RecordingTrackingAreaOwner>();
        auto area = std::make_shared<ZWTrackingArea>(row.rect, row.options, control.get(),
                                                     QVariantMap{{kZWTrackingAreaDelegateKey, ZWVariant(control)}});
        if (row.viewWindowActive)
            f.window.activate();
        else
            elsewhere.activate();
        // The mouse starts at (390, 10), outside every row's rect, before the area exists, so the
        // next move counts as entering.
        EditorInput::move(f.view, QPoint(390, 10));
        f.view->addTrackingArea(area);
        if (row.rect.contains(QPointF(390, 10)))
            ADD_FAILURE() << "the area must not hold the starting point";
        // The first move enters the area and the second stays inside it, so the moves-alone row
        // sees one mouseMoved.
        EditorInput::move(f.view, QPoint(60, 60));
        EditorInput::move(f.view, QPoint(70, 70));
        EXPECT_EQ(control->methods(), row.calls);
        // Each row removes its area so the next row starts with none.
        f.view->removeTrackingArea(area);
    }
}

TEST(ZWOpenGLVendrilView, CursorStackPopsBackToTheCursorBeforeEachPush)
{
    ViewFixture f;
    // The stack belongs to the view, and each change to it shows in the view's cursor.
    ZWCursorStack& cursors = f.view->cursorStack();
    EXPECT_EQ(f.view->cursor().shape(), Qt::ArrowCursor);
    cursors.push(ZWCursor::crosshairCursor());
    cursors.push(ZWCursor::closedHandCursor());
    EXPECT_EQ(f.view->cursor().shape(), Qt::ClosedHandCursor);
    cursors.pop();
    EXPECT_EQ(f.view->cursor().shape(), Qt::CrossCursor);
    cursors.pop();
    // Popping the last pushed cursor returns to the arrow the view started with.
    EXPECT_EQ(cursors.current(), ZWCursor::arrowCursor());
    EXPECT_EQ(f.view->cursor().shape(), Qt::ArrowCursor);

    // A set between a push and its pop is undone by the pop; a pop too many changes nothing.
    cursors.set(ZWCursor::openHandCursor());
    cursors.push(ZWCursor::resizeLeftRightCursor());
    cursors.set(ZWCursor::resizeUpDownCursor());
    EXPECT_EQ(f.view->cursor().shape(), Qt::SizeVerCursor);
    // The pop returns to the open hand current at the push, dropping the resize-up-down cursor set
    // after it.
    cursors.pop();
    EXPECT_EQ(cursors.current(), ZWCursor::openHandCursor());
    ZWLogCapture log;
    cursors.pop();
    EXPECT_EQ(cursors.current(), ZWCursor::openHandCursor());
    // The extra pop leaves the open hand and only logs.
    EXPECT_TRUE(log.contains(QStringLiteral("no cursor was pushed")));

    // A picture cursor shows its image at half size, with its hot spot.
    QImage picture(32, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    cursors.push(ZWCursor(picture, QPointF(0, 0)));
    const QCursor shown = f.view->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    // The 32 × 24 picture is shown at 16 × 12, with the hot spot at (0, 0) unchanged.
    EXPECT_EQ(shown.pixmap().deviceIndependentSize(), QSizeF(16, 12));
    EXPECT_EQ(shown.hotSpot(), QPoint(0, 0));
    cursors.pop();
    // Popping the picture returns to the open hand left by the earlier set.
    EXPECT_EQ(f.view->cursor().shape(), Qt::OpenHandCursor);
}
