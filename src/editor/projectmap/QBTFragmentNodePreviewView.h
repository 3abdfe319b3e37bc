#pragma once

#include <QImage>
#include <QWidget>

// A screen's thumbnail inside a block of the project map: the image fitted into the view, and, when
// asked, a dark rounded frame behind it with two stacked page outlines for multi-page screens.
// Setting a property stores it and asks for a repaint.
class QBTFragmentNodePreviewView : public QWidget {
public:
    explicit QBTFragmentNodePreviewView(QWidget* parent = nullptr);

    QImage previewImage() const { return m_previewImage; }
    void setPreviewImage(const QImage& image);
    bool hasBorder() const { return m_hasBorder; }
    void setHasBorder(bool hasBorder);
    bool isMultiPage() const { return m_isMultiPage; }
    void setIsMultiPage(bool isMultiPage);

    // Where an image of `imageSize` is drawn in a view `viewSize` large, without the frame: rectangles
    // measured from the view's bottom left corner, y up.
    static QRectF fittedImageRect(const QSizeF& imageSize, const QSizeF& viewSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_previewImage;
    bool m_hasBorder = false;
    bool m_isMultiPage = false;
};
