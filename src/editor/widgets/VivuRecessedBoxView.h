#pragma once

#include <QWidget>

// A shallow recess: a rounded rectangle faintly tinted, with a white edge under it and a faint line
// along the inside of its top edge.
class VivuRecessedBoxView : public QWidget {
    Q_OBJECT
public:
    explicit VivuRecessedBoxView(QWidget* parent = nullptr);
    ~VivuRecessedBoxView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
