/*
 * Tests the editable text element: a fixture places one on a 400×300 stage whose root style has a
 * red first colour and a fresh text style descriptor. Each test then drives layout, archiving or
 * rendering and checks the resulting layers, nodes, shapes, draw counts or pixels. Layout goes
 * through applySuggestedLayoutSize and then applyLayoutFrame, the order the layOut helper fixes.
 * Small helpers read back the sub-patch layer names, a layer's transform node and the first shape
 * of the content layer. Archive checks use the in-memory coder, a stored reference file and a
 * fixture file holding bad values.
 */
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "QBTEditableTextClipBase.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// SetUp prepares fonts, the registered test types and the root style before any test places a
// field; later tests rely on the red first colour being used as the text colour.
class EditableTextClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        // Red text colour: the underline stroke and the sampled text pixel further down are both
        // checked against it.
        stage.graph->root->colors[0] = ZWColor::colorWithRGBA(1, 0, 0, 1);
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
    }

    // The stage is 400×300; renders below cover its whole area, so the transparent pixel at (10,
    // 10) lies outside the field.
    ElementStage stage{QSizeF(400, 300)};

    // Every placed field starts at (20, 20) with size 160×40, the same frame most tests then lay
    // out again.
    QBTEditableTextClipBasePtr placedField(const QString& name = QStringLiteral("Name field"))
    {
        return stage.place<QBTEditableTextClipBase>(name, QRectF(20, 20, 160, 40));
    }
    // The suggested size goes in before the frame is applied, the same order the layout tests
    // follow when they call the two steps by hand.
    static void layOut(QBTEditableTextClipBase& field, const QRectF& frame)
    {
        field.applySuggestedLayoutSize(frame.size(), kOnePixelPerPoint);
        field.applyLayoutFrame(frame);
    }
};

// Names come in sub-patch order, so comparing lists also checks the order of the text, placeholder
// and shape layers.
QStringList layerNames(const QBTClipBaseElement& element)
{
    QStringList names;
    for (const VivuLayerPtr& layer : element.subpatch()->layers())
        names.append(layer->name());
    return names;
}

// Yields null when the layer's transform node is of another type.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
}

// The box or underline is the first shape of the content layer; QList::value(0) gives a null
// pointer when the shapes node holds none.
ZWStyledRectPtr boxShape(const QBTEditableTextClipBase& field)
{
    return std::dynamic_pointer_cast<ZWStyledRect>(field._contentLayer()->shapesNode()->shapes().value(0));
}

} // namespace

// Checks a new field's defaults, its empty but non-null placeholder, and the rebuild of a
// sub-patch that has lost all its layers.
TEST_F(EditableTextClip, ANewElementHasABoxAnEmptyPlaceholderAndThreeLayers)
{
    const auto field = placedField();
    EXPECT_TRUE(field->drawsBackground());
    EXPECT_FALSE(field->autoCorrectionDisabled());
    EXPECT_EQ(field->placeholderText(), QStringLiteral(""));
    EXPECT_FALSE(field->placeholderText().isNull());
    EXPECT_EQ(field->baseFontSizeInPoints(), 8.0);
    EXPECT_FALSE(field->useCustomTextStyle());
    EXPECT_EQ(field->clipColorType(), quint64(QBTClipColorTypeBaseText));
    EXPECT_TRUE(field->hasDefaultTouchInteractions());
    EXPECT_EQ(field->dataCollectionTypeId(), QStringLiteral("text"));
    EXPECT_EQ(layerNames(*field), (QStringList{"text", "placeholder", "shape"}));
    EXPECT_EQ(field->textLayer()->name(), QStringLiteral("text"));
    EXPECT_EQ(field->placeholderNode()->text(), QStringLiteral(""));

    // Setting a null string leaves the getter at the empty value rather than null.
    field->setPlaceholderText(QString());
    EXPECT_EQ(field->placeholderText(), QStringLiteral(""));
    field->setPlaceholderText(QStringLiteral("Your name"));
    EXPECT_EQ(field->placeholderNode()->text(), QStringLiteral("Your name"));

    // A design-time data-sheet value shows as the placeholder.
    EXPECT_TRUE(field->takeContentsFromDataLinkageValue(QStringLiteral("Ada"), QString()));
    EXPECT_EQ(field->placeholderNode()->text(), QStringLiteral("Ada"));
    // While the data value shows as placeholder, the typed text becomes a single space.
    EXPECT_EQ(field->textNode()->text(), QStringLiteral(" "));

    // An emptied sub-patch is filled again when the text layer is asked for.
    for (const VivuLayerPtr& layer : field->subpatch()->layers())
        field->subpatch()->removeLayer(layer);
    // Capture starts before textLayer so the one warning it logs while rebuilding is counted.
    ZWLogCapture log;
    // textLayer restores all three layers in their usual order, not only the text layer.
    EXPECT_TRUE(field->textLayer());
    EXPECT_EQ(log.count(QStringLiteral("no text layer")), 1);
    EXPECT_EQ(layerNames(*field), (QStringList{"text", "placeholder", "shape"}));
}

// Round-trips a field through the in-memory coder, then removes keys or a layer to see how missing
// data is read.
TEST_F(EditableTextClip, DecodesOlderLayerSetsAndMissingFlags)
{
    const auto source = placedField();
    source->setDrawsBackground(false);
    source->setPlaceholderText(QStringLiteral("Email"));
    source->setSavesContentToDataSlot(true);
    source->textNode()->setText(QStringLiteral("typed"));
    // The archive is a key map, so single keys can be removed below to build archives that lack
    // them.
    const QVariantMap archive = PlinthMemoryCoder::archive(source);
    EXPECT_FALSE(archive.value(QStringLiteral("QBT::drawsBackground")).toBool());

    const auto decode = [](const QVariantMap& map) {
        return std::dynamic_pointer_cast<QBTEditableTextClipBase>(PlinthMemoryCoder::unarchive(map));
    };
    const auto plain = decode(archive);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->drawsBackground());
    EXPECT_TRUE(plain->savesContentToDataSlot());
    EXPECT_EQ(plain->placeholderText(), QStringLiteral("Email"));
    EXPECT_EQ(plain->textNode()->text(), QStringLiteral("typed"));

    // Without the key the flag reads back as true, the value of a new field.
    QVariantMap noFlag = archive;
    noFlag.remove(QStringLiteral("QBT::drawsBackground"));
    EXPECT_TRUE(decode(noFlag)->drawsBackground());

    // A missing placeholder key reads as empty text, not null.
    QVariantMap noPlaceholderText = archive;
    noPlaceholderText.remove(QStringLiteral("QBT::placeholderText"));
    EXPECT_EQ(decode(noPlaceholderText)->placeholderText(), QStringLiteral(""));

    // An older layer set without a placeholder: fresh layers, the old text dropped.
    source->subpatch()->removeLayer(source->placeholderLayer());
    ASSERT_EQ(layerNames(*source), (QStringList{"text", "shape"}));
    // The layers are rebuilt: the text resets to a single space, while the placeholder text comes
    // from the archived property rather than the missing layer.
    const auto older = decode(PlinthMemoryCoder::archive(source));
    ASSERT_TRUE(older);
    EXPECT_EQ(layerNames(*older), (QStringList{"text", "placeholder", "shape"}));
    EXPECT_EQ(older->textNode()->text(), QStringLiteral(" "));
    EXPECT_EQ(older->placeholderNode()->text(), QStringLiteral("Email"));
}

// The UI-framework style hides the background from the getter but keeps the stored flag, and lays
// out an underline instead of a box.
TEST_F(EditableTextClip, TheUIFrameworkStyleDrawsAnUnderlineInTheTextColour)
{
    const auto field = placedField();
    field->setUsesReactUIFrameworkStyle(true);
    EXPECT_FALSE(field->drawsBackground());
    // The stored flag stays true, and the archive writes that stored value.
    EXPECT_TRUE(field->storedDrawsBackground());
    EXPECT_TRUE(PlinthMemoryCoder::archive(field).value(QStringLiteral("QBT::drawsBackground")).toBool());
    // A copy stores what the getter answers.
    const auto copy = std::dynamic_pointer_cast<QBTEditableTextClipBase>(field->copyObject());
    // copyObject copies the getter's false answer, so the copy's stored flag is false.
    EXPECT_FALSE(copy->storedDrawsBackground());

    const QRectF frame(20, 30, 160, 40);
    layOut(*field, frame);
    const ZWStyledRectPtr line = boxShape(*field);
    ASSERT_TRUE(line);
    const KMRect rect = line->kmRect();
    // The underline is 160 wide at x 20, matching the frame, and 0.1 high at y 0.
    EXPECT_EQ(QRectF(rect.x, rect.y, rect.w, rect.h), QRectF(20, 0, 160, 0.1));
    EXPECT_EQ(line->strokeWidth(), 1.7);
    EXPECT_EQ(line->strokeStyle(), quint64(ZWStyledShape::StrokeSolid));
    EXPECT_EQ(line->strokeColor(), ZWColor::colorWithRGBA(1, 0, 0, 1)); // the text's colour
    EXPECT_EQ(line->fillStyle(), quint64(ZWStyledShape::FillNone));
    // Centre x is 20 + 160 / 2 = 100; y is 30 + 40 = 70, the frame's bottom edge.
    EXPECT_EQ(transformOf(field->_contentLayer())->centerPoint(), QPointF(100, 70)); // the bottom edge
    EXPECT_EQ(field->layoutFrame(), frame);

    // The box again without the style; without a background neither fill nor stroke.
    field->setUsesReactUIFrameworkStyle(false);
    layOut(*field, frame);
    EXPECT_EQ(boxShape(*field)->fillStyle(), quint64(ZWStyledShape::FillColor));
    // Back to a box centred in the frame: y is 30 + 40 / 2 = 50.
    EXPECT_EQ(transformOf(field->_contentLayer())->centerPoint(), QPointF(100, 50));
    field->setDrawsBackground(false);
    layOut(*field, frame);
    EXPECT_EQ(boxShape(*field)->fillStyle(), quint64(ZWStyledShape::FillNone));
    EXPECT_EQ(boxShape(*field)->strokeStyle(), quint64(ZWStyledShape::StrokeNone));
}

// Uses screen format 5, whose pixels per point scale both font sizes and the text inset.
TEST_F(EditableTextClip, LayoutColoursSizesAndPlacesTextAndPlaceholder)
{
    stage.graph->root->colors[0] = ZWColor::black();
    const auto field = placedField();
    field->textNode()->setText(QStringLiteral("Ada"));
    field->applySuggestedLayoutSize(QSizeF(160, 40), 5);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(5);
    EXPECT_EQ(field->textNode()->textColor(), ZWColor::black());
    // The placeholder colour carries alpha 0.5.
    EXPECT_DOUBLE_EQ(field->placeholderNode()->textColor().rgba_sRGB()[3], 0.5);
    EXPECT_DOUBLE_EQ(field->textNode()->font()->pointSize(), 8 * ppp);
    EXPECT_EQ(field->placeholderNode()->font()->pointSize(), field->textNode()->font()->pointSize());
    field->applyLayoutFrame(QRectF(20, 20, 160, 40));
    // Text and placeholder sit 2 points in from the left, rounded to whole pixels, with a centre y
    // equal to the frame's y of 20.
    EXPECT_EQ(transformOf(field->textLayer())->centerPoint(), QPointF(20 + std::round(2 * ppp), 20));
    EXPECT_EQ(transformOf(field->placeholderLayer())->centerPoint(), QPointF(20 + std::round(2 * ppp), 20));

    // An empty text keeps the size of the previous layout.
    field->textNode()->setText(QString());
    // With empty text, neither the new 20-point size nor the custom style changes the font: it
    // stays at 8 × ppp.
    field->setBaseFontSizeInPoints(20);
    field->setUseCustomTextStyle(true);
    field->applySuggestedLayoutSize(QSizeF(160, 40), 5);
    EXPECT_DOUBLE_EQ(field->textNode()->font()->pointSize(), 8 * ppp);
    // The layout text counts as the text.
    field->setOverrideTextForLayout(QStringLiteral("longest"));
    // With override text set, the layout sizes for it and the 20-point custom size applies.
    field->applySuggestedLayoutSize(QSizeF(160, 40), 5);
    EXPECT_DOUBLE_EQ(field->textNode()->font()->pointSize(), 20 * ppp);
}

// Laying out twice with the same frame and colour must leave the draw and tile-render counts
// unchanged; a colour change redraws.
TEST_F(EditableTextClip, AnUnchangedLayoutPassRendersNeitherTextNorPlaceholder)
{
    const auto field = placedField();
    field->textNode()->setText(QStringLiteral("Ada"));
    field->setPlaceholderText(QStringLiteral("Name"));
    const QRectF frame(20, 20, 160, 40);
    // Snapshot of text draws, placeholder draws and content tiles rendered, read after each full
    // render.
    const auto counts = [&] {
        return QList<qint64>{field->textNode()->textDrawCount(), field->placeholderNode()->textDrawCount(),
                             field->_contentLayer()->shapesNode()->tileRenderCount()};
    };
    layOut(*field, frame);
    ASSERT_TRUE(renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300)));
    const QList<qint64> first = counts();
    layOut(*field, frame);
    ASSERT_TRUE(renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300)));
    EXPECT_EQ(counts(), first);
    // A new colour does draw again.
    stage.graph->root->colors[0] = ZWColor::colorWithRGBA(0, 0, 1, 1);
    layOut(*field, frame);
    ASSERT_TRUE(renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300)));
    // Only the text and placeholder must redraw; the box's tile count is not checked after the
    // colour change.
    EXPECT_GT(counts()[0], first[0]);
    EXPECT_GT(counts()[1], first[1]);
}

// Renders a 30-point full block and samples the border, the box fill, the text ink and a pixel
// outside the field.
TEST_F(EditableTextClip, DrawsItsBoxBorderAndText)
{
    const auto field = placedField();
    field->setUseCustomTextStyle(true);
    field->setBaseFontSizeInPoints(30);
    field->textNode()->setText(QString(QChar(0x2588))); // a full block: ink over its whole box
    // Whole pixels inside the 1.7-pixel border: it runs from 19.5 to 21.2 on the left edge.
    const QRectF frame(20.35, 20.35, 160, 40);
    layOut(*field, frame);
    const auto buffer = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300));
    ASSERT_TRUE(buffer);
    const QRectF text = transformOf(field->textLayer())->regionOfDefinition();
    // Keeps the text sample inside the frame, away from the border and the outside.
    ASSERT_TRUE(frame.contains(text.center()));
    expectPixelSamples(*buffer, {
                                    {"border", QPoint(20, 40), opaqueGrey(0.2)},
                                    {"box", QPoint(150, 40), opaqueGrey(1.0)},
                                    {"text", text.center().toPoint(), 0xffff0000},
                                    {"outside", QPoint(10, 10), 0x00000000},
                                });
}

// An unplaced field with several archived options changed; the check returns an empty string when
// the archive matches the stored reference file.
TEST_F(EditableTextClip, TheArchiveFormatIsPinned)
{
    const auto field = VivuLayer::create<QBTEditableTextClipBase>(QStringLiteral("Email"));
    field->setPlaceholderText(QStringLiteral("you@example.com"));
    field->setKerningInPoints(0.5);
    field->setOverrideFontSizeInGridUnits(2);
    field->setUsesReactUIFrameworkStyle(true);
    field->setSavesContentToDataSlot(true);
    field->setTextShadowType(4096);
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/editable-text-clip"), field), QString());
}

// Reads a fixture holding non-finite or wrongly typed values and checks that each falls back to a
// default and the field still lays out.
TEST_F(EditableTextClip, HostileArchivesDecodeToFiniteValues)
{
    QFile file(PlinthFixturePath(QStringLiteral("hostile/element_archive/editable-text-hostile-values.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZWLogCapture log;
    ZWError error;
    // Decoding is limited to the editable text class; if it fails, the error text is printed.
    const auto field = std::dynamic_pointer_cast<QBTEditableTextClipBase>(ZWKeyedUnarchiver::unarchiveObjectWithData(
        file.readAll(), &QBTEditableTextClipBase::staticClassInfo(), &error));
    ASSERT_TRUE(field) << error.description.toStdString();
    // Non-finite sizes fall back: 8 for the base size and 0 for the override, the line spacing and
    // the kerning.
    EXPECT_EQ(field->baseFontSizeInPoints(), 8.0);
    EXPECT_EQ(field->overrideFontSizeInGridUnits(), 0.0);
    EXPECT_EQ(field->lineSpacingInPoints(), 0.0);
    EXPECT_EQ(field->kerningInPoints(), 0.0);
    EXPECT_TRUE(field->storedDrawsBackground()); // the wrong kind keeps a new element's value
    EXPECT_EQ(field->placeholderText(), QStringLiteral("you@example.com"));
    EXPECT_EQ(log.count(QStringLiteral("is not a finite number")), 3); // the font size, override and line spacing
    // The field is placed in the stage before layout; the font size that layout computes from the
    // fallback values must be finite.
    stage.container->addElement(field);
    layOut(*field, QRectF(0, 0, 100, 30));
    EXPECT_TRUE(std::isfinite(field->textNode()->font()->pointSize()));
}
