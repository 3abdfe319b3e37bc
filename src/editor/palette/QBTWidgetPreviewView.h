#pragma once

#include "QBTDevicePreviewView.h"
#include "QBTWidgetPreviewLayer.h"

#include <QList>
#include <optional>

// The base of the views that show a rendered widget screen on pictures of its device (edge panel, watch,
// wearables, smart glasses) in place of the device preview list. Subclasses draw one or two device
// pictures with their labels and put preview layers onto the pictures' displays.
//
// Single-image views show the one image handed over by setPreviewImage on every layer and ignore hover
// and double-clicks; the wearable view takes a preview per format through setPreviewImagesDictionary, and
// its devices hover and take double-clicks like the list's.
//
// The operations subclasses override, in order: numberOfPreviewLayers, takesSinglePreviewImage,
// resizeForFormat; each draws itself in drawContents. Layers are drawn over what drawContents drew.
class QBTWidgetPreviewView : public QBTDevicePreviewView {
public:
    // One device picture and its labels: the picture `width` points wide at `x`, with `labelSpace` below
    // it for the labels; its slot drops `drop` below the running height; the name is drawn at
    // (labelX, slot bottom + labelRise) and the description 18 points lower.
    struct PictureSlot {
        QString picture;
        double width = 0;
        double x = 0;
        double labelSpace = 50;
        double drop = 0;
        double labelX = 0;
        double labelRise = 20;
        QString name;
        QString description;
    };
    // Where a slot's picture went, in the view's coordinates (growing upwards).
    struct PlacedPicture {
        QRectF rect;
        double slotBottom = 0;
        double slotHeight = 0; // the picture's height plus the label space
        QPointF labelPoint;
    };

    explicit QBTWidgetPreviewView(QWidget* parent = nullptr);
    ~QBTWidgetPreviewView() override;

    virtual int numberOfPreviewLayers() const { return 1; }
    virtual bool takesSinglePreviewImage() const { return true; }
    // Keeps the view's origin and width; the height becomes the parent's (the scroll area's viewport's).
    virtual void resizeForFormat();

    // The single image (null for none): layers are made for the first image, taken away when none comes,
    // and every layer shows the image.
    void setPreviewImage(const QImage& image);
    const QImage& previewImage() const { return m_previewImage; }
    // The preview layers; empty until the first image or previews arrive.
    const QList<QBTWidgetPreviewLayer>& previewLayers() const { return m_previewLayers; }

    // The rectangles of the formats whose preview is on a device, as drawing last recorded them.
    QMap<QBTMobileScreenFormat, QRectF> displayRectsByFormat() const override;
    void setDisplayRectsByFormat(const QMap<QBTMobileScreenFormat, QRectF>& rects);

    // The view's picture slots at its current width, top to bottom.
    virtual QList<PictureSlot> pictureSlots() const { return {}; }
    // Stacks the slots from the top of bounds `boundsHeight` high: each takes the picture's height
    // (width / aspect ratio of `pictureSizes`) plus its label space, 20 points apart; the picture sits at
    // the top of its slot.
    static QList<PlacedPicture> placePictures(const QList<PictureSlot>& slotList, const QList<QSizeF>& pictureSizes,
                                              double boundsHeight);

protected:
    bool reactsToPointer() const override { return !takesSinglePreviewImage(); }
    // Makes the layers when previews arrive and there are none yet; refreshes the hover areas 10 ms later.
    void previewsDidChange(bool present) override;
    void paintEvent(QPaintEvent* event) final;
    // Draws the view into `canvas` (the view's pixels at its device pixel ratio, transparent at first).
    virtual void drawContents(QImage& canvas);

    // Draws the pictures and labels of pictureSlots() and answers where they went.
    QList<PlacedPicture> drawPictureSlots(QPainter& painter) const;
    // Shows `image` on layer `index`, placed on `picture`: frame (picture x + fx × PW, picture y + fy × LH,
    // PW, LH) with PW the picture's width and LH = PW / the image's aspect ratio, and corners rounded with
    // a radius of `cornerRadiusPerHeight` × LH. Answers the frame; none, leaving the layer as it was, when
    // the layer does not exist or the image is null.
    std::optional<QRectF> placeLayer(int index, const QImage& image, const QRectF& picture, double fx, double fy,
                                     const KM4x4Matrix& transform, double cornerRadiusPerHeight = 0);
    // The previews and the format under the mouse, taken under the lock together.
    QBTDevicePreviewDictionary previews(QBTMobileScreenFormat* formatWithMouseOver) const;

private:
    void makePreviewLayers();

    QImage m_previewImage;
    QList<QBTWidgetPreviewLayer> m_previewLayers;
    QMap<QBTMobileScreenFormat, QRectF> m_displayRectsByFormat; // under m_lock
};
