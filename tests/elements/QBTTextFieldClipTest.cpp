/*
 * Tests the two editable text kinds, text field and text area: their type names, shared defaults
 * and published actions, where the field puts its placeholder for each text alignment, a drawn
 * right-aligned placeholder, type and focus through archives and copies, and reading what an early
 * text field archived. The fixture gives the app root a red first colour and a body text style,
 * and layOut always applies the suggested size before the frame, using a screen format code with
 * no physical size so that a point is a pixel. The placement checks read each layer's transform
 * node centre point and compare it with the placeholder's measured box.
 */
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTTextAreaClip.h"
#include "QBTTextFieldClip.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "ZWCoder.h"

#include <gtest/gtest.h>

namespace {

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// The root's first colour is red; the drawing test expects its placeholder pixel to be that red at
// half alpha over white.
class TextInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        stage.graph->root->colors[0] = ZWColor::colorWithRGBA(1, 0, 0, 1);
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
    }

    ElementStage stage{QSizeF(400, 300)};

    // The suggested size must be applied before the frame, as in every test here; with format 999
    // a 200-point width is 200 pixels.
    static void layOut(QBTEditableTextClipBase& field, const QRectF& frame)
    {
        field.applySuggestedLayoutSize(frame.size(), kOnePixelPerPoint);
        field.applyLayoutFrame(frame);
    }
};

// The layer's transform node must be a VivuLayerTransformNode; the returned centre point is
// compared with the expected top-left corner of the layer.
QPointF centreOf(const VivuLayerPtr& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get())->centerPoint();
}

// One line per action: identifier, name, description, whether it takes an argument and the
// argument data type, separated by "|"; the boolean prints as 0 or 1.
QStringList describe(const QList<std::shared_ptr<QBTCustomInteractEventAction>>& actions)
{
    QStringList lines;
    for (const auto& a : actions)
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(a->identifier(), a->name(), a->displayDescription())
                     .arg(a->takesArgument())
                     .arg(a->argumentDataType());
    return lines;
}

} // namespace

TEST_F(TextInputs, KindsNamesDefaultsAndPublishedActions)
{
    const auto field = stage.place<QBTTextFieldClip>(QStringLiteral("Name"), QRectF(20, 20, 160, 30));
    const auto area = stage.place<QBTTextAreaClip>(QStringLiteral("Notes"), QRectF(20, 60, 160, 90));
    EXPECT_EQ(field->displayableTypeString(), QStringLiteral("Text Field"));
    EXPECT_EQ(area->displayableTypeString(), QStringLiteral("Text Area"));
    // Both kinds are checked through the editable base class, so these defaults (8 points, a drawn
    // background, empty placeholder) belong to the base.
    for (const QBTEditableTextClipBase* input : {static_cast<QBTEditableTextClipBase*>(field.get()),
                                                 static_cast<QBTEditableTextClipBase*>(area.get())}) {
        EXPECT_EQ(input->baseFontSizeInPoints(), 8.0);
        EXPECT_TRUE(input->drawsBackground());
        EXPECT_EQ(input->placeholderText(), QStringLiteral(""));
    }
    EXPECT_EQ(field->textFieldType(), 0);
    EXPECT_FALSE(field->takesFocusWhenEnterScreen());

    EXPECT_EQ(describe(field->publishedCustomInteractEventActions()),
              QStringList({"clearText|Clear text|Remove all text from the text field.|0|0"}));
    EXPECT_EQ(describe(area->publishedCustomInteractEventActions()),
              QStringList({"clearText|Clear text|Remove all text from the editable text area.|0|0",
                           "saveToDataSlot|Save to data slot|Store text to a data slot with a name specified in the "
                           "value field below.|1|0"}));
    // Every action the area publishes must point back to the area as its owner.
    for (const auto& action : area->publishedCustomInteractEventActions())
        EXPECT_EQ(action->owner(), area);
}

// Where the placeholder layer's top left goes, from the placeholder's measured box: centred vertically,
// 0.3 × its height in from the left or (right-aligned text) the right edge, or centred.
TEST_F(TextInputs, TheFieldPlacesItsPlaceholderByTheTextAlignment)
{
    const QRectF frame(20, 30, 200, 40);
    struct Case {
        const char* name;
        qint64 alignment;
        std::function<double(double w, double h)> x;
    };
    // Left and justified text place the placeholder the same way; for a box 60 wide and 10 high,
    // left gives x = 20 + 3 = 23, right gives 220 − 60 − 3 = 157 and centred gives 120 − 30 = 90.
    const Case cases[] = {
        {"left", 0, [&](double, double h) { return frame.x() + 0.3 * h; }},
        {"right", 1, [&](double w, double h) { return frame.right() - w - 0.3 * h; }},
        {"centred", 2, [&](double w, double) { return frame.center().x() - w / 2; }},
        {"justified", 3, [&](double, double h) { return frame.x() + 0.3 * h; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = stage.place<QBTTextFieldClip>(QStringLiteral("Name"), frame);
        field->setPlaceholderText(QStringLiteral("Your name"));
        field->textNode()->setTextAlignment(c.alignment);
        layOut(*field, frame);
        const QRectF box = field->placeholderNode()->regionOfDefinition();
        // These checks ensure the placeholder was actually measured, so a zero-sized box cannot
        // satisfy the formulas by accident.
        ASSERT_GT(box.width(), 20.0);
        ASSERT_GT(box.height(), 4.0);
        const QPointF at = centreOf(field->placeholderLayer());
        EXPECT_NEAR(at.x(), c.x(box.width(), box.height()), 1e-9);
        EXPECT_NEAR(at.y(), frame.y() + frame.height() / 2 - box.height() / 2, 1e-9);
        // The typed text stays where the base puts it.
        EXPECT_EQ(centreOf(field->textLayer()), QPointF(frame.x() + 2, frame.y()));
    }

    // Without placeholder text the base's placement stays.
    const auto empty = stage.place<QBTTextFieldClip>(QStringLiteral("Empty"), frame);
    empty->textNode()->setTextAlignment(1);
    layOut(*empty, frame);
    EXPECT_EQ(centreOf(empty->placeholderLayer()), QPointF(frame.x() + 2, frame.y()));
    // The text area keeps the base's placement.
    const auto area = stage.place<QBTTextAreaClip>(QStringLiteral("Notes"), frame);
    area->setPlaceholderText(QStringLiteral("Your notes"));
    layOut(*area, frame);
    EXPECT_EQ(centreOf(area->placeholderLayer()), QPointF(frame.x() + 2, frame.y()));
}

// Drawn: a right-aligned field's placeholder (a full block, so ink covers its box) shows in the placeholder
// colour, red at half alpha over the white box, at the right end of the field, and the left end stays
// white.
TEST_F(TextInputs, ARightAlignedPlaceholderIsDrawnAtTheRightEnd)
{
    // The field uses its own 20-point style, so the placeholder's box comes from that size rather
    // than from the app's body style.
    const QRectF frame(20, 20, 200, 40);
    const auto field = stage.place<QBTTextFieldClip>(QStringLiteral("Name"), frame);
    field->setUseCustomTextStyle(true);
    field->setBaseFontSizeInPoints(20);
    field->setPlaceholderText(QString(QChar(0x2588)));
    field->textNode()->setTextAlignment(1);
    layOut(*field, frame);
    const QRectF box = field->placeholderNode()->regionOfDefinition();
    const auto buffer = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300));
    ASSERT_TRUE(buffer);
    // The block's middle, in canvas pixels: 0.3 × its height from the right edge, centred vertically.
    const QPoint ink(qRound(frame.right() - 0.3 * box.height() - box.width() / 2), qRound(frame.center().y()));
    expectPixelSamples(*buffer, {
                                    {"placeholder", ink, 0xffff7f7f},
                                    {"box left of it", QPoint(30, 40), opaqueGrey(1.0)},
                                });
}

TEST_F(TextInputs, TheFieldKeepsTypeAndFocusThroughArchivesAndCopies)
{
    const auto field = stage.place<QBTTextFieldClip>(QStringLiteral("Email"), QRectF(20, 20, 160, 30));
    field->setTextFieldType(QBTTextFieldTypeEmail);
    field->setTakesFocusWhenEnterScreen(true);
    field->setPlaceholderText(QStringLiteral("you@example.com"));

    const auto read = PlinthRoundTrip<QBTTextFieldClip>(field);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->textFieldType(), QBTTextFieldTypeEmail);
    EXPECT_TRUE(read->takesFocusWhenEnterScreen());
    EXPECT_EQ(read->placeholderText(), QStringLiteral("you@example.com"));

    const auto copy = std::dynamic_pointer_cast<QBTTextFieldClip>(field->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->textFieldType(), QBTTextFieldTypeEmail);
    EXPECT_TRUE(copy->takesFocusWhenEnterScreen());

    // A fresh element that is not placed on a stage keeps the golden archive free of layout state.
    const auto pinned = VivuLayer::create<QBTTextFieldClip>(QStringLiteral("Email"));
    pinned->setTextFieldType(QBTTextFieldTypeEmail);
    pinned->setTakesFocusWhenEnterScreen(true);
    pinned->setPlaceholderText(QStringLiteral("you@example.com"));
    // An empty string from the golden check means the archive matches the stored one.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/text-field-clip"), pinned).toStdString(), "");
    const auto area = VivuLayer::create<QBTTextAreaClip>(QStringLiteral("Notes"));
    area->setPlaceholderText(QStringLiteral("Anything else?"));
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/text-area-clip"), area).toStdString(), "");
}

// What the first text field wrote (the base element's keys only) reads as a plain field with the
// editable text's layers and defaults.
TEST_F(TextInputs, AnArchiveOfTheFirstTextFieldReads)
{
    // A plain base element writes only the base keys; it is read back under the text field's class
    // name, like an archive from the first text field.
    const auto old = stage.place<QBTClipBaseElement>(QStringLiteral("Password"), QRectF(10, 10, 100, 30));
    ASSERT_TRUE(old->subpatch());
    const auto field = PlinthReadArchiveWrittenAs<QBTTextFieldClip>(
        QStringLiteral("QBTTextFieldClip"), [&](ZWCoder& coder) { old->encodeWithCoder(coder); });
    ASSERT_TRUE(field);
    EXPECT_EQ(field->name(), QStringLiteral("Password"));
    EXPECT_EQ(field->textFieldType(), QBTTextFieldTypePlain);
    EXPECT_FALSE(field->takesFocusWhenEnterScreen());
    EXPECT_EQ(field->baseFontSizeInPoints(), 8.0);
    // Reading must still build the placeholder layer and text node, even though the archive has no
    // keys for them.
    ASSERT_TRUE(field->placeholderLayer());
    ASSERT_TRUE(field->textNode());
    // The read field can then be laid out like one made new; the test passes if this completes.
    layOut(*field, QRectF(10, 10, 100, 30));
}
