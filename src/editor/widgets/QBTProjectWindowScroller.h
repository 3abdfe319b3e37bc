#pragma once

#include <QColor>
#include <QScrollBar>

// The project window's scroll bar. Where the style's scroll bars are transient (overlays that come and
// go) it draws as any scroll bar. Otherwise it fills its area with its background colour, else with the
// `backgroundColor` property of its parent widget (grey 0.33 when neither holds a colour of alpha 0.01
// or more), and draws only the knob over it, strongly brightened: the knob is drawn into a picture of
// the scroll bar's size, which is added onto the fill 15 times.
class QBTProjectWindowScroller : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    explicit QBTProjectWindowScroller(QWidget* parent = nullptr);
    explicit QBTProjectWindowScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QBTProjectWindowScroller() override;

    static constexpr int kKnobPasses = 15;

    // None (an invalid colour) until set.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The colour the track is filled with (see above).
    QColor trackFillColor() const;

    QColor m_backgroundColor;
};
