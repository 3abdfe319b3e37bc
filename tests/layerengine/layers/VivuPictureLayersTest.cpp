/*
 * Tests the picture, movie and subimage layers. For all three it checks the content node and hit
 * testing under a rotated transform. For bitmap layers it covers how imported pictures shrink to
 * the pinned hardware limits or stretch to a fixed size, how content poses are captured and
 * applied, and how pixels are taken from document assets. For movie layers it covers the
 * frame-to-time mapping, the end-of-movie flag and audio export. Hardware limits come from
 * KMPlatformSettingsOverride objects built from hardware(), each active for its scope. Log text is
 * matched through ZWLogCapture.
 */
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "MovieTestSupport.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuBitmapLayer.h"
#include "VivuDocumentTime.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieLayer.h"
#include "VivuNodeSet.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PictureLayersTest : public ::testing::Test {
protected:
    // Registers the render classes before every test, ahead of any layer being created.
    void SetUp() override { VivuRenderRegisterTypes(); }
};

KMPixelBufferRef solidPicture(uint32_t width, uint32_t height)
{
    // Both checkerboard colours are the same, so the result is a single-colour buffer of the
    // requested size.
    return KMPatternCreateCheckerboardWithTileSizeAndColors(1, KMSizeMake(width, height), KMRGBAMake(0, 0.5, 1, 1),
                                                            KMRGBAMake(0, 0.5, 1, 1));
}

QSize pictureSize(KMPixelBufferRef buffer)
{
    // A null buffer gives an invalid QSize(), which never equals any size the tests expect.
    return buffer ? QSize(int(KMPixelBufferGetWidth(buffer)), int(KMPixelBufferGetHeight(buffer))) : QSize();
}

// The hardware pinned to a texture size and an amount of graphics memory.
KMPlatformSettings hardware(uint32_t maxTextureSide, uint64_t memoryInMB)
{
    // Starting from the current settings means only the texture sides and graphics memory change.
    // Memory is given in MB and stored in bytes, so 512 becomes 536870912.
    KMPlatformSettings settings = KMPlatformGetSettings();
    settings.maxTextureWidth = settings.maxTextureHeight = maxTextureSide;
    settings.graphicsMemoryBytes = memoryInMB * 1048576;
    return settings;
}

TEST_F(PictureLayersTest, TheThreeLayersShowTheirContentNodeThroughTheFullTransform)
{
    struct Case {
        VivuLayerPtr layer;
        const char* typeString;
        const ZWClassInfo& nodeClass;
    };
    // Each layer is created outside any patch, yet its source node already exists of the expected
    // class and follows the layer's renames.
    const Case cases[] = {
        {VivuLayer::create<VivuBitmapLayer>(QStringLiteral("layer")), "Picture", VivuImageSourceNode::staticClassInfo()},
        {VivuLayer::create<VivuMovieLayer>(QStringLiteral("layer")), "Movie", VivuAVFMovieSourceNode::staticClassInfo()},
        {VivuLayer::create<QBTSubimageLayer>(QStringLiteral("layer")), "Subimage",
         QBTSubimagePatchContainerNode::staticClassInfo()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeString);
        EXPECT_EQ(c.layer->displayableTypeString(), QString::fromLatin1(c.typeString));
        ASSERT_TRUE(c.layer->sourceNode());
        EXPECT_TRUE(c.layer->sourceNode()->isKindOfClass(c.nodeClass));
        EXPECT_EQ(c.layer->layerUIControllerClassName(), QStringLiteral("VivuLayerUIController"));
        c.layer->setName(QStringLiteral("renamed"));
        EXPECT_EQ(c.layer->sourceNode()->name(), QStringLiteral("renamed"));
        EXPECT_TRUE(c.layer->layersIntersectingCanvasRect(QRectF(0, 0, 1000, 1000)).isEmpty()); // no patch yet

        VivuTiledPatch patch;
        patch.setCanvasSize(QSizeF(640, 360));
        // Adding the layer to a patch gives it a transform node that renders the transform itself.
        patch.addLayer(c.layer);
        auto* transform = dynamic_cast<VivuLayerTransformNode*>(c.layer->transformNode().get());
        ASSERT_TRUE(transform);
        EXPECT_TRUE(transform->rendersTransform());
        transform->setCenterPoint(QPointF(320, 180));
        // After a 45° rotation about the canvas centre, queries use the region of definition. Its
        // centre and a point 2 px inside its top-left corner find the layer, and a rect 5 px
        // beyond its right edge finds nothing.
        transform->setRotationInDegrees(45);
        const QRectF region = transform->regionOfDefinition();
        EXPECT_EQ(c.layer->layersIntersectingCanvasRect(QRectF(region.center(), QSizeF(1, 1))),
                  QList<VivuLayerPtr>{c.layer});
        EXPECT_EQ(c.layer->layerAtCanvasPosition(region.topLeft() + QPointF(2, 2), QSizeF(1, 1)), c.layer);
        EXPECT_TRUE(c.layer->layersIntersectingCanvasRect(QRectF(region.right() + 5, region.top(), 10, 10)).isEmpty());
    }
}

// Pictures larger than 90 % of the texture size, capped by the graphics memory, are scaled down once.
TEST_F(PictureLayersTest, PicturesTooLargeForTheHardwareAreScaledDown)
{
    struct Case {
        const char* what;
        uint32_t textureSide;
        uint64_t memoryInMB;
        QSize picture;
        QSize expected;
    };
    // At 8192 with 512 MB the cap is 3500, so 7000 × 3500 halves to 3500 × 1750. At 4096 with 2048
    // MB the cap is 90 % of 4096, which is 3686. A width of 3687 therefore scales by 3686/3687,
    // and the height of 100 truncates to 99. With memory at 0 only the 90 % cap applies: 4000
    // becomes 3686 and 100 becomes 92. Under 300 MB the cap is 2000, so 3000 × 30 becomes 2000 ×
    // 20. A texture side of 0 disables scaling.
    const Case cases[] = {
        {"8192 at 512 MB: 3500", 8192, 512, QSize(7000, 3500), QSize(3500, 1750)},
        {"4096 at 2048 MB: the limit itself", 4096, 2048, QSize(3686, 100), QSize(3686, 100)},
        {"4096 at 2048 MB: one pixel more", 4096, 2048, QSize(3687, 100), QSize(3686, 99)},
        {"memory unknown: 90 % only", 4096, 0, QSize(100, 4000), QSize(92, 3686)},
        {"less than 300 MB: 2000", 8192, 256, QSize(3000, 30), QSize(2000, 20)},
        {"texture size unknown: unchanged", 0, 2048, QSize(9000, 10), QSize(9000, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The override and the log capture live for one loop pass, so each case sees only its own
        // hardware and its own messages.
        KMPlatformSettingsOverride pinned(hardware(c.textureSide, c.memoryInMB));
        ZWLogCapture log;
        KMPixelBufferRef fitted = VivuBitmapLayer::_checkRetainedPixbufFitsInTexture(
            solidPicture(uint32_t(c.picture.width()), uint32_t(c.picture.height())));
        EXPECT_EQ(pictureSize(fitted), c.expected);
        // The scaling message, giving the original and new sizes, is logged exactly when the size
        // changes.
        EXPECT_EQ(log.contains(QStringLiteral("scaling imported image to fit hardware: original %1 * %2, new %3 * %4")
                                   .arg(c.picture.width())
                                   .arg(c.picture.height())
                                   .arg(c.expected.width())
                                   .arg(c.expected.height())),
                  c.picture != c.expected);
        KMPixelBufferRelease(fitted);
    }

    // The same through a file: the node gets the scaled picture and the file's path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wide.png"));
    QImage image(1000, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));
    // A 500 px texture caps pictures at 450 px (90 %), so the 1000 × 200 file is loaded as 450 ×
    // 90 along with its path.
    KMPlatformSettingsOverride pinned(hardware(500, 2048));
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("photo"));
    ASSERT_TRUE(layer->loadImageFromPath(path));
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(450, 90));
    EXPECT_EQ(layer->imageSourceNode()->path(), path);

    ZWLogCapture log;
    // A failed load returns false and logs, but leaves the previous picture and path on the node.
    EXPECT_FALSE(layer->loadImageFromPath(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(log.contains(QStringLiteral("** image source: can't read file from path")));
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(450, 90));
    EXPECT_EQ(layer->imageSourceNode()->path(), path);
}

TEST_F(PictureLayersTest, TheFixedSizeStretchesEveryPictureWhileItIsOn)
{
    KMPlatformSettingsOverride pinned(hardware(256, 2048)); // not applied while the fixed size is on
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("photo"));
    QImage square(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::red);
    // The fixed size is set before scaling is switched on and the picture is loaded. The 1024 ×
    // 1024 picture arrives at exactly 300 × 200, and because it came from memory the path is
    // empty.
    layer->setFixedContentSize(QSizeF(300, 200));
    layer->setScalesContentToFixedSize(true);
    ASSERT_TRUE(layer->loadImage(square));
    KMPixelBufferRef stretched = layer->imageSourceNode()->kmPixelBuffer();
    EXPECT_EQ(pictureSize(stretched), QSize(300, 200));
    EXPECT_EQ(layer->imageSourceNode()->path(), QStringLiteral(""));

    layer->setFixedContentSize(QSizeF(120, 80)); // a new size stretches the picture shown
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(120, 80));
    layer->setScalesContentToFixedSize(false); // switching off keeps the stretched picture
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(120, 80));

    // Neither the switch nor the size is copied.
    auto copy = std::dynamic_pointer_cast<VivuBitmapLayer>(layer->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->scalesContentToFixedSize());
    EXPECT_EQ(copy->fixedContentSize(), QSizeF(0, 0));

    // Scaling is switched on before the size here, and a zero width leaves the picture at 1024 ×
    // 1024 even though the pinned texture side is 256.
    auto zeroWidth = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("photo"));
    zeroWidth->setScalesContentToFixedSize(true);
    zeroWidth->setFixedContentSize(QSizeF(0, 200));
    ASSERT_TRUE(zeroWidth->loadImage(square));
    EXPECT_EQ(pictureSize(zeroWidth->imageSourceNode()->kmPixelBuffer()), QSize(1024, 1024));
}

TEST_F(PictureLayersTest, PosesHoldTheirPictureOrTheirAssetTag)
{
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("photo"));
    EXPECT_TRUE(layer->allowsContentPoseAnimation());
    auto node = layer->imageSourceNode();
    KMPixelBufferRef first = solidPicture(40, 30);
    node->setKMPixelBuffer(first);
    node->setPath(QStringLiteral("/pictures/first.png"));

    // A pose captured while the source type is 0 holds the picture itself. Its bounds come from
    // the 40 × 30 size, and its single entry holds type 0 and the original path.
    auto ownPose = VivuContentPose::create();
    layer->captureContentIntoPose(ownPose);
    EXPECT_EQ(ownPose->contentBounds(), QRectF(0, 0, 40, 30));
    ASSERT_EQ(ownPose->contentArray().size(), 1);
    const QVariantMap own = ownPose->contentArray().first().toMap();
    EXPECT_EQ(own.value(QStringLiteral("contentSourceType")).toULongLong(), 0u);
    EXPECT_EQ(own.value(QStringLiteral("originalPath")).toString(), QStringLiteral("/pictures/first.png"));

    // With source type 1, the captured entry holds only the type and the asset tag, with no pixels
    // or path.
    layer->setLayerContentSourceType(1);
    layer->setLayerContentSourceTag(9000);
    auto assetPose = VivuContentPose::create();
    layer->captureContentIntoPose(assetPose);
    EXPECT_EQ(assetPose->contentArray().first().toMap(),
              (QVariantMap{{QStringLiteral("contentSourceType"), quint64(1)}, {QStringLiteral("contentSourceTag"), qint64(9000)}}));

    // Another picture, then the poses again: the own pose brings the first picture back; the asset pose
    // only changes the tag (the asset's pixels come when the element takes its assets).
    layer->setLayerContentSourceType(0);
    layer->setLayerContentSourceTag(0);
    KMPixelBufferRef second = solidPicture(10, 10);
    node->setKMPixelBuffer(second);
    node->setPath(QStringLiteral("/pictures/second.png"));
    EXPECT_EQ(layer->applyContentPose(assetPose, 5), node);
    EXPECT_EQ(layer->layerContentSourceTag(), 9000);
    EXPECT_EQ(layer->layerContentSourceType(), 1u);
    EXPECT_EQ(node->kmPixelBuffer(), second);
    EXPECT_EQ(node->path(), QStringLiteral("/pictures/second.png"));

    // The own pose puts back the very buffer captured earlier, compared by pointer, together with
    // its path, and resets the source type to 0.
    EXPECT_EQ(layer->applyContentPose(ownPose, 10), node);
    EXPECT_EQ(node->kmPixelBuffer(), first);
    EXPECT_EQ(node->path(), QStringLiteral("/pictures/first.png"));
    EXPECT_EQ(layer->layerContentSourceType(), 0u);
    EXPECT_EQ(layer->applyContentPose(VivuContentPose::create(), 12), node); // an empty pose changes nothing
    EXPECT_EQ(node->kmPixelBuffer(), first);
    KMPixelBufferRelease(first);
    KMPixelBufferRelease(second);
}

// A project asset as the document keeps it.
class TestAsset : public ZWObject, public VivuDocumentAsset {
    ZW_OBJECT(TestAsset, ZWObject)
public:
    // Pairs a tag with the object stored under it; takeContentIfNeededFromAssets picks the asset
    // whose tag matches the layer's content source tag.
    TestAsset(qint64 tag, ZWObjectPtr object) : m_tag(tag), m_object(std::move(object)) {}
    qint64 tag() const override { return m_tag; }
    ZWObjectPtr assetObject() const override { return m_object; }

private:
    qint64 m_tag;
    ZWObjectPtr m_object;
};
ZW_DEFINE_CLASS(TestAsset, ZWObject)

TEST_F(PictureLayersTest, AnAssetsPixelsAreTakenStretchedToTheFixedSize)
{
    // With stretching on at 64 × 32 and tag 12 wanted, only the 500 × 500 asset is taken and
    // stretched, and the 5 × 5 asset tagged 11 is passed over.
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("photo"));
    layer->setScalesContentToFixedSize(true);
    layer->setFixedContentSize(QSizeF(64, 32));
    layer->setLayerContentSourceTag(12);
    const QList<ZWObjectPtr> assets = {
        std::make_shared<TestAsset>(11, ZWKMPixelBuffer::createWithKMPixelBuffer(solidPicture(5, 5), false)),
        std::make_shared<TestAsset>(12, ZWKMPixelBuffer::createWithKMPixelBuffer(solidPicture(500, 500), false)),
    };
    layer->takeContentIfNeededFromAssets(assets);
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(64, 32));
    EXPECT_EQ(layer->lastTakenContentSourceTag(), 12);

    // An asset object without pixels is ignored, and its tag is not taken.
    layer->setLayerContentSourceTag(13);
    layer->takeContentIfNeededFromAssets({std::make_shared<TestAsset>(13, std::make_shared<ZWObject>())});
    EXPECT_EQ(layer->lastTakenContentSourceTag(), 12);
    EXPECT_EQ(pictureSize(layer->imageSourceNode()->kmPixelBuffer()), QSize(64, 32));
}

// --- movie layers

QString movie2500ms(bool withSound)
{
    // Builds a 2.5 s, 24 fps, 64 × 36 generated video. The sound variant adds a 22050 Hz sine as a
    // second input, kept as 16-bit PCM in an .mkv file.
    QStringList arguments = {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=24:duration=2.5"};
    if (withSound)
        arguments += {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=2.5"};
    arguments += {"-c:v", "libx264", "-preset", "ultrafast"};
    if (withSound)
        arguments += {"-c:a", "pcm_s16le"};
    return testMovie(withSound ? QStringLiteral("movie-2.5s-sound.mkv") : QStringLiteral("movie-2.5s.mp4"), arguments);
}

TEST_F(PictureLayersTest, TheMovieTimeFollowsTheFrameAndTheEndOfTheMovieIsMarked)
{
    auto layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
    ASSERT_TRUE(layer->movieNode()->loadMovieFromPath(movie2500ms(false)));
    EXPECT_EQ(layer->movieNode()->durationInSecs(), 2.5);

    // Without a patch (no frame rate): 24 frames a second, and no end.
    VivuNodeSet modified;
    // Frame 48 at 24 fps is 2.0 s, and the movie node is reported through the modified set.
    layer->applyValuesAtFrameIndex(48, modified);
    EXPECT_EQ(layer->movieNode()->timeInSource(), 2.0);
    EXPECT_TRUE(modified.contains(layer->movieNode().get()));
    // Frame 200 is far past the 2.5 s end, yet without a patch no end flag is set.
    EXPECT_EQ(layer->contentTypeAtFrame(200) & VivuMovieLayer::kEndOfMovieCellFlag, 0u);

    VivuTiledPatch patch;
    // At 24 fps in a patch, the 2.5 s movie lasts 60 frames: frame 36 is 1.5 s, frame 59 is still
    // inside, and from frame 60 on the end-of-movie flag is set.
    patch.setFramesPerSecond(24);
    patch.addLayer(layer);
    modified.clear();
    layer->applyValuesAtFrameIndex(36, modified);
    EXPECT_EQ(layer->movieNode()->timeInSource(), 1.5);
    EXPECT_EQ(layer->contentTypeAtFrame(59) & VivuMovieLayer::kEndOfMovieCellFlag, 0u);
    EXPECT_EQ(layer->contentTypeAtFrame(60) & VivuMovieLayer::kEndOfMovieCellFlag, VivuMovieLayer::kEndOfMovieCellFlag);
    EXPECT_EQ(layer->contentTypeAtFrame(100) & VivuMovieLayer::kEndOfMovieCellFlag, VivuMovieLayer::kEndOfMovieCellFlag);
}

TEST_F(PictureLayersTest, AMovieLayerHandsOutTheMoviesSound)
{
    QTemporaryDir folder;
    auto silent = VivuLayer::create<VivuMovieLayer>(QStringLiteral("silent"));
    ASSERT_TRUE(silent->movieNode()->loadMovieFromPath(movie2500ms(false)));
    // With no sound track, the layer reports no audio and a zero duration, and writing fails with
    // a VivuErrorDomain error, code 142500.
    EXPECT_FALSE(silent->hasAudio());
    EXPECT_EQ(silent->audioDurationInSecs(), 0);
    ZWError error;
    EXPECT_FALSE(silent->writeAudioToFile(folder.filePath(QStringLiteral("a.wav")), &error));
    EXPECT_EQ(error.domain, QStringLiteral("VivuErrorDomain"));
    EXPECT_EQ(error.code, 142500);
    EXPECT_EQ(error.description, QStringLiteral("No audio track in source file"));

    auto sound = VivuLayer::create<VivuMovieLayer>(QStringLiteral("sound"));
    ASSERT_TRUE(sound->movieNode()->loadMovieFromPath(movie2500ms(true)));
    EXPECT_TRUE(sound->hasAudio());
    // The audio duration is compared with a 0.05 s tolerance rather than exactly.
    EXPECT_NEAR(sound->audioDurationInSecs(), 2.5, 0.05);
    EXPECT_TRUE(sound->writeAudioToFile(folder.filePath(QStringLiteral("b.wav")), &error)) << error.description.toStdString();
    // The file must exceed 2 × 22050 × 2 = 88200 bytes, that is two seconds of 22050 Hz samples at
    // 2 bytes each.
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("b.wav"))).size(), 2 * 22050 * 2);
}

} // namespace
