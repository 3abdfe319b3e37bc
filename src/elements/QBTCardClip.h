#pragma once

#include "QBTPatternClip.h"

// Where a card takes its colour from the app's theme.
enum QBTCardClipMode : qint32 {
    QBTCardClipModeCardBackground = 1, // the root node's card colour
    QBTCardClipModeAppBackground = 2,  // the root node's background colour
};

// A plain panel in a colour of the app's theme, drawn by the element's background shape over a grey
// rectangle. Shadow and export are the pattern's.
class QBTCardClip : public QBTPatternClip {
    ZW_OBJECT(QBTCardClip, QBTPatternClip)
public:
    QBTCardClip();
    ~QBTCardClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Card"); }
    // The pattern's creation, then mode 1 (which turns the background shape on).
    void initWithName(const QString& name) override;
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // A QBTCardClipMode; other values leave the background shape's colour alone. Setting it turns the
    // background shape on, whatever the value.
    qint32 cardClipMode() const { return m_cardClipMode; }
    void setCardClipMode(qint32 mode);

    bool allowsContentEditing() const override { return false; }
    bool supportsBackgroundShape() const override { return true; }
    // The bottom layer of the sub-patch.
    std::shared_ptr<VivuShapeLayer> shapeLayer() const override;

    // A "baseShape" layer with an unfilled 160 × 160 rectangle.
    void didCreateSubpatch() override;
    // The rectangle becomes the frame in grey; the background shape covers the frame in the theme's colour.
    void applyLayoutFrame(const QRectF& frame) override;

private:
    // Reads the mode, or the older flag "QBT::usesAppWideCardColor" (1 when set, else 0), without the
    // setter: the archive keeps the background shape's own state.
    void decodeCardClipMode(ZWCoder& coder, const QString& key);

    qint32 m_cardClipMode = QBTCardClipModeCardBackground;
};

using QBTCardClipPtr = std::shared_ptr<QBTCardClip>;
