#pragma once

#include <QPushButton>

// A push button on a dark translucent rounded plate (grey 0.43, alpha 0.88), drawn under the button's
// own drawing.
class ZWTintedTexturedButton : public QPushButton {
    Q_OBJECT
public:
    explicit ZWTintedTexturedButton(QWidget* parent = nullptr);
    explicit ZWTintedTexturedButton(const QString& text, QWidget* parent = nullptr);
    ~ZWTintedTexturedButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
