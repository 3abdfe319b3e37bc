#pragma once

#include "ZWGradient.h"

#include <QWidget>

// The small preview of a gradient: the gradient running left to right in a thin dark frame. A new view
// shows black to white.
class VivuGradientView : public QWidget {
    Q_OBJECT
public:
    explicit VivuGradientView(QWidget* parent = nullptr);

    const ZWGradientPtr& gradient() const { return m_grad; }
    // Shown at the next redraw; none keeps the view empty inside its frame.
    void setGradient(const ZWGradientPtr& gradient);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZWGradientPtr m_grad;
};
