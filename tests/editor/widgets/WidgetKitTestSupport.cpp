/*
 * Carries out the shared test helpers: the pixel ratio and event settling come from the editor's
 * test support, and mouse input goes through EditorInput or QTest. Each input and each grab calls
 * settle, so paints caused by a step land before the next pixel read. Grabs are taken from the
 * top-level window over the widget's area, so the window's background shows through whatever the
 * widget leaves transparent. Pixel reads floor points × ratio into device pixels. over composites
 * expected colours in premultiplied components, and expectSamples maps points to device pixels
 * before handing them to expectPixelSamples.
 */
#include "WidgetKitTestSupport.h"

#include "EditorTestSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace WidgetKitTest {

double pixelRatio()
{
    return EditorExpectedPixelRatio();
}

void settle()
{
    EditorSettle();
}

HostWindow::HostWindow(QWidget* content, const QSize& contentSize, const QSize& windowSize, const QColor& background)
    : m_window(std::make_unique<QWidget>())
{
    // With the default invalid windowSize, the window takes the content's size.
    m_window->setFixedSize(windowSize.isValid() ? windowSize : contentSize);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, background);
    m_window->setPalette(palette);
    // Without auto fill the window's background colour would not be painted under the content.
    m_window->setAutoFillBackground(true);
    // Reparenting gives the window ownership of the content, so destroying m_window deletes both.
    content->setParent(m_window.get());
    content->setGeometry(QRect(QPoint(0, 0), contentSize));
    content->show();
    m_window->show();
    // A failed wait only warns. The test goes on, and its pixel samples or focus checks then fail
    // on their own.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the test window was not exposed");
    // Activation is needed for tests that rely on keyboard focus moving between widgets on clicks.
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the test window did not become active");
    settle();
}

// Defined here, where QWidget is a complete type, as unique_ptr's deleter needs.
HostWindow::~HostWindow() = default;

namespace {

QWindow* windowOf(QWidget* widget)
{
    return widget->window()->windowHandle();
}

QPoint inWindow(QWidget* widget, const QPointF& location)
{
    // QPointF::toPoint rounds to the nearest integer, so (10.5, 4.4) becomes (11, 4) before it is
    // mapped to window coordinates.
    return widget->mapTo(widget->window(), location.toPoint());
}

uint32_t premultiplied(double r, double g, double b, double a)
{
    // Each component is clamped to 0…1 and rounded to a byte, for example 0.5 × 255 = 127.5 → 128.
    const auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    // Packed as alpha, red, green and blue from the high byte down. The inputs are already
    // premultiplied.
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace

void press(QWidget* widget, const QPointF& location)
{
    EditorInput::press(widget, location);
    settle();
}

void release(QWidget* widget, const QPointF& location)
{
    EditorInput::release(widget, location);
    settle();
}

void drag(QWidget* widget, const QPointF& location)
{
    EditorInput::move(widget, location);
    settle();
}

void click(QWidget* widget, const QPointF& location)
{
    EditorInput::click(widget, location);
    settle();
}

void doubleClick(QWidget* widget, const QPointF& location)
{
    // The double click goes through QTest to the top-level QWindow at the point mapped into window
    // coordinates.
    QTest::mouseDClick(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, location));
    settle();
}

QImage grabShown(QWidget* widget)
{
    // Settles first so that any pending repaint is in the grab.
    settle();
    QWidget* window = widget->window();
    // The widget's rectangle in window coordinates. Grabbing the window rather than the widget
    // includes the window's background under the widget.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

QPoint devicePixel(const QPointF& location)
{
    const double ratio = pixelRatio();
    // Flooring picks the device pixel that contains the point. At ratio 2, point 10.25 maps to
    // pixel 20, and point 20 − 1/2 maps to 39, the last row of a 20-point-high grab.
    return QPoint(int(std::floor(location.x() * ratio)), int(std::floor(location.y() * ratio)));
}

uint32_t pixelOf(const QImage& grab, const QPoint& pixel)
{
    // Points outside the grab read as 0, transparent black, rather than reading out of range.
    if (!grab.rect().contains(pixel))
        return 0;
    // Reading each pixel as one 32-bit word relies on the grab having been converted to
    // ARGB32_Premultiplied.
    return reinterpret_cast<const uint32_t*>(grab.constScanLine(pixel.y()))[pixel.x()];
}

} // namespace

uint32_t pixelAt(const QImage& grab, const QPointF& location)
{
    return pixelOf(grab, devicePixel(location));
}

// Starts from transparent black and applies each layer over the result so far. For example,
// {white, (0, 200/255, 0, 0.7)} gives red 0.3 → 77, green 0.784 × 0.7 + 0.3 → 216, and alpha 1.
uint32_t over(const QList<QColor>& layers)
{
    // Premultiplied components, composited source over.
    double r = 0, g = 0, b = 0, a = 0;
    for (const QColor& layer : layers) {
        const double la = layer.alphaF();
        // layer.redF() × la is the layer's premultiplied red, and the accumulated value is kept
        // premultiplied, so the sum is source-over in premultiplied form.
        r = layer.redF() * la + r * (1 - la);
        g = layer.greenF() * la + g * (1 - la);
        b = layer.blueF() * la + b * (1 - la);
        a = la + a * (1 - la);
    }
    return premultiplied(r, g, b, a);
}

void expectSamples(const QImage& grab, const QList<Sample>& samples)
{
    QList<PixelSample> pixels;
    for (const Sample& sample : samples)
        pixels.append(PixelSample{sample.what, devicePixel(sample.location), sample.expected});
    // The lookup captures the grab by reference, which stays valid because expectPixelSamples runs
    // within this call.
    expectPixelSamples([&](const QPoint& pixel) { return pixelOf(grab, pixel); }, pixels);
}

QRect pixelsWhere(const QImage& grab, const std::function<bool(uint32_t)>& accept)
{
    // Starts as a null rectangle. Uniting a null rectangle with a pixel gives that pixel, so a
    // grab with no accepted pixels answers an empty box.
    QRect box;
    for (int y = 0; y < grab.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(grab.constScanLine(y));
        for (int x = 0; x < grab.width(); ++x) {
            if (accept(row[x]))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

namespace {

class ReferenceText : public QWidget {
public:
    ReferenceText(const QString& text, const QFont& font, const QColor& color, const QPointF& lineTopLeft)
        : m_text(text), m_font(font), m_color(color), m_lineTopLeft(lineTopLeft)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        // AlignTop places the top of the text's line box at m_lineTopLeft, and the rectangle
        // reaches well past the text so nothing is clipped.
        painter.drawText(QRectF(m_lineTopLeft, QSizeF(width(), height())), Qt::AlignLeft | Qt::AlignTop, m_text);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    QPointF m_lineTopLeft;
};

} // namespace

QRect referenceTextPixels(const QString& text, const QFont& font, const QColor& color, const QPointF& lineTopLeft,
                          const QSize& size, const QColor& background, const std::function<bool(uint32_t)>& accept)
{
    auto* reference = new ReferenceText(text, font, color, lineTopLeft);
    // The host owns the reference widget and deletes it when this function returns, after the grab
    // has been read.
    HostWindow host(reference, size, size, background);
    return pixelsWhere(grabShown(reference), accept);
}

} // namespace WidgetKitTest
