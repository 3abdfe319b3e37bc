/*
 * Tests the button element by placing buttons into a fake container on a fake screen and checking
 * its defaults, its per-style layer building, archiving and decoding, layout geometry, focus
 * editing and rendered pixels. A test plugin registry supplies the icon templates the button looks
 * up by name; SetUp installs it as the shared registry and gives it the default template, so
 * placed buttons find their arrow icon, and TearDown removes it again. Small helpers read layer
 * names, transform nodes and icon shapes back out of a button so each test can compare them with
 * expected lists and numbers.
 */
#include "ClipElementTestDoubles.h"
#include "KMPixelBuffer.h"
#include "ZWKMPixelBuffer.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "QBTButtonClip.h"
#include "QBTColorUtils.h"
#include "QBTIconTemplateProviding.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "TransformTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderRequest.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// An icon template of one filled rectangle.
class TestIconTemplate : public ZWObject, public QBTIconTemplateProviding {
    // Only the base-platform shapes and the plugin name are used here; the registry below hands
    // these objects out as icon template plugins.
    ZW_OBJECT(TestIconTemplate, ZWObject)
public:
    // Matched by TestPluginRegistry::iconTemplatePluginNamed and returned as the plugin name, so a
    // button finds a template only when its stored name equals this one.
    QString name;
    // The width-to-height of this rectangle becomes the button's icon aspect ratio: 20 × 10 gives
    // the 2.0 of a new button, and the 30 × 10 of the "Star" template gives the 3.0 that decoding
    // recomputes.
    QRectF rect{0, 0, 20, 10};
    QString pluginName() const override { return name; }
    // Builds a new rectangle on each call, so a button filling its icon from the template gets its
    // own shape object, not one shared with the template.
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override
    {
        auto shape = std::make_shared<ZWStyledRect>();
        shape->setKMRect(KMRectMake(rect.x(), rect.y(), rect.width(), rect.height()));
        shape->setFillStyle(ZWStyledShape::FillColor);
        shape->setFillColor(ZWColor::black());
        return {shape};
    }
};
ZW_DEFINE_CLASS(TestIconTemplate, ZWObject)

// Offers the templates it holds.
class TestPluginRegistry : public QBTPluginRegistry {
public:
    // Searched in list order, so with two templates of one name the first one wins.
    QList<std::shared_ptr<TestIconTemplate>> templates;
    // No packaged plugins exist in these tests; every lookup by package identifier finds nothing.
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    // Hands back the template itself, so a decoded button linked by name holds the very object
    // appended to this list, which is what the identity checks compare against.
    ZWObjectPtr iconTemplatePluginNamed(const QString& name) const override
    {
        for (const auto& t : templates) {
            if (t->name == name)
                return t;
        }
        return nullptr;
    }
};

// Names in the patch's own layer order, so the expected lists in the tests also check the stacking
// order, not just which layers exist.
QStringList layerNames(const VivuPatch& patch)
{
    QStringList names;
    for (const VivuLayerPtr& layer : patch.layers())
        names.append(layer->name());
    return names;
}

// Names inside the icon's own tiled patch; a button style without an icon node yields an empty
// list, as the text-only cases expect.
QStringList innerLayerNames(const QBTButtonClip& button)
{
    const auto node = button.iconNode();
    return node ? layerNames(*node->tiledPatch()) : QStringList();
}

// Null both for a missing layer and for a layer whose transform node is of another class, so
// callers must know the layer has one before dereferencing.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

// Empty when the button has no inner icon shape layer, which lets the style-table test compare
// sizes without a null check.
QList<ZWStyledShapePtr> iconShapes(const QBTButtonClip& button)
{
    const auto inner = button.innerIconShapeLayer();
    return inner ? inner->shapesNode()->shapes() : QList<ZWStyledShapePtr>();
}

// Each test gets a new graph, screen, container, registry and arrow template, so settings made in
// one test never reach another.
class ButtonClip : public ::testing::Test {
protected:
    // Declared first so that, by member initialisation order, the clip test types are registered
    // before the fake graph, screen and container below are constructed.
    const bool m_registered = (registerClipTestTypes(), true);
    TestPluginRegistry m_registry;
    std::shared_ptr<TestIconTemplate> m_arrow = std::make_shared<TestIconTemplate>();
    std::shared_ptr<FakeAppPatch> m_graph = FakeAppPatch::make(true);
    std::shared_ptr<FakeScreen> m_screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeContainer> m_container = std::make_shared<FakeContainer>();

    // The shared registry is set before any button is placed, because placing a button with an
    // icon looks up the default template by name.
    void SetUp() override
    {
        m_arrow->name = QBTButtonClip::kDefaultIconTemplateName;
        m_registry.templates = {m_arrow};
        QBTPluginRegistry::setShared(&m_registry);
        // The title and icon of the drawing test come out blue (0xff0000ff) because of this
        // colour.
        m_graph->root->colors[1] = ZWColor::colorWithRGBA(0, 0, 1, 1); // highlight: blue
        m_screen->name = QStringLiteral("Home");
        m_screen->graph = m_graph.get();
        // Matches the 400 × 300 region the render tests ask for, so every sampled point lies on
        // the canvas.
        m_screen->patch->setCanvasSize(QSizeF(400, 300));
        m_container->screen = m_screen;
    }
    // The registry is a fixture member and dies with the fixture; clearing the shared pointer
    // keeps later code from reaching a destroyed object.
    void TearDown() override { QBTPluginRegistry::setShared(nullptr); }

    // A new button placed on the screen (so it has its layers).
    QBTButtonClipPtr placedButton(quint64 style = QBTButtonStyleTitleAndIcon)
    {
        // The button joins the container before its style is set, so the style change builds its
        // layers while it already has a screen and graph.
        auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("button"));
        m_container->addElement(button);
        button->setButtonStyle(style);
        return button;
    }
    // Null when the archive does not unarchive to a button, since the cast then fails; callers
    // that go on to use the result assert it first.
    static QBTButtonClipPtr decoded(const QVariantMap& encoded)
    {
        return std::dynamic_pointer_cast<QBTButtonClip>(PlinthMemoryCoder::unarchive(encoded));
    }
};

} // namespace

// A new button placed with the default title-and-icon style; every value below is what the button
// sets up on its own, with no setter called.
TEST_F(ButtonClip, ANewButtonHasItsDefaultsAndItsTitleAndIconLayers)
{
    const auto button = placedButton();
    EXPECT_EQ(button->displayableTypeString(), QStringLiteral("Button"));
    EXPECT_EQ(button->buttonStyle(), 2u);
    EXPECT_EQ(button->iconPosition(), 1u);
    // 20 / 10 from the arrow template's default rectangle.
    EXPECT_EQ(button->iconAspectRatio(), 2.0); // the template's 20 × 10
    EXPECT_EQ(button->baseFontSizeInPoints(), 8.0);
    EXPECT_TRUE(button->useSystemFont());
    EXPECT_EQ(button->clipColorType(), 1);
    EXPECT_EQ(button->clipTextStyle(), 2u);
    EXPECT_EQ(button->paddingInPoints(), 2.0);
    EXPECT_EQ(button->iconPaddingInPoints(), 2.0);
    EXPECT_EQ(button->lineSpacingInPoints(), 0.0);
    EXPECT_EQ(button->borderWidthInPoints(), 0.4);
    EXPECT_EQ(button->cornerRadiusInPoints(), 1.0);
    EXPECT_EQ(button->borderColorStyle(), 0u);
    EXPECT_EQ(button->backgroundColorStyle(), 0u);
    EXPECT_EQ(button->customBorderColor(), ZWColor::colorWithRGBA(0, 0, 0, 1));
    EXPECT_EQ(button->customBackgroundColor(), ZWColor::colorWithRGBA(1, 1, 1, 1));
    // Each per-format override object exists from the start but has no format overridden yet.
    for (const auto& o : {button->baseFontSizeInPointsOverride(), button->paddingInPointsOverride(),
                          button->contentYOffsetInPointsOverride(), button->iconPaddingInPointsOverride(),
                          button->lineSpacingInPointsOverride()}) {
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->overriddenScreenFormats().isEmpty());
    }
    EXPECT_EQ(button->baseFontSizeInPointsOverride()->propertyName(), QStringLiteral("baseFontSizeInPoints"));
    EXPECT_TRUE(button->textShadow());

    // Two crop masks, each directly under the layer it clips, in this order from the bottom.
    EXPECT_EQ(layerNames(*button->subpatch()),
              (QStringList{"shape crop mask", "icon", "text crop mask", "text"}));
    EXPECT_EQ(button->textNode()->text(), QStringLiteral("New button"));
    EXPECT_EQ(button->cachedText(), QStringLiteral("New button"));
    EXPECT_EQ(innerLayerNames(*button), QStringList{"icon shape"});
    ASSERT_EQ(iconShapes(*button).size(), 1);
    EXPECT_TRUE(button->_maskLayerForIcon()->isClipLayer());
    EXPECT_TRUE(button->_maskLayerForText()->isHiddenFromEditing());

    // the element hooks
    EXPECT_EQ(button->supportedInteractionsMask(), 17u);
    EXPECT_TRUE(button->allowsContentEditing());
    EXPECT_EQ(button->layerUIControllerClassName(), QStringLiteral("QBTLayerUIController_ButtonClip"));
    EXPECT_EQ(button->displayOverrideLabel(), QStringLiteral("New button"));
    // An icon-only button shows no title, so its override label becomes a null string rather than
    // an empty one.
    button->setButtonStyle(QBTButtonStyleIcon);
    EXPECT_TRUE(button->displayOverrideLabel().isNull());
    // Which styles open the title editor: the text-bearing ones, but not the icon, custom image,
    // hot spot or floating styles.
    for (quint64 style : {0u, 2u, 4096u, 4097u, 4098u})
        EXPECT_TRUE(QBTButtonStyleOpensTitleEditor(style)) << style;
    for (quint64 style : {1u, 3u, 255u, 4099u})
        EXPECT_FALSE(QBTButtonStyleOpensTitleEditor(style)) << style;
}

// Setters that change a style rebuild layers only when the value changes, and styles that lock
// border and background ignore attempts to change them.
TEST_F(ButtonClip, StyleSettersForceLockAndRebuildOnlyOnChange)
{
    const auto button = placedButton();
    // After setting Left and switching to the icon-only style the position reads back as 2.
    button->setIconPosition(QBTButtonIconPositionLeft);
    button->setButtonStyle(QBTButtonStyleIcon);
    EXPECT_EQ(button->iconPosition(), 2u);

    // the same style again builds nothing
    const VivuLayerPtr icon = button->iconLayer();
    // Clearing the layout flag first makes any rebuild by the repeated setter show up as the flag
    // being set again.
    button->setNeedsLayout(false);
    button->setButtonStyle(QBTButtonStyleIcon);
    EXPECT_EQ(button->iconLayer(), icon);
    EXPECT_FALSE(button->needsLayout());

    // border and background are locked for hot spots and framework styles; colours of none are ignored
    for (quint64 style : {255u, 4096u, 4097u, 4098u, 4099u}) {
        SCOPED_TRACE(style);
        button->setButtonStyle(style);
        // The style's own background and radius are captured first, since the style itself may set
        // them; the checks compare against these, not against defaults.
        const quint64 background = button->backgroundColorStyle();
        const double radius = button->cornerRadiusInPoints();
        button->setBorderColorStyle(QBTButtonBorderColorCustom);
        button->setBackgroundColorStyle(QBTButtonBackgroundColorDataSlot);
        button->setBorderWidthInPoints(7);
        button->setCornerRadiusInPoints(7);
        EXPECT_EQ(button->borderColorStyle(), 0u);
        EXPECT_EQ(button->backgroundColorStyle(), background);
        EXPECT_EQ(button->borderWidthInPoints(), 0.4);
        EXPECT_EQ(button->cornerRadiusInPoints(), radius);
    }
    button->setButtonStyle(QBTButtonStyleText);
    // An invalid colour is refused and the previous black stays.
    button->setCustomBorderColor(ZWColor());
    EXPECT_EQ(button->customBorderColor(), ZWColor::colorWithRGBA(0, 0, 0, 1));
    // numbers that are not finite never enter the model
    button->setBorderWidthInPoints(std::nan(""));
    button->setPaddingInPoints(INFINITY);
    EXPECT_EQ(button->borderWidthInPoints(), 0.4);
    EXPECT_EQ(button->paddingInPoints(), 2.0);
}

// For each style, the layers the button's subpatch holds and the layers inside its icon patch; an
// empty inner list means no icon node at all.
TEST_F(ButtonClip, EachStyleBuildsItsLayers)
{
    const struct {
        quint64 style;
        QStringList layers;
        QStringList inner;
    } cases[] = {
        {0, {"text crop mask", "text"}, {}},
        {1, {"shape crop mask", "icon"}, {"icon shape"}},
        {2, {"shape crop mask", "icon", "text crop mask", "text"}, {"icon shape"}},
        {3, {"shape crop mask", "custom image"}, {"button base shape"}},
        {255, {"shape crop mask", "icon"}, {"icon shape"}},
        {4096, {"text crop mask", "text", "background"}, {}},
        {4097, {"text crop mask", "text"}, {}},
        {4099, {"shape crop mask", "icon", "background"}, {"icon shape"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const auto button = placedButton(c.style);
        EXPECT_EQ(layerNames(*button->subpatch()), c.layers);
        EXPECT_EQ(innerLayerNames(*button), c.inner);
    }
    // A hot spot has an icon layer but takes no shapes from the template.
    const auto hotSpot = placedButton(255);
    EXPECT_TRUE(iconShapes(*hotSpot).isEmpty());
    const auto floating = placedButton(4099);
    EXPECT_EQ(floating->iconPosition(), 2u);
    // The floating style ends its background with an oval.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZWStyledOval>(floating->backgroundShapeLayer()->shapesNode()->shapes().last()));
    const auto filled = placedButton(4096);
    // Alignment 2 is the value the layout test shows centring the title.
    EXPECT_EQ(filled->textNode()->textAlignment(), 2);
    EXPECT_TRUE(filled->_overridesTextColorToDefault());
}

// A rebuild of the text layer keeps what the user set on the old one, and a rebuild of the icon
// keeps or makes its shapes.
TEST_F(ButtonClip, RebuildsCarryTitleFontColourAndShapes)
{
    const auto button = placedButton();
    const auto node = button->textNode();
    // The title editor changes both the node's text and the cached text, so both are set here.
    node->setText(QStringLiteral("Go")); // as the title editor leaves it
    button->setCachedText(QStringLiteral("Go"));
    node->setFont(ZWFont::fontWithName(QStringLiteral("DejaVuSans"), 21));
    node->setTextColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    // Switching to the text style and back discards the text node; the checks then show a new node
    // object that kept title, font and colour.
    button->setButtonStyle(QBTButtonStyleText);
    button->setButtonStyle(QBTButtonStyleTitleAndIcon);
    const auto rebuilt = button->textNode();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, node);
    EXPECT_EQ(rebuilt->text(), QStringLiteral("Go"));
    EXPECT_EQ(rebuilt->font()->fontName(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(rebuilt->textColor(), ZWColor::colorWithRGBA(0, 1, 0, 1));
    EXPECT_EQ(iconShapes(*button).size(), 1); // the default template again

    // icon shapes become the picture; an empty icon gives the translucent white rectangle
    auto shape = std::dynamic_pointer_cast<ZWStyledRect>(iconShapes(*button).first());
    button->setButtonStyle(QBTButtonStyleIcon);
    button->setButtonStyle(QBTButtonStyleCustomImage);
    ASSERT_EQ(iconShapes(*button).size(), 1);
    EXPECT_TRUE(iconShapes(*button).first()->isEqual(*shape));
    // Equal in content but a separate object, so editing the picture cannot change the icon.
    EXPECT_NE(iconShapes(*button).first(), shape);

    // The base class's frame method is called directly to give the button an 80 × 30 frame, which
    // is what the placeholder picture below is sized to.
    button->QBTClipBaseElement::applyLayoutFrame(QRectF(0, 0, 80, 30));
    button->setButtonStyle(QBTButtonStyleIcon);
    // With no icon shapes, switching to the custom image falls back to a frame-sized rectangle in
    // white at 0.7 alpha.
    button->innerIconShapeLayer()->shapesNode()->setShapes({});
    button->setButtonStyle(QBTButtonStyleCustomImage);
    ASSERT_EQ(iconShapes(*button).size(), 1);
    const auto picture = std::dynamic_pointer_cast<ZWStyledRect>(iconShapes(*button).first());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->kmRect().w, 80);
    EXPECT_EQ(picture->kmRect().h, 30);
    EXPECT_EQ(picture->fillColor(), ZWColor::colorWithWhite(1.0, 0.7));

    // a framework style leaves its background and corners behind
    button->setButtonStyle(QBTButtonStyleUIFilled);
    button->setButtonStyle(QBTButtonStyleText);
    EXPECT_EQ(button->backgroundColorStyle(), 1u);
    EXPECT_EQ(button->cornerRadiusInPoints(), 1.5);
    EXPECT_TRUE(button->backgroundShapeLayer());
}

// Archives missing newer keys, or holding bad numbers, decode to usable buttons.
TEST_F(ButtonClip, DecodingFillsWhatOlderArchivesLack)
{
    // Arrow 10 × 10 and Star 30 × 10; the archived aspect ratio 1.25 is later replaced by the
    // linked Star's 30 / 10 = 3.0.
    m_arrow->rect = QRectF(0, 0, 10, 10);
    auto other = std::make_shared<TestIconTemplate>();
    other->name = QStringLiteral("Star");
    other->rect = QRectF(0, 0, 30, 10);
    m_registry.templates.append(other);

    const auto source = placedButton();
    source->setPaddingInPoints(5);
    source->setBorderWidthInPoints(3);
    source->setIconTemplatePlugin(other);
    source->setIconAspectRatio(1.25);
    // Archived once here so every case below starts from the same map, even after the crop-mask
    // case changes the source.
    const QVariantMap full = PlinthMemoryCoder::archive(source);
    // Copies the full archive, removes the given keys, then inserts the changes, which overwrite
    // any remaining entry with the same key.
    const auto without = [&](QStringList keys, QVariantMap changes = {}) {
        QVariantMap encoded = full;
        for (const QString& key : keys)
            encoded.remove(key);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            encoded.insert(it.key(), it.value());
        return encoded;
    };

    {
        SCOPED_TRACE("no border keys");
        // Missing border keys leave border width, corner radius and background colour at a new
        // button's values.
        const auto b = decoded(without({"QBT::borderColorStyle", "QBT::borderWidthPt"}));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->borderWidthInPoints(), 0.4);
        EXPECT_EQ(b->cornerRadiusInPoints(), 1.0);
        EXPECT_EQ(b->customBackgroundColor(), ZWColor::colorWithRGBA(1, 1, 1, 1));
    }
    {
        SCOPED_TRACE("no padding override");
        // Without the override key padding decodes as 0.0, neither the archived 5 nor the default
        // 2, and a new override for "paddingInPoints" is made.
        const auto b = decoded(without({"QBT::paddingPtOverride"}));
        EXPECT_EQ(b->paddingInPoints(), 0.0);
        ASSERT_TRUE(b->paddingInPointsOverride());
        EXPECT_EQ(b->paddingInPointsOverride()->propertyName(), QStringLiteral("paddingInPoints"));
    }
    {
        SCOPED_TRACE("no text style keys");
        // An archive from before text style keys counts as a custom text style with style 2.
        const auto b = decoded(without({"QBT::overrideClipTextStyle", "QBT::clipTextStyle"}));
        EXPECT_TRUE(b->useCustomTextStyle());
        EXPECT_EQ(b->clipTextStyle(), 2u);
    }
    {
        SCOPED_TRACE("an installed template of style 2 is linked and fills the rebuilt icon");
        // The archived template name resolves through the registry to the Star template, and the
        // aspect ratio is taken from its shapes.
        const auto b = decoded(full);
        EXPECT_EQ(b->iconTemplatePlugin(), other);
        EXPECT_EQ(b->iconAspectRatio(), 3.0);
        EXPECT_EQ(b->paddingInPoints(), 5.0);
        EXPECT_EQ(b->borderWidthInPoints(), 3.0);
        EXPECT_EQ(layerNames(*b->subpatch()), (QStringList{"shape crop mask", "icon", "text crop mask", "text"}));
    }
    {
        SCOPED_TRACE("style 3 ignores the template");
        // The custom image style keeps no template link and keeps the archived icon shapes, whose
        // 30-wide rectangle came from Star.
        const auto b = decoded(without({}, {{"QBT::buttonStyle", qint64(3)}}));
        EXPECT_FALSE(b->iconTemplatePlugin());
        EXPECT_EQ(layerNames(*b->subpatch()), (QStringList{"shape crop mask", "custom image"}));
        const auto picture = std::dynamic_pointer_cast<ZWStyledRect>(iconShapes(*b).value(0));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->kmRect().w, 30); // the archived icon's shapes
    }
    {
        SCOPED_TRACE("no style: a text button");
        // With no style key the button is a text button, and with no template linked the aspect
        // ratio is 1.0.
        const auto b = decoded(without({"QBT::buttonStyle"}));
        EXPECT_EQ(b->buttonStyle(), 0u);
        EXPECT_EQ(b->iconAspectRatio(), 1.0);
    }
    {
        SCOPED_TRACE("no crop masks");
        // Removing the icon mask and the mask flag mimics an archive from before crop masks;
        // decoding adds both masks back in place.
        source->subpatch()->removeLayer(source->_maskLayerForIcon());
        QVariantMap encoded = PlinthMemoryCoder::archive(source);
        encoded.remove(QStringLiteral("QBT::impl::hasMaskLayers"));
        const auto b = decoded(encoded);
        EXPECT_EQ(layerNames(*b->subpatch()), (QStringList{"shape crop mask", "icon", "text crop mask", "text"}));
    }
    {
        SCOPED_TRACE("numbers out of range keep a new button's");
        ZWLogCapture log;
        // The template name is removed too, so the infinite aspect ratio cannot be replaced from a
        // template and falls back to 1.0.
        const auto b = decoded(without({"QBT::iconTemplatePlugin::name"}, {{"QBT::cornerRadiusPt", std::nan("")},
                                            {"QBT::fontSizePt", -3.0},
                                            {"QBT::iconAspect", INFINITY}}));
        EXPECT_EQ(b->cornerRadiusInPoints(), 1.0);
        EXPECT_EQ(b->baseFontSizeInPoints(), 8.0);
        EXPECT_EQ(b->iconAspectRatio(), 1.0);
        // Only the corner radius log line is counted; one line per rejected key is expected.
        EXPECT_EQ(log.count(QStringLiteral("'QBT::cornerRadiusPt'")), 1);
    }
}

// Archiving writes the mask flag and skips values that are not in use; round trips and copies keep
// styles, colours and layers.
TEST_F(ButtonClip, ArchivesAndCopies)
{
    const auto button = placedButton();
    button->setBorderColorStyle(QBTButtonBorderColorCustom);
    button->setCustomBorderColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    button->textNode()->setTextColor(ZWColor::colorWithRGBA(0, 0.5, 0, 1));
    const QVariantMap encoded = PlinthMemoryCoder::archive(button);
    EXPECT_EQ(encoded.value("QBT::impl::hasMaskLayers"), QVariant(true));
    // A button whose title colour was never stored writes no custom colour key, and a custom
    // border writes no data slot key.
    EXPECT_FALSE(encoded.contains("QBT::customColor"));
    EXPECT_FALSE(encoded.contains("QBT::borderColorDataSlot"));

    const auto back = PlinthRoundTrip<QBTButtonClip>(button);
    ASSERT_TRUE(back);
    // The custom border style round-trips as its stored value 4096.
    EXPECT_EQ(back->borderColorStyle(), 4096u);
    EXPECT_EQ(back->customBorderColor(), ZWColor::colorWithRGBA(1, 0, 0, 1));
    EXPECT_EQ(layerNames(*back->subpatch()), layerNames(*button->subpatch()));

    // a copy stores the title's colour as its custom colour when the source has none stored
    const auto copy = std::dynamic_pointer_cast<QBTButtonClip>(button->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->storedCustomColor(), ZWColor::colorWithRGBA(0, 0.5, 0, 1));
    EXPECT_EQ(copy->cachedText(), QStringLiteral("New button"));
    EXPECT_EQ(copy->customBorderColor(), ZWColor::colorWithRGBA(1, 0, 0, 1));
    // The copy has its own override object, so per-format changes on one do not reach the other.
    EXPECT_NE(copy->paddingInPointsOverride(), button->paddingInPointsOverride());
    EXPECT_EQ(layerNames(*copy->subpatch()), layerNames(*button->subpatch()));
}

// Adding a button that has a localization key saves that key in the graph's sheet and posts one
// modification notice for the sheet.
TEST_F(ButtonClip, ANewTitleGoesIntoTheLocalizationSheetOnce)
{
    int posted = 0;
    ZWObjectPtr modified;
    bool outside = false;
    // The observer writes into locals of this test, which outlive every notification posted here.
    auto token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr, [&](const ZWNotification& n) {
            ++posted;
            modified = ZWObjectFromVariant(n.userInfo().value(QStringLiteral("modifiedNode")));
            outside = n.userInfo().value(QStringLiteral("modifiedOutsideEditor")).toBool();
        });
    auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("button"));
    button->setLocalizationKey(QStringLiteral("k1"));
    m_container->addElement(button);
    // Exactly one entry, so adding the button saves the key once, not once per layer built.
    EXPECT_EQ(m_graph->sheet->saved, QStringList{"k1"});
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(modified, m_graph->sheet);
    EXPECT_TRUE(outside);
}

// A data value replaces the shown title only, and the cached title stays for when the data goes
// away.
TEST_F(ButtonClip, DataLinkageValuesShowAsTheTitle)
{
    const auto button = placedButton(QBTButtonStyleText);
    // The value equal to the current title changes nothing and reports false.
    EXPECT_FALSE(button->takeContentsFromDataLinkageValue(QStringLiteral("New button"), QString()));
    // A null value shows a single space rather than an empty title.
    EXPECT_TRUE(button->takeContentsFromDataLinkageValue(QVariant(), QString()));
    EXPECT_EQ(button->textNode()->text(), QStringLiteral(" "));
    EXPECT_TRUE(button->takeContentsFromDataLinkageValue(42, QString()));
    EXPECT_EQ(button->textNode()->text(), QStringLiteral("42"));
    EXPECT_EQ(button->cachedText(), QStringLiteral("New button"));
}

namespace {

// A code without a size: one pixel per point, so sizes in points are sizes in pixels.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;
// Its pixels-per-point is read back from the format function in the tests below, never written in.
constexpr QBTMobileScreenFormat kIOSFormat = 5;

// The content is sized for the format first, then placed in the frame; the placement works from
// the sizes set by the first call.
void layOut(QBTButtonClip& button, const QRectF& frame, QBTMobileScreenFormat format = kOnePixelPerPoint)
{
    button.applySuggestedLayoutSize(frame.size(), format);
    button.applyLayoutFrame(frame);
}

} // namespace

// Sizes the button derives from its content: icon size next to the title, floating and hot-spot
// insets, font choice and a text button's own width.
TEST_F(ButtonClip, IntrinsicSizesFitTitleAndIcon)
{
    // Every number in the first cases assumes one pixel per point, so this is checked before them.
    ASSERT_EQ(QBTMobileScreenFormatPixelsPerPoint(kOnePixelPerPoint), 1.0);
    // The text button case below takes its font from this action style of the root.
    m_graph->root->action = std::make_shared<QBTTextStyleDescriptor>();

    // icon above the title: the content height less the title and the 1 pt margin, else 12 pt
    auto above = placedButton(QBTButtonStyleTitleAndIcon);
    above->setIconPosition(QBTButtonIconPositionAbove);
    above->setContentSizeInPoints(QSizeF(50, 30));
    above->applySuggestedLayoutSize(QSizeF(50, 30), kOnePixelPerPoint);
    const double titleHeight = above->textNode()->regionOfDefinition().height();
    ASSERT_GT(titleHeight, 0);
    ASSERT_LT(titleHeight, 29);
    // With 30 pt of content the icon gets 29 - titleHeight, both sides rounded up, at twice that
    // width from the 2.0 aspect; a 12 pt title gives 17 × 34.
    EXPECT_EQ(above->iconNode()->contentSize(), QSizeF(std::ceil(2 * (29 - titleHeight)), std::ceil(29 - titleHeight)));
    auto icon = placedButton(QBTButtonStyleIcon);
    icon->setContentSizeInPoints(QSizeF(50, 0));
    icon->applySuggestedLayoutSize(QSizeF(50, 0), kOnePixelPerPoint);
    // No content height leaves no room to subtract from, so the icon falls back to 12 pt high and
    // 2 × 12 = 24 wide.
    EXPECT_EQ(icon->iconNode()->contentSize(), QSizeF(24, 12));

    // the floating action button: inset half the icon's height, moved up a tenth of it
    auto floating = placedButton(QBTButtonStyleUIFloatingAction);
    floating->setContentSizeInPoints(QSizeF(56, 56));
    floating->applySuggestedLayoutSize(QSizeF(56, 56), kOnePixelPerPoint);
    ASSERT_EQ(floating->iconNode()->contentSize().height(), 56);
    const QRectF b = floating->innerIconShapeLayer()->shapesNode()->contentBounds().value();
    const VivuLayerTransformNode* inner = transformOf(floating->innerIconShapeLayer());
    // The inset is half the 56 pt icon height, 28, so the shapes are scaled to fit the remaining
    // 28 pt; the centre sits half the inset (14) in, and 2.8 (a tenth of 28) higher.
    const double scale = (56 - 28) / b.height();
    EXPECT_DOUBLE_EQ(inner->scaleY(), scale);
    EXPECT_DOUBLE_EQ(inner->centerY(), b.height() * 0.5 * scale + 14 - 2.8);
    EXPECT_DOUBLE_EQ(inner->centerX(), b.width() * 0.5 * scale + 14);

    // a hot spot's shapes fill it
    auto hotSpot = placedButton(QBTButtonStyleHotSpot);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(0, 0, 10, 20));
    hotSpot->innerIconShapeLayer()->shapesNode()->setShapes({rect});
    hotSpot->setContentSizeInPoints(QSizeF(100, 50));
    hotSpot->applySuggestedLayoutSize(QSizeF(100, 50), kOnePixelPerPoint);
    const QRectF hb = hotSpot->innerIconShapeLayer()->shapesNode()->contentBounds().value();
    ASSERT_EQ(hb.size(), QSizeF(10, 20));
    // A 10 × 20 rectangle stretched to 100 × 50 scales by 10 across and 2.5 down, so a hot spot's
    // shapes fill it without keeping their proportions.
    EXPECT_EQ(transformOf(hotSpot->innerIconShapeLayer())->scaleSize(), QSizeF(10, 2.5));

    // the content offset moves up a point with the system font
    auto offset = placedButton(QBTButtonStyleText);
    offset->setUseCustomTextStyle(true);
    offset->setContentYOffsetInPoints(3);
    offset->applySuggestedLayoutSize(QSizeF(80, 20), kOnePixelPerPoint);
    EXPECT_TRUE(offset->_usingSystemFont());
    // The 3 pt offset becomes 2 because the system font moves content up one point.
    EXPECT_EQ(offset->_computedYOff(), 2.0);

    // a text button without a width takes its title's width (+ 2) in the app's action style
    auto text = placedButton(QBTButtonStyleText);
    text->setContentSizeInPoints(QSizeF(0, 10));
    text->applySuggestedLayoutSize(QSizeF(0, 10), kIOSFormat);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(kIOSFormat);
    const auto node = text->textNode();
    EXPECT_EQ(node->font()->fontName(), QBTClipBaseElement::availableAppleSystemFontName());
    EXPECT_DOUBLE_EQ(node->font()->pointSize(), 8 * ppp);
    const QSizeF title = node->regionOfDefinition().size() / ppp;
    // Zero width asks the button for its own: the title's width in points plus 2, and a height of
    // the larger of 10 and the title's height.
    EXPECT_DOUBLE_EQ(text->contentSizeInPoints().width(), title.width() + 2);
    EXPECT_DOUBLE_EQ(text->contentSizeInPoints().height(), std::max(10.0, title.height()));

    // formats outside iOS use Roboto
    EXPECT_EQ(QBTButtonClip::systemFontNameForScreenFormat(0x1000), QStringLiteral("Roboto"));
    text->applySuggestedLayoutSize(QSizeF(40, 10), 0x1000);
    EXPECT_EQ(node->font()->familyName(), QStringLiteral("Roboto"));
}

// Where the title's transform puts it inside the frame for each alignment, with padding and a left
// icon.
TEST_F(ButtonClip, TitlesArePlacedInsideTheFrame)
{
    auto button = placedButton(QBTButtonStyleText);
    button->setPaddingInPoints(8); // 4 px at one pixel per point
    button->textNode()->setTextAlignment(1);
    layOut(*button, QRectF(10, 20, 200, 40));
    // A padding of 8 becomes 4.0 pixels at one pixel per point.
    EXPECT_EQ(button->_computedPadding(), 4.0);
    const VivuLayerTransformNode* title = transformOf(button->textLayer());
    const QRectF b = button->textNode()->contentBounds().value();
    // Right alignment (1) anchors the title's right edge at 10 + 200 - 4 = 206, vertically at the
    // frame's middle 20 + 40 / 2 = 40.
    EXPECT_EQ(title->centerPoint(), QPointF(206, 40));
    EXPECT_EQ(title->anchorPoint().x(), b.x() + b.width());

    // left and centred titles move right by the padding
    button->textNode()->setTextAlignment(0);
    layOut(*button, QRectF(10, 20, 200, 40));
    // Left alignment puts it at 10 + 4 = 14.
    EXPECT_EQ(title->centerPoint().x(), 14);
    button->textNode()->setTextAlignment(2);
    layOut(*button, QRectF(10, 20, 200, 40));
    // Centred alignment puts it at 10 + 200 / 2 + 4 = 114, so a centred title also moves right by
    // the padding.
    EXPECT_EQ(title->centerPoint().x(), 114);

    // the title starts after an icon on its left
    auto both = placedButton(QBTButtonStyleTitleAndIcon);
    both->setIconPosition(QBTButtonIconPositionLeft);
    both->setContentSizeInPoints(QSizeF(120, 20));
    layOut(*both, QRectF(0, 0, 120, 20));
    const QRectF icon = transformOf(both->iconLayer())->regionOfDefinition();
    // The title starts after the icon's right edge, a 3-pixel gap and the padding.
    EXPECT_EQ(transformOf(both->textLayer())->centerX(), icon.x() + icon.width() + 3 + both->_computedPadding());
    EXPECT_EQ(transformOf(both->textLayer())->anchorX(), both->textNode()->contentBounds()->x());
}

TEST_F(ButtonClip, BordersAndBackgroundsTakeTheirColours)
{
    auto thin = placedButton(QBTButtonStyleText);
    thin->setBorderColorStyle(QBTButtonBorderColorContent);
    // A border of 0.001 pt makes no background layer while 0.002 pt does, so the cut-off lies
    // between those widths.
    thin->setBorderWidthInPoints(0.001);
    EXPECT_FALSE(thin->backgroundShapeLayer());
    thin->setBorderWidthInPoints(0.002);
    EXPECT_TRUE(thin->backgroundShapeLayer());

    // custom colours stored as none draw a black border over a transparent background
    auto source = placedButton(QBTButtonStyleText);
    source->setBorderColorStyle(QBTButtonBorderColorCustom);
    source->setBackgroundColorStyle(QBTButtonBackgroundColorCustom);
    QVariantMap encoded = PlinthMemoryCoder::archive(source);
    // With both custom colours gone from the archive, the decoded button must fall back to a black
    // border and a clear background.
    encoded.remove("QBT::customBorderColor");
    encoded.remove("QBT::customBackgroundColor");
    auto button = decoded(encoded);
    ASSERT_TRUE(button);
    // Placed in the container like the other buttons so it has a screen before its layout pass.
    m_container->addElement(button);
    layOut(*button, QRectF(0, 0, 60, 20));
    const auto shape = std::dynamic_pointer_cast<ZWStyledRect>(button->backgroundShapeLayer()->shapesNode()->shapes().last());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->strokeStyle(), 1u);
    EXPECT_EQ(shape->strokeColor(), ZWColor::black());
    EXPECT_DOUBLE_EQ(shape->strokeWidth(), 0.4);
    EXPECT_EQ(shape->fillStyle(), 1u);
    EXPECT_EQ(shape->fillColor(), ZWColor::colorWithWhite(0, 0));
    // The border rectangle spans the 60-pixel frame width.
    EXPECT_EQ(shape->kmRect().w, 60);

    // a data slot's colour string colours the border
    auto slot = std::make_shared<FakeDataSlot>();
    // The slot's string is parsed by the project's colour utility, and the stroke must equal that
    // parsed colour.
    slot->value = QStringLiteral("#00ff00ff");
    button->setBorderColorStyle(QBTButtonBorderColorDataSlot);
    button->setBorderColorDataSlot(slot);
    layOut(*button, QRectF(0, 0, 60, 20));
    const auto slotted = std::dynamic_pointer_cast<ZWStyledRect>(button->backgroundShapeLayer()->shapesNode()->shapes().last());
    EXPECT_EQ(slotted->strokeColor(), QBTColorUtils::colorFromString(QStringLiteral("#00ff00ff")));
}

// Entering focus sizes the icon to the editing format's full resolution, and leaving focus with
// empty shapes unlinks the template.
TEST_F(ButtonClip, FocusEditingCoversTheScreenAndEndsTheTemplate)
{
    m_screen->formatInEditing = kIOSFormat;
    auto button = placedButton(QBTButtonStyleIcon);
    button->setIconTemplatePlugin(m_arrow);
    layOut(*button, QRectF(0, 0, 40, 40));
    ZWLogCapture log;
    button->clipWillEnterFocus();
    EXPECT_EQ(button->iconNode()->contentSize(), QBTMobileScreenFormatResolutionInPixels(kIOSFormat));
    const VivuLayerTransformNode* icon = transformOf(button->iconLayer());
    const VivuLayerTransformNode* inner = transformOf(button->innerIconShapeLayer());
    const double half = button->innerIconShapeLayer()->shapesNode()->contentBounds()->height() * 0.5;
    // The inner shapes are anchored at their left middle, half their height down.
    EXPECT_EQ(inner->anchorPoint(), QPointF(0, half));
    // Their centre is the icon's origin plus that half height scaled by the inner layer's vertical
    // scale.
    EXPECT_EQ(inner->centerPoint(), icon->centerPoint() - icon->anchorPoint() + QPointF(0, half * inner->scaleY()));

    button->innerIconShapeLayer()->shapesNode()->setShapes({});
    button->clipWillExitFocus();
    // With the shapes emptied in focus, the template link goes, the aspect ratio returns to 1.0
    // and layout is requested again.
    EXPECT_FALSE(button->iconTemplatePlugin());
    EXPECT_EQ(button->iconAspectRatio(), 1.0);
    EXPECT_TRUE(button->needsLayout());

    auto text = placedButton(QBTButtonStyleText);
    EXPECT_FALSE(text->patchForFocusEditing());
    // A text button has no focus patch and logs this line once.
    EXPECT_EQ(log.count(QStringLiteral("no patch for focus editing")), 1);
}

// A second layout pass with the same frame must not cause any tile, icon or text to be drawn
// again.
TEST_F(ButtonClip, AnUnchangedLayoutPassRendersNothing)
{
    auto button = placedButton(QBTButtonStyleTitleAndIcon);
    button->setBorderColorStyle(QBTButtonBorderColorContent);
    button->setBorderWidthInPoints(2);
    button->setBackgroundColorStyle(QBTButtonBackgroundColorTheme);
    button->setContentSizeInPoints(QSizeF(120, 30));
    const QRectF frame(20, 20, 120, 30);
    // Collects the tile render count of each shape layer, then the inner icon's tiles, the icon
    // node's renders and the title's text draws, in a fixed order so lists compare.
    const auto counts = [&] {
        QList<qint64> out;
        for (const VivuLayerPtr& layer : button->subpatch()->layers()) {
            if (auto shapes = std::dynamic_pointer_cast<VivuShapeLayer>(layer))
                out.append(shapes->shapesNode()->tileRenderCount());
        }
        out.append(button->innerIconShapeLayer()->shapesNode()->tileRenderCount());
        out.append(button->iconNode()->renderCount());
        out.append(button->textNode()->textDrawCount());
        return out;
    };
    layOut(*button, frame);
    ASSERT_TRUE(renderRegion(*m_screen->patch, QRectF(0, 0, 400, 300)));
    const QList<qint64> first = counts();
    layOut(*button, frame);
    ASSERT_TRUE(renderRegion(*m_screen->patch, QRectF(0, 0, 400, 300)));
    EXPECT_EQ(counts(), first);
    // a new frame does render again
    layOut(*button, frame.translated(5, 0));
    ASSERT_TRUE(renderRegion(*m_screen->patch, QRectF(0, 0, 400, 300)));
    EXPECT_NE(counts(), first);
}

// Renders a button with a red 4 pt border, green background and left icon, then samples pixels of
// each part.
TEST_F(ButtonClip, DrawsBorderBackgroundIconAndTitle)
{
    auto button = placedButton(QBTButtonStyleTitleAndIcon);
    button->setBorderColorStyle(QBTButtonBorderColorCustom);
    button->setCustomBorderColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    button->setBorderWidthInPoints(4);
    button->setBackgroundColorStyle(QBTButtonBackgroundColorCustom);
    button->setCustomBackgroundColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    button->setCornerRadiusInPoints(0);
    button->setUseCustomTextStyle(true);
    button->setBaseFontSizeInPoints(30);
    button->setIconPosition(QBTButtonIconPositionLeft);
    button->setIconPaddingInPoints(0);
    // A full block glyph has ink over its whole box, so the title's centre pixel is sure to be
    // ink.
    button->setCachedText(QString(QChar(0x2588))); // a full block: ink over its whole box
    button->setContentSizeInPoints(QSizeF(160, 40));
    const QRectF frame(20, 20, 160, 40);
    layOut(*button, frame);
    const auto buffer = renderRegion(*m_screen->patch, QRectF(0, 0, 400, 300));
    ASSERT_TRUE(buffer);
    const QRectF icon = transformOf(button->iconLayer())->regionOfDefinition();
    const QRectF title = transformOf(button->textLayer())->regionOfDefinition();
    ASSERT_TRUE(frame.contains(icon.center()));
    ASSERT_TRUE(frame.contains(title.center()));
    // The frame's right edge is at x = 180, so x = 179 lies in the border; icon and title are blue
    // from the highlight colour of SetUp.
    expectPixelSamples(*buffer, {
                                    {"border", QPoint(179, 40), 0xffff0000},
                                    {"background", QPoint(150, 40), 0xff00ff00},
                                    {"icon", icon.center().toPoint(), 0xff0000ff},
                                    {"title", title.center().toPoint(), 0xff0000ff},
                                    {"outside", QPoint(10, 10), 0x00000000},
                                });
}

// The fixture archives hold wrong kinds and old layouts; the decoded buttons must still have
// finite, non-negative numbers and render.
TEST_F(ButtonClip, HostileArchivesDecodeToFiniteValues)
{
    for (const char* name : {"button-wrong-kinds.xml", "button-legacy.xml"}) {
        SCOPED_TRACE(name);
        QFile file(PlinthFixturePath(QStringLiteral("hostile/element_archive/%1").arg(QLatin1String(name))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ZWError error;
        const auto button = std::dynamic_pointer_cast<QBTButtonClip>(ZWKeyedUnarchiver::unarchiveObjectWithData(
            file.readAll(), &QBTButtonClip::staticClassInfo(), &error));
        ASSERT_TRUE(button) << error.description.toStdString();
        for (double value : {button->iconAspectRatio(), button->baseFontSizeInPoints(), button->paddingInPoints(),
                             button->borderWidthInPoints(), button->cornerRadiusInPoints()})
            EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(button->baseFontSizeInPoints(), 0);
        EXPECT_GE(button->cornerRadiusInPoints(), 0);
        // The override and text shadow are made even when the archive lacks them, since layout and
        // rendering below use them.
        EXPECT_TRUE(button->paddingInPointsOverride());
        EXPECT_TRUE(button->textShadow());
        m_container->addElement(button);
        layOut(*button, QRectF(0, 0, 60, 40));
        EXPECT_TRUE(renderRegion(*m_screen->patch, QRectF(0, 0, 100, 60)));
    }
}

// The picture a tab bar writes as the tab's icon asset: the icon canvas alone, in the icon's colour over
// transparency; a title-only button has none.
TEST_F(ButtonClip, TabIconsAreTheIconCanvasAlone)
{
    // A title-only button has no icon canvas and returns no picture.
    EXPECT_FALSE(placedButton(QBTButtonStyleText)->createTabIconPixelBuffer());

    auto button = placedButton(QBTButtonStyleIcon);
    button->setContentSizeInPoints(QSizeF(40, 40));
    layOut(*button, QRectF(20, 20, 40, 40));
    const auto picture = button->createTabIconPixelBuffer();
    ASSERT_TRUE(picture);
    const QSizeF size = button->iconNode()->contentSize();
    // The picture is exactly the icon node's content size, not the button's frame.
    ASSERT_EQ(KMPixelBufferGetWidth(picture->kmPixelBuffer()), uint32_t(size.width()));
    ASSERT_EQ(KMPixelBufferGetHeight(picture->kmPixelBuffer()), uint32_t(size.height()));
    int ink = 0, clear = 0;
    for (int y = 0; y < int(size.height()); ++y) {
        for (int x = 0; x < int(size.width()); ++x) {
            // Pixels near the icon's blue count as ink, and pixels with a zero alpha byte count as
            // clear; both must occur, showing the icon over transparency.
            const uint32_t pixel = pixelAt(*picture, x, y);
            if (nearARGB(pixel, 0xff0000ff))
                ++ink;
            else if (pixel >> 24 == 0)
                ++clear;
        }
    }
    EXPECT_GT(ink, 0);
    EXPECT_GT(clear, 0);
}
