/*
 * Sets the Fusion look and project fonts through a gtest global environment, and settles the event
 * loop by draining posted events, deferred deletions and window events. A fixed-size window holds
 * the widget under test. Mouse and key input goes through that window with QTest, while wheels,
 * gestures, touches and drags are delivered straight to the widget. Grabs are read as
 * premultiplied ARGB words and compared with samples or with reference PNGs.
 */
#include "EditorTestSupport.h"

#include "PlinthTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPixmap>
#include <QPointingDevice>
#include <QSpontaneKeyEvent>
#include <QStyleFactory>
#include <QTest>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

void EditorUseTestLook()
{
    PlinthTestUseProjectFonts();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

namespace {

// Sets the look once the application exists, before the first test.
class TestLookEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EditorUseTestLook(); }
};

// gtest takes ownership of the environment and runs its SetUp once inside RUN_ALL_TESTS, before
// any test.
[[maybe_unused]] ::testing::Environment* const testLook = ::testing::AddGlobalTestEnvironment(new TestLookEnvironment);

} // namespace

double EditorExpectedPixelRatio()
{
    bool ok = false;
    // A missing or unparsable variable leaves ok false, and zero or a negative value also falls
    // back; "1.5" gives 1.5, "abc" gives 1.0.
    const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && ratio > 0 ? ratio : 1.0;
}

void EditorSettle()
{
    // Handling one event may post the next (a paint after a layout), so a few rounds.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        // Plain sendPostedEvents() leaves DeferredDelete events alone, so objects scheduled with
        // deleteLater are deleted only by this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// --- window

EditorTestWindow::EditorTestWindow(QWidget* content, const QSize& contentSize, const QSize& windowSize)
    : m_window(std::make_unique<QWidget>()), m_content(content)
{
    // With the default invalid windowSize the window is exactly the content's size.
    m_window->setFixedSize(windowSize.isValid() ? windowSize : contentSize);
    // As the window's child, the content is deleted with m_window, which is how the window owns
    // it.
    content->setParent(m_window.get());
    content->setGeometry(QRect(QPoint(0, 0), contentSize));
    content->show();
    m_window->show();
    // Only a warning, so the test goes on; checks that need the window shown are the ones that
    // would then fail.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the test window was not exposed");
    // Keys are delivered to the active window's focus widget, so the window must be active before
    // any key input.
    activate();
}

EditorTestWindow::~EditorTestWindow() = default;

QWindow* EditorTestWindow::windowHandle() const
{
    return m_window->windowHandle();
}

void EditorTestWindow::activate()
{
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the test window did not become active");
}

// --- input

namespace {

QWindow* windowOf(QWidget* widget)
{
    return widget->window()->windowHandle();
}

QPoint inWindow(QWidget* widget, const QPointF& location)
{
    // The location is rounded to whole points; (10.6, 3.2) in the widget becomes (11, 3) plus the
    // widget's offset in its window.
    return widget->mapTo(widget->window(), location.toPoint());
}

const QPointingDevice* touchpadDevice()
{
    // One device, made on first use, serves every gesture and touch: a touchpad with finger
    // pointers, up to 5 points and no buttons.
    static const QPointingDevice device(QStringLiteral("test touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
                                        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 5, 0);
    return &device;
}

// As from the platform: Qt passes spontaneous input that a widget ignores on to its parent (sendEvent
// would make the event synthetic).
bool sendSpontaneous(QWidget* widget, QEvent& event)
{
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(widget, &event);
    return event.isAccepted();
}

bool send(QWidget* widget, QEvent& event)
{
    // Unlike sendSpontaneous, the event reaches only this widget; the answer is its accepted flag.
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

void focus(QWidget* widget)
{
    // Activating first makes the widget the application's focus widget, which the window's key
    // events reach.
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace

namespace EditorInput {

void press(QWidget* widget, const QPointF& location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(windowOf(widget), button, modifiers, inWindow(widget, location));
}

void release(QWidget* widget, const QPointF& location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseRelease(windowOf(widget), button, modifiers, inWindow(widget, location));
}

void move(QWidget* widget, const QPointF& location, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseEvent(QTest::MouseMove, windowOf(widget), Qt::NoButton, modifiers, inWindow(widget, location));
}

void click(QWidget* widget, const QPointF& location, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(windowOf(widget), button, modifiers, inWindow(widget, location));
}

void clicks(QWidget* widget, const QPointF& location, int count, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // QTest spaces its clicks beyond the double-click interval; these follow one another by 1 ms, on
    // QTest's clock so that later QTest input stays after them.
    QWindow* window = windowOf(widget);
    const QPointF local = inWindow(widget, location);
    const QPointF global = window->mapToGlobal(local);
    for (int i = 0; i < count; ++i) {
        // Clicks 1 ms apart fall inside the double-click interval, so the widget sees one
        // multi-click; three clicks with the clock at 1000 go at 1001, 1002 and 1003.
        QTest::lastMouseTimestamp += 1;
        // On the press the held buttons and the changed button are both `button`; on the release
        // nothing is held.
        qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress, modifiers,
                            QTest::lastMouseTimestamp);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease, modifiers,
                            QTest::lastMouseTimestamp);
    }
    // Moving QTest's clock a whole interval past the last click keeps the next QTest click from
    // counting as one more click of this series.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    // Delivers the events the presses and releases queued before returning.
    QCoreApplication::processEvents();
}

void drag(QWidget* widget, const QPointF& from, const QPointF& to, int steps, Qt::KeyboardModifiers modifiers)
{
    press(widget, from, Qt::LeftButton, modifiers);
    // From (0, 0) to (100, 0) in 4 steps moves to 25, 50, 75 and 100, then releases at 100; with 0
    // steps the press is followed straight by the release.
    for (int step = 1; step <= steps; ++step)
        move(widget, from + (to - from) * (double(step) / steps), modifiers);
    release(widget, to, Qt::LeftButton, modifiers);
}

void keyPress(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    focus(widget);
    QTest::keyPress(windowOf(widget), key, modifiers);
}

void keyRelease(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    focus(widget);
    QTest::keyRelease(windowOf(widget), key, modifiers);
}

void keyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    focus(widget);
    QTest::keyClick(windowOf(widget), key, modifiers);
}

bool wheel(QWidget* widget, const QPointF& location, const QPoint& pixelDelta, const QPoint& angleDelta,
           Qt::KeyboardModifiers modifiers, Qt::ScrollPhase phase)
{
    // The widget-local location serves as the event position, and the global position is mapped
    // from it; the event is not inverted.
    QWheelEvent event(location, widget->mapToGlobal(location), pixelDelta, angleDelta, Qt::NoButton, modifiers, phase, false);
    return sendSpontaneous(widget, event);
}

bool nativeGesture(QWidget* widget, Qt::NativeGestureType type, const QPointF& location, double value)
{
    // A two-finger gesture whose local and scene positions are both the widget location, with no
    // delta.
    QNativeGestureEvent event(type, touchpadDevice(), 2, location, location, widget->mapToGlobal(location), value, QPointF());
    return sendSpontaneous(widget, event);
}

bool touchpad(QWidget* widget, QEvent::Type type, const QList<Touch>& touches)
{
    QList<QEventPoint> points;
    for (const Touch& touch : touches)
        points.append(QEventPoint(touch.identity, touch.state, touch.location, widget->mapToGlobal(touch.location)));
    QTouchEvent event(type, touchpadDevice(), Qt::NoModifier, points);
    return sendSpontaneous(widget, event);
}

bool dragEnter(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers)
{
    // Both copy and move are offered as possible actions; the location is rounded to whole points,
    // as QDragEnterEvent takes a QPoint.
    QDragEnterEvent event(location.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    return send(widget, event);
}

bool dragMove(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers)
{
    QDragMoveEvent event(location.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    return send(widget, event);
}

void dragLeave(QWidget* widget)
{
    // Nothing is answered, as a leave carries nothing to accept.
    QDragLeaveEvent event;
    send(widget, event);
}

bool drop(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers)
{
    QDropEvent event(location, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    return send(widget, event);
}

} // namespace EditorInput

// --- pixels

QImage EditorGrab(QWidget* widget)
{
    // Converting gives every grab the same 32-bit layout, which EditorGrabPixel reads word by
    // word.
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

uint32_t EditorGrabPixel(const QImage& grab, const QPoint& pixel)
{
    // A pixel outside reads as 0, the same as fully transparent.
    if (!grab.rect().contains(pixel))
        return 0;
    // Reads the scan line as 32-bit words, so the image must already be a 32-bit ARGB format, as
    // EditorGrab and the reference conversion make it.
    return reinterpret_cast<const uint32_t*>(grab.constScanLine(pixel.y()))[pixel.x()];
}

void expectGrabSamples(QWidget* widget, const QList<PixelSample>& samples)
{
    const QImage grab = EditorGrab(widget);
    expectPixelSamples([&](const QPoint& pixel) { return EditorGrabPixel(grab, pixel); }, samples);
}

QString EditorCompareGrabWithReference(QWidget* widget, const QString& relative, int tolerance)
{
    const QImage grab = EditorGrab(widget);
    const QString path = PlinthGoldenPath(relative);
    // In update mode the grab becomes the reference and an empty answer is returned, so the
    // comparing test passes while writing.
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return grab.save(path, "PNG") ? QString() : QStringLiteral("cannot write the reference %1").arg(path);
    }
    const QImage reference(path);
    // A null image means the file is missing or could not be read as an image.
    if (reference.isNull())
        return QStringLiteral("no reference grab %1 (run with PLINTH_UPDATE_GOLDEN=1)").arg(path);
    const QImage expected = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Sizes are checked before any pixel: at a pixel ratio of 2, a 400 × 300 widget grabs as 800 ×
    // 600 pixels.
    if (expected.size() != grab.size())
        return QStringLiteral("the grab is %1 × %2 pixels, the reference %3 × %4")
            .arg(grab.width())
            .arg(grab.height())
            .arg(expected.width())
            .arg(expected.height());
    qsizetype differing = 0;
    QString first;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const uint32_t actual = EditorGrabPixel(grab, QPoint(x, y));
            const uint32_t wanted = EditorGrabPixel(expected, QPoint(x, y));
            if (nearARGB(actual, wanted, tolerance))
                continue;
            // Every differing pixel is counted, but only the first in row order is described.
            if (differing++ == 0)
                first = QStringLiteral("(%1, %2) shows %3 instead of %4").arg(x).arg(y).arg(describeARGB(actual), describeARGB(wanted));
        }
    if (differing == 0)
        return {};
    // For example, "12 pixels differ from canvas/empty.png; the first at (3, 4) shows …".
    return QStringLiteral("%1 pixels differ from %2; the first at %3").arg(differing).arg(relative, first);
}
