#pragma once

// Helpers of the device preview tests: one-colour pictures, pixels of a grab, a delegate that records.

#include "QBTDevicePreviewListDelegate.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

// A picture of one colour.
inline QImage solidImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The widget as drawn, one pixel per point.
inline QImage grabImage(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether every channel of `actual` lies within `tolerance` of `expected`.
inline ::testing::AssertionResult nearColor(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << actual.red() << ", " << actual.green() << ", " << actual.blue()
                                         << ", " << actual.alpha() << "), expected (" << expected.red() << ", "
                                         << expected.green() << ", " << expected.blue() << ", " << expected.alpha() << ")";
}

// A point growing upwards in a view `height` high, as a widget point.
inline QPoint widgetPoint(double x, double upY, int height)
{
    return QPoint(int(x), int(height - upY));
}

class RecordingDelegate : public QBTDevicePreviewListDelegate {
public:
    void devicePreviewList(QWidget* view, QBTMobileScreenFormat format) override
    {
        views.append(view);
        formats.append(format);
    }
    QList<QWidget*> views;
    QList<QBTMobileScreenFormat> formats;
};
