/*
 * Tests the image source node: its placeholder picture, how a picture is stored when a project is
 * saved (JPEG side file, exact kmpix side file or inline data), reopening, tag assignment and
 * clashes, refusal of damaged side files, copies, tile and texture regions, the cairo drawing path
 * with opacity, offset and clips, and the generated canvas code. Saves go through savePackage,
 * which runs a VivuKeyedArchiver with a TestProject that supplies the random tags and then gathers
 * every file written to the folder; openPackage reads the archive back with a fresh TestProject.
 * Pictures are built pixel by pixel by makePicture and compared by serialized bytes or by their
 * largest channel difference.
 */
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMUtilities.h"
#include "MovieTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PixelTestSupport.h"
#include "PlinthTestSupport.h"
#include "VivuCairoClipper.h"
#include "VivuDocumentServices.h"
#include "VivuImageSourceNode.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuLayer.h"
#include "VivuRenderTypes.h"
#include "ZWCairoBitmap.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A picture of format 1 whose premultiplied ARGB words come from `pixel`.
KMPixelBufferRef makePicture(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& pixel,
                             KMPixelFormat format = kKMPixelFormat_RGBA8)
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, format, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t argb = pixel(x, y);
            uint8_t* p = rows + y * rowBytes + x * 4;
            // The AlphaFirst format is written byte by byte as A, R, G, B, so 0xff102030 becomes
            // the bytes ff 10 20 30; other formats take the word in host byte order.
            if (format == kKMPixelFormat_AlphaFirst) {
                p[0] = uint8_t(argb >> 24), p[1] = uint8_t(argb >> 16), p[2] = uint8_t(argb >> 8), p[3] = uint8_t(argb);
            } else {
                *reinterpret_cast<uint32_t*>(p) = argb;
            }
        }
    }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

// A smooth opaque picture (JPEG keeps it within a few levels).
KMPixelBufferRef opaqueGradient(uint32_t width, uint32_t height)
{
    return makePicture(width, height, [=](uint32_t x, uint32_t y) {
        // Red rises from 0 to 255 across x and green across y, with blue fixed; std::max keeps a
        // 1-pixel side from dividing by zero, and at width 320 the pixel x = 319 gives 255.
        return 0xff000000u | (((x * 255) / std::max(1u, width - 1)) << 16) | (((y * 255) / std::max(1u, height - 1)) << 8) | 0x60u;
    });
}

uint32_t pixelOf(KMPixelBufferRef buffer, uint32_t x, uint32_t y)
{
    size_t rowBytes = 0;
    const auto* rows = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    // Locks and unlocks the buffer on every call, so largestDifference locks each picture once per
    // pixel.
    const uint32_t value = *reinterpret_cast<const uint32_t*>(rows + y * rowBytes + x * 4);
    KMPixelBufferUnlockPixels(buffer);
    return value;
}

bool samePixels(KMPixelBufferRef a, KMPixelBufferRef b)
{
    // Compares content, not buffer pointers: equal only when the deflated serializations match
    // byte for byte.
    return KMPixelBufferSerializeDeflated(a) == KMPixelBufferSerializeDeflated(b);
}

// The largest difference of any channel of any pixel of two pictures of one size.
int largestDifference(KMPixelBufferRef a, KMPixelBufferRef b)
{
    int largest = 0;
    for (uint32_t y = 0; y < KMPixelBufferGetHeight(a); ++y) {
        for (uint32_t x = 0; x < KMPixelBufferGetWidth(a); ++x) {
            const uint32_t p = pixelOf(a, x, y), q = pixelOf(b, x, y);
            // Looks at each of the word's four byte lanes in turn.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    }
    return largest;
}

VivuImageSourceNodePtr nodeWithPicture(KMPixelBufferRef picture, qint64 tag = 0)
{
    auto node = ZWStreamNode::create<VivuImageSourceNode>(QStringLiteral("picture"));
    node->setKMPixelBuffer(picture);
    // Takes over the caller's reference; callers that still need the picture pass a
    // KMPixelBufferRetain of it.
    KMPixelBufferRelease(picture);
    // Tag 0 is the "no tag" case that ANodeWithoutTagDrawsOneFromTheDocumentAndKeepsIt relies on.
    node->setTag(tag);
    return node;
}

// A project being saved: its random numbers come from a generator of its own seed.
class TestProject : public ZWObject, public VivuDocumentServices {
    ZW_OBJECT(TestProject, ZWObject)
public:
    explicit TestProject(uint64_t seed = 7) : m_state(KMRdStateCreateWithSeed(seed)) {}
    ~TestProject() override { KMRdStateDestroy(m_state); }
    qint64 retainAvailableTag() override { return 0; }
    void releaseTag(qint64) override {}
    // Draws come from a generator built from the seed, so two projects with one seed give the same
    // sequence, which the tag test uses.
    qint32 drawRandomInteger(qint32 low, qint32 high) override { return KMRdUniform_s_i32(m_state, low, high); }

private:
    KMRdStateRef m_state;
};
ZW_DEFINE_CLASS(TestProject, ZWObject)

// What a save of some nodes wrote: the archive and the side files (by name).
struct SavedPackage {
    QByteArray archive;
    QMap<QString, QByteArray> files;
    QString folder;
    ZWError error;
    bool ok = false;
};

SavedPackage savePackage(TestProject& project, const QString& folder, const QList<VivuImageSourceNodePtr>& nodes)
{
    SavedPackage saved;
    saved.folder = folder;
    VivuKeyedArchiver archiver(&project, folder);
    QVariantList list;
    for (const auto& node : nodes)
        list.append(ZWVariant(node));
    archiver.encodeValue(list, QStringLiteral("nodes"));
    // Because of the &&, the package files are not written if finishing the encoding fails.
    saved.ok = archiver.finishEncoding() && archiver.writeProjectFilesToPackage(folder, &saved.error);
    // An archiver failure replaces any error the package write reported.
    if (archiver.hasFailed())
        saved.error = archiver.error();
    saved.archive = archiver.encodedData();
    // Reads back every regular file in the folder; a file that cannot be opened is left out of the
    // map.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            saved.files.insert(name, file.readAll());
    }
    return saved;
}

QList<VivuImageSourceNodePtr> openPackage(const SavedPackage& saved)
{
    TestProject project;
    // A fresh TestProject with the default seed 7 serves the unarchiver.
    VivuKeyedUnarchiver unarchiver(saved.archive, &project, saved.folder);
    return unarchiver.decodeObjectList<VivuImageSourceNode>(QStringLiteral("nodes"));
}

class ImageSourceNodeTest : public ::testing::Test {
protected:
    void SetUp() override { VivuRenderRegisterTypes(); }
    // Each test gets its own temporary folder, and package() names a path inside it.
    QTemporaryDir m_folder;
    QString package(const QString& name) const { return m_folder.filePath(name); }
};

TEST_F(ImageSourceNodeTest, ANewNodeShowsThePlaceholderAndAPictureIsDescribedBySize)
{
    auto node = ZWStreamNode::create<VivuImageSourceNode>(QStringLiteral("picture"));
    EXPECT_EQ(node->primeOutput()->name(), QStringLiteral("image"));
    EXPECT_TRUE(node->inputs().isEmpty());
    KMPixelBufferRef bars = KMPatternCreateGradientColorBars();
    EXPECT_TRUE(samePixels(node->kmPixelBuffer(), bars));
    KMPixelBufferRelease(bars);
    // Every new node gives the same placeholder buffer pointer.
    EXPECT_EQ(node->kmPixelBuffer(), ZWStreamNode::create<VivuImageSourceNode>()->kmPixelBuffer()); // shared
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 960, 540));
    EXPECT_EQ(node->path(), QStringLiteral(""));

    node->setKMPixelBuffer(KMPatternCreateCheckerboardWithTileSizeAndColors(8, KMSizeMake(320, 48), KMZeroRGBA,
                                                                            KMRGBAMake(1, 0, 0, 1)));
    // The checkerboard call returned an owned reference, which is released here once the node
    // holds the picture.
    KMPixelBufferRelease(node->kmPixelBuffer());
    EXPECT_EQ(node->imageDescription(), QStringLiteral("320 x 48 px"));
    EXPECT_EQ(node->contentBounds(), QRectF(0, 0, 320, 48));
    // A null path reads back as an empty string.
    node->setPath(QString());
    EXPECT_EQ(node->path(), QStringLiteral(""));
}

// How a picture is stored depends on its size, its alpha and the coder.
TEST_F(ImageSourceNodeTest, PicturesAreStoredAsJPEGOnlyWhenLargeAndOpaqueInAProject)
{
    struct Case {
        const char* what;
        uint32_t width, height;
        bool lastPixelTransparent;
        bool project;
        const char* expected; // "jpg", "kmpix" or "inline"
    };
    // Between them the cases put the JPEG edge between 200 and 201 pixels on either side, let one
    // transparent pixel keep the picture exact, and show that a coder without side files stores
    // the picture inline.
    const Case cases[] = {
        {"200 x 200", 200, 200, false, true, "kmpix"},
        {"201 x 10 opaque", 201, 10, false, true, "jpg"},
        {"10 x 201 opaque", 10, 201, false, true, "jpg"},
        {"last pixel transparent", 201, 10, true, true, "kmpix"},
        {"coder without side files", 640, 360, false, false, "inline"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KMPixelBufferRef picture = makePicture(c.width, c.height, [&](uint32_t x, uint32_t y) {
            return (c.lastPixelTransparent && x == c.width - 1 && y == c.height - 1) ? 0x00000000u : 0xff336699u;
        });
        // Checks the case's own set-up: only the transparent case reports transparency.
        EXPECT_EQ(KMPixelBufferHasTransparency(picture), c.lastPixelTransparent);
        auto node = nodeWithPicture(KMPixelBufferRetain(picture), 5000 + index);
        if (!c.project) {
            // The in-memory coder writes no file descriptor and puts the serialized picture under
            // the data key, which must deserialize to the same pixels.
            const QVariantMap values = PlinthMemoryCoder::archive(node);
            EXPECT_FALSE(values.contains(QStringLiteral("Vivu::imageSourcePixbufProjectFileDescriptor")));
            KMError error{};
            const QByteArray data = values.value(QStringLiteral("Vivu::imageSourcePixbufData")).toByteArray();
            KMPixelBufferRef stored = KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), &error);
            ASSERT_TRUE(stored);
            EXPECT_TRUE(samePixels(stored, picture));
            KMPixelBufferRelease(stored);
        } else {
            TestProject project;
            const SavedPackage saved = savePackage(project, package(QString::number(index)), {node});
            ASSERT_TRUE(saved.ok) << saved.error.description.toStdString();
            // Side files are named after the tag and the format, so the second case gives
            // imageSource_5001.jpg.
            const QString name = QStringLiteral("imageSource_%1.%2").arg(5000 + index).arg(c.expected);
            EXPECT_EQ(saved.files.keys(), QStringList{name});
            const QByteArray file = saved.files.value(name);
            // The file begins with these three bytes only in the jpg cases.
            EXPECT_EQ(file.startsWith("\xff\xd8\xff"), QByteArray(c.expected) == "jpg");
            EXPECT_TRUE(saved.archive.contains(QByteArray(c.expected) == "jpg" ? "image/jpeg" : "image/vnd.kmpix"));
            // In a project the picture is only in the side file, never inline in the archive.
            EXPECT_FALSE(saved.archive.contains("Vivu::imageSourcePixbufData"));
        }
        KMPixelBufferRelease(picture);
        ++index;
    }
}

TEST_F(ImageSourceNodeTest, TheJPEGSideFileIsAJPEGForOtherTools)
{
    auto node = nodeWithPicture(opaqueGradient(320, 240), 4242);
    TestProject project;
    const SavedPackage saved = savePackage(project, package(QStringLiteral("djpeg")), {node});
    ASSERT_TRUE(saved.ok);
    int exitCode = 0;
    // Decodes the side file with the external djpeg tool, which writes a PPM with a 15-byte header
    // followed by 3 bytes per pixel, row by row.
    const QByteArray ppm = runTool(QStringLiteral("djpeg"), {QStringLiteral("-pnm"),
                                                             QDir(saved.folder).filePath(QStringLiteral("imageSource_4242.jpg"))},
                                   &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(ppm.startsWith("P6\n320 240\n255\n")) << ppm.left(20).toStdString();
    // Top left dark blue-ish, bottom right yellow-ish (red and green full).
    const auto rgb = [&](int x, int y) {
        // Offset of pixel (x, y) after the header; (319, 239) is at 15 + (239 × 320 + 319) × 3 =
        // 230412.
        const qsizetype at = qsizetype(QByteArray("P6\n320 240\n255\n").size()) + (qsizetype(y) * 320 + x) * 3;
        return std::make_tuple(uchar(ppm[at]), uchar(ppm[at + 1]), uchar(ppm[at + 2]));
    };
    EXPECT_LT(std::get<0>(rgb(0, 0)), 10);
    // The gradient reaches full red at the right and full green at the bottom, so the bottom right
    // must come out near 255 for both.
    EXPECT_GT(std::get<0>(rgb(319, 239)), 245);
    EXPECT_GT(std::get<1>(rgb(319, 239)), 245);
}

TEST_F(ImageSourceNodeTest, SavingAnUnchangedPictureAgainWritesTheSameBytesWithoutEncoding)
{
    auto node = nodeWithPicture(makePicture(4000, 3000, [](uint32_t x, uint32_t y) {
                                    return 0xff000000u | ((x & 0xff) << 16) | ((y & 0xff) << 8);
                                }),
                                77777);
    TestProject project;
    const quint64 encodesBefore = VivuImageSourceNode::jpegEncodeCount();
    const SavedPackage first = savePackage(project, package(QStringLiteral("first")), {node});
    const SavedPackage second = savePackage(project, package(QStringLiteral("second")), {node});
    ASSERT_TRUE(first.ok && second.ok);
    // Two saves of an unchanged picture encode it once: the second reuses the JPEG kept from the
    // first and writes the same archive and files.
    EXPECT_EQ(VivuImageSourceNode::jpegEncodeCount(), encodesBefore + 1);
    EXPECT_EQ(first.archive, second.archive);
    EXPECT_EQ(first.files, second.files);

    // A new picture drops the kept JPEG, so the next save encodes again and writes different
    // bytes.
    node->setKMPixelBuffer(opaqueGradient(400, 300));
    KMPixelBufferRelease(node->kmPixelBuffer());
    const SavedPackage third = savePackage(project, package(QStringLiteral("third")), {node});
    EXPECT_EQ(VivuImageSourceNode::jpegEncodeCount(), encodesBefore + 2);
    EXPECT_NE(third.files.value(QStringLiteral("imageSource_77777.jpg")),
              first.files.value(QStringLiteral("imageSource_77777.jpg")));
}

TEST_F(ImageSourceNodeTest, SavedPicturesReopenWithTheirPixels)
{
    KMPixelBufferRef exact = makePicture(150, 90, [](uint32_t x, uint32_t y) {
        // Alpha rises across x and red and green are scaled down to it, so the pixels stay
        // premultiplied and column 0 is fully transparent, which keeps the picture in an exact
        // kmpix file.
        const uint32_t alpha = (x * 255) / 149;
        return (alpha << 24) | ((((y * 255) / 89) * alpha / 255) << 16) | ((alpha / 2) << 8);
    });
    KMPixelBufferRef photo = opaqueGradient(500, 300);
    auto exactNode = nodeWithPicture(KMPixelBufferRetain(exact), 9001);
    auto photoNode = nodeWithPicture(KMPixelBufferRetain(photo), 9002);
    exactNode->setPath(QStringLiteral("/pictures/alpha.png"));
    TestProject project;
    const SavedPackage saved = savePackage(project, package(QStringLiteral("reopen")), {exactNode, photoNode});
    ASSERT_TRUE(saved.ok);

    const QList<VivuImageSourceNodePtr> reopened = openPackage(saved);
    ASSERT_EQ(reopened.size(), 2);
    EXPECT_TRUE(samePixels(reopened[0]->kmPixelBuffer(), exact));
    EXPECT_EQ(reopened[0]->path(), QStringLiteral("/pictures/alpha.png"));
    EXPECT_EQ(reopened[0]->imageDescription(), QStringLiteral("150 x 90 px"));
    ASSERT_EQ(reopened[1]->regionOfDefinition(), QRectF(0, 0, 500, 300));
    // The JPEG copy may differ from the original by at most 12 levels in any channel.
    EXPECT_LE(largestDifference(reopened[1]->kmPixelBuffer(), photo), 12);
    EXPECT_EQ(reopened[1]->tag(), 9002);

    // The JPEG read back is kept: the next save writes it again as it is.
    const quint64 encodes = VivuImageSourceNode::jpegEncodeCount();
    const SavedPackage again = savePackage(project, package(QStringLiteral("again")), reopened);
    // The JPEG read back is reused as it is, so saving again encodes nothing and writes
    // byte-identical files.
    EXPECT_EQ(VivuImageSourceNode::jpegEncodeCount(), encodes);
    EXPECT_EQ(again.files, saved.files);
    KMPixelBufferRelease(exact);
    KMPixelBufferRelease(photo);
}

TEST_F(ImageSourceNodeTest, ANodeWithoutTagDrawsOneFromTheDocumentAndKeepsIt)
{
    auto node = nodeWithPicture(opaqueGradient(300, 300), 0);
    TestProject project(11);
    ZWLogCapture log;
    const SavedPackage first = savePackage(project, package(QStringLiteral("first")), {node});
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(log.contains(QStringLiteral("*** image source node 'picture' was missing tag")));
    // The tag must equal the first draw of a seed-11 generator over 4096 … 1048576, so the save
    // draws exactly once with those bounds.
    EXPECT_EQ(node->tag(), TestProject(11).drawRandomInteger(4096, 1048576));
    EXPECT_GE(node->tag(), 4096);
    EXPECT_LE(node->tag(), 1048576);
    EXPECT_EQ(first.files.keys(), QStringList{QStringLiteral("imageSource_%1.jpg").arg(node->tag())});

    log.clear();
    const qint64 tag = node->tag();
    const SavedPackage second = savePackage(project, package(QStringLiteral("second")), {node});
    EXPECT_EQ(node->tag(), tag);
    EXPECT_FALSE(log.contains(QStringLiteral("was missing tag")));
    // The tag kept from the first save makes the second archive identical, and no new tag is
    // drawn.
    EXPECT_EQ(first.archive, second.archive);
}

// Two pictures whose tags give the same file name (a copied node keeps its tag): the second draws a new
// tag, and both pictures are saved.
TEST_F(ImageSourceNodeTest, PicturesNeverShareAFile)
{
    KMPixelBufferRef red = makePicture(64, 64, [](uint32_t, uint32_t) { return 0xffff0000u; });
    auto original = nodeWithPicture(KMPixelBufferRetain(red), 6000);
    // A copy keeps its original's tag, so both nodes would map to imageSource_6000.
    auto copy = std::dynamic_pointer_cast<VivuImageSourceNode>(original->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 6000);
    copy->setKMPixelBuffer(makePicture(64, 64, [](uint32_t, uint32_t) { return 0xff0000ffu; }));
    KMPixelBufferRelease(copy->kmPixelBuffer());

    TestProject project;
    const SavedPackage first = savePackage(project, package(QStringLiteral("first")), {original, copy});
    ASSERT_TRUE(first.ok) << first.error.description.toStdString();
    EXPECT_EQ(original->tag(), 6000);
    // The node later in the list draws a new tag, so two distinct files are written.
    EXPECT_NE(copy->tag(), 6000);
    EXPECT_EQ(first.files.size(), 2);
    const QList<VivuImageSourceNodePtr> reopened = openPackage(first);
    ASSERT_EQ(reopened.size(), 2);
    EXPECT_TRUE(samePixels(reopened[0]->kmPixelBuffer(), red));
    EXPECT_EQ(pixelOf(reopened[1]->kmPixelBuffer(), 0, 0), 0xff0000ffu);

    const SavedPackage second = savePackage(project, package(QStringLiteral("second")), {original, copy});
    // The copy keeps the tag it drew, so a second save writes the same archive and files.
    EXPECT_EQ(first.archive, second.archive);
    EXPECT_EQ(first.files, second.files);
    KMPixelBufferRelease(red);
}

// JPEG cannot hold a picture wider than 65,500 pixels: such a picture keeps its exact pixels.
TEST_F(ImageSourceNodeTest, APictureJPEGCannotTakeIsStoredExactly)
{
    KMPlatformSettings settings = KMPlatformGetSettings();
    // Raises the largest picture side so a 70000-pixel-wide picture can be made at all.
    settings.maxImageSide = 70000;
    KMPlatformSettingsOverride pinned(settings);
    KMPixelBufferRef wide = makePicture(70000, 2, [](uint32_t x, uint32_t) { return 0xff000000u | (x & 0xff); });
    auto node = nodeWithPicture(KMPixelBufferRetain(wide), 8080);
    TestProject project;
    ZWLogCapture log;
    const SavedPackage saved = savePackage(project, package(QStringLiteral("wide")), {node});
    ASSERT_TRUE(saved.ok);
    // The JPEG write fails and is logged, the picture falls back to an exact kmpix file, and no
    // JPEG is kept.
    EXPECT_TRUE(log.contains(QStringLiteral("failed to write pixbuf")));
    EXPECT_EQ(saved.files.keys(), QStringList{QStringLiteral("imageSource_8080.kmpix")});
    EXPECT_TRUE(node->cachedJPEGData().isNull());
    const QList<VivuImageSourceNodePtr> reopened = openPackage(saved);
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_TRUE(samePixels(reopened[0]->kmPixelBuffer(), wide));
    KMPixelBufferRelease(wide);
}

TEST_F(ImageSourceNodeTest, WhatIsNotStoredAndWhatCannotBeRead)
{
    // A picture the element regenerates is not stored; a node read without picture data has none.
    auto dynamic = nodeWithPicture(opaqueGradient(300, 300), 123);
    dynamic->setImageIsDynamicallyUpdatedInProject(true);
    TestProject project;
    const SavedPackage saved = savePackage(project, package(QStringLiteral("dynamic")), {dynamic});
    ASSERT_TRUE(saved.ok);
    // A dynamically updated picture writes no side file at all.
    EXPECT_TRUE(saved.files.isEmpty());
    const QList<VivuImageSourceNodePtr> reopened = openPackage(saved);
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_EQ(reopened[0]->kmPixelBuffer(), nullptr);
    EXPECT_EQ(reopened[0]->regionOfDefinition(), QRectF(0, 0, 0, 0));
    // The dynamic flag is not read back, and neither is any picture.
    EXPECT_FALSE(reopened[0]->imageIsDynamicallyUpdatedInProject());

    // Damaged side files: the node has no picture, the rest of the archive reads on.
    struct Case {
        const char* what;
        const char* mimeType;
        QByteArray bytes;
        const char* line;
    };
    const Case cases[] = {
        {"JPEG type, other bytes", "image/jpeg", "\x89PNG\r\n\x1a\n not really", "** could not decode JPEG data"},
        {"truncated JPEG", "image/jpeg", "\xff\xd8\xff\xe0\x00\x10JFIF", "** could not decode JPEG data"},
        {"damaged kmpix", "image/vnd.kmpix", "KMPX but nothing after", "** error loading embedded image for node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the keys of a fresh node, removes the inline picture and puts in a
        // descriptor holding the given bytes and MIME type.
        QVariantMap keys = PlinthMemoryCoder::archive(ZWStreamNode::create<VivuImageSourceNode>(QStringLiteral("n")));
        keys.remove(QStringLiteral("Vivu::imageSourcePixbufData"));
        keys.insert(QStringLiteral("Vivu::imageSourcePixbufProjectFileDescriptor"),
                    QVariantMap{{QStringLiteral("data"), c.bytes}, {QStringLiteral("fileMIMEType"), QString::fromLatin1(c.mimeType)}});
        // Only project coders read descriptors: use the project unarchiver over an archive of the keys.
        ZWLogCapture log;
        auto node = std::make_shared<VivuImageSourceNode>();
        struct ProjectCoder : PlinthMemoryCoder {
            using PlinthMemoryCoder::PlinthMemoryCoder;
            bool supportsFileContexts() const override { return true; }
            // Answers each descriptor with the bytes stored in it, standing between the node and a
            // package folder.
            QByteArray dataForProjectFileDescriptor(const QVariantMap& d) override
            {
                return d.value(QStringLiteral("data")).toByteArray();
            }
        } projectCoder(keys);
        // Decoding still succeeds; only the picture is missing, with the case's log line.
        EXPECT_TRUE(node->initWithCoder(projectCoder));
        EXPECT_EQ(node->kmPixelBuffer(), nullptr);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.line)));
    }
}

// A side file is checked against what its header announces before it is read: a sparse file of zeros, a
// picture with bytes after its data, a "JPEG" that is none: each is refused unread with one log line.
TEST_F(ImageSourceNodeTest, SideFilesAreCheckedAgainstTheirHeadersBeforeTheyAreRead)
{
    // Partly transparent, so it is saved as a kmpix file; photoNode is opaque and 300 × 300, so it
    // is saved as a JPEG.
    auto exactNode = nodeWithPicture(makePicture(40, 30, [](uint32_t x, uint32_t) { return (x * 6u) << 24; }), 7001);
    auto photoNode = nodeWithPicture(opaqueGradient(300, 300), 7002);
    TestProject project;
    const auto replace = [](const QString& path, const QByteArray& head, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head);
        // The file is extended to its new size without writing, so the added bytes read as zeros.
        ASSERT_TRUE(file.resize(size)); // the rest is a hole: nothing on disk
    };
    // 512 × 2^20 = 536870912 bytes.
    const qint64 huge = qint64(512) << 20;
    struct Case {
        const char* what;
        const char* file;
        bool keepHead; // the file's own bytes first, then one byte more
    };
    const Case cases[] = {
        {"sparse picture of zeros", "imageSource_7001.kmpix", false},
        {"bytes after the picture's data", "imageSource_7001.kmpix", true},
        {"sparse JPEG", "imageSource_7002.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SavedPackage saved = savePackage(project, package(QString::fromLatin1(c.what)), {exactNode, photoNode});
        ASSERT_TRUE(saved.ok);
        const QString file = QString::fromLatin1(c.file);
        ASSERT_TRUE(saved.files.contains(file));
        const QByteArray own = saved.files.value(file);
        // The sparse cases write nothing and grow the file to that size; the other case keeps the
        // saved bytes and adds a single byte.
        replace(saved.folder + QLatin1Char('/') + file, c.keepHead ? own : QByteArray(), c.keepHead ? own.size() + 1 : huge);

        ZWLogCapture log;
        VivuKeyedUnarchiver unarchiver(saved.archive, &project, saved.folder);
        const QList<VivuImageSourceNodePtr> nodes = unarchiver.decodeObjectList<VivuImageSourceNode>(QStringLiteral("nodes"));
        ASSERT_EQ(nodes.size(), 2);
        const bool jpeg = file.endsWith(QLatin1String(".jpg"));
        // Only the node whose side file was damaged loses its picture; the other still reads.
        EXPECT_EQ(nodes[jpeg ? 1 : 0]->kmPixelBuffer(), nullptr);
        EXPECT_NE(nodes[jpeg ? 0 : 1]->kmPixelBuffer(), nullptr);
        // Exactly one file is refused, and the first element of the entry is its name.
        ASSERT_EQ(unarchiver.projectFilesRefused().size(), 1);
        EXPECT_EQ(unarchiver.projectFilesRefused().first().first, file);
        EXPECT_EQ(log.count(QStringLiteral("** in-project file '")), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ImageSourceNodeTest, ACopySharesThePictureButNotTheCaches)
{
    auto node = nodeWithPicture(opaqueGradient(300, 200), 31);
    node->setPath(QStringLiteral("/a/b.png"));
    ASSERT_TRUE(node->_createCairoSurfaceForImageIfNeeded());
    TestProject project;
    savePackage(project, package(QStringLiteral("cache")), {node});
    ASSERT_FALSE(node->cachedJPEGData().isNull());
    node->setImageIsDynamicallyUpdatedInProject(true);

    // The source node has a cairo picture, a kept JPEG and the dynamic flag set, so the copy shows
    // which of these carry over.
    auto copy = std::dynamic_pointer_cast<VivuImageSourceNode>(node->copyObject());
    ASSERT_TRUE(copy);
    // The copy holds the same buffer pointer as the original.
    EXPECT_EQ(copy->kmPixelBuffer(), node->kmPixelBuffer());
    EXPECT_EQ(copy->path(), QStringLiteral("/a/b.png"));
    EXPECT_EQ(copy->imageDescription(), QStringLiteral("300 x 200 px"));
    EXPECT_EQ(copy->regionOfDefinition(), node->regionOfDefinition());
    EXPECT_EQ(copy->tag(), 31);
    // The kept JPEG, the cairo picture and the dynamic flag all start empty in the copy.
    EXPECT_TRUE(copy->cachedJPEGData().isNull());
    EXPECT_FALSE(copy->cairoPicture().isReady());
    EXPECT_FALSE(copy->imageIsDynamicallyUpdatedInProject());
}

TEST_F(ImageSourceNodeTest, TilesAreRegionsOfThePictureInItsOwnFormat)
{
    // Red is x and green is y, so each pixel tells where it came from; the picture is stored
    // AlphaFirst.
    KMPixelBufferRef picture = makePicture(
        100, 50, [](uint32_t x, uint32_t y) { return 0xff000000u | (x << 16) | (y << 8); }, kKMPixelFormat_AlphaFirst);
    auto node = nodeWithPicture(picture, 1);
    QVariantMap context;
    const auto tile = ZWObjectFromVariant<ZWKMPixelBuffer>(node->renderTileRegion(QRectF(90, 40, 20.4, 20.5), {}, context));
    ASSERT_TRUE(tile);
    // 20.4 rounds to 20 and 20.5 to 21.
    EXPECT_EQ(tile->size(), QSizeF(20, 21)); // rounded half away from zero
    EXPECT_EQ(KMPixelBufferGetPixelFormat(tile->kmPixelBuffer()), kKMPixelFormat_AlphaFirst);
    const auto alphaFirst = [&](uint32_t x, uint32_t y) {
        const uint32_t word = pixelOf(tile->kmPixelBuffer(), x, y);
        // Reads the tile's A, R, G, B bytes as a little-endian word and reverses them back into
        // 0xAARRGGBB.
        return uint32_t(word & 0xff) << 24 | ((word >> 8) & 0xff) << 16 | ((word >> 16) & 0xff) << 8 | (word >> 24);
    };
    // Tile (0, 0) is picture (90, 40) and tile (9, 9) is picture (99, 49), the last pixel of the
    // picture.
    EXPECT_EQ(alphaFirst(0, 0), 0xff000000u | (90u << 16) | (40u << 8));
    EXPECT_EQ(alphaFirst(9, 9), 0xff000000u | (99u << 16) | (49u << 8));
    // Tile (10, 10) would be picture (100, 50), just past both edges, so it is transparent.
    EXPECT_EQ(alphaFirst(10, 10), 0u); // outside the picture

    // A region that cannot be copied gives no tile and a log line.
    ZWLogCapture log;
    // A negative width gives an invalid variant, and the log line names the region.
    EXPECT_FALSE(node->renderTileRegion(QRectF(0, 0, -5, 10), {}, context).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("*** -[VivuBitmapBaseNode renderTileRegion]: failed (region {{0, 0}, {-5, 10}})")));
}

TEST_F(ImageSourceNodeTest, RegionsAreHalvedUntilTheyFitTheTextureSizeAndLargePicturesAreTiled)
{
    KMPlatformSettings settings = KMPlatformGetSettings();
    settings.maxTextureWidth = 1000;
    settings.maxTextureHeight = 800;
    KMPlatformSettingsOverride pinned(settings);
    auto node = nodeWithPicture(opaqueGradient(2500, 900), 1);
    // At 2500 × 900 the picture exceeds both limits, so it has no single texture.
    EXPECT_FALSE(node->canProvideSingleTexture());
    EXPECT_EQ(node->kmTexture(), nullptr);

    KMPixelBufferRef region = node->createTexturablePixelBufferForRegion(QRectF(0, 0, 2500, 900));
    ASSERT_TRUE(region);
    // Each side is halved on its own until it fits: the width 2500 becomes 1250, still over 1000,
    // then 625, while the height is halved once.
    EXPECT_EQ(KMPixelBufferGetWidth(region), 625u);  // 2500 → 1250 → 625
    EXPECT_EQ(KMPixelBufferGetHeight(region), 450u); // 900 → 450
    KMPixelBufferRelease(region);
    region = node->createTexturablePixelBufferForRegion(QRectF(0, 0, 999, 801));
    EXPECT_EQ(KMPixelBufferGetWidth(region), 999u);
    // The width 999 fits and stays; the height 801 is halved to 400.5, which comes out as 401.
    EXPECT_EQ(KMPixelBufferGetHeight(region), 401u);
    KMPixelBufferRelease(region);

    auto small = nodeWithPicture(opaqueGradient(1000, 800), 1);
    // 1000 × 800 is exactly at the limits, which still allows a single texture.
    EXPECT_TRUE(small->canProvideSingleTexture());
    EXPECT_NE(small->kmTexture(), nullptr);
}

// --- the CPU path

// Clips drawing to a rectangle, as a shape of a clipping layer would.
class RectClipNode : public VivuNode, public VivuCairoClipper {
    ZW_OBJECT(RectClipNode, VivuNode)
public:
    QRectF rect;
    void applyClipToCairo(cairo_t* cr) override
    {
        // Clips in the cairo context's current coordinates.
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
    }
};
ZW_DEFINE_CLASS(RectClipNode, VivuNode)

VivuLayerPtr layerWithSource(const QString& name, const VivuNodePtr& source)
{
    auto layer = VivuLayer::create(name);
    // The node becomes the layer's image source.
    layer->_setOwnedNode(source, kVivuLayerNodeRole_ImageSource);
    return layer;
}

uint32_t bitmapPixel(const ZWCairoBitmap& bitmap, uint32_t x, uint32_t y)
{
    return pixelOf(bitmap.kmPixelBuffer(), x, y);
}

TEST_F(ImageSourceNodeTest, AVeryLargePictureIsDrawnFromAReducedCopyAtItsFullSize)
{
    // 4800 × 1200: red left half, blue right half, a green bottom row.
    auto node = nodeWithPicture(makePicture(4800, 1200, [](uint32_t x, uint32_t y) {
                                    return y >= 1196 ? 0xff00ff00u : x < 2400 ? 0xffff0000u : 0xff0000ffu;
                                }),
                                1);
    auto bitmap = ZWCairoBitmap::create(QSizeF(1200, 300));
    // Drawn at a quarter of its size into a 1200 × 300 bitmap, so every bitmap pixel covers 4 × 4
    // picture pixels.
    QVariantMap context{{QStringLiteral("affineTransform"), QTransform::fromScale(0.25, 0.25)}};
    EXPECT_EQ(node->renderInCairoBitmap(bitmap, {}, context), bitmap);
    // The kept copy is half size, 2400 × 600, while fullSize still gives 4800 × 1200, so the copy
    // is scaled back up by 2 when drawn.
    EXPECT_EQ(KMPixelBufferGetWidth(node->cairoPicture().pixelBuffer()), 2400u);
    EXPECT_EQ(KMPixelBufferGetHeight(node->cairoPicture().pixelBuffer()), 600u);
    EXPECT_EQ(node->cairoPicture().fullSize(), QSizeF(4800, 1200));
    EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 2, 2), 0xffff0000u, 4));
    EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 1197, 2), 0xff0000ffu, 4));
    EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 1199, 150), 0xff0000ffu, 4)) << describeARGB(bitmapPixel(*bitmap, 1199, 150)).toStdString(); // the copy reaches the right edge
    // The four green rows 1196 … 1199 shrink to the bitmap's last row, 299; filtering blends them
    // with the neighbours, hence the wider tolerance of 40.
    EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 600, 299), 0xff00ff00u, 40)); // and the bottom
}

TEST_F(ImageSourceNodeTest, OpacityOffsetAndClipsOfTheCPUPath)
{
    const uint32_t orange = 0xffff8000u;
    auto node = nodeWithPicture(makePicture(40, 40, [=](uint32_t, uint32_t) { return orange; }), 1);
    const auto draw = [&](QVariantMap context) {
        auto bitmap = ZWCairoBitmap::create(QSizeF(100, 100));
        node->renderInCairoBitmap(bitmap, {}, context);
        return bitmap;
    };
    // With this offset the 40-pixel picture covers x 30 … 69 and y 20 … 59, so x = 29 and x = 70
    // are just outside it.
    const QPointF offset(-30, -20); // the picture lands at (30, 20)

    struct Case {
        const char* what;
        double opacity;
        uint32_t expectedInside;
    };
    const Case cases[] = {
        {"invisible", 0.00005, 0u},
        {"all but opaque: drawn as opaque", 0.9995, orange},
        {"half", 0.5, 0x80804000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = draw({{QStringLiteral("canvasContainerOffset"), offset}, {QStringLiteral("opacity"), c.opacity}});
        EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 35, 25), c.expectedInside, 1)) << describeARGB(bitmapPixel(*bitmap, 35, 25)).toStdString();
        EXPECT_EQ(bitmapPixel(*bitmap, 29, 25), 0u);
        EXPECT_EQ(bitmapPixel(*bitmap, 70, 25), 0u);
    }

    // Clipping layers: a node that can clip restricts the drawing; one that cannot is skipped with a line.
    auto clip = std::make_shared<RectClipNode>();
    // The clip runs across x 0 … 50, so pixel 45 is still drawn and pixel 55, inside the picture,
    // is cut away.
    clip->rect = QRectF(0, 0, 50, 100);
    ZWLogCapture log;
    auto clipped = draw({{QStringLiteral("canvasContainerOffset"), offset},
                         {QStringLiteral("clippingLayers"),
                          QVariantList{ZWVariant(layerWithSource(QStringLiteral("clip"), clip)),
                                       ZWVariant(layerWithSource(QStringLiteral("plain"), std::make_shared<VivuNode>()))}}});
    EXPECT_EQ(bitmapPixel(*clipped, 45, 25), orange);
    EXPECT_EQ(bitmapPixel(*clipped, 55, 25), 0u);
    // The layer whose node cannot clip is skipped with this line; it neither blocks the drawing
    // nor clips it.
    EXPECT_TRUE(log.contains(QStringLiteral("'picture': can't clip with layer 'plain', doesn't do cairo clipping")));

    // Without a picture nothing is drawn and nothing answered.
    node->setKMPixelBuffer(nullptr);
    auto bitmap = ZWCairoBitmap::create(QSizeF(10, 10));
    QVariantMap context;
    // With no picture the call returns null instead of the bitmap.
    EXPECT_EQ(node->renderInCairoBitmap(bitmap, {}, context), nullptr);
}

TEST_F(ImageSourceNodeTest, CanvasCodeMatchesTheGoldenFileAndParsesAsAFunctionBody)
{
    auto node = nodeWithPicture(opaqueGradient(10, 10), 1);
    const QString plain = node->writeCanvasJavaScriptCode(QString(), QString());
    const QString withAsset = node->writeCanvasJavaScriptCode(QStringLiteral("images.photo"), QStringLiteral("heroImage"));
    // Both variants, joined by a separator line, are compared with the golden file in one go.
    const QString message =
        PlinthCompareGolden(QStringLiteral("render/image_source_canvas_code.js"), (plain + "\n---\n" + withAsset).toUtf8());
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    for (const QString& code : {plain, withAsset}) {
        // Each variant must also parse as the body of a function taking ctx, env and
        // getAssetByName.
        const QString complaint = PlinthCheckJavaScriptFunctionBody(code, QStringLiteral("ctx, env, getAssetByName"));
        EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
    }
}

} // namespace
