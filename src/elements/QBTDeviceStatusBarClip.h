#pragma once

#include "QBTDeviceChromeClip.h"

class VivuBitmapLayer;
class ZWKMPixelBuffer;

// The device status bar element: the first container of every single-page screen and the "status bar"
// track of every multi-page screen hold one. It draws a picture of the platform's bar chosen by the
// screen format (resources/chrome), with dark or white text as the project's root node asks; the
// picture's size decides the bar's height, and the layout flow starts below it. It is never exported
// (the exported app shows the system's bar).
//
// Layers. One bitmap layer "statusbar image" whose picture is marked as supplied at run time, so that
// it is never written into the document. Applying a format gives it the format's picture only when
// that differs from the one it shows; a format without a picture hides the layer at the next frame.
//
// Pictures. Read once per process, under a once-guard, and shared by every status bar; one that cannot
// be read stays missing (height 0, layer hidden).
class QBTDeviceStatusBarClip : public QBTDeviceChromeClip {
    ZW_OBJECT(QBTDeviceStatusBarClip, QBTDeviceChromeClip)
public:
    QString displayableTypeString() const override { return QString(); }
    void didCreateSubpatch() override;

    // The height of the Android system status bar in the format's pixels: 11.25 points, rounded to a
    // whole pixel (halves away from zero).
    static double androidStatusBarHeightInPixelsForFormat(QBTMobileScreenFormat format);

    // The picture of the format (white text as the project says), or none; `scaleBarToWidth` (when
    // given) tells whether it is stretched to the screen's width.
    std::shared_ptr<ZWKMPixelBuffer> _statusBarPixbufForFormat(QBTMobileScreenFormat format, bool* scaleBarToWidth) const;
    // The picture's name for the format (empty for none); `scaled` as above.
    static QString statusBarImageNameForFormat(QBTMobileScreenFormat format, bool whiteText, bool* scaled);
    // The shared picture of the name (one of the 23), read on first use; none when it cannot be read.
    static std::shared_ptr<ZWKMPixelBuffer> statusBarPixbufNamed(const QString& name);
    // How many picture files were read in this process.
    static int statusBarPictureReadCount();

    // The bar's height for the format; changes nothing.
    double heightInPixelsForFormat(QBTMobileScreenFormat format) const override;
    double heightInPixels() const override { return m_statusBarHeightPx; }
    // Stores the format, chooses its picture and height, and shows the picture when it changed.
    void setCurrentScreenFormat(QBTMobileScreenFormat format) override;
    bool scaleBarToWidth() const { return m_scaleBarToWidth; }
    void setScaleBarToWidth(bool value) { m_scaleBarToWidth = value; }

    // The picture's rectangle; empty without a picture.
    QRectF contentBounds() const override;
    // Applies the format, then takes (format width, bar height) whatever size is suggested.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Shows the picture from the screen's top-left corner (stretched to the frame's width when the
    // format's picture is scaled), or hides the layer without a picture.
    void applyLayoutFrame(const QRectF& frame) override;

    std::shared_ptr<VivuBitmapLayer> _contentLayer() const;

private:
    bool usesWhiteText() const;

    bool m_scaleBarToWidth = false;
    double m_statusBarHeightPx = 0;
};

using QBTDeviceStatusBarClipPtr = std::shared_ptr<QBTDeviceStatusBarClip>;
