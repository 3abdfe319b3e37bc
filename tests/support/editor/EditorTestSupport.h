#pragma once

// What the tests of the editor's windows, panes and controls share: a window on the offscreen platform
// that shows a widget at a fixed size, input sent as the platform sends it (through QTest, and straight
// to the widget for the events QTest cannot make), and what a widget shows, read as pixels.

#include "PixelTestSupport.h"

#include <QEvent>
#include <QEventPoint>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>

class QImage;
class QMimeData;
class QWidget;
class QWindow;

// The look every editor test sees: the Fusion style, with text in the project's fonts (the test main
// points fontconfig at them before the application starts). Set once before the first test runs; a
// later call puts it back.
void EditorUseTestLook();

// The device pixel ratio this run expects: QT_SCALE_FACTOR from the environment, 1 without it. Tests
// that check view pixels take the ratio from here rather than from the widgets they test.
double EditorExpectedPixelRatio();

// Handles every pending event: posted events, deferred deletions, paints.
void EditorSettle();

// A top-level window on the offscreen platform that shows `content` at its top left corner at a fixed
// size in points (the window may be larger, to leave room around it). It is shown, exposed and made
// the active window; it owns the content and deletes it.
class EditorTestWindow {
public:
    EditorTestWindow(QWidget* content, const QSize& contentSize, const QSize& windowSize = QSize());
    ~EditorTestWindow();
    EditorTestWindow(const EditorTestWindow&) = delete;
    EditorTestWindow& operator=(const EditorTestWindow&) = delete;

    QWidget* window() const { return m_window.get(); }
    QWindow* windowHandle() const;
    QWidget* content() const { return m_content; }
    // Makes the window the active one again (after another window was).
    void activate();

private:
    std::unique_ptr<QWidget> m_window;
    QWidget* m_content = nullptr;
};

// Input. Locations are points in `widget`'s coordinates.
//
// Mouse buttons and keys go through the widget's window, as the platform delivers them: the
// application's event filter sees them at the window before the widget does. Keys go to `widget`
// made the focus widget. Wheels, native gestures, touchpad touches and drags are sent straight to the
// widget; those answer whether the widget accepted the event.
namespace EditorInput {
void press(QWidget* widget, const QPointF& location, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {});
void release(QWidget* widget, const QPointF& location, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {});
// A move with whatever buttons are held.
void move(QWidget* widget, const QPointF& location, Qt::KeyboardModifiers modifiers = {});
void click(QWidget* widget, const QPointF& location, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {});
// `count` clicks in quick succession at one place: 2 is a double click, 3 a triple click.
void clicks(QWidget* widget, const QPointF& location, int count, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = {});
// A press at `from`, `steps` moves on the way to `to`, and the release there.
void drag(QWidget* widget, const QPointF& from, const QPointF& to, int steps = 4, Qt::KeyboardModifiers modifiers = {});

void keyPress(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void keyRelease(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void keyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// A wheel event: `pixelDelta` as a touchpad reports it, `angleDelta` in eighths of a degree (a
// wheel notch is 120).
bool wheel(QWidget* widget, const QPointF& location, const QPoint& pixelDelta, const QPoint& angleDelta,
           Qt::KeyboardModifiers modifiers = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase);
// A touchpad gesture (begin, end, zoom with `value` as the magnification, smart zoom).
bool nativeGesture(QWidget* widget, Qt::NativeGestureType type, const QPointF& location, double value = 0);
// One touch event of a touchpad; each touch is an identity, a location in the widget and a state.
struct Touch {
    int identity;
    QPointF location;
    QEventPoint::State state;
};
bool touchpad(QWidget* widget, QEvent::Type type, const QList<Touch>& touches);

// Drags carrying `data`, proposing the copy action.
bool dragEnter(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers = {});
bool dragMove(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers = {});
void dragLeave(QWidget* widget);
bool drop(QWidget* widget, const QMimeData& data, const QPointF& location, Qt::KeyboardModifiers modifiers = {});
} // namespace EditorInput

// What a widget shows (QWidget::grab), as premultiplied ARGB at the widget's device pixel ratio.
QImage EditorGrab(QWidget* widget);
// The premultiplied ARGB word of the grab's pixel at `pixel` (device pixels), 0 outside it.
uint32_t EditorGrabPixel(const QImage& grab, const QPoint& pixel);
// Expects every sample (device pixels) of the widget's grab within 2/255 of its colour
// (expectPixelSamples of the engine's pixel helpers).
void expectGrabSamples(QWidget* widget, const QList<PixelSample>& samples);
// Compares what `widget` shows with the reference grab `relative` (a PNG below tests/golden), pixel by
// pixel, each channel within `tolerance`/255. With PLINTH_UPDATE_GOLDEN=1 in the environment the
// reference is written instead. Answers an empty string when they match, else what differs.
QString EditorCompareGrabWithReference(QWidget* widget, const QString& relative, int tolerance = 2);
