/*
 * Implements the growing text element: a sub-patch holding one text layer, whose text node is
 * styled, measured and sized whenever layout suggests a size. applySuggestedLayoutSize first
 * checks whether anything changed since the last fit: the pixel density, the width, or a content
 * flag that setNeedsLayout raises. If something did change, it applies the text style and system
 * font and derives the base font size, line spacing, kerning and shadow for the format. It then
 * calls _applyFontSizeWithLayoutSize. That method measures the text's lines and acts by fit mode:
 * it grows the height to the text, searches downward for a font that fits the height, or derives
 * the font from the widest line's ratio to the width. It then writes the results into the node.
 * applyLayoutFrame moves the layer's transform to the frame's corner.
 */
#include "QBTExpandingTextClip.h"

#include "PlinthResourceDir.h"
#include "QBTScaledShadow.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWTextAttributes.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTExpandingTextClip, QBTTextClipBase)

const QString QBTExpandingTextClip::kTextLayerName = QStringLiteral("text");

namespace {

// Tested in initWithCoder to tell archives without the system-font setting apart.
const QString kUseSystemFontKey = QStringLiteral("QBT::useSystemFont");
// Measuring boxes are this high: far beyond any screen.
constexpr double kMeasuringHeight = 16000.0;
// The font search measures in a shorter box. Lines that start below it are not counted.
constexpr double kFontSearchMeasuringHeight = 12000.0;
constexpr int kFontSearchTries = 100;
// Each try shrinks the font to 95 %. After 100 tries the size is about 0.6 % of the start
// (0.95^100 ≈ 0.0059).
constexpr double kFontSearchStep = 0.95;

VivuLayerTransformNode* transformOf(const std::shared_ptr<VivuLayer>& layer)
{
    // Null when there is no layer or its transform node is of another class.
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

bool isUsableSize(double size)
{
    // Rejects NaN, infinities, zero and negatives, which the division-based estimates below can
    // produce.
    return std::isfinite(size) && size > 0;
}

} // namespace

QBTExpandingTextClip::QBTExpandingTextClip() = default;
QBTExpandingTextClip::~QBTExpandingTextClip() = default;

void QBTExpandingTextClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTExpandingTextClip;
    // The inspector offers these three choices for the stored values 0, 1 and 2.
    info.addProperty("textFitMode", &T::textFitMode, &T::setTextFitMode)
        .archived("QBT::textFitMode")
        .options({{QStringLiteral("Grow"), 0}, {QStringLiteral("Fit font"), 1}, {QStringLiteral("Scale to width"), 2}})
        .inspectable();
    info.addProperty("truncatesOverflowingLines", &T::truncatesOverflowingLines, &T::setTruncatesOverflowingLines)
        .archived("QBT::truncatesOverflow")
        .inspectable();
    info.addProperty("allowsHTMLContent", &T::allowsHTMLContent, &T::setAllowsHTMLContent)
        .archived("QBT::allowsHTMLContent")
        .inspectable();
}

// --- creation and archive

void QBTExpandingTextClip::_setDefaults()
{
    QBTTextClipBase::_setDefaults();
    // New elements grow with their text.
    setTextFitMode(QBTTextFitModeGrow);
}

void QBTExpandingTextClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTTextClipBase::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTExpandingTextClip::initWithCoder(ZWCoder& coder)
{
    // The base is decoded first, so its text node is available for the font check below.
    if (!QBTTextClipBase::initWithCoder(coder))
        return false;
    // Archives from before the system-font setting drew Helvetica where the platform's font was meant.
    if (!coder.containsValueForKey(kUseSystemFontKey)) {
        const std::shared_ptr<VivuTextNode> node = textNode();
        // A font missing on this machine still names itself.
        const QString fontName = !node                                     ? QString()
                                 : !node->missingOriginalFontName().isEmpty() ? node->missingOriginalFontName()
                                                                             : node->font()->fontName();
        // Any name starting with Helvetica counts, so its variants switch too. Without a node the
        // name is empty and nothing changes.
        if (fontName.startsWith(QLatin1String("Helvetica")))
            setUseSystemFont(true);
    }
    // Fails when table decoding fails or when the coder has recorded any failure along the way.
    return decodeProperties(coder, staticClassInfo()) && !coder.hasFailed();
}

QImage QBTExpandingTextClip::iconForTrackDisplay() const
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_text.png"));
}

// --- layers

void QBTExpandingTextClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // textLayer() answers the patch's first layer, so this layer must be the first one the patch
    // holds.
    auto layer = VivuLayer::create<VivuTextLayer>(kTextLayerName);
    patch->addLayer(layer);
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        // With the anchor at the top-left, the centre point is the layer's top-left corner.
        // applyLayoutFrame later sets it to the frame's corner, so (200, 300) is only a starting
        // position.
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(200, 300));
    }
}

std::shared_ptr<VivuLayer> QBTExpandingTextClip::textLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return nullptr;
    // A patch without layers is logged and gets its text layer made on demand. A const_cast is
    // used because this getter is const.
    if (patch->layers().isEmpty()) {
        ZWLog(QStringLiteral("** %s: no text layer: %@"), ZW_METHOD_NAME, name());
        const_cast<QBTExpandingTextClip*>(this)->didCreateSubpatch();
    }
    return patch->layers().isEmpty() ? nullptr : patch->layers().first();
}

// --- layout

void QBTExpandingTextClip::setNeedsLayout(bool needsLayout)
{
    QBTTextClipBase::setNeedsLayout(needsLayout);
    // Any layout request also marks the content for a refit, which defeats the unchanged check in
    // applySuggestedLayoutSize.
    if (needsLayout)
        setContentNeedsUpdateInLayout(true);
}

void QBTExpandingTextClip::applySuggestedLayoutSize(const QSizeF& suggestedSize, QBTMobileScreenFormat format)
{
    QSizeF size = suggestedSize;
    const double gridUnits = double(QBTMobileScreenFormatHorizontalGridUnits(format));
    // Example: a 1080-pixel-wide format with 12 grid units gives a grid dimension of 90. A format
    // with no grid units gives 0 instead of dividing by zero.
    m_computedGridDim = gridUnits > 0 ? std::round(QBTMobileScreenFormatResolutionInPixels(format).width() / gridUnits)
                                      : 0.0;
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // Two formats of one density (a device upright and turned) differ in width: each gets its own fit.
    const bool unchanged = ppp == m_pxPerPt && !contentNeedsUpdateInLayout() && size.width() == m_lastFittedWidth;
    const std::shared_ptr<VivuTextNode> node = textNode();
    // When nothing changed, the node is left alone and the base gets the suggested size as is.
    if (!unchanged && node) {
        m_pxPerPt = ppp;
        m_lastFittedWidth = size.width();
        setContentNeedsUpdateInLayout(false);
        // Empty text becomes a single space, so the node always has a line to measure.
        if (node->text().isEmpty())
            node->setText(QStringLiteral(" "));

        // The system font is used either for format 0x1000 or when renderUsingSystemFont() says
        // so.
        const bool useSystem = format == QBTMobileScreenFormat(0x1000) || renderUsingSystemFont();
        const QString systemFontName = systemFontNameForScreenFormat(format);
        if (!useCustomTextStyle()) {
            // Without a custom style, the clip's preset style is applied. With a custom style, the
            // system font is swapped in only when the face differs or the current font has traits,
            // and a null result keeps the current font.
            _applyTextStyleToContent(appTextStyleForClipTextStyle(qint64(clipTextStyle())), systemFontName, m_pxPerPt);
        } else if (useSystem) {
            const ZWFontPtr current = node->font();
            if (current->fontName() != systemFontName || current->traitMask() != 0) {
                const ZWFontPtr font = QBTSystemFontWithTraitsOf(*current, systemFontName, ZW_METHOD_NAME);
                if (font)
                    node->setFont(font);
            }
        }

        // Example: an override of 2 grid units at a grid dimension of 90 gives 180 px. Without an
        // override, 17 pt at 3 px per point gives 51 px.
        m_computedBaseFontSize = overrideFontSizeInGridUnits() != 0
                                     ? overrideFontSizeInGridUnits() * m_computedGridDim
                                     : fontSizeInPointsForScreenFormat(format) * m_pxPerPt;
        m_computedLineSpacing = lineSpacingInPointsForScreenFormat(format) * m_pxPerPt;
        m_computedActualLineH = 0;
        m_computedKerning = kerningInPointsForScreenFormat(format);
        node->setTextShadow(
            QBTScaledShadowForClipShadowType(textShadowType(), textShadow().get(), true, m_pxPerPt).toShadow());

        double newHeight = size.height();
        _applyFontSizeWithLayoutSize(size, &newHeight, &m_computedActualLineH);
        // A non-finite height is ignored. Otherwise the content height is stored in points with
        // the width kept, so 240 px at 3 px per point becomes 80 pt.
        if (newHeight != size.height() && std::isfinite(newHeight)) {
            size.setHeight(newHeight);
            if (m_pxPerPt > 0)
                setContentSizeInPoints(QSizeF(contentSizeInPoints().width(), newHeight / m_pxPerPt));
        }
    }
    // The base gets the possibly grown height.
    QBTTextClipBase::applySuggestedLayoutSize(size, format);
}

void QBTExpandingTextClip::_applyFontSizeWithLayoutSize(const QSizeF& size, double* newLayoutHeight,
                                                        double* actualLineHeight)
{
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    const double width = size.width();
    const double height = size.height();
    double fontSize = m_computedBaseFontSize;
    // Line spacing is rounded to whole pixels and kerning to hundredths. These rounded values are
    // what get compared with the node's below, so sub-pixel differences do not rewrite the node.
    const double lineSpacing = std::round(m_computedLineSpacing);
    const double kerning = std::round(m_computedKerning * 100.0) / 100.0;
    double newHeight = height;
    // A null override means the node's own text is measured. An empty measured text returns before
    // the out-values are written, so the caller keeps its suggested height and a line height of 0.
    const QString measured = overrideTextForLayout().isNull() ? node->text() : overrideTextForLayout();
    if (measured.isEmpty())
        return;

    QVariantMap attributes = node->cocoaTextAttributes();
    const QString fontName = node->font()->fontName();
    // Falls back to the system font at the same size when the node's font name cannot be found.
    const auto fontAt = [&fontName](double points) {
        const ZWFontPtr font = ZWFont::fontWithName(fontName, points);
        return font ? font : ZWFont::systemFontOfSize(points);
    };
    attributes.insert(kZWFontAttributeName, ZWVariant(fontAt(fontSize)));
    QVariantMap paragraph = attributes.value(kZWParagraphStyleAttributeName).toMap();
    paragraph.insert(kZWParagraphStyleLineSpacingKey, lineSpacing);
    attributes.insert(kZWParagraphStyleAttributeName, paragraph);
    attributes.insert(kZWKernAttributeName, kerning);

    QList<QRectF> lines;
    const double measuredHeight = _computeLayoutHeightForText(measured, attributes, QSizeF(width, kMeasuringHeight),
                                                              &lines);
    double maxLineWidth = 0, maxLineHeight = 0, totalLineWidth = 0;
    for (const QRectF& line : lines) {
        maxLineWidth = std::max(maxLineWidth, line.width());
        maxLineHeight = std::max(maxLineHeight, line.height());
        totalLineWidth += line.width();
    }
    // Counts the lines measured in the 16000-pixel box, before any fit changes the font.
    m_computedNumLines = double(lines.size());

    bool precompute = false;
    if (m_textFitMode == QBTTextFitModeFitFont && !lines.isEmpty()) {
        // Example: height 200, width 300, 3 lines, spacing 10: available (200 − 20) × 300 = 54000.
        // Lines totalling 600 px wide at a maximum height of 40 use 600 × 30 = 18000. A base of 20
        // then starts the search at 20 × 3 / 0.95 ≈ 63.2.
        const double availableArea = (height - lineSpacing * double(lines.size() - 1)) * width;
        const double usedArea = totalLineWidth * (maxLineHeight - lineSpacing);
        // A text of blanks has no area to scale by: it keeps the base size.
        const double estimate = m_computedBaseFontSize * (availableArea / usedArea) * (1.0 / kFontSearchStep);
        fontSize = usedArea > 0 && isUsableSize(estimate) ? estimate : m_computedBaseFontSize;
        // Stops at the first size whose measured height fits. If no try fits, the size after the
        // last shrink is kept without being measured. This mode keeps the suggested height.
        for (int i = 0; i < kFontSearchTries; ++i) {
            attributes.insert(kZWFontAttributeName, ZWVariant(fontAt(fontSize)));
            if (_computeLayoutHeightForText(measured, attributes, QSizeF(width, kFontSearchMeasuringHeight), nullptr) <=
                height)
                break;
            fontSize *= kFontSearchStep;
        }
    } else if (m_textFitMode == QBTTextFitModeScaleToWidth) {
        // Example: "a\nb" counts 2 lines. Text without a newline counts 1.
        const qint64 lineCount = measured.contains(QLatin1Char('\n')) ? countFixedLineBreaksInText(measured) + 1 : 1;
        double maxRatio = 0;
        for (const QRectF& line : lines)
            if (line.height() > 0)
                maxRatio = std::max(maxRatio, line.width() / line.height());
        // Example: a widest ratio of 10 (a 400 × 40 line) at width 300 gives lineH = 300 / 10 ×
        // 0.99 = 29.7 and a font size of floor(22.275) = 22. For two lines the height is 2 × 1.1 ×
        // 29.7 = 65.34.
        const double lineH = maxRatio > 0 ? width / maxRatio * 0.99 : 0.0;
        // Lines without width give no ratio: the base size stays, with the measured line height.
        if (isUsableSize(lineH)) {
            fontSize = std::floor(lineH * 0.75);
            maxLineHeight = lineH;
        }
        if (!useFixedLayoutHeight())
            newHeight = double(lineCount) * 1.1 * maxLineHeight;
        precompute = true;
    } else {
        // Grow mode: the height becomes the sum of the rounded-up line heights, unless the layout
        // height is fixed.
        if (!useFixedLayoutHeight())
            newHeight = measuredHeight;
        precompute = true;
    }
    if (!isUsableSize(fontSize))
        fontSize = m_computedBaseFontSize;

    // Without a custom colour, the slot's or app's colour is applied, and a change forces a
    // precompute.
    if (!useCustomColor()) {
        const ZWColor color = _slotOrAppTextColor();
        if (!(node->storedTextColor() == color)) {
            node->setTextColor(color);
            precompute = true;
        }
    }

    // The node is rewritten only when a value changed or a precompute is due. Fit-font mode with
    // no colour change clears the precomputed layout instead.
    if (node->font()->pointSize() != fontSize || node->lineSpacing() != lineSpacing || node->kerning() != kerning ||
        precompute) {
        node->setFont(fontAt(fontSize));
        node->setLineSpacing(lineSpacing);
        node->setKerning(kerning);
        if (precompute)
            node->precomputeLayoutWithSize(QSizeF(width, newHeight));
        else
            node->clearPrecomputedLayout();
        if (layer)
            layer->ownedNodeWasModified(node);
    }
    // Both out-values are optional.
    if (newLayoutHeight)
        *newLayoutHeight = newHeight;
    if (actualLineHeight)
        *actualLineHeight = maxLineHeight;
}

double QBTExpandingTextClip::_computeLayoutHeightForText(const QString& text, const QVariantMap& attributes,
                                                         const QSizeF& layoutSize, QList<QRectF>* lineRects) const
{
    if (lineRects)
        lineRects->clear();
    if (text.isEmpty())
        return 0;
    // When m_measurer is set it replaces the node's measuring. It gets the full layout size, while
    // the default measuring takes only the width.
    const QList<QRectF> lines = m_measurer ? m_measurer(text, attributes, layoutSize)
                                           : VivuTextNode::measureLinesOfText(text, attributes, layoutSize.width());
    // Only a capacity guess from the text length.
    if (lineRects)
        lineRects->reserve(text.size() / 40 + 20);
    double total = 0;
    for (const QRectF& line : lines) {
        // Lines below the measuring box are not laid out.
        if (line.top() >= layoutSize.height())
            break;
        if (lineRects)
            lineRects->append(QRectF(line.x(), line.y(), std::ceil(line.width()), line.height()));
        // Each height is rounded up, so three lines of 16.2 total 51, not 48.6.
        total += std::ceil(line.height());
    }
    return total;
}

qint64 QBTExpandingTextClip::countFixedLineBreaksInText(const QString& text)
{
    // Counts only '\n', so a text ending in a newline counts a break there too.
    return text.count(QLatin1Char('\n'));
}

void QBTExpandingTextClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuLayer> layer = textLayer();
    VivuLayerTransformNode* transform = transformOf(layer);
    // The transform is changed, and the layer told, only when the frame's corner moved.
    if (transform && transform->centerPoint() != frame.topLeft()) {
        transform->setCenterPoint(frame.topLeft());
        layer->ownedNodeWasModified(layer->transformNode());
    }
    QBTTextClipBase::applyLayoutFrame(frame);
}
