#pragma once

#include <QAbstractButton>
#include <QImage>

// A button showing an icon over a small title, whose content the owner can highlight (the inspectors
// mark the button of the pane shown). The icon fills the height above the 13-point title strip, at its
// aspect ratio, centred; highlighted, it is the tinted icon (the image with the highlight colour over
// its opaque pixels) with a faint light shadow, and the title takes the highlight colour. A disabled
// button draws its icon at 0.45 opacity and its title in half-transparent black; a pressed one its
// title in the pressed colour.
//
// The button's picture is `image` (QAbstractButton's icon is not drawn).
class ZWHighlightingIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZWHighlightingIconButton(QWidget* parent = nullptr);
    ~ZWHighlightingIconButton() override;

    static constexpr double kTitleStripHeight = 13;

    QImage image() const { return m_image; }
    // A new picture also drops the tinted icon made of the old one.
    void setImage(const QImage& image);

    bool isContentHighlighted() const { return m_contentHighlighted; }
    void setContentHighlighted(bool highlighted);

    // The image in the highlight colour, made at the first highlighted drawing and kept; none before.
    QImage tintedIcon() const { return m_tintedIcon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& tintedIconMadeOnce();

    QImage m_image;
    QImage m_tintedIcon;
    bool m_contentHighlighted = false;
};
