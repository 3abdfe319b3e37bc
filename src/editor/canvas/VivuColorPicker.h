#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class VivuColorPickerDelegate;

// The two-well colour picker the drawing tools take their colours from: the foreground well over the
// upper left of the background well, and an arrow that swaps them.
//
// The wells are rectangles in y-up view points (origin at the bottom left corner), computed once from
// the bounds the picker is made with. A mouse-up in a well opens the shared colour panel on that well's
// colour (the foreground well wins where they overlap); one anywhere else below the foreground well
// swaps the colours.
class VivuColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit VivuColorPicker(const QRectF& frame, QWidget* parent = nullptr);
    ~VivuColorPicker() override;

    QColor foregroundColor() const { return m_fgColor; }
    // Ignores an invalid colour.
    void setForegroundColor(const QColor& color);
    QColor backgroundColor() const { return m_bgColor; }
    void setBackgroundColor(const QColor& color);

    void setDelegate(VivuColorPickerDelegate* delegate) { m_delegate = delegate; }

    // The wells, y-up view points.
    QRectF foregroundWellRect() const { return m_fgRect; }
    QRectF backgroundWellRect() const { return m_bgRect; }

    // The colour panel's actions: the panel's colour goes into the well, and the delegate is told.
    void setForegroundColorFromPanel();
    void setBackgroundColorFromPanel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void calcRects(const QRectF& bounds);
    void tellDelegate();

    QColor m_fgColor = Qt::black;
    QColor m_bgColor = Qt::white;
    double m_bgOffset = 4.0;
    QRectF m_fgRect;
    QRectF m_bgRect;
    VivuColorPickerDelegate* m_delegate = nullptr;
};
