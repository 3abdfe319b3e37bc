/*
 * Checks how an image clip's export writer prepares its picture. During a layout-frame pass the
 * writer reports the frame, a matrices string in device units, and the downscale factor for the
 * stored picture. The export pixel buffer is shrunk by that factor or, for blurred or layered
 * clips, rendered from the clip's subpatch. Tall pictures are split into flow tiles written to
 * temporary files. A flush hands those files to the exporter and deletes them. RecordingExporter
 * keeps each handed-over asset and whether its files still existed at that moment.
 */
#include "ClipElementTestDoubles.h"
#include "ImageClipTestSupport.h"
#include "PixelTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTImageClipExport.h"
#include "VivuBitmapLayer.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Keeps the image assets handed to it instead of writing them into a project.
class RecordingExporter : public QBTAppExporter {
public:
    // Records the asset under its name, and for each path in the description whether the file
    // exists during this call. The flush test needs all of them present before deletion.
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override
    {
        assets.insert(name, description);
        for (const QString& path : description)
            existedAtHandOver.append(QFileInfo::exists(path));
    }
    QMap<QString, QBTImageAssetDescription> assets;
    QList<bool> existedAtHandOver;
};

class ImageClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerClipTestTypes();
        QBTExportRegisterWriters();
    }
};

// Without pixels, and for a zero-size frame, the matrices string must contain no letter n. This
// means neither nan nor inf is printed.
TEST_F(ImageClipTest, APictureWithoutPixelsGivesFiniteMatrices)
{
    for (const QRectF& frame : {QRectF(0, 0, 100, 100), QRectF(5, 5, 0, 0)}) {
        ImageOnScreen image;
        image.clip->imageSourceNode()->setKMPixelBuffer(nullptr);
        image.clip->applyLayoutFrame(frame);
        const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
        ASSERT_TRUE(writer);
        QVariant data;
        writer->layoutFrameForExporter(nullptr, &data);
        EXPECT_FALSE(data.toMap().value(QStringLiteral("contentTransformMatricesString")).toString().contains(u'n'));
    }
}

TEST_F(ImageClipTest, TheMatricesStringHoldsBothTransformsInDeviceUnits)
{
    ImageOnScreen image(plainPicture(400, 200));
    const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
    ASSERT_TRUE(writer);
    image.clip->applyLayoutFrame(QRectF(10, 20, 100, 100));
    image.clip->setLayoutFrameOriginWithinContainerParents(QPointF(30, 40));
    RecordingExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(2);
    QVariant data;
    // The frame is reported at its origin within the container parents. Tracing the matrix: the
    // translation is 60 - 0.5·200 = -40 and 70 - 0.5·100 = 20. Subtracting the origin gives -70,
    // -20, and doubling gives -140, -40. The scale of 0.5 times 2 gives 1.0.
    EXPECT_EQ(writer->layoutFrameForExporter(&exporter, &data), QRectF(30, 40, 100, 100));
    // Root: scale 0.5 about the picture's centre (200, 100) onto the frame's centre (60, 70); the picture
    // hangs from it unmoved. Then minus the origin (30, 40), times 2.
    EXPECT_EQ(data.toMap().value(QStringLiteral("contentTransformMatricesString")).toString(),
              QStringLiteral("[1.0, 0.0, 0.0, 1.0, -140.0, -40.0]; [1.0, 0.0, 0.0, 1.0, -140.0, -40.0]"));
}

TEST_F(ImageClipTest, TheExportedPictureIsStoredSmallerOnlyBelowEightyFivePercent)
{
    // The factor is the frame's size over the picture's size after the bitmap layer's scale, and
    // it is applied only below 0.85. Frames of 200 and 100 wide give 0.5 and 0.25, and the larger
    // one is kept. A ratio of 360/400 = 0.9 stays at 1. A ratio of 160/400 = 0.4 with bitmap scale
    // 2.5 is 1.0.
    const struct {
        const char* what;
        QList<QRectF> frames; // one per screen format
        double bitmapScale;
        double factor;
        QSizeF exported;
    } rows[] = {
        {"half in every format", {QRectF(0, 0, 200, 100), QRectF(0, 0, 100, 50)}, 1, 0.5, QSizeF(200, 100)},
        {"nine tenths", {QRectF(0, 0, 360, 180)}, 1, 1, QSizeF(400, 200)},
        {"root 0.4, picture 1.0", {QRectF(0, 0, 160, 80)}, 2.5, 1, QSizeF(400, 200)},
        {"no pass yet", {}, 1, 1, QSizeF(400, 200)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ImageOnScreen image(plainPicture(400, 200));
        const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
        ASSERT_TRUE(writer);
        // Before any pass the factor is 1.0.
        EXPECT_EQ(writer->exportDownscaleFactor(), 1.0);
        // The "no pass yet" row never enters a pass and keeps the full 400 x 200 picture.
        if (!row.frames.isEmpty())
            writer->enterLayoutFramePassForExporter(nullptr);
        for (const QRectF& frame : row.frames) {
            image.clip->applyLayoutFrame(frame);
            transformOf(image.clip->baseBitmapLayer())->setScaleX(row.bitmapScale);
            transformOf(image.clip->baseBitmapLayer())->setScaleY(row.bitmapScale);
            writer->layoutFrameForExporter(nullptr, nullptr);
        }
        EXPECT_DOUBLE_EQ(writer->exportDownscaleFactor(), row.factor);
        const std::shared_ptr<ZWKMPixelBuffer> exported = writer->createExportPixelBuffer();
        ASSERT_TRUE(exported);
        EXPECT_EQ(sizeOf(exported->kmPixelBuffer()), row.exported);
    }
}

TEST_F(ImageClipTest, EachLayoutPassUsesItsOwnScale)
{
    ImageOnScreen image(plainPicture(400, 200));
    const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
    ASSERT_TRUE(writer);
    // Entering a new pass discards the previous pass's factor, so the second pass returns to 1.0
    // rather than keeping 0.5.
    writer->enterLayoutFramePassForExporter(nullptr); // an iOS pass shows the picture at half size
    image.clip->applyLayoutFrame(QRectF(0, 0, 200, 100));
    writer->layoutFrameForExporter(nullptr, nullptr);
    EXPECT_EQ(writer->exportDownscaleFactor(), 0.5);
    writer->enterLayoutFramePassForExporter(nullptr); // an Android pass at full size
    image.clip->applyLayoutFrame(QRectF(0, 0, 400, 200));
    writer->layoutFrameForExporter(nullptr, nullptr);
    EXPECT_EQ(writer->exportDownscaleFactor(), 1.0);
}

TEST_F(ImageClipTest, BlurredOrCustomContentExportsTheRenderedSubpatch)
{
    // Both a blur and an extra layer force the picture to be rendered from the subpatch instead of
    // copied from the source buffer.
    for (const bool blurred : {true, false}) {
        SCOPED_TRACE(blurred);
        // A green square with a transparent border: a blur spreads green into the border.
        ImageOnScreen image(columnPicture(60, 60, [](uint32_t x) { return x >= 20 && x < 40 ? kGreen : 0u; }));
        const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
        ASSERT_TRUE(writer);
        image.clip->applyLayoutFrame(QRectF(0, 0, 30, 30)); // the mask would cut the picture to this
        if (blurred) {
            image.clip->setImageFilterType(1);
            image.clip->setBlurSize(10);
            image.clip->applySuggestedLayoutSize(QSizeF(60, 60), QBTMobileScreenFormat(11));
        } else {
            auto sticker = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("sticker"));
            KMPixelBufferRef red = plainPicture(10, 10, kRed);
            sticker->imageSourceNode()->setKMPixelBuffer(red);
            KMPixelBufferRelease(red);
            // The sticker is inserted at index 1, above the crop mask, and hangs from the root
            // null layer centred at (5, 5). Its red should therefore be at pixel (5, 5).
            image.clip->subpatch()->insertLayer(sticker, 1);
            sticker->setParentLayer(image.clip->rootNullLayer());
            transformOf(sticker)->setCenterPoint(QPointF(5, 5));
        }
        const std::shared_ptr<ZWKMPixelBuffer> exported = writer->createExportPixelBuffer();
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->size(), QSizeF(60, 60));
        // A rendered buffer must be a new one, not the image source's own.
        EXPECT_NE(exported->kmPixelBuffer(), image.clip->imageSourceNode()->kmPixelBuffer());
        // Nothing is masked: the right half of the picture is there.
        EXPECT_TRUE(nearARGB(pixelAt(*exported, 30, 30), kGreen, 40)) << describeARGB(pixelAt(*exported, 30, 30)).toStdString();
        if (blurred)
            EXPECT_NE(pixelAt(*exported, 18, 30), 0u);
        else
            EXPECT_EQ(pixelAt(*exported, 5, 5), kRed);
        // Rendering for export leaves the crop mask as the subpatch's first layer.
        EXPECT_EQ(image.clip->subpatch()->layers().first()->name(), QStringLiteral("image crop mask"));
    }
}

TEST_F(ImageClipTest, FlowTilesAreWrittenInOrderAndTheFlushLeavesNoFile)
{
    ImageOnScreen image(plainPicture(600, 5000));
    const auto writer = QBTExportWriterFor<QBTImageClipExport>(*image.clip, nullptr);
    ASSERT_TRUE(writer);
    image.clip->applyLayoutFrame(QRectF(0, 0, 600, 5000));
    const QList<std::shared_ptr<ZWKMPixelBuffer>> tiles = writer->createFlowTilePixelBuffers(false);
    // 5000 rows split into tiles of at most 2048: 2048 + 2048 + 904.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0]->size(), QSizeF(600, 2048));
    EXPECT_EQ(tiles[1]->size(), QSizeF(600, 2048));
    EXPECT_EQ(tiles[2]->size(), QSizeF(600, 904));

    RecordingExporter exporter;
    // Clears the writer's scratch so that only the files written below are counted.
    writer->resetImageAssetsForExport();
    EXPECT_EQ(writer->writeFlowTiles(tiles, QStringLiteral("photo"), &exporter),
              (QStringList{QStringLiteral("photo_flowtile0"), QStringLiteral("photo_flowtile1"),
                           QStringLiteral("photo_flowtile2")}));
    // The whole picture is written as a fourth temporary file after the three tiles, and is
    // recorded under "photo" as png_universal.
    EXPECT_TRUE(writer->writeExportPixelBuffer(tiles[2]->kmPixelBuffer(), QStringLiteral("photo"), &exporter));
    const QStringList files = writer->exportScratch().temporaryFiles;
    ASSERT_EQ(files.size(), 4);

    // Hands all four assets over while their files exist, then removes every temporary file.
    writer->_flushImageAssetsToExporter(&exporter);
    ASSERT_EQ(exporter.assets.size(), 4);
    const QBTImageAssetDescription photo = exporter.assets.value(QStringLiteral("photo"));
    ASSERT_EQ(photo.keys(), QStringList{QStringLiteral("png_universal")});
    EXPECT_EQ(photo.value(QStringLiteral("png_universal")), files[3]);
    EXPECT_EQ(exporter.existedAtHandOver, QList<bool>(4, true));
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();

    // A second flush has nothing left to hand over.
    exporter.assets.clear();
    writer->_flushImageAssetsToExporter(&exporter);
    EXPECT_TRUE(exporter.assets.isEmpty());

    // A picture that cannot be written is logged and left out.
    ZWLogCapture log;
    // A null buffer fails, logs the message once and records no asset.
    EXPECT_FALSE(writer->writeExportPixelBuffer(nullptr, QStringLiteral("photo"), &exporter));
    EXPECT_EQ(log.count(QStringLiteral("'photo': could not write pixbuf")), 1);
    EXPECT_TRUE(writer->exportScratch().imageAssetsWritten.isEmpty());
}

} // namespace
