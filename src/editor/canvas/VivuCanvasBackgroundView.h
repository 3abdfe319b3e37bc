#pragma once

#include <QWidget>

// An opaque dark grey backdrop behind the canvas.
class VivuCanvasBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit VivuCanvasBackgroundView(QWidget* parent = nullptr);
    ~VivuCanvasBackgroundView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
