/*
 * Checks the nav bar and tab bar chrome elements on a test stage. Each test builds a NavBarScene,
 * or its own ChromeStage, and sets screen and root properties. It then lays the bar out for a
 * screen format and reads back the back label, arrow icon, title and background layers. Every
 * change to the screen's linking, name or flags is followed by a new layout before anything is
 * checked. Positions are compared through topLeftOf and arrow colours through arrowShapes, and
 * expected pixel values are point measures times the format's pixels per point, rounded to whole
 * pixels.
 */
#include "ChromeTestStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTNavBarClip.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "QBTTabBarClip.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Turns the point measures in the expectations into pixels for a given format.
double ppp(QBTMobileScreenFormat format)
{
    return QBTMobileScreenFormatPixelsPerPoint(format);
}

QPointF topLeftOf(const VivuLayerPtr& layer)
{
    // A null layer, or a transform node that is not a VivuLayerTransformNode, gives (-1, -1), so
    // such a layer fails the position check instead of crashing the test.
    const auto* transform = layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
    // The top-left corner in the parent is the centre point minus the anchor point.
    return transform ? transform->centerPoint() - transform->anchorPoint() : QPointF(-1, -1);
}

std::shared_ptr<VivuShapeLayer> arrowShapes(const std::shared_ptr<QBTSubimageLayer>& icon)
{
    // The arrow lives as the first layer of the icon's tiled patch.
    const auto& layers = icon->subimageNode()->tiledPatch()->layers();
    // An icon whose patch has no layers, or whose first layer is not a shape layer, yields null.
    return layers.isEmpty() ? nullptr : std::dynamic_pointer_cast<VivuShapeLayer>(layers.first());
}

ZWColor arrowColour(const std::shared_ptr<QBTSubimageLayer>& icon)
{
    const auto shapes = arrowShapes(icon);
    // With no shape layer or no shapes this falls back to a default ZWColor, which none of the
    // white or red expectations accept.
    return shapes && !shapes->shapesNode()->shapes().isEmpty() ? shapes->shapesNode()->shapes().first()->fillColor()
                                                               : ZWColor();
}

// Neither colour is assigned in these tests, so the expectations rely on the stage's own setup:
// kRed for the highlight colour (back label and tinted arrow) and kBlue for the background fill.
const ZWColor kRed = ZWColor::colorWithRGBA(1, 0, 0, 1);
const ZWColor kBlue = ZWColor::colorWithRGBA(0, 0, 1, 1);

// The registry is declared before the stage, so it is constructed first and destroyed last. Its
// leftArrow is the arrow template that the back icon is drawn from.
struct NavBarScene {
    ChromeRegistry registry;
    ChromeStage stage{QSizeF(750, 1334)};
    QBTNavBarClipPtr bar;
    NavBarScene()
    {
        PlinthTestUseProjectFonts();
        registry.leftArrow = std::make_shared<ArrowTemplate>();
        // A titled screen that allows back navigation is the baseline; the tests vary only the
        // linking list, name and back flags on top of it.
        stage.screen->title = true;
        stage.screen->allowsBack = true;
        bar = stage.add<QBTNavBarClip>(QStringLiteral("nav bar"));
    }
    // This helper lays the bar out in two steps, so every position the tests read is relative to
    // the bar's own top-left corner.
    void layOut(QBTMobileScreenFormat format)
    {
        // The suggested (1, 1) does not bound the result, because the bar's size comes from the
        // format, as the width check in HeightsPerFormatFamily shows.
        bar->applySuggestedLayoutSize(QSizeF(1, 1), format);
        // The frame is set to exactly the size the bar chose, anchored at the origin.
        bar->applyLayoutFrame(QRectF(QPointF(0, 0), bar->sizeAfterLayout()));
    }
};

} // namespace

// Heights by family: 42, 16 and 28 points on iOS and watch formats; 25.2 points plus the status bar's
// laid-out height on the others.
TEST(NavBar, HeightsPerFormatFamily)
{
    NavBarScene scene;
    // The 72 px status bar only adds to the last case's height.
    scene.stage.screen->statusBarHeight = 72;
    // Each case pairs a format with a fixed point height times its pixels per point, rounded. The
    // last case adds the status bar after rounding; with a factor of 2 it would be round(50.4) +
    // 72 = 50 + 72 = 122.
    const struct {
        QBTMobileScreenFormat format;
        double height;
    } cases[] = {
        {24, std::round(42 * ppp(24))},  {23, std::round(16 * ppp(23))},       {18, std::round(28 * ppp(18))},
        {0x1000, std::round(28 * ppp(0x1000))}, {12, std::round(25.2 * ppp(12)) + 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The height is asked for once without layout and once after it, and both must agree.
        EXPECT_EQ(scene.bar->heightInPixelsForFormat(c.format), c.height);
        scene.layOut(c.format);
        EXPECT_EQ(scene.bar->heightInPixels(), c.height);
        // The width is the format's full pixel width, not the stage's 750.
        EXPECT_EQ(scene.bar->sizeAfterLayout(), QSizeF(QBTMobileScreenFormatResolutionInPixels(c.format).width(), c.height));
        const auto background = scene.bar->backgroundShapeLayer()->shapesNode();
        // The background rectangle covers the whole laid-out bar from the origin.
        EXPECT_EQ(background->contentBounds().value_or(QRectF()), QRectF(QPointF(0, 0), scene.bar->sizeAfterLayout()));
        EXPECT_EQ(background->shapes().first()->fillColor(), kBlue);
    }
    EXPECT_EQ(scene.bar->displayableTypeString(), QStringLiteral("Nav Bar"));
}

// The back label names the first screen leading here in link-depth order, or says "Back" when the only
// one is a single-page screen; no screen leading here shows no back controls and a centred title.
TEST(NavBar, BackLabelAndTitlePlacementOnIOS)
{
    NavBarScene scene;
    // Every measure in this test is for format 18.
    const double p = ppp(18);
    struct Case {
        // Each linking entry is a screen name and a flag, and the cases show that the flag marks a
        // single-page screen.
        QList<QBTLinkingScreen> linking;
        const char* label; // none: no back controls
    };
    // Four cases: one single-page screen gives "Back", one other screen gives its name, two
    // screens give the first one's name even when both are single-page, and no screen hides the
    // back controls.
    const QList<Case> cases = {
        {{{QStringLiteral("Home"), true}}, "Back"},
        {{{QStringLiteral("List"), false}}, "List"},
        {{{QStringLiteral("Home"), true}, {QStringLiteral("Other"), true}}, "Home"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label ? c.label : "none");
        // The scene is reused, so the linking is replaced before each layout.
        scene.stage.screen->linking = c.linking;
        scene.layOut(18);
        const auto label = scene.bar->backButtonTextLayer();
        const auto icon = scene.bar->backButtonIconLayer();
        const auto title = scene.bar->headerTextLayer();
        EXPECT_EQ(label->isHidden(), !c.label);
        EXPECT_EQ(icon->isHidden(), !c.label);
        EXPECT_EQ(title->textNode()->text(), QStringLiteral("Main"));
        const QRectF titleBounds = title->textNode()->contentBounds().value_or(QRectF());
        double backRight = 0;
        if (c.label) {
            EXPECT_EQ(label->textNode()->text(), QString::fromLatin1(c.label));
            EXPECT_EQ(label->textNode()->textColor(), kRed);
            const QRectF labelBounds = label->textNode()->contentBounds().value_or(QRectF());
            // The label's corner is 12 points in, with its top 0.2 of its own height above the
            // bar's middle. For an 88 px bar and a 40 px label that is 44 − 8 = 36.
            const QPointF corner(std::round(12 * p), std::round(scene.bar->heightInPixels() / 2 - 0.2 * labelBounds.height()));
            EXPECT_EQ(topLeftOf(label), corner);
            // The label's right edge bounds how far left the title may start.
            backRight = corner.x() + labelBounds.width();
            // The arrow sits 3 points in from the left and 15 points up from the bottom.
            EXPECT_EQ(topLeftOf(icon), QPointF(std::round(3 * p), std::round(scene.bar->heightInPixels() - 15 * p)));
            EXPECT_EQ(icon->subimageNode()->contentSize(), QSizeF(11 * p, 11 * p));
        }
        // The title is centred on x = 375 (half of 750) but starts at least 5 points right of the
        // back label. For a 200 px title that gives 275, unless backRight is 300 and p is 2, which
        // gives 310. With no label backRight stays 0, so the floor is 5 points.
        EXPECT_EQ(topLeftOf(title).x(), std::round(std::max(375 - titleBounds.width() / 2, backRight + 5 * p)));
        EXPECT_EQ(topLeftOf(title).y(), std::round(scene.bar->heightInPixels() - 15 * p));
    }
    // Without a link the title is centred; a title too wide for that starts 5 points from the left.
    EXPECT_EQ(topLeftOf(scene.bar->headerTextLayer()).x(),
              std::round(375 - scene.bar->headerTextLayer()->textNode()->contentBounds()->width() / 2));
    // The title text comes from the screen's name. Once half its width exceeds 375 − 5p, the max
    // in the formula picks 5p.
    scene.stage.screen->name = QStringLiteral("A title far too long to be centred on this bar at all, surely");
    scene.layOut(18);
    EXPECT_EQ(topLeftOf(scene.bar->headerTextLayer()).x(), std::round(5 * p));
}

// The custom back button draws neither arrow nor label, yet the Android title still starts at 24 points;
// the arrow is white on other formats and the highlight colour on iOS, without a back label on Android.
TEST(NavBar, CustomBackButtonAndArrowColours)
{
    NavBarScene scene;
    // One linked screen that is not single-page would give a "List" label on iOS, yet format 12
    // hides the label and keeps only the arrow.
    scene.stage.screen->linking = {{QStringLiteral("List"), false}};
    scene.layOut(12);
    EXPECT_TRUE(scene.bar->backButtonTextLayer()->isHidden());
    EXPECT_FALSE(scene.bar->backButtonIconLayer()->isHidden());
    EXPECT_EQ(arrowColour(scene.bar->backButtonIconLayer()), ZWColor::white());
    // With the arrow shown the title starts 24 points in.
    EXPECT_EQ(topLeftOf(scene.bar->headerTextLayer()).x(), std::round(24 * ppp(12)));
    // The arrow sits 6 points in and 18 points above the bottom on this format.
    EXPECT_EQ(topLeftOf(scene.bar->backButtonIconLayer()),
              QPointF(std::round(6 * ppp(12)), std::round(scene.bar->heightInPixels() - 18 * ppp(12))));
    scene.layOut(18);
    EXPECT_EQ(arrowColour(scene.bar->backButtonIconLayer()), kRed);
    // The arrow's shapes (40 px high and a stroke) fill the icon's height; the stroke takes the tint too.
    const auto arrow = arrowShapes(scene.bar->backButtonIconLayer());
    const auto* transform = dynamic_cast<VivuLayerTransformNode*>(arrow->transformNode().get());
    const double arrowHeight = arrow->shapesNode()->contentBounds().value_or(QRectF()).height();
    EXPECT_GE(arrowHeight, 40);
    EXPECT_LE(arrowHeight, 42);
    // The scale is the icon's 11-point height in pixels over the arrow's own height, applied
    // equally on both axes.
    EXPECT_DOUBLE_EQ(transform->scaleY(), 11 * ppp(18) / arrowHeight);
    EXPECT_EQ(transform->scaleX(), transform->scaleY());
    EXPECT_EQ(arrow->shapesNode()->shapes().first()->strokeColor(), kRed);

    // A custom back button hides the label and arrow but keeps the title at 24 points. Only
    // dropping the linking moves it to 10 points.
    scene.stage.screen->customBack = true;
    scene.layOut(12);
    EXPECT_TRUE(scene.bar->backButtonTextLayer()->isHidden());
    EXPECT_TRUE(scene.bar->backButtonIconLayer()->isHidden());
    EXPECT_EQ(topLeftOf(scene.bar->headerTextLayer()).x(), std::round(24 * ppp(12)));
    scene.stage.screen->linking = {};
    scene.layOut(12);
    EXPECT_EQ(topLeftOf(scene.bar->headerTextLayer()).x(), std::round(10 * ppp(12)));
}

// A title colour slot holding "#RRGGBBAA" wins over navBarTitleColor; a value without "#" does not.
TEST(NavBar, TitleColourFromDataSlot)
{
    NavBarScene scene;
    // The root's green title colour is the fallback the slot must override.
    scene.stage.root->titleColor = ZWColor::colorWithRGBA(0, 1, 0, 1);
    auto slot = std::make_shared<FakeDataSlot>();
    scene.stage.root->titleSlot = slot;
    // Only "#ff0000ff" is read as a colour; the same digits without "#" leave the green fallback.
    for (const char* value : {"#ff0000ff", "ff0000ff"}) {
        SCOPED_TRACE(value);
        slot->value = QString::fromLatin1(value);
        scene.layOut(18);
        const ZWColor colour = scene.bar->headerTextLayer()->textNode()->textColor();
        // The parsed colour is compared through its sRGB components, so only the channel values
        // have to match kRed.
        if (value[0] == '#')
            EXPECT_EQ(colour.rgba_sRGB(), kRed.rgba_sRGB());
        else
            EXPECT_EQ(colour, ZWColor::colorWithRGBA(0, 1, 0, 1));
    }
}

// The arrow's shapes are not archived: a decoded bar's icon is empty until the back arrow shows again.
// Without the template the bar logs it and draws the rest.
TEST(NavBar, ArrowComesFromTheTemplateAndNotFromArchives)
{
    NavBarScene scene;
    scene.stage.screen->linking = {{QStringLiteral("List"), false}};
    scene.layOut(18);
    // This accessor reports whether the icon's arrow content has been loaded, as opposed to just
    // the icon layer existing.
    ASSERT_TRUE(scene.bar->_backButtonIconLoaded());
    // This round trip goes through an archive, which keeps the icon layer but, per the checks
    // below, not its arrow.
    auto decoded = PlinthUnarchiveAs<QBTNavBarClip>(PlinthArchive(scene.bar));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->backButtonIconLayer());
    EXPECT_FALSE(decoded->_backButtonIconLoaded());
    // The decoded bar is attached to the container, the clip container and the screen patch, so
    // its layout can reach the screen's linking.
    scene.stage.container->elements.append(decoded);
    decoded->setClipContainer(scene.stage.container);
    scene.stage.screen->patch->addLayer(decoded);
    scene.stage.screen->linking = {};
    // Without a linked screen the arrow is not needed, so layout leaves it unloaded.
    decoded->applySuggestedLayoutSize(QSizeF(), 18);
    EXPECT_FALSE(decoded->_backButtonIconLoaded());
    scene.stage.screen->linking = {{QStringLiteral("List"), false}};
    // A linked screen makes layout load the arrow again from the registry's template.
    decoded->applySuggestedLayoutSize(QSizeF(), 18);
    EXPECT_TRUE(decoded->_backButtonIconLoaded());

    // With no template, a new bar is added so the missing-template path runs from a fresh state.
    scene.registry.leftArrow = nullptr;
    auto bare = scene.stage.add<QBTNavBarClip>(QStringLiteral("bare"));
    ZWLogCapture log;
    bare->applySuggestedLayoutSize(QSizeF(), 18);
    // The missing template is reported by exactly one "no layer or template" line and never under
    // the method name.
    EXPECT_EQ(log.count(QStringLiteral("_loadBackButtonIcon")), 0);
    EXPECT_EQ(log.count(QStringLiteral("no layer or template")), 1);
    EXPECT_FALSE(bare->_backButtonIconLoaded());
    EXPECT_EQ(bare->headerTextLayer()->textNode()->text(), QStringLiteral("Main"));
    // The label and background are still produced even though the arrow is not.
    EXPECT_EQ(bare->backButtonTextLayer()->textNode()->text(), QStringLiteral("List"));
    EXPECT_FALSE(bare->backgroundShapeLayer()->shapesNode()->shapes().isEmpty());
}

// Tab bar: 128 px on every iOS format, back controls for any screen leading here (also without back
// navigation, no "Back" fallback), the arrow in the highlight colour on every format, and a new primary
// colour redraws the background.
TEST(TabBar, HeightsBackControlsAndColours)
{
    // The tab bar gets its own 2048 × 1536 stage, with one single-page screen linking here.
    ChromeRegistry registry;
    registry.leftArrow = std::make_shared<ArrowTemplate>();
    ChromeStage stage(QSizeF(2048, 1536));
    PlinthTestUseProjectFonts();
    stage.screen->linking = {{QStringLiteral("Home"), true}};
    auto bar = stage.add<QBTTabBarClip>(QStringLiteral("tab bar"));
    EXPECT_EQ(bar->displayableTypeString(), QStringLiteral("Tab Bar"));
    // Both formats give 128 px. The single-page link still shows its name "Home" rather than
    // falling back to "Back".
    for (QBTMobileScreenFormat format : {6, 15}) {
        bar->applySuggestedLayoutSize(QSizeF(), format);
        EXPECT_EQ(bar->heightInPixels(), 128);
        EXPECT_EQ(bar->sizeAfterLayout().height(), 128);
        EXPECT_FALSE(bar->backButtonTextLayer()->isHidden());
        EXPECT_EQ(bar->backButtonTextLayer()->textNode()->text(), QStringLiteral("Home"));
        EXPECT_EQ(arrowColour(bar->backButtonIconLayer()), kRed);
    }
    stage.screen->statusBarHeight = 48;
    bar->applySuggestedLayoutSize(QSizeF(), 9);
    // On format 9 the height is 25.2 points rounded, plus the 48 px status bar set just above.
    EXPECT_EQ(bar->heightInPixels(), std::round(25.2 * ppp(9)) + 48);
    EXPECT_EQ(arrowColour(bar->backButtonIconLayer()), kRed);
    // Here the arrow sits 3 points in and 17 points above the bottom.
    EXPECT_EQ(topLeftOf(bar->backButtonIconLayer()),
              QPointF(std::round(3 * ppp(9)), std::round(bar->heightInPixels() - 17 * ppp(9))));

    const auto background = bar->backgroundShapeLayer()->shapesNode();
    EXPECT_EQ(background->shapes().first()->fillColor(), kBlue);
    // A new colour in slot 2 shows up after the format is set again. The node fetched before the
    // change is the one checked after it.
    stage.root->colors[2] = ZWColor::colorWithRGBA(0, 0.5, 0, 1);
    bar->setCurrentScreenFormat(9);
    EXPECT_EQ(background->shapes().first()->fillColor(), ZWColor::colorWithRGBA(0, 0.5, 0, 1));

    // An empty linking hides both back controls once the format is reapplied.
    stage.screen->linking = {};
    bar->setCurrentScreenFormat(9);
    EXPECT_TRUE(bar->backButtonTextLayer()->isHidden());
    EXPECT_TRUE(bar->backButtonIconLayer()->isHidden());

    // The arrow's shapes stay with an archived tab bar.
    auto decoded = PlinthUnarchiveAs<QBTTabBarClip>(PlinthArchive(bar));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(arrowShapes(decoded->backButtonIconLayer()));
}
