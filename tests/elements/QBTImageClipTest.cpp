/*
 * Tests QBTImageClip: the layers a new element builds, how layout scales and centres the picture
 * for each crop mode and aspect limit, how shadow and blur types switch the filters, what reaches
 * the screen, thumbnails, pictures taken from data, the scripted image effect, focus editing, and
 * decoding and archiving. Two test doubles stand in for real parts: TestImageEffect, whose
 * custom-content answer can be switched, and CountingBlurNode, which counts render marks. The
 * fixture registers both before every test so archives and the class alias can create them by
 * name. Most tests build an ImageOnScreen around a generated picture, change one setting, apply a
 * layout and check the result.
 */
#include "ClipElementTestDoubles.h"
#include "ImageClipTestSupport.h"
#include "KMPixelBuffer.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthProjectArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTBlurFilterNode.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTImageClip.h"
#include "QBTScriptedFilterNode.h"
#include "QBTShadowFilterNode.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWAffineTransformConversions.h"
#include "ZWClassRegistry.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// An effect standing in for a plug-in's, with switchable answers.
class TestImageEffect : public QBTScriptedImageEffectBase {
    ZW_OBJECT(TestImageEffect, QBTScriptedImageEffectBase)
public:
    static void defineProperties(ZWClassInfo& info)
    {
        // Registered as a property, the flag travels with copies: the copy check in the effect
        // test expects customContent to stay true.
        info.addProperty("customContent", &TestImageEffect::customContent, &TestImageEffect::setCustomContent);
    }
    bool customContent() const { return m_customContent; }
    void setCustomContent(bool value) { m_customContent = value; }
    // The clip makes a scripted filter node for an effect only while this answers true, so
    // flipping the flag decides whether imageFxFilterNode exists.
    bool supportsCustomContentRendering() const override { return m_customContent; }
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override
    {
        // One published action, so the clip's own list goes from empty to one entry while this
        // effect is set.
        return {std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("flip"), nullptr)};
    }

private:
    bool m_customContent = false;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(TestImageEffect, QBTScriptedImageEffectBase)

// A blur node that counts how often it is marked for rendering.
class CountingBlurNode : public QBTBlurFilterNode {
    ZW_OBJECT(CountingBlurNode, QBTBlurFilterNode)
public:
    void setNeedsRender() override
    {
        // The count is taken before the base call so every mark is seen, including ones the base
        // would skip; the blur test compares counts across layout calls.
        ++marks;
        QBTBlurFilterNode::setNeedsRender();
    }
    int marks = 0;
};
ZW_DEFINE_CLASS(CountingBlurNode, QBTBlurFilterNode)

class ImageClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration happens per test, before any archive is read or any class alias is made,
        // because decoding and the alias look these types up by name.
        registerClipTestTypes();
        ZWClassRegistry::shared().registerClass<TestImageEffect>();
        ZWClassRegistry::shared().registerClass<CountingBlurNode>();
    }
};

// --- the element and its layers

TEST_F(ImageClipTest, ANewElementHasItsThreeLayersRolesAndAnswers)
{
    ImageOnScreen image;
    const QList<VivuLayerPtr> layers = image.clip->subpatch()->layers();
    ASSERT_EQ(layers.size(), 3);
    // The order is fixed: crop mask first, then the image, then the root null the image hangs
    // from.
    EXPECT_EQ(layers[0]->name(), QStringLiteral("image crop mask"));
    EXPECT_EQ(layers[1]->name(), QStringLiteral("image"));
    EXPECT_EQ(layers[2]->name(), QStringLiteral("element root"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuShapeLayer>(layers[0]));
    EXPECT_TRUE(layers[0]->isClipLayer());
    // The mask is a hidden clip layer holding one styled rect, so it crops without being editable.
    EXPECT_TRUE(layers[0]->isHiddenFromEditing());
    const auto maskShapes = std::dynamic_pointer_cast<VivuShapeLayer>(layers[0])->shapesNode()->shapes();
    ASSERT_EQ(maskShapes.size(), 1);
    const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(maskShapes.first());
    ASSERT_TRUE(rect);
    EXPECT_EQ(QRectF(rect->kmRect().x, rect->kmRect().y, rect->kmRect().w, rect->kmRect().h),
              QRectF(0, 0, 200, 200));
    EXPECT_EQ(image.clip->baseBitmapLayer(), layers[1]);
    // The bitmap is a child of the root, so the root's transform scales and moves the picture.
    EXPECT_EQ(layers[1]->parentLayer(), layers[2]);
    EXPECT_EQ(image.clip->rootNullLayer(), layers[2]);
    EXPECT_TRUE(layers[2]->isHiddenFromEditing());
    // Exactly these three layers count as the element's own; any other layer counts as custom
    // content.
    EXPECT_FALSE(image.clip->subpatchHasCustomContent());

    const QBTImageClip& clip = *image.clip;
    EXPECT_EQ(clip.displayableTypeString(), QStringLiteral("Image"));
    EXPECT_EQ(clip.supportedInteractionsMask(), 9u);
    EXPECT_EQ(clip.dataCollectionTypeId(), QStringLiteral("image"));
    EXPECT_TRUE(clip.hasDefaultTouchInteractions() && clip.supportsBlurFilter() && clip.supportsShadowFilter() &&
                clip.isDataCollectionSource() && clip.canProvideContentAtRuntime() && clip.canTakeValuesFromDataSheet());
    EXPECT_FALSE(clip.supportsBackgroundShape());
    // A new element's defaults; a decoded archive with no keys gets the same ones, as the decoding
    // table below expects.
    EXPECT_EQ(clip.cropMode(), 3u);
    EXPECT_EQ(clip.blurSizeUnit(), 1u);
    EXPECT_EQ(clip.minZoomLevel(), 10.0);
    EXPECT_EQ(clip.maxZoomLevel(), 1000.0);
    EXPECT_TRUE(clip.elementShadow());
    EXPECT_TRUE(clip.publishedCustomInteractEventActions().isEmpty());

    // A fourth layer is custom content.
    image.clip->subpatch()->insertLayer(VivuLayer::create<VivuBitmapLayer>(QStringLiteral("sticker")), 1);
    EXPECT_TRUE(image.clip->subpatchHasCustomContent());
}

// Roles are looked up again after the owned layers are cleared; a patch without the expected
// layers leaves that role empty and logs the problem once.
TEST_F(ImageClipTest, RolesAreFoundFromTheEndAndWrongLayersAreLogged)
{
    ImageOnScreen image;
    const std::shared_ptr<VivuPatch> patch = image.clip->subpatch();
    // A patch whose last layer is a bitmap layer: no root null, and the bitmap is that last layer.
    patch->removeAllLayers();
    auto first = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("first"));
    auto last = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("last"));
    patch->addLayer(last);
    patch->addLayer(first);
    // Clearing the owned layers makes setupOwnedLayersIfNeeded search for the roles again instead
    // of keeping the old ones.
    image.clip->setOwnedLayers({});
    ZWLogCapture log;
    image.clip->setupOwnedLayersIfNeeded();
    EXPECT_EQ(image.clip->baseBitmapLayer(), last);
    EXPECT_FALSE(image.clip->rootNullLayer());
    // With only bitmap layers there is nothing to serve as root null, which gives exactly one log
    // line while the bitmap role is still filled.
    EXPECT_EQ(log.count(QStringLiteral("invalid layer for root null")), 1);

    patch->removeAllLayers();
    // A lone shape layer is accepted as root, but with no bitmap layer the image role stays empty
    // and is logged.
    patch->addLayer(VivuLayer::create<VivuShapeLayer>(QStringLiteral("root")));
    image.clip->setOwnedLayers({});
    image.clip->setupOwnedLayersIfNeeded();
    EXPECT_TRUE(image.clip->rootNullLayer());
    EXPECT_EQ(log.count(QStringLiteral("': no bitmap layer")), 1);
}

// --- layout

TEST_F(ImageClipTest, CropModesFitOrFillTheFrame)
{
    // Expected scales for a 100 × 100 frame. For 400 × 200, mode 0 takes min(100/400, 100/200) =
    // 0.25, mode 1 the width ratio 0.25, mode 2 the height ratio 0.5, and mode 3 the max, 0.5. For
    // 200 × 400 the ratios swap, so modes 1 and 2 give 0.5 and 0.25.
    const struct {
        QSize picture;
        quint64 cropMode;
        double scale;
    } rows[] = {
        {{400, 200}, 0, 0.25}, {{400, 200}, 1, 0.25}, {{400, 200}, 2, 0.5}, {{400, 200}, 3, 0.5},
        {{200, 400}, 0, 0.25}, {{200, 400}, 1, 0.5},  {{200, 400}, 2, 0.25}, {{200, 400}, 3, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << "x" << row.picture.height() << " mode "
                                        << row.cropMode);
        ImageOnScreen image(plainPicture(row.picture.width(), row.picture.height()));
        image.clip->setCropMode(row.cropMode);
        image.clip->applyLayoutFrame(QRectF(20, 30, 100, 100));
        EXPECT_DOUBLE_EQ(image.rootScale(), row.scale);
        EXPECT_EQ(image.clip->layoutFrame(), QRectF(20, 30, 100, 100));
        // The picture's centre lands on the frame's centre.
        auto* root = transformOf(image.clip->rootNullLayer());
        EXPECT_EQ(root->anchorPoint(), QPointF(row.picture.width() / 2.0, row.picture.height() / 2.0));
        // The root is anchored on the picture's centre and placed on the frame's centre: (20 +
        // 100/2, 30 + 100/2) = (70, 80).
        EXPECT_EQ(root->centerPoint(), QPointF(70, 80));
        EXPECT_EQ(image.clip->contentBounds(), QRectF(20, 30, 100, 100));

        // Keeping the absolute image height overrides every crop mode and leaves the picture at
        // scale 1.
        image.clip->setMaintainsAbsoluteImageHeight(true);
        image.clip->applyLayoutFrame(QRectF(20, 30, 100, 100));
        EXPECT_EQ(image.rootScale(), 1.0);
    }
}

TEST_F(ImageClipTest, AspectLimitsShortenOrLengthenAFilledFrame)
{
    const struct {
        double minAspect, maxAspect;
        QSizeF stored;
    } rows[] = {{0, 0.5, QSizeF(100, 200)}, {2, 0, QSizeF(100, 50)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored.height());
        ImageOnScreen image(plainPicture(400, 200));
        image.clip->setMinFrameAspectRatioInCrop(row.minAspect);
        image.clip->setMaxFrameAspectRatioInCrop(row.maxAspect);
        image.clip->applyLayoutFrame(QRectF(0, 0, 100, 100));
        EXPECT_EQ(image.clip->layoutFrame(), QRectF(QPointF(0, 0), row.stored));
        EXPECT_EQ(image.clip->contentBounds().size(), row.stored);
        // A fitted picture ignores the limits.
        image.clip->setCropMode(0);
        image.clip->applyLayoutFrame(QRectF(0, 0, 100, 100));
        // Crop mode 0 fits the whole picture, so nothing is cut and the requested frame is kept as
        // given.
        EXPECT_EQ(image.clip->layoutFrame(), QRectF(0, 0, 100, 100));
    }
}

TEST_F(ImageClipTest, APictureWithoutPixelsLaysOutWithFiniteTransforms)
{
    // The empty frame at (5, 5) checks that a zero size gives no infinite or NaN transform values.
    for (const QRectF& frame : {QRectF(0, 0, 100, 100), QRectF(5, 5, 0, 0)}) {
        ImageOnScreen image;
        // Removing the pixels leaves the picture with no size, so layout has to handle a
        // zero-sized picture.
        image.clip->imageSourceNode()->setKMPixelBuffer(nullptr);
        image.clip->applyLayoutFrame(frame);
        EXPECT_EQ(image.rootScale(), 1.0);
        EXPECT_EQ(image.clip->layoutFrame(), frame);
        const QTransform root = NSAffineTransformFromKMTransform3D(transformOf(image.clip->rootNullLayer())->transform3D());
        for (const double v : {root.m11(), root.m22(), root.dx(), root.dy()})
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(ImageClipTest, TheSuggestedSizeSetsTheBlurRadiusAndTouchesTheBlurOnlyWhenItChanges)
{
    // While the alias is alive the clip creates CountingBlurNode when it asks for a blur node,
    // which is why the cast below succeeds.
    ScopedClassAlias blurAlias(QStringLiteral("QBTBlurFilterNode"), CountingBlurNode::staticClassInfo());
    ImageOnScreen image(plainPicture(300, 100));
    image.clip->setImageFilterType(1);
    image.clip->setBlurSize(10);
    auto blur = std::dynamic_pointer_cast<CountingBlurNode>(image.clip->blurFilterNode());
    ASSERT_TRUE(blur);

    // 299.2 is raised to 300 for both the frame and the blur base, so a 10 % blur gives 30.
    image.clip->applySuggestedLayoutSize(QSizeF(299.2, 100), QBTMobileScreenFormat(11));
    EXPECT_DOUBLE_EQ(blur->blurSize(), 30.0); // 10 % of the width, raised to 300
    EXPECT_EQ(image.clip->layoutFrame().size(), QSizeF(300, 100));
    const int marks = blur->marks;
    EXPECT_GT(marks, 0);
    // The same size again sets the same radius, and no new mark may appear; the count only grows
    // when the radius changes.
    image.clip->applySuggestedLayoutSize(QSizeF(300, 100), QBTMobileScreenFormat(11));
    EXPECT_EQ(blur->marks, marks);

    image.clip->setBlurSizeUnit(0);
    image.clip->applySuggestedLayoutSize(QSizeF(300, 100), QBTMobileScreenFormat(11));
    EXPECT_NEAR(blur->blurSize(), 53.612, 1e-3); // 10 points at 5.3612 pixels per point
    // Switching the unit changes the radius from 30 to about 53.6, so the blur is marked again.
    EXPECT_GT(blur->marks, marks);

    // The aspect limits apply to the suggested size whenever the picture may be cropped.
    image.clip->setMaxFrameAspectRatioInCrop(2);
    // 300 / 100 = 3 is above the limit of 2, so the frame is made taller: 300 / 2 = 150.
    image.clip->applySuggestedLayoutSize(QSizeF(300, 100), QBTMobileScreenFormat(11));
    EXPECT_EQ(image.clip->layoutFrame().size(), QSizeF(300, 150));
    image.clip->setCropMode(0);
    image.clip->applySuggestedLayoutSize(QSizeF(300, 100), QBTMobileScreenFormat(11));
    EXPECT_EQ(image.clip->layoutFrame().size(), QSizeF(300, 100));
}

TEST_F(ImageClipTest, ShadowAndFilterTypesSwitchTheBaseFiltersOnChangeOnly)
{
    ImageOnScreen image(plainPicture(40, 40));
    image.clip->setElementShadowType(2);
    EXPECT_TRUE(image.clip->shadowFilterEnabled());
    image.clip->setShadowFilterEnabled(false);
    // Setting the same type again changes nothing, so the earlier manual disable survives; only a
    // real change of type switches the filter.
    image.clip->setElementShadowType(2); // no change: the filter stays as it was set
    EXPECT_FALSE(image.clip->shadowFilterEnabled());
    image.clip->setElementShadowType(0);
    EXPECT_FALSE(image.clip->shadowFilterEnabled());
    image.clip->setImageFilterType(1);
    EXPECT_TRUE(image.clip->blurFilterEnabled());
    // Filter type 1 turns the blur on and any other type turns it off.
    image.clip->setImageFilterType(2);
    EXPECT_FALSE(image.clip->blurFilterEnabled());

    image.clip->setElementShadowType(4096);
    image.clip->elementShadow()->setSizeInPoints(3);
    // The shadow filter's blur radius is only set during layout, so the suggested size must be
    // applied before the radius is checked.
    image.clip->applySuggestedLayoutSize(QSizeF(40, 40), QBTMobileScreenFormat(11));
    auto shadow = std::dynamic_pointer_cast<QBTShadowFilterNode>(image.clip->shadowFilterNode());
    ASSERT_TRUE(shadow);
    ASSERT_TRUE(shadow->shadow());
    EXPECT_GT(shadow->shadow()->shadowBlurRadius(), 0);
}

// --- pixels

TEST_F(ImageClipTest, AFilledPictureShowsItsMiddleInsideTheFrameAndNothingOutside)
{
    // Red, green and blue thirds: filling a 100 × 100 frame at 0.5 shows only the green middle.
    ImageOnScreen image(columnPicture(400, 200, [](uint32_t x) { return x < 100 ? kRed : x < 300 ? kGreen : kBlue; }));
    // Filling at 0.5 draws the picture at 200 × 100 centred on (100, 100), covering x 0–200 on
    // screen: red on 0–50, green on 50–150, blue on 150–200. The 50–150 frame therefore shows only
    // green, and the mask removes the red and blue outside it.
    image.clip->applyLayoutFrame(QRectF(50, 50, 100, 100));
    const std::shared_ptr<ZWKMPixelBuffer> rendered = renderRegion(*image.screen, QRectF(0, 0, 200, 200));
    ASSERT_TRUE(rendered);
    expectPixelSamples(*rendered, {{"centre", QPoint(100, 100), kGreen},
                                   {"inside top left", QPoint(53, 53), kGreen},
                                   {"inside bottom right", QPoint(146, 146), kGreen},
                                   {"left of the frame", QPoint(30, 100), 0},
                                   {"right of the frame", QPoint(170, 100), 0},
                                   {"above the frame", QPoint(100, 45), 0}});
}

// --- thumbnail and pictures from data

TEST_F(ImageClipTest, ThumbnailsFitInAHundredPixelsAndAreKeptUntilFocusEnds)
{
    const struct {
        QSize picture, thumbnail;
    } rows[] = {{{50, 40}, {50, 40}}, {{1000, 500}, {100, 50}}, {{500, 1000}, {50, 100}}, {{300, 299}, {100, 99}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture.width());
        ImageOnScreen image(plainPicture(row.picture.width(), row.picture.height()));
        EXPECT_EQ(image.clip->thumbnailImage().size(), row.thumbnail);
    }

    ImageOnScreen image(plainPicture(50, 40));
    EXPECT_EQ(image.clip->thumbnailImage().size(), QSize(50, 40));
    image.clip->imageSourceNode()->setKMPixelBuffer(nullptr);
    KMPixelBufferRef other = plainPicture(30, 20);
    image.clip->imageSourceNode()->setKMPixelBuffer(other);
    KMPixelBufferRelease(other);
    // The thumbnail is cached, so swapping the picture does not change it yet.
    EXPECT_EQ(image.clip->thumbnailImage().size(), QSize(50, 40)); // cached
    image.clip->clipWillEnterFocus();
    // An enter/exit focus pair throws the cached thumbnail away, and the next call builds it from
    // the new 30 × 20 picture.
    image.clip->clipWillExitFocus();
    EXPECT_EQ(image.clip->thumbnailImage().size(), QSize(30, 20));
}

TEST_F(ImageClipTest, OverridePicturesKeepTheOwnPictureOnceAndNoneBringsItBack)
{
    KMPixelBufferRef own = plainPicture(40, 30, kRed);
    // The extra reference, released at the end, lets the test compare against own after the clip
    // has replaced it and put it back.
    KMPixelBufferRetain(own);
    ImageOnScreen image(own);
    QImage first(10, 10, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::green);
    QImage second(20, 10, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::blue);

    // None without an override changes nothing.
    image.clip->setOverrideImage(QImage());
    EXPECT_EQ(image.clip->imageSourceNode()->kmPixelBuffer(), own);

    // A QImage from a data link becomes an override and the call returns true. A second override
    // replaces the first while the own picture is still kept in reserve, so it is restored only
    // once.
    EXPECT_TRUE(image.clip->takeContentsFromDataLinkageValue(QVariant::fromValue(first), QStringLiteral("image")));
    EXPECT_EQ(image.clip->imageSourceNode()->imageSize(), QSizeF(10, 10));
    image.clip->setOverrideImage(second);
    EXPECT_EQ(image.clip->imageSourceNode()->imageSize(), QSizeF(20, 10));
    // Text is refused and the picture stays.
    EXPECT_FALSE(image.clip->takeContentsFromDataLinkageValue(QStringLiteral("photo.png"), QString()));
    EXPECT_EQ(image.clip->imageSourceNode()->imageSize(), QSizeF(20, 10));

    // An empty variant clears the override and brings the element's own picture back.
    EXPECT_TRUE(image.clip->takeContentsFromDataLinkageValue(QVariant(), QString()));
    EXPECT_EQ(image.clip->imageSourceNode()->kmPixelBuffer(), own);
    KMPixelBufferRelease(own);
}

// --- the image effect, copies and focus

TEST_F(ImageClipTest, TheEffectIsOwnedPlacesItsNodeAndIsCopied)
{
    ImageOnScreen image(plainPicture(40, 30));
    auto effect = std::make_shared<TestImageEffect>();
    image.clip->setScriptedImageEffect(effect);
    // Setting an effect makes the clip its owner; replacing or removing the effect sets the old
    // owner back to null.
    EXPECT_EQ(effect->owner(), image.clip.get());
    // The effect has no custom content, so no filter node is made, but its published action still
    // shows on the clip.
    EXPECT_FALSE(image.clip->imageFxFilterNode()); // no custom content: no node
    EXPECT_EQ(image.clip->publishedCustomInteractEventActions().size(), 1);

    auto drawing = std::make_shared<TestImageEffect>();
    drawing->setCustomContent(true);
    image.clip->setScriptedImageEffect(drawing);
    EXPECT_EQ(effect->owner(), nullptr);
    const auto node = std::dynamic_pointer_cast<QBTScriptedFilterNode>(image.clip->imageFxFilterNode());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->scriptedImageEffect(), drawing);
    const auto* patch = dynamic_cast<VivuTiledPatch*>(image.clip->subpatch().get());
    // The scripted node is added as the last output filter of the subpatch, so it runs after the
    // others.
    EXPECT_EQ(patch->outputFilterNodes().last(), node);
    image.clip->applyLayoutFrame(QRectF(5, 6, 30, 20));
    // The node's content frame follows the layout frame directly.
    EXPECT_EQ(node->contentFrame(), QRectF(5, 6, 30, 20));

    // The copy has its own effect, the same slot and no stored slot name.
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("picture"));
    image.clip->setContentUpdateSourceDataSlot(slot);
    image.clip->setImageFilterType(1);
    auto copy = std::dynamic_pointer_cast<QBTImageClip>(image.clip->copyObject());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->scriptedImageEffect());
    EXPECT_NE(copy->scriptedImageEffect(), drawing);
    EXPECT_EQ(copy->scriptedImageEffect()->owner(), copy.get());
    EXPECT_TRUE(std::dynamic_pointer_cast<TestImageEffect>(copy->scriptedImageEffect())->customContent());
    EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);
    EXPECT_TRUE(copy->blurFilterEnabled());
    // The shadow object is duplicated rather than shared, so editing one element's shadow leaves
    // the other alone.
    EXPECT_NE(copy->elementShadow(), image.clip->elementShadow());

    image.clip->setScriptedImageEffect(nullptr);
    EXPECT_EQ(drawing->owner(), nullptr);
    EXPECT_FALSE(image.clip->imageFxFilterNode());
    copy.reset();
}

TEST_F(ImageClipTest, FocusEditingTakesTheMaskOutAndIgnoresLayout)
{
    ImageOnScreen image(plainPicture(400, 200));
    image.clip->applyLayoutFrame(QRectF(0, 0, 100, 100));
    const VivuLayerPtr mask = image.clip->subpatch()->layers().first();
    ZWLogCapture log;
    // Entering focus takes the crop mask out, leaving two layers, and blocks layout: the frame
    // stays 100 × 100 and the attempt is logged once.
    image.clip->clipWillEnterFocus();
    EXPECT_EQ(image.clip->subpatch()->layerCount(), 2);
    image.clip->applyLayoutFrame(QRectF(0, 0, 50, 50));
    EXPECT_EQ(image.clip->layoutFrame(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(log.count(QStringLiteral("shouldn't do layout while in focus")), 1);
    EXPECT_FALSE(image.clip->_maskLayer());
    image.clip->clipWillExitFocus();
    // Leaving focus puts the same mask object back at the front.
    EXPECT_EQ(image.clip->subpatch()->layers().first(), mask);
    EXPECT_EQ(log.count(QStringLiteral("mismatched enter/exit")), 0);
    // A second exit without an enter is logged as mismatched, and the layer count stays at three.
    image.clip->clipWillExitFocus();
    EXPECT_EQ(log.count(QStringLiteral("mismatched enter/exit")), 1);
    EXPECT_EQ(image.clip->subpatch()->layerCount(), 3);
}

TEST_F(ImageClipTest, SlotNamesOfOlderProjectsCountUntilASlotIsSet)
{
    // The archive stores only a slot name, as older projects did, and no slot node.
    auto clip = PlinthReadArchiveWrittenAs<QBTImageClip>(QStringLiteral("QBTImageClip"), [](ZWCoder& coder) {
        coder.encodeString(QStringLiteral("photos"), QStringLiteral("QBT::sourceDataSlotName"));
    });
    ASSERT_TRUE(clip);
    auto photos = std::make_shared<QBTDataSlotNode>(QStringLiteral("photos"));
    auto other = std::make_shared<QBTDataSlotNode>(QStringLiteral("other"));
    EXPECT_EQ(clip->contentUpdateSourceDataSlotName(), QStringLiteral("photos"));
    // Until a slot is set, comparison goes by the stored name, so a node called "photos" matches.
    EXPECT_TRUE(clip->isContentUpdateSourceDataSlotEqualTo(photos));
    EXPECT_FALSE(clip->isContentUpdateSourceDataSlotEqualTo(other));
    // Setting a slot replaces the stored name, and the old name no longer matches.
    clip->setContentUpdateSourceDataSlot(other);
    EXPECT_EQ(clip->contentUpdateSourceDataSlotName(), QStringLiteral("other"));
    EXPECT_FALSE(clip->isContentUpdateSourceDataSlotEqualTo(photos));
}

// --- decoding

TEST_F(ImageClipTest, DecodingFillsMissingKeysAndSettlesTheBlurValues)
{
    // Each row writes only some keys and lists what decoding should give. Missing keys get the
    // defaults 3, 10, 1000, 0, 1. Blur values under filter type 0 are reset to size 0 and unit 1.
    // Under filter type 1 they are kept. The older blurSizePt key wins over blurSize, and the unit
    // then becomes 1.
    const struct {
        const char* what;
        std::function<void(ZWCoder&)> write;
        quint64 cropMode;
        double minZoom, maxZoom, blurSize;
        quint64 blurUnit;
    } rows[] = {
        {"nothing", [](ZWCoder&) {}, 3, 10, 1000, 0, 1},
        {"stored crop and zoom",
         [](ZWCoder& c) {
             c.encodeInt64(0, QStringLiteral("QBT::cropMode"));
             c.encodeDouble(50, QStringLiteral("QBT::minZoomLevel"));
             c.encodeDouble(200, QStringLiteral("QBT::maxZoomLevel"));
         },
         0, 50, 200, 0, 1},
        {"no filter with blur values",
         [](ZWCoder& c) {
             c.encodeInt64(0, QStringLiteral("QBT::imageFilterType"));
             c.encodeDouble(12, QStringLiteral("QBT::blurSize"));
             c.encodeInt64(0, QStringLiteral("QBT::blurSizeUnit"));
         },
         3, 10, 1000, 0, 1},
        {"blur",
         [](ZWCoder& c) {
             c.encodeInt64(1, QStringLiteral("QBT::imageFilterType"));
             c.encodeDouble(12, QStringLiteral("QBT::blurSize"));
             c.encodeInt64(0, QStringLiteral("QBT::blurSizeUnit"));
         },
         3, 10, 1000, 12, 0},
        {"older blur key",
         [](ZWCoder& c) {
             c.encodeInt64(1, QStringLiteral("QBT::imageFilterType"));
             c.encodeDouble(7, QStringLiteral("QBT::blurSizePt"));
             c.encodeDouble(12, QStringLiteral("QBT::blurSize"));
             c.encodeInt64(0, QStringLiteral("QBT::blurSizeUnit"));
         },
         3, 10, 1000, 7, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto clip = PlinthReadArchiveWrittenAs<QBTImageClip>(QStringLiteral("QBTImageClip"), row.write);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->cropMode(), row.cropMode);
        EXPECT_EQ(clip->minZoomLevel(), row.minZoom);
        EXPECT_EQ(clip->maxZoomLevel(), row.maxZoom);
        EXPECT_EQ(clip->blurSize(), row.blurSize);
        EXPECT_EQ(clip->blurSizeUnit(), row.blurUnit);
        EXPECT_TRUE(clip->elementShadow());
        EXPECT_FALSE(clip->scriptedImageEffect());
    }
}

TEST_F(ImageClipTest, ArchivesKeepEveryStoredValue)
{
    ImageOnScreen image(plainPicture(30, 20));
    QBTImageClip& clip = *image.clip;
    clip.setCropMode(1);
    clip.setMinFrameAspectRatioInCrop(0.5);
    clip.setMaxFrameAspectRatioInCrop(3);
    clip.setMaintainsRelativeImageHeight(true);
    clip.setElementShadowType(4096);
    clip.elementShadow()->setSizeInPoints(4);
    clip.setImageFilterType(1);
    clip.setBlurSize(6);
    clip.setBlurSizeUnit(0);
    auto effect = std::make_shared<TestImageEffect>();
    effect->setCustomContent(true);
    clip.setScriptedImageEffect(effect);
    clip.setAllowRotateInPinchZoomInteraction(true);
    clip.setMaxZoomLevel(400);
    clip.setUpdatesContentFromDataSlot(true);
    // This layout runs before the round trip, so the archive holds a centred anchor point, which
    // didCenterAnchorPoint must report after reading.
    clip.applyLayoutFrame(QRectF(0, 0, 30, 20));

    auto read = PlinthRoundTrip<QBTImageClip>(image.clip);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cropMode(), 1u);
    EXPECT_EQ(read->minFrameAspectRatioInCrop(), 0.5);
    EXPECT_EQ(read->maxFrameAspectRatioInCrop(), 3.0);
    EXPECT_TRUE(read->maintainsRelativeImageHeight());
    // Keeping the relative image height also turns on keeping the content aspect in the layout
    // direction, and both must survive the round trip.
    EXPECT_TRUE(read->maintainsIntrinsicContentAspectByResizingInLayoutDirection());
    EXPECT_EQ(read->elementShadowType(), 4096u);
    EXPECT_EQ(read->elementShadow()->sizeInPoints(), 4.0);
    EXPECT_TRUE(read->shadowFilterEnabled());
    EXPECT_TRUE(read->blurFilterEnabled());
    EXPECT_EQ(read->blurSize(), 6.0);
    EXPECT_EQ(read->blurSizeUnit(), 0u);
    ASSERT_TRUE(std::dynamic_pointer_cast<TestImageEffect>(read->scriptedImageEffect()));
    EXPECT_TRUE(read->allowRotateInPinchZoomInteraction());
    EXPECT_EQ(read->maxZoomLevel(), 400.0);
    EXPECT_TRUE(read->updatesContentFromDataSlot());
    EXPECT_TRUE(read->didCenterAnchorPoint());
    EXPECT_EQ(read->imageSourceNode()->imageSize(), QSizeF(30, 20));
}

TEST_F(ImageClipTest, APictureLostFromItsNodeIsReadFromTheSideFile)
{
    // The node's picture is regenerated by its element, so the package stores none for it; the side
    // file of an earlier save still holds it.
    KMPixelBufferRef picture = columnPicture(30, 20, [](uint32_t x) { return x < 15 ? kRed : kBlue; });
    const QByteArray serialized = KMPixelBufferSerializeDeflated(picture);
    // The picture is retained and then released at the end, so it stays valid through both passes
    // of the loop.
    KMPixelBufferRetain(picture);
    ImageOnScreen image(picture);
    // A picture marked as updated at runtime is not stored in the package, so on reading the node
    // has no pixels.
    image.clip->imageSourceNode()->setImageIsDynamicallyUpdatedInProject(true);

    for (const bool withSideFile : {true, false}) {
        SCOPED_TRACE(withSideFile);
        PlinthProjectPackage package;
        const QByteArray archive = package.save(image.clip);
        const QString folder = QStringLiteral("clip%1").arg(image.clip->tag());
        // The side file lives in clip<tag>/imageSource_<tag>.kmpix under the package path, named
        // from the element's and the node's tags.
        const QString file =
            QStringLiteral("imageSource_%1.kmpix").arg(image.clip->imageSourceNode()->tag());
        if (withSideFile) {
            ASSERT_TRUE(QDir(package.path()).mkpath(folder));
            QFile side(package.path() + u'/' + folder + u'/' + file);
            ASSERT_TRUE(side.open(QIODevice::WriteOnly));
            side.write(serialized);
        }
        ZWLogCapture log;
        auto read = package.openAs<QBTImageClip>(archive);
        ASSERT_TRUE(read);
        // Both passes log that a rebuild is attempted and what came back for the named source.
        EXPECT_EQ(log.count(QStringLiteral("decoded imagesrc is missing pixbuf, will try to reconstruct")), 1);
        EXPECT_EQ(log.count(QStringLiteral("   ... tried to load data for 'photo': got")), 1);
        KMPixelBufferRef recovered = read->imageSourceNode()->kmPixelBuffer();
        if (withSideFile) {
            ASSERT_TRUE(recovered);
            EXPECT_EQ(KMPixelBufferSerializeDeflated(recovered), serialized);
        } else {
            // Without the side file the node stays empty and the log reports zero bytes.
            EXPECT_FALSE(recovered);
            EXPECT_EQ(log.count(QStringLiteral("got 0 bytes")), 1);
        }
    }
    KMPixelBufferRelease(picture);
}

TEST_F(ImageClipTest, AHostileArchiveKeepsSoundValuesAndLaysOut)
{
    QFile file(PlinthFixturePath(QStringLiteral("hostile/element_archive/image-hostile-values.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto clip = std::dynamic_pointer_cast<QBTImageClip>(PlinthUnarchive(file.readAll()));
    ASSERT_TRUE(clip);
    // Values of the wrong kind keep a new element's.
    EXPECT_TRUE(clip->elementShadow());
    EXPECT_FALSE(clip->scriptedImageEffect());
    EXPECT_FALSE(clip->contentUpdateSourceDataSlot());
    EXPECT_TRUE(clip->contentUpdateSourceDataSlotName().isNull());
    EXPECT_FALSE(clip->didCenterAnchorPoint());

    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setCanvasSize(QSizeF(64, 48));
    screen->addLayer(clip);
    // Layout and rendering must still work after such a decode, and the root transform must stay
    // finite.
    clip->applySuggestedLayoutSize(QSizeF(40, 30), QBTMobileScreenFormat(11));
    clip->applyLayoutFrame(QRectF(4, 5, 40, 30));
    const QTransform root = NSAffineTransformFromKMTransform3D(transformOf(clip->rootNullLayer())->transform3D());
    for (const double v : {root.m11(), root.m22(), root.dx(), root.dy()})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(renderRegion(*screen, QRectF(0, 0, 64, 48)));
}

} // namespace
