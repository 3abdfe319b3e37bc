#pragma once

#include <QAbstractButton>
#include <QImage>

// The play button: the background picture "ui_playbutton_bg" ("ui_playbutton_bg_darker" while checked
// or pressed) stretched over the button with a soft blue glow, and the button's picture over it,
// scaled as the background is (button height / background height) and inset by half the difference of
// their heights at that scale.
//
// The button's picture is `image` (QAbstractButton's icon is not drawn).
class VivuPlayButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VivuPlayButton(QWidget* parent = nullptr);
    ~VivuPlayButton() override;

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QImage m_bg;
    QImage m_bgPressed;
};
