/*
 * Measures, lays out and draws a node's text with pango and cairo, and serves it as tiles cut from
 * a cached bitmap. Each shown setter ignores an unchanged value, otherwise goes through
 * textDidChange, which marks the bitmap dirty, purges cached tiles and usually measures again.
 * precomputeLayoutWithSize wraps the text to a box and stores one description per line (display
 * rect and UTF-16 range); while it exists it sets the bounds, the wrapping width, the clip and the
 * bottom fade. renderTileRegion draws the bitmap only when the text is dirty or the bounds changed
 * size, then copies tiles from its texture.
 */
#include "VivuTextNode.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "VivuRenderSupport.h"
#include "ZWCGBitmap.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"
#include "ZWStreamPatch.h"
#include "ZWStringFormat.h"
#include "ZWTextAttributes.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTextNode, QBTGraphicsBaseNode)

const QString VivuTextNode::kDisplayRectKey = QStringLiteral("displayRect");
const QString VivuTextNode::kRangeKey = QStringLiteral("range");

namespace {

// A shadow whose colour alpha is at or below this is treated as absent: it neither grows the
// bounds nor is drawn.
constexpr double kShadowVisibleAlpha = 0.001;
const QString kDefaultFontName = QStringLiteral("Open Sans");
constexpr double kDefaultFontSize = 15;
// Used when no font is set, and when measureLinesOfText gets attributes without a font.
constexpr double kFallbackFontSize = 13;

// A pango context with the options every measurement and drawing uses: metrics not hinted, so that a
// text measures the same whatever it is drawn into.
PangoContext* newPangoContext()
{
    // Each call makes a new context that the caller owns.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return context;
}

// Line spacing and kerning beyond this many points are kept at it.
constexpr double kMaximumSpacing = 100000;

int toPango(double points)
{
    return int(std::lround(std::clamp(points, -kMaximumSpacing, kMaximumSpacing) * PANGO_SCALE));
}

// The inverse of toPango: 1536 units is 1.5 points.
double fromPango(int units)
{
    return double(units) / PANGO_SCALE;
}

// UTF-16 positions of every UTF-8 byte offset of `utf8` (one entry past the end).
std::vector<qsizetype> utf16PositionsOfBytes(const QByteArray& utf8)
{
    // There is one more entry than bytes, so an end offset equal to the byte count still has a
    // position.
    std::vector<qsizetype> positions(size_t(utf8.size()) + 1, 0);
    qsizetype position = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        positions[size_t(i)] = position;
        const auto byte = static_cast<unsigned char>(utf8.at(i));
        // A continuation byte gets the position after its character. For example, for "a😀" (bytes
        // 61 F0 9F 98 80) the positions are 0, 1, 3, 3, 3 and the end is 3.
        if ((byte & 0xC0) != 0x80) // a lead byte starts a character: four-byte ones take two units
            position += byte >= 0xF0 ? 2 : 1;
    }
    positions[size_t(utf8.size())] = position;
    return positions;
}

void setSourceColor(cairo_t* cr, const ZWColor& color)
{
    const std::array<double, 4> c = color.rgba();
    cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
}

bool shadowIsVisible(const ZWShadowPtr& shadow)
{
    // A null shadow counts as not visible.
    return shadow && shadow->shadowColor().alpha() > kShadowVisibleAlpha;
}

} // namespace

void VivuTextNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuTextNode;
    // Copying and archiving are both driven by this table, so each property added here is handled
    // by copyObject and by encode and decode.
    info.addProperty("text", &T::text, &T::setText).archived("VivuNode::text");
    // The stored font is archived, not font(), so the fallback font is never written.
    info.addProperty("font", &T::storedFont, &T::setFont).archived("VivuNode::font", ZWArchiveOption::WhenSet);
    // The font's PostScript name, so that a font not installed where the archive is read is reported.
    info.addProperty("missingOriginalFontName", &T::missingOriginalFontName)
        .archived("VivuNode::fontPSName", &T::encodeFontName, &T::decodeFontName);
    info.addProperty("textColor", &T::storedTextColor, &T::setTextColor)
        .archived("VivuNode::fgColor", ZWArchiveOption::WhenSet);
    info.addProperty("lineHeight", &T::lineHeight, &T::setLineHeight)
        .archived("VivuNode::lineHeight", nullptr, &T::decodeLineHeight);
    info.addProperty("textAlignment", &T::textAlignment, &T::setTextAlignment)
        .archived("VivuNode::textAlignment", nullptr, &T::decodeTextAlignment);
    info.addProperty("lineSpacing", &T::lineSpacing, &T::setLineSpacing).archived("VivuNode::lineSpacing");
    info.addProperty("kerning", &T::kerning, &T::setKerning).archived("VivuNode::kerning");
    // The copy gets its own shadow object rather than sharing the original's.
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow)
        .archived("VivuNode::textShadow", ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep);
    // These two have no archive key, so archives do not hold them.
    info.addProperty("transformToUppercase", &T::transformToUppercase, &T::setTransformToUppercase);
    info.addProperty("fadeOutBottom", &T::fadeOutBottom, &T::setFadeOutBottom);
}

VivuTextNode::VivuTextNode(const QString& name) : QBTGraphicsBaseNode(name)
{
    // Measuring the still-empty text leaves zero bounds.
    m_font = ZWFont::fontWithName(kDefaultFontName, kDefaultFontSize);
    _calcRODFromText();
}

VivuTextNode::~VivuTextNode() = default;

// --- settings

void VivuTextNode::textDidChange(bool measure)
{
    // The bitmap is redrawn at the next tile. A `measure` of false (colour only) skips measuring,
    // because the size cannot change.
    m_textIsDirty = true;
    // Tiles cached from the old text go too.
    VivuNode::setNeedsRender();
    if (measure)
        _calcRODFromText();
}

void VivuTextNode::setText(const QString& text)
{
    if (text == m_text)
        return;
    // A null string is stored as an empty one, so the isEmpty checks and the layouts see a single
    // form.
    m_text = text.isNull() ? QStringLiteral("") : text;
    textDidChange(true);
    clearPrecomputedLayout();
}

ZWFontPtr VivuTextNode::font() const
{
    // storedFont returns m_font itself for archiving. This getter never returns null.
    return m_font ? m_font : ZWFont::systemFontOfSize(kFallbackFontSize);
}

void VivuTextNode::setFont(const ZWFontPtr& font)
{
    // An equal font, even as a different object, causes no re-measure.
    if (font == m_font || (font && m_font && font->isEqual(*m_font)))
        return;
    m_font = font;
    textDidChange(true);
}

void VivuTextNode::setTextColor(const ZWColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    // A colour change only redraws.
    textDidChange(false);
}

void VivuTextNode::setLineHeight(double height)
{
    if (height == m_lineHeight)
        return;
    m_lineHeight = height;
    textDidChange(true);
}

void VivuTextNode::setTextAlignment(qint64 alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    textDidChange(true);
}

void VivuTextNode::setLineSpacing(double spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    textDidChange(true);
}

void VivuTextNode::setKerning(double kerning)
{
    if (kerning == m_kerning)
        return;
    m_kerning = kerning;
    textDidChange(true);
}

void VivuTextNode::setTextShadow(const ZWShadowPtr& shadow)
{
    if (ZWShadow::shadowsAreEqual(shadow.get(), m_textShadow.get()))
        return;
    m_textShadow = shadow;
    // Shadow offset and blur grow the content bounds, so the text is measured again.
    textDidChange(true);
}

void VivuTextNode::setTransformToUppercase(bool uppercase)
{
    if (uppercase == m_uppercase)
        return;
    m_uppercase = uppercase;
    textDidChange(true);
}

QString VivuTextNode::_textTransformedForDisplay() const
{
    // Only what is displayed is uppercased: m_text keeps the typed case, and every layout uses
    // this result.
    return m_uppercase ? m_text.toUpper() : m_text;
}

QVariantMap VivuTextNode::cocoaTextAttributes() const
{
    // Colour and font are left out when unset. The paragraph style and kerning are always present.
    // measureLinesOfText reads back the same keys.
    QVariantMap attributes;
    if (m_textColor.isValid())
        attributes.insert(kZWForegroundColorAttributeName, QVariant::fromValue(m_textColor));
    if (m_font)
        attributes.insert(kZWFontAttributeName, ZWVariant(m_font));
    attributes.insert(kZWParagraphStyleAttributeName,
                      QVariantMap{{kZWParagraphStyleAlignmentKey, m_alignment},
                                  {kZWParagraphStyleLineSpacingKey, m_lineSpacing}});
    attributes.insert(kZWKernAttributeName, m_kerning);
    return attributes;
}

// --- layout and measuring

namespace {

// A pango layout of `text` with the type settings every measurement and drawing of a text uses; as wide
// as `boxWidth` and wrapping when given. The caller unrefs it.
PangoLayout* newTextLayout(const QString& text, const ZWFont& font, qint64 alignment, double lineSpacing,
                           double kerning, std::optional<double> boxWidth)
{
    PangoContext* context = newPangoContext();
    PangoLayout* layout = pango_layout_new(context);
    // The layout holds its own reference to the context, so releasing this one leaves the layout
    // owning it.
    g_object_unref(context);

    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
    // The layout keeps its own copy of the description, so it can be freed right away.
    PangoFontDescription* description = font.newPangoFontDescription();
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    // Alignment codes: 1 right, 2 centre, 3 justified. Any other value keeps pango's default left
    // alignment.
    switch (alignment) {
    case 1:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case 2:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case 3:
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        break;
    }
    // Zero or non-finite spacing keeps pango's default spacing.
    if (std::isfinite(lineSpacing) && lineSpacing != 0)
        pango_layout_set_spacing(layout, toPango(lineSpacing));
    if (std::isfinite(kerning) && kerning != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        // The attribute's default range covers the whole text.
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(toPango(kerning)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    if (boxWidth) {
        // A negative width wraps as 0. Lines break at words, or inside a word that is wider than
        // the box. With no box the layout does not wrap.
        pango_layout_set_width(layout, toPango(std::max(0.0, *boxWidth)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

} // namespace

PangoLayout* VivuTextNode::newLayout(std::optional<double> boxWidth) const
{
    return newTextLayout(_textTransformedForDisplay(), *font(), m_alignment, m_lineSpacing, m_kerning, boxWidth);
}

QList<QRectF> VivuTextNode::measureLinesOfText(const QString& text, const QVariantMap& attributes, double width)
{
    QList<QRectF> lines;
    if (text.isEmpty())
        return lines;
    ZWFontPtr font = ZWObjectFromVariant<ZWFont>(attributes.value(kZWFontAttributeName));
    if (!font)
        font = ZWFont::systemFontOfSize(kFallbackFontSize);
    const QVariantMap paragraph = attributes.value(kZWParagraphStyleAttributeName).toMap();
    const double spacing = paragraph.value(kZWParagraphStyleLineSpacingKey).toDouble();
    const double kerning = attributes.value(kZWKernAttributeName).toDouble();
    PangoLayout* layout = newTextLayout(text, *font, paragraph.value(kZWParagraphStyleAlignmentKey).toLongLong(),
                                        spacing, kerning, std::isfinite(width) ? width : 0.0);
    lines.reserve(text.size() / 40 + 20);
    double top = 0;
    // The spacing is clamped like toPango, so each line's share matches what pango spaced.
    const double gap = std::isfinite(spacing) ? std::clamp(spacing, -kMaximumSpacing, kMaximumSpacing) : 0.0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical{};
        pango_layout_line_get_extents(line, nullptr, &logical);
        // The used width of the line, and its height with the spacing that follows every line.
        const QRectF rect(0, top, fromPango(logical.width), std::max(0.0, fromPango(logical.height) + gap));
        lines.append(rect);
        top += rect.height();
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return lines;
}

void VivuTextNode::_calcRODFromText()
{
    QRectF rect;
    // Empty text leaves a zero size and a null rect.
    m_exactSize = QSizeF(0, 0);
    if (!m_text.isEmpty()) {
        // With precomputed lines, the width is the widest line rect, which is the box width. The
        // height is the sum of the lines that fit, because lines outside the box have null rects
        // and add 0.
        if (m_lineDescriptions) {
            double width = 0, height = 0;
            for (const QVariant& line : *m_lineDescriptions) {
                const QRectF lineRect = line.toMap().value(kDisplayRectKey).toRectF();
                width = std::max(width, lineRect.width());
                height += lineRect.height();
            }
            m_exactSize = QSizeF(width, height);
        } else {
            // Without precomputed lines, the size is that of the unwrapped layout.
            PangoLayout* layout = newLayout(std::nullopt);
            PangoRectangle logical{};
            pango_layout_get_extents(layout, nullptr, &logical);
            g_object_unref(layout);
            m_exactSize = QSizeF(fromPango(logical.width), fromPango(logical.height));
        }
        rect = QRectF(0, 0, std::ceil(m_exactSize.width()), std::ceil(m_exactSize.height()));
        if (shadowIsVisible(m_textShadow)) {
            const QSizeF offset = m_textShadow->shadowOffset();
            const double blur = m_textShadow->shadowBlurRadius();
            // For example, rect (0,0,100,20) with offset (3,4) and blur 2 gives a shadow rect from
            // x 1 to 105 and y 2 to 26. The union is (0,0,105,26). A negative offset moves the
            // origin below 0.
            const QRectF shadowRect =
                rect.translated(offset.width(), offset.height()).adjusted(-blur, -blur, blur, blur);
            rect = rect.united(shadowRect);
        }
    }
    setContentBounds(rect);
    // New bounds mean the bitmap must be drawn again.
    m_textIsDirty = true;
}

void VivuTextNode::precomputeLayoutWithSize(const QSizeF& size)
{
    m_lineDescriptions.reset();
    m_layoutBox.reset();
    // Empty text leaves no layout and does not touch the bounds.
    if (m_text.isEmpty())
        return;

    // A non-finite or negative side becomes 0.
    const QSizeF box(std::isfinite(size.width()) ? std::max(0.0, size.width()) : 0.0,
                     std::isfinite(size.height()) ? std::max(0.0, size.height()) : 0.0);
    PangoLayout* layout = newLayout(box.width());
    // Reads back the text the layout holds, which is the uppercased display text, so pango's byte
    // indices match the positions table.
    const QByteArray utf8 = QByteArray(pango_layout_get_text(layout));
    const std::vector<qsizetype> positions = utf16PositionsOfBytes(utf8);

    QVariantList lines;
    lines.reserve(32);
    bool fits = true;
    qint64 previousTop = 0;
    // One entry per line pango made: the walk ends with the last line, whatever the lines hold.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        // Pango's positions are ints: some two million points away (long texts with the widest
        // spacing) they wrap around, which shows as a line ending above its top or a jump of more
        // than half the range from the line before.
        const bool wrapped = bottom < top || std::abs(qint64(top) - previousTop) > (qint64(1) << 31);
        previousTop = top;
        // Every line rect is as wide as the box.
        QRectF lineRect(0, fromPango(top), box.width(), std::max(0.0, fromPango(bottom) - fromPango(top)));
        // A line that does not end inside the box, and every line after it, lies in no box.
        fits = fits && !wrapped && lineRect.bottom() <= box.height() + 0.001;
        if (!fits)
            lineRect = QRectF();
        // Byte indices are clamped into the text, so the positions lookup stays inside the vector
        // and end is never before start.
        const auto start = size_t(std::clamp(line->start_index, 0, int(utf8.size())));
        const auto end = size_t(std::clamp(line->start_index + line->length, int(start), int(utf8.size())));
        // The range is in UTF-16 units, so it indexes the QString directly.
        lines.append(QVariantMap{
            {kDisplayRectKey, lineRect},
            {kRangeKey, QVariantMap{{QStringLiteral("location"), qint64(positions[start])},
                                    {QStringLiteral("length"), qint64(positions[end] - positions[start])}}}});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);

    // The text overflows when there are no lines or the last line fell outside the box. This flag
    // drives the fade in drawText.
    m_exceedsLayout = lines.isEmpty() || lines.last().toMap().value(kDisplayRectKey).toRectF().isNull();
    m_lineDescriptions = lines;
    m_layoutBox = box;
    // The bounds now come from the new line rects.
    _calcRODFromText();
}

// --- drawing

void VivuTextNode::drawText(cairo_t* cr, const QSizeF& exactSize) const
{
    const bool laidOut = m_lineDescriptions && m_layoutBox;
    // This uses the same wrapping width as precomputeLayoutWithSize, so the line breaks match the
    // stored descriptions.
    PangoLayout* layout = newLayout(laidOut ? std::optional<double>(m_layoutBox->width()) : std::nullopt);
    cairo_save(cr);
    if (laidOut) {
        // Only the lines inside the box.
        cairo_rectangle(cr, 0, 0, std::max(exactSize.width(), m_layoutBox->width()), exactSize.height());
        cairo_clip(cr);
    }
    // The fade applies only when the text was laid out, overflows and fadeOutBottom is set.
    const bool fades = laidOut && m_fadeOutBottom && m_exceedsLayout && exactSize.height() > 0;
    if (fades)
        cairo_push_group(cr);
    // Pango draws with the source the caller set, so text and shadow can share this method with
    // different colours.
    pango_cairo_show_layout(cr, layout);
    if (fades) {
        cairo_pop_group_to_source(cr);
        // Whole over the upper half, fading out to nothing at the bottom edge.
        cairo_pattern_t* mask = cairo_pattern_create_linear(0, 0, 0, exactSize.height());
        cairo_pattern_add_color_stop_rgba(mask, 0.5, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask, 1.0, 0, 0, 0, 0);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

void VivuTextNode::drawShadow(cairo_t* cr, const QPointF& textOrigin, const QSizeF& exactSize) const
{
    // The shadow surfaces are as large as the target in pixels.
    cairo_surface_t* target = cairo_get_target(cr);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* blurred = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // If either surface cannot be made, no shadow is drawn. Both are destroyed below in every
    // case.
    if (cairo_surface_status(shape) == CAIRO_STATUS_SUCCESS && cairo_surface_status(blurred) == CAIRO_STATUS_SUCCESS) {
        cairo_t* shapeContext = cairo_create(shape);
        const QSizeF offset = m_textShadow->shadowOffset();
        // The shape is drawn in the target's pixel space, at the text origin plus the shadow
        // offset, in the shadow colour.
        cairo_translate(shapeContext, textOrigin.x() + offset.width(), textOrigin.y() + offset.height());
        setSourceColor(shapeContext, m_textShadow->shadowColor());
        drawText(shapeContext, exactSize);
        cairo_destroy(shapeContext);
        cairo_surface_flush(shape);

        cairo_surface_t* drawn = shape;
        // Sigma is half the blur radius. A radius of 0.02 or less draws the sharp shape.
        const double sigma = m_textShadow->shadowBlurRadius() / 2;
        if (sigma > 0.01) {
            auto in = GlyvexImage::pixelsView(cairo_image_surface_get_data(shape),
                                              size_t(cairo_image_surface_get_stride(shape)), width, height, false);
            auto out = GlyvexImage::pixelsView(cairo_image_surface_get_data(blurred),
                                               size_t(cairo_image_surface_get_stride(blurred)), width, height, true);
            // If the pixel views cannot be made, the unblurred shape is drawn.
            if (in && out) {
                std::vector<uint16_t> scratch;
                GlyvexBlurImage(*in, sigma, sigma, 3, *out, scratch);
                cairo_surface_mark_dirty(blurred);
                drawn = blurred;
            }
        }
        cairo_save(cr);
        // An identity matrix lines the surface up pixel for pixel with the target, whatever
        // transform cr has.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, drawn, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(shape);
    cairo_surface_destroy(blurred);
}

void VivuTextNode::_renderTextInCachedBitmapIfNeeded()
{
    // The bitmap is always drawn unrotated at scale 1.
    m_rotation = 0;
    m_scale = QSizeF(1, 1);
    const QRectF bounds = contentBounds().value_or(QRectF());
    const QSizeF size(std::ceil(bounds.width()), std::ceil(bounds.height()));
    // Written as negations, so NaN also counts as too small. For example, a width of 0.4 rounds up
    // to 1 and is drawn, while 0 drops the bitmap.
    if (!(size.width() >= 1) || !(size.height() >= 1)) {
        m_bitmap.reset();
        return;
    }
    // A new bitmap is blank, so it has to be drawn even if the text is unchanged.
    if (!m_bitmap || !m_bitmap->matchesSize(size)) {
        ZWError error;
        m_bitmap = ZWCGBitmap::create(size, &error);
        m_textIsDirty = true;
        if (!m_bitmap) {
            ZWLog(QStringLiteral("** %s: '%@' has no bitmap of %@ for its text: %@"), ZW_METHOD_NAME, name(),
                  ZWStringFromSize(size), error.description);
            return;
        }
    }
    // When both the size and the text are unchanged, the existing drawing is kept.
    if (!m_textIsDirty)
        return;
    m_textIsDirty = false;
    ++m_drawCount;
    m_bitmap->clear();
    cairo_t* cr = m_bitmap->lockAndSaveCairoContext();
    if (!cr) {
        ZWLog(QStringLiteral("** %s: '%@' could not lock its text bitmap"), ZW_METHOD_NAME, name());
        return;
    }
    // The text's box sits at the content origin; its rounded-up size centres the exact one.
    const QPointF textOrigin(-bounds.x() + (std::ceil(m_exactSize.width()) - m_exactSize.width()) / 2,
                             -bounds.y() + (std::ceil(m_exactSize.height()) - m_exactSize.height()) / 2);
    // The shadow goes first so the text is drawn over it.
    if (shadowIsVisible(m_textShadow))
        drawShadow(cr, textOrigin, m_exactSize);
    cairo_translate(cr, textOrigin.x(), textOrigin.y());
    setSourceColor(cr, textColor());
    drawText(cr, m_exactSize);
    m_bitmap->unlockAndRestoreCairoContext();
}

QVariant VivuTextNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    // Text that is only whitespace gives no tile and draws nothing.
    if (m_text.trimmed().isEmpty())
        return ZWNullValue();
    _renderTextInCachedBitmapIfNeeded();
    KMTextureRef texture = m_bitmap ? m_bitmap->kmTexture() : nullptr;
    if (!texture) {
        // Too small for a bitmap, or a bitmap without texture: nothing to show.
        return ZWNullValue();
    }
    // The bitmap's top left is placed at the content bounds' origin on the canvas.
    return VivuTileWithTextureAtCanvasPoint(streamPatch(), region, texture,
                                            contentBounds().value_or(QRectF()).topLeft(), name());
}

// --- copy and archive

ZWObjectPtr VivuTextNode::copyObject() const
{
    // The base copy takes every property of the table.
    auto copy = std::dynamic_pointer_cast<VivuTextNode>(QBTGraphicsBaseNode::copyObject());
    if (!copy)
        return nullptr;
    // The missing font name can only be read, not set, so it is copied by hand.
    copy->m_missingFontName = m_missingFontName;
    return copy;
}

void VivuTextNode::encodeFontName(ZWCoder& coder, const QString& key) const
{
    // Nothing is written without a font, so decoding finds no key.
    if (m_font)
        coder.encodeString(m_font->fontName(), key);
}

void VivuTextNode::decodeFontName(ZWCoder& coder, const QString& key)
{
    // Cleared first, so a name from an earlier decode does not stay.
    m_missingFontName.clear();
    if (!coder.containsValueForKey(key))
        return;
    const QString name = coder.decodeString(key);
    // Size 10 only probes whether the font exists. An empty name is never reported.
    if (!name.isEmpty() && !ZWFont::fontWithName(name, 10)) {
        ZWLog(QStringLiteral("** font is missing: %@"), name);
        m_missingFontName = name;
    }
}

void VivuTextNode::decodeLineHeight(ZWCoder& coder, const QString& key)
{
    // A non-finite value decodes as 0.
    m_lineHeight = ZWDecodeFiniteDouble(coder, key, 0.0);
}

void VivuTextNode::decodeTextAlignment(ZWCoder& coder, const QString& key)
{
    // Any integer is accepted. Unknown codes align left when laid out.
    m_alignment = coder.decodeInt64(key);
}

void VivuTextNode::encodeWithCoder(ZWCoder& coder) const
{
    QBTGraphicsBaseNode::encodeWithCoder(coder);
    // The base class data is written first, then the table's properties. initWithCoder reads them
    // in the same order.
    encodeProperties(coder, staticClassInfo());
}

bool VivuTextNode::initWithCoder(ZWCoder& coder)
{
    if (!QBTGraphicsBaseNode::initWithCoder(coder))
        return false;
    // A decoded node starts from an empty text and no font: what the archive holds replaces them.
    if (!decodeProperties(coder, staticClassInfo()))
        return false;
    // Bounds are not archived: they are measured again from the decoded text.
    _calcRODFromText();
    return true;
}
