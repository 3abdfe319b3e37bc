#pragma once

#include <QColor>
#include <QWidget>

// A view that fills its bounds with one colour (which may be translucent) under its subviews.
class ZWSimpleBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit ZWSimpleBackgroundView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor = Qt::transparent;
};
