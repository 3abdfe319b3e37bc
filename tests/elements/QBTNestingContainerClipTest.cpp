/*
 * Checks the nesting container element, which shows a stencil fragment inside a host screen.
 * Without a stencil it carries two placeholder layers; with one it carries a single "image" layer
 * showing a picture rendered from a copy of the stencil. NestingProject supplies the host screen,
 * graph, sheets, format and layout. Tests set the stencil, data-sheet source and row, call layOut,
 * and then inspect the rendered copy (renderFragment), its picture (renderFragmentPixbuf) and the
 * host canvas. Outside changes reach the element only through notifications on the default
 * ZWNotificationCenter, which postPatchChange and postGraphChange send, and the later tests cover
 * archives, copies and the published action.
 */
#include "KMPlatform.h"
#include "KMUtilities.h"
#include "NestingTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExpandingTextClip.h"
#include "QBTNestingContainerClip.h"
#include "QBTProjectNotifications.h"
#include "QBTSingleClipContainer.h"
#include "VivuDocumentServices.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTorvixCompNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// These log substrings are counted, so each event must be logged exactly once.
const QString kDeletedLine = QStringLiteral("fragment has been deleted, clearing references");
const QString kRecursionLine = QStringLiteral("would show a stencil inside itself");

// The layer names, in order, tell the placeholder state from the picture state.
QStringList sublayerNames(const VivuElement& element)
{
    QStringList names;
    for (const VivuLayerPtr& layer : element.sublayers())
        names.append(layer->name());
    return names;
}

// The placeholder is the text layer followed by the background layer; any other order fails the
// comparisons.
const QStringList kPlaceholderLayers = {QStringLiteral("placeholder text"), QStringLiteral("placeholder bg")};
const QStringList kImageLayers = {QStringLiteral("image")};

// The block's picture pixel at a fraction of its size.
uint32_t picturePixel(const QBTNestingContainerClip& block, double fx, double fy)
{
    // The block must already have rendered, since the picture is dereferenced without a check.
    const std::shared_ptr<ZWKMPixelBuffer> picture = block.renderFragmentPixbuf();
    const QSizeF size = picture->size();
    // The fractions are scaled to the picture size and truncated, so (0.25, 0.5) on a 200 × 100
    // picture reads pixel (50, 50).
    return pixelAt(*picture, int(size.width() * fx), int(size.height() * fy));
}

// The first element named so in the screen's containers.
QBTClipBaseElementPtr elementNamed(const QBTFragment& screen, const QString& name)
{
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        // Each container's list can hold null entries, which are skipped. The first element with
        // that name wins, and null is returned when none matches.
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (element && element->name() == name)
                return element;
        }
    }
    return nullptr;
}

void postPatchChange(const QBTFragment& stencil)
{
    // The stencil's tiled patch is the notification's object, and the element matches it to tell
    // whether its stencil changed.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(stencil.tiledPatch()), {});
}

void postGraphChange(const QBTAppPatch& graph, const QVariantMap& info = {})
{
    // The graph itself is the object, so a notification about another graph can be told apart.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph), info);
}

// A stencil 200 × 100 px: red on its left half, blue on its right.
QBTNestableFragmentPtr addTwoColourStencil(NestingProject& project, std::shared_ptr<SwatchTestClip>* red = nullptr)
{
    // The stencil is 200 × 100 with two 100 × 100 swatches. The optional out-pointer hands back
    // the red swatch so a test can recolour it.
    auto stencil = project.addStencil(QStringLiteral("Card"), QSizeF(200, 100));
    auto left = project.addSwatch(*stencil, QRectF(0, 0, 100, 100), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    if (red)
        *red = left;
    project.addSwatch(*stencil, QRectF(100, 0, 100, 100), ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    return stencil;
}

} // namespace

// Without a stencil the element shows a pale rectangle exactly over its frame and the placeholder text,
// which hides when the frame is narrower than 99 % of the text or lower than 97 % of it.
TEST(NestingContainerClip, ShowsThePlaceholderWithoutAStencil)
{
    NestingProject project;
    // The frame spans x 40 to 440 and y 200 to 500.
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(40, 200, 400, 300));
    project.layOut();
    EXPECT_EQ(sublayerNames(*block), kPlaceholderLayers);
    EXPECT_EQ(block->layoutFrame(), QRectF(40, 200, 400, 300));

    // 1.0, 0.9, 0.88 at alpha 0.95, premultiplied.
    const uint32_t pale = 0xf2f2dad5u;
    // The whole host is rendered. The samples sit 2 px inside the frame's corners and 2 px outside
    // three of its edges.
    const auto picture = renderRegion(*project.host->tiledPatch(), QRectF(0, 0, 750, 1334));
    expectPixelSamples(*picture, {{"top left inside the frame", QPoint(42, 202), pale},
                                  {"bottom right inside the frame", QPoint(437, 497), pale},
                                  {"left of the frame", QPoint(38, 350), 0u},
                                  {"right of the frame", QPoint(442, 350), 0u},
                                  {"below the frame", QPoint(240, 503), 0u}});

    const auto text = std::dynamic_pointer_cast<VivuTextLayer>(block->sublayerNamed(QStringLiteral("placeholder text")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textNode()->text(),
              QStringLiteral("Content not set.\nChoose a block to be\nnested inside this\nelement."));
    const QRectF bounds = text->textNode()->contentBounds().value_or(QRectF());
    ASSERT_GT(bounds.width(), 10);
    const struct {
        double width, height;
        float opacity;
    } cases[] = {{1.0, 1.0, 1}, {0.995, 0.975, 1}, {0.985, 2.0, 0}, {2.0, 0.965, 0}, {3.0, 3.0, 1}};
    for (const auto& c : cases) {
        block->applyLayoutFrame(QRectF(0, 0, bounds.width() * c.width, bounds.height() * c.height));
        // Hiding the text shows up as the opacity of the comp node the layer owns for the comp
        // role.
        const auto* comp = dynamic_cast<VivuTorvixCompNode*>(text->ownedNodeForRole(kVivuLayerNodeRole_Comp).get());
        ASSERT_TRUE(comp);
        EXPECT_EQ(comp->opacity(), c.opacity) << c.width << " x " << c.height;
    }
}

// Setting a stencil leaves one picture layer named "image"; clearing it brings the placeholder back.
TEST(NestingContainerClip, SettingAndClearingTheStencilSwapsTheLayers)
{
    NestingProject project;
    auto stencil = addTwoColourStencil(project);
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 0, 200, 100));
    // The placeholder is present from creation, before any layout.
    ASSERT_EQ(sublayerNames(*block), kPlaceholderLayers);
    block->setNestedFragment(stencil);
    EXPECT_EQ(sublayerNames(*block), kImageLayers);
    block->setNestedFragment(nullptr);
    EXPECT_EQ(sublayerNames(*block), kPlaceholderLayers);
}

// The stencil renders into the block at the frame's size and shows on the host's canvas; an unchanged
// layout keeps the picture, a change of the stencil renders it again.
TEST(NestingContainerClip, RendersItsStencilAndRendersAgainOnlyAfterAChange)
{
    NestingProject project;
    std::shared_ptr<SwatchTestClip> red;
    auto stencil = addTwoColourStencil(project, &red);
    // The frame matches the stencil's 200 × 100, so the picture maps onto the canvas one to one.
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(100, 300, 200, 100));
    block->setNestedFragment(stencil);
    project.layOut();

    const std::shared_ptr<ZWKMPixelBuffer> first = block->renderFragmentPixbuf();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSizeF(200, 100));
    EXPECT_EQ(block->nestedContentSizeInPixels(), QSizeF(200, 100));
    EXPECT_EQ(block->thumbnailImage().size(), QSize(200, 100));
    EXPECT_TRUE(nearARGB(picturePixel(*block, 0.25, 0.5), kSwatchRed)) << describeARGB(picturePixel(*block, 0.25, 0.5)).toStdString();
    EXPECT_TRUE(nearARGB(picturePixel(*block, 0.75, 0.5), kSwatchBlue));
    const auto canvas = renderRegion(*project.host->tiledPatch(), QRectF(0, 0, 750, 1334));
    // The samples sit 2 px inside the block's top-left and bottom-right and 2 px outside its left
    // and bottom edges.
    expectPixelSamples(*canvas, {{"the stencil's red half", QPoint(102, 302), kSwatchRed},
                                 {"the stencil's blue half", QPoint(297, 397), kSwatchBlue},
                                 {"left of the block", QPoint(98, 350), 0u},
                                 {"below the block", QPoint(200, 402), 0u}});

    project.layOut();
    // Comparing pointers proves that no new buffer was made.
    EXPECT_EQ(block->renderFragmentPixbuf(), first) << "an unchanged layout renders nothing";

    ASSERT_TRUE(red);
    // The swatch is recoloured and the stencil's patch notification posted. After that, layout
    // renders a new buffer showing green.
    red->setSwatchColor(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    postPatchChange(*stencil);
    project.layOut();
    EXPECT_NE(block->renderFragmentPixbuf(), first);
    EXPECT_TRUE(nearARGB(picturePixel(*block, 0.25, 0.5), kSwatchGreen)) << describeARGB(picturePixel(*block, 0.25, 0.5)).toStdString();
    EXPECT_TRUE(nearARGB(picturePixel(*block, 0.75, 0.5), kSwatchBlue));
}

// With a data sheet the stencil's linked text shows the chosen row; an index outside the rows applies
// none (the linked text is emptied).
TEST(NestingContainerClip, FillsTheStencilFromTheChosenRow)
{
    NestingProject project;
    auto stencil = project.addStencil(QStringLiteral("Row"), QSizeF(300, 60));
    auto title = project.add<QBTExpandingTextClip>(*stencil, QStringLiteral("title"), QRectF(0, 0, 300, 60));
    title->textNode()->setText(QStringLiteral("Designed text"));
    title->setContentsDataLinkagePath(QStringLiteral("title"));
    // The sheet has two rows, "Alpha" and "Beta".
    auto sheet = project.addSheet({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 100, 300, 60));
    block->setNestedFragment(stencil);
    block->setTakeContentsFromDataSheet(true);
    block->setSourceDataSheet(sheet);

    const struct {
        qint64 row;
        QString text;
    } cases[] = {{0, QStringLiteral("Alpha")}, {1, QStringLiteral("Beta")}, {2, QString()}, {-1, QString()},
                 {0, QStringLiteral("Alpha")}};
    for (const auto& c : cases) {
        block->setSourceDataRow(c.row);
        project.layOut();
        ASSERT_TRUE(block->renderFragment());
        // The text is read from the rendered copy, not from the stencil.
        const auto copy = std::dynamic_pointer_cast<QBTTextClipBase>(elementNamed(*block->renderFragment(), QStringLiteral("title")));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->textNode()->text().trimmed(), c.text) << "row " << c.row;
    }
    EXPECT_EQ(title->textNode()->text(), QStringLiteral("Designed text")) << "the stencil itself is left alone";
}

// While the holding screen is exported nothing is rendered and the requested size comes back.
TEST(NestingContainerClip, RendersNothingWhileTheHoldingScreenIsExported)
{
    NestingProject project;
    auto stencil = addTwoColourStencil(project);
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 0, 200, 100));
    block->setNestedFragment(stencil);
    // During export the size comes straight back and no copy or picture is made. Once export ends
    // the same call renders.
    project.host->setInExport(true);
    EXPECT_EQ(block->renderContentForLayoutWithSize(QSizeF(123, 45), project.format), QSizeF(123, 45));
    EXPECT_FALSE(block->renderFragment());
    EXPECT_FALSE(block->renderFragmentPixbuf());
    project.host->setInExport(false);
    EXPECT_EQ(block->renderContentForLayoutWithSize(QSizeF(123, 45), project.format), QSizeF(123, 45));
    EXPECT_TRUE(block->renderFragmentPixbuf());
}

// A stencil deleted from the project is cleared with one log line and the placeholder comes back; a
// notification of another project is ignored.
TEST(NestingContainerClip, ClearsADeletedStencil)
{
    NestingProject project;
    auto stencil = addTwoColourStencil(project);
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 0, 200, 100));
    block->setNestedFragment(stencil);
    project.layOut();

    // Deleting the node alone changes nothing; the element reacts to the graph notification.
    project.graph->deleteNode(stencil);
    ZWLogCapture log;
    auto otherGraph = std::make_shared<QBTAppPatch>();
    postGraphChange(*otherGraph);
    // A notification for another graph leaves the stencil in place.
    EXPECT_EQ(block->nestedFragment(), stencil);
    postGraphChange(*project.graph);
    EXPECT_FALSE(block->nestedFragment());
    EXPECT_EQ(log.count(kDeletedLine), 1);
    EXPECT_EQ(sublayerNames(*block), kPlaceholderLayers);
    // Clearing the stencil also marks the block for a new layout.
    EXPECT_TRUE(block->needsLayout());
}

// A stencil that shows itself, directly or through another stencil, is rendered once: the inner
// occurrence shows the placeholder, with one log line.
TEST(NestingContainerClip, AStencilInsideItselfShowsThePlaceholderInside)
{
    for (const bool throughAnother : {false, true}) {
        SCOPED_TRACE(throughAnother ? "two stencils nesting each other" : "a stencil nesting itself");
        NestingProject project;
        auto outer = project.addStencil(QStringLiteral("Outer"), QSizeF(300, 200));
        project.addSwatch(*outer, QRectF(0, 0, 300, 50), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
        // In the direct case the inner stencil is the outer one itself, so the block nests its own
        // stencil.
        auto inner = throughAnother ? project.addStencil(QStringLiteral("Inner"), QSizeF(300, 150)) : outer;
        // The nested block fills the 150 px below the outer stencil's 50 px red band.
        auto innerBlock = project.add<QBTNestingContainerClip>(*outer, QStringLiteral("Nested"), QRectF(0, 50, 300, 150));
        innerBlock->setNestedFragment(inner);
        if (throughAnother) {
            auto back = project.add<QBTNestingContainerClip>(*inner, QStringLiteral("Back"), QRectF(0, 0, 300, 150));
            back->setNestedFragment(outer);
        }
        auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 0, 300, 200));
        block->setNestedFragment(outer);

        ZWLogCapture log;
        project.layOut();
        EXPECT_EQ(log.count(kRecursionLine), 1);
        ASSERT_TRUE(block->renderFragmentPixbuf());
        // Point (0.5, 0.1) is y = 20 of 200, inside the red band, which proves the outer level
        // still rendered.
        EXPECT_TRUE(nearARGB(picturePixel(*block, 0.5, 0.1), kSwatchRed));
        // Follow the copies down to the occurrence that would render the outer stencil again.
        auto copy = std::dynamic_pointer_cast<QBTNestingContainerClip>(elementNamed(*block->renderFragment(), QStringLiteral("Nested")));
        ASSERT_TRUE(copy);
        if (throughAnother) {
            ASSERT_TRUE(copy->renderFragment());
            EXPECT_EQ(sublayerNames(*copy), kImageLayers);
            copy = std::dynamic_pointer_cast<QBTNestingContainerClip>(elementNamed(*copy->renderFragment(), QStringLiteral("Back")));
            ASSERT_TRUE(copy);
        }
        // The copy that would render the outer stencil again shows the placeholder and has no
        // rendered copy of its own.
        EXPECT_EQ(sublayerNames(*copy), kPlaceholderLayers);
        EXPECT_FALSE(copy->renderFragment());
    }
}

// A render that cannot be made (no render access) keeps the previous picture and is logged.
TEST(NestingContainerClip, AFailedRenderKeepsThePreviousPicture)
{
    NestingProject project;
    auto stencil = addTwoColourStencil(project);
    auto block = project.add<QBTNestingContainerClip>(*project.host, QStringLiteral("Block"), QRectF(0, 0, 200, 100));
    block->setNestedFragment(stencil);
    project.layOut();
    const std::shared_ptr<ZWKMPixelBuffer> first = block->renderFragmentPixbuf();
    ASSERT_TRUE(first);

    // The notification forces a new render on the next layout, which the override then refuses for
    // the rest of the test.
    postPatchChange(*stencil);
    KMPlatformSettings settings;
    settings.refuseSurfaceAccess = true;
    KMPlatformSettingsOverride refuse(settings);
    ZWLogCapture log;
    project.layOut();
    EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    // The same buffer and its red half survive the refused render.
    EXPECT_EQ(block->renderFragmentPixbuf(), first);
    EXPECT_TRUE(nearARGB(picturePixel(*block, 0.25, 0.5), kSwatchRed));
}

// Archives: the golden forms of a new and a filled element; an archive without the query reads an
// empty one. Copies share the stencil and take the sheet and row only while the element uses them.
TEST(NestingContainerClip, ArchivesAndCopies)
{
    NestingProject project;
    auto stencil = project.addStencil(QStringLiteral("Card"), QSizeF(100, 50));
    auto sheet = project.addSheet({QStringLiteral("Alpha")});
    auto fresh = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Block"));
    // An empty result means the archive matches the golden file.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/nesting-container-clip-new"), fresh).toStdString(), "");

    auto filled = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Block"));
    filled->setNestedFragment(stencil);
    filled->setTakeContentsFromDataSheet(true);
    filled->setSourceDataSheet(sheet);
    filled->setSourceDataRow(3);
    filled->setRefreshDataSheet(true);
    filled->setOverrideDataSheetQuery(true);
    filled->setDataSheetQuery(QStringLiteral("city = 'Oslo'"));
    // The three objects are archived together, so the read element's references point at the read
    // stencil and sheet at the same indices.
    auto holder = PlinthRoundTripAll({filled, stencil, sheet});
    const auto read = holder->at<QBTNestingContainerClip>(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nestedFragment(), holder->at<QBTFragment>(1));
    EXPECT_EQ(read->sourceDataSheet(), holder->at<QBTDataSheetNode>(2));
    EXPECT_EQ(read->sourceDataRow(), 3);
    EXPECT_TRUE(read->refreshDataSheet());
    EXPECT_TRUE(read->overrideDataSheetQuery());
    EXPECT_EQ(read->dataSheetQuery(), QStringLiteral("city = 'Oslo'"));

    // An archive written with no fields reads the query as an empty, non-null string.
    const auto old = PlinthReadArchiveWrittenAs<QBTNestingContainerClip>(QStringLiteral("QBTNestingContainerClip"),
                                                                         [](ZWCoder&) {});
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->dataSheetQuery().isNull());
    EXPECT_EQ(old->dataSheetQuery(), QStringLiteral(""));

    // A copy of an element that takes contents shares the very same stencil and sheet objects and
    // keeps the row and query.
    const auto sharing = std::dynamic_pointer_cast<QBTNestingContainerClip>(filled->copyObject());
    ASSERT_TRUE(sharing);
    EXPECT_EQ(sharing->nestedFragment(), stencil);
    EXPECT_EQ(sharing->sourceDataSheet(), sheet);
    EXPECT_EQ(sharing->sourceDataRow(), 3);
    EXPECT_EQ(sharing->dataSheetQuery(), QStringLiteral("city = 'Oslo'"));

    // Without taking contents, a copy keeps the stencil and the refresh flag but drops the sheet
    // and resets the row to 0.
    filled->setTakeContentsFromDataSheet(false);
    const auto plain = std::dynamic_pointer_cast<QBTNestingContainerClip>(filled->copyObject());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->nestedFragment(), stencil);
    EXPECT_FALSE(plain->sourceDataSheet());
    EXPECT_EQ(plain->sourceDataRow(), 0);
    EXPECT_TRUE(plain->refreshDataSheet());
    // Without taking contents, neither the sheet nor the row is written.
    const auto unsourced = PlinthRoundTripAll({filled, stencil, sheet})->at<QBTNestingContainerClip>(0);
    ASSERT_TRUE(unsourced);
    EXPECT_FALSE(unsourced->sourceDataSheet());
    EXPECT_EQ(unsourced->sourceDataRow(), 0);
    // The stencil's status bar takes random node tags: the golden file's come from a fixed seed.
    filled->setTakeContentsFromDataSheet(true);
    KMRdSetSeed(83);
    auto card = project.addStencil(QStringLiteral("Golden Card"), QSizeF(100, 50));
    filled->setNestedFragment(card);
    // The holder archives the element with the stencil and sheet it refers to, matching the golden
    // file's layout.
    const auto root = std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{filled, card, sheet});
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/nesting-container-clip"), root).toStdString(), "");
}

// The element publishes "Show page" after the base's actions.
TEST(NestingContainerClip, PublishesTheShowPageAction)
{
    // The test types are registered before the element is created.
    RegisterNestingTestTypes();
    auto block = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Block"));
    const auto actions = block->publishedCustomInteractEventActions();
    // Exactly one action is published, and it belongs to the block itself.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("showPage"));
    EXPECT_EQ(actions[0]->owner(), block);
    EXPECT_EQ(actions[0]->name(), QStringLiteral("Show page"));
    EXPECT_EQ(actions[0]->displayDescription(),
              QStringLiteral("Show a specific page within the nested screen. Only works for multi-page screens."));
    EXPECT_TRUE(actions[0]->takesArgument());
    EXPECT_EQ(actions[0]->argumentDataType(), 0u);
}
