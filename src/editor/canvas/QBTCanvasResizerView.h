#pragma once

#include <QWidget>

// The resize marker's content: a blue disc on a transparent ground.
class QBTCanvasResizerView : public QWidget {
    Q_OBJECT
public:
    explicit QBTCanvasResizerView(QWidget* parent = nullptr);
    ~QBTCanvasResizerView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
