#pragma once

// What the widget kit's tests share: a window on the offscreen platform showing a widget over a known
// background, mouse input through QTest as the platform delivers it, and what is shown, read as pixels
// at points (device pixels = points × the run's pixel ratio), with colours composited by hand.

#include "PixelTestSupport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <functional>
#include <memory>

class QWidget;

namespace WidgetKitTest {

// The device pixel ratio this run expects: QT_SCALE_FACTOR from the environment, 1 without it.
double pixelRatio();

// Handles every pending event (posted events, deferred deletions, paints).
void settle();

// A top-level window of `windowSize` filled with `background`,
// showing `content` at its top left corner at `contentSize`; shown, exposed and active. It owns the
// content.
class HostWindow {
public:
    HostWindow(QWidget* content, const QSize& contentSize, const QSize& windowSize = QSize(),
               const QColor& background = Qt::white);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    QWidget* window() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
};

// Mouse input at points of `widget`, sent through its window.
void press(QWidget* widget, const QPointF& location);
void release(QWidget* widget, const QPointF& location);
// A move with the left button held.
void drag(QWidget* widget, const QPointF& location);
void click(QWidget* widget, const QPointF& location);
void doubleClick(QWidget* widget, const QPointF& location);

// What `widget` shows over its window's background: the window's grab of the widget's area,
// premultiplied ARGB at the run's pixel ratio.
QImage grabShown(QWidget* widget);
// The pixel (premultiplied ARGB word) of `grab` under the point `location` (points); 0 outside.
uint32_t pixelAt(const QImage& grab, const QPointF& location);

// The premultiplied ARGB word of `layers` composited bottom to top (source over), each a colour with
// alpha.
uint32_t over(const QList<QColor>& layers);

// Expects each sample, given at points, within 2/255 of its colour.
struct Sample {
    const char* what;
    QPointF location;
    uint32_t expected;
};
void expectSamples(const QImage& grab, const QList<Sample>& samples);

// The bounding box, in device pixels, of the pixels of `grab` for which `accept` is true (an empty
// rectangle when none is).
QRect pixelsWhere(const QImage& grab, const std::function<bool(uint32_t)>& accept);

// Where plainly drawn text shows: `text` in `font` and `color`, drawn by QPainter::drawText with its
// line's top left corner at `lineTopLeft`, in a widget of `size` over `background`, shown at the run's
// pixel ratio. Answers the bounding box (device pixels) of the pixels for which `accept` is true. Tests
// compare where a widget's title shows with where the same text shows at the position the drawing
// rules give, so that hinting at any pixel ratio moves both alike.
QRect referenceTextPixels(const QString& text, const QFont& font, const QColor& color, const QPointF& lineTopLeft,
                          const QSize& size, const QColor& background, const std::function<bool(uint32_t)>& accept);

} // namespace WidgetKitTest
