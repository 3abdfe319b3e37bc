#pragma once

#include "QBTGraphicsBaseNode.h"
#include "ZWColor.h"
#include "ZWFont.h"
#include "ZWShadow.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class ZWCGBitmap;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

// The content node of a text layer and the text of text, button and text-field elements: a string with
// its type settings (font, colour, alignment, line spacing, kerning, shadow, upper-case display, a fade
// at the bottom), measured and drawn by one pango layout built from those settings, so what is measured
// is what is drawn.
//
// The text is drawn into a cached bitmap the size of the content bounds (text and shadow), drawn again
// only when the text is dirty; tiles are the bitmap's texture drawn as a quad onto surfaces of the
// patch's pool. A blank text gives the null tile.
//
// Owners that lay the text out in a box of fixed size call precomputeLayoutWithSize first: the node then
// measures and draws the lines that fit the box ("displayRect" of each line; lines below the box get the
// zero rectangle and the text "exceeds" its layout).
class VivuTextNode : public QBTGraphicsBaseNode {
    ZW_OBJECT(VivuTextNode, QBTGraphicsBaseNode)
public:
    // Line description keys.
    static const QString kDisplayRectKey; // "displayRect": QRectF of the line in the box
    static const QString kRangeKey;       // "range": {"location", "length"} in UTF-16 units of the displayed text

    // initWithName: — text " ", "Open Sans" 15 (none when not installed), black, measured.
    explicit VivuTextNode(const QString& name = QString());
    ~VivuTextNode() override;
    static void defineProperties(ZWClassInfo& info);

    QString text() const { return m_text; }
    // An equal text changes nothing; otherwise marks the text dirty, measures and drops the layout.
    void setText(const QString& text);
    // The font set, or the system font of 13 points when none is (the text attributes then carry none).
    ZWFontPtr font() const;
    const ZWFontPtr& storedFont() const { return m_font; }
    void setFont(const ZWFontPtr& font);
    // The colour set, or black when none is.
    ZWColor textColor() const { return m_textColor.isValid() ? m_textColor : ZWColor::black(); }
    const ZWColor& storedTextColor() const { return m_textColor; }
    void setTextColor(const ZWColor& color);
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double height);
    // 0 left, 1 right, 2 centre, 3 justified.
    qint64 textAlignment() const { return m_alignment; }
    void setTextAlignment(qint64 alignment);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);
    // Extra space after each character (letter spacing), in points.
    double kerning() const { return m_kerning; }
    void setKerning(double kerning);
    const ZWShadowPtr& textShadow() const { return m_textShadow; }
    void setTextShadow(const ZWShadowPtr& shadow);
    bool transformToUppercase() const { return m_uppercase; }
    void setTransformToUppercase(bool uppercase);
    // Plain accessors: setting marks nothing.
    bool fadeOutBottom() const { return m_fadeOutBottom; }
    void setFadeOutBottom(bool fade) { m_fadeOutBottom = fade; }
    // The rotation and scale of the drawing, which the drawing resets to 0 and (1, 1).
    void setTransformRotationInDegrees(double degrees) { m_rotation = degrees; }
    void setTransformScale(const QSizeF& scale) { m_scale = scale; }
    double transformRotationInDegrees() const { return m_rotation; }
    QSizeF transformScale() const { return m_scale; }

    // The PostScript name of the archived font when it was not installed on loading; empty otherwise.
    QString missingOriginalFontName() const { return m_missingFontName; }
    // The text in upper case when upper case is on, else the text.
    QString _textTransformedForDisplay() const;
    // The platform's text attributes for exporters: colour and font when set, the paragraph style
    // (alignment, line spacing) and the kerning (keys of ZWTextAttributes.h).
    QVariantMap cocoaTextAttributes() const;

    // Lays the text out in a box of `size`; the lines are then the measure and the drawing.
    void precomputeLayoutWithSize(const QSizeF& size);
    void clearPrecomputedLayout() { m_lineDescriptions.reset(); }
    // The lines of `text` laid out with the text attributes (font, paragraph alignment and line spacing,
    // kern) in a box `width` wide, as this node would lay them out: each line's used width and its
    // height followed by the line spacing, from the top down. An empty text has no lines.
    static QList<QRectF> measureLinesOfText(const QString& text, const QVariantMap& attributes, double width);
    const std::optional<QVariantList>& lineDescriptions() const { return m_lineDescriptions; }
    bool exceedsLayout() const { return m_exceedsLayout; }

    // The content bounds again from the text (see the class comment); marks the text dirty.
    void _calcRODFromText();
    // Draws the text into the cached bitmap when dirty.
    void _renderTextInCachedBitmapIfNeeded();
    bool textIsDirty() const { return m_textIsDirty; }
    const std::shared_ptr<ZWCGBitmap>& textBitmap() const { return m_bitmap; }
    // How often the text was drawn into its bitmap.
    qint64 textDrawCount() const { return m_drawCount; }

    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // The base copy and every setting (the copy measures itself).
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    // A layout of the displayed text with the text attributes; as wide as `boxWidth` and wrapping when
    // given. The caller unrefs it.
    PangoLayout* newLayout(std::optional<double> boxWidth) const;
    // Draws the text (and its fade) with its top left at the current origin of `cr`.
    void drawText(cairo_t* cr, const QSizeF& exactSize) const;
    void drawShadow(cairo_t* cr, const QPointF& textOrigin, const QSizeF& exactSize) const;
    void textDidChange(bool measure);
    // Read back as stored: no measuring.
    void decodeLineHeight(ZWCoder& coder, const QString& key);
    void decodeTextAlignment(ZWCoder& coder, const QString& key);
    void encodeFontName(ZWCoder& coder, const QString& key) const;
    void decodeFontName(ZWCoder& coder, const QString& key);

    QString m_text = QStringLiteral(" ");
    ZWFontPtr m_font;
    ZWColor m_textColor = ZWColor::black();
    double m_lineHeight = 0;
    qint64 m_alignment = 0;
    std::shared_ptr<ZWCGBitmap> m_bitmap;
    bool m_textIsDirty = true;
    double m_rotation = 0;
    QSizeF m_scale{1, 1};
    QString m_missingFontName;
    std::optional<QVariantList> m_lineDescriptions;
    std::optional<QSizeF> m_layoutBox;
    bool m_exceedsLayout = false;
    bool m_fadeOutBottom = false;
    bool m_uppercase = false;
    double m_lineSpacing = 0;
    double m_kerning = 0;
    ZWShadowPtr m_textShadow;
    QSizeF m_exactSize{0, 0};
    qint64 m_drawCount = 0;
};

using VivuTextNodePtr = std::shared_ptr<VivuTextNode>;
