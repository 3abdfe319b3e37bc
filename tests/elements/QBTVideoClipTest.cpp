#include "ElementStage.h"
#include "MovieTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTVideoClip.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "QBTCodeGenHelpers.h"
#include "ZWLog.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A short solid-colour movie of the size, in the container of the name's extension.
QString solidMovie(const QString& name, const QString& size)
{
    return testMovie(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("color=c=0x3060c0:s=%1:r=5:d=0.4").arg(size), QStringLiteral("-c:v"),
                            QStringLiteral("mjpeg"), QStringLiteral("-q:v"), QStringLiteral("2"),
                            QStringLiteral("-pix_fmt"), QStringLiteral("yuvj444p")});
}

std::shared_ptr<QBTVideoClip> placeVideo(ElementStage& stage, const QString& moviePath, const QRectF& frame)
{
    auto video = VivuLayer::create<QBTVideoClip>(QStringLiteral("video"));
    stage.container->addElement(video);
    if (!moviePath.isEmpty()) {
        EXPECT_TRUE(video->movieNode()->loadMovieFromPath(moviePath));
    }
    video->applyLayoutFrame(frame);
    return video;
}

VivuLayerTransformNode* movieTransform(const QBTVideoClip& video)
{
    return dynamic_cast<VivuLayerTransformNode*>(video.baseMovieLayer()->transformNode().get());
}

} // namespace

// Without a movie the element lays out as 960 × 540; a 1920 × 1080 movie fills its frame, cut on the long
// side.
TEST(VideoClip, FillsItsFrame)
{
    registerClipTestTypes();
    auto loose = VivuLayer::create<QBTVideoClip>(QStringLiteral("loose"));
    EXPECT_EQ(loose->intrinsicContentRect(), QRectF(0, 0, 960, 540));

    ElementStage stage(QSizeF(500, 300));
    auto empty = placeVideo(stage, QString(), QRectF(0, 0, 540, 540));
    EXPECT_EQ(empty->intrinsicContentRect(), QRectF(0, 0, 960, 540));
    EXPECT_DOUBLE_EQ(movieTransform(*empty)->scaleX(), 1.0);

    const QString movie = solidMovie(QStringLiteral("hd.mov"), QStringLiteral("1920x1080"));
    auto video = placeVideo(stage, movie, QRectF(0, 0, 200, 200));
    EXPECT_EQ(video->intrinsicContentRect(), QRectF(0, 0, 1920, 1080));
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleX(), 200.0 / 1080);
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleY(), 200.0 / 1080);
    video->applyLayoutFrame(QRectF(0, 0, 400, 100));
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleX(), 400.0 / 1920);
    EXPECT_EQ(movieTransform(*video)->centerPoint(), QPointF(200, 50));
    EXPECT_EQ(video->layoutFrame(), QRectF(0, 0, 400, 100));

    const QImage thumbnail = video->thumbnailImage();
    EXPECT_EQ(thumbnail.size(), QSize(177, 100));
}

// On the canvas a frame of the movie fills the element's frame.
TEST(VideoClip, ShowsTheMovieInItsFrame)
{
    ElementStage stage(QSizeF(300, 260));
    const QString movie = solidMovie(QStringLiteral("hd.mov"), QStringLiteral("1920x1080"));
    placeVideo(stage, movie, QRectF(50, 20, 200, 200));
    const QByteArray frame = ffmpegFrames(movie, {0}, 1920 * 1080 * 4).value(0);
    ASSERT_EQ(frame.size(), 1920 * 1080 * 4);
    const uint32_t colour = *reinterpret_cast<const uint32_t*>(frame.constData() + (540 * 1920 + 960) * 4);
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 300, 260));
    ASSERT_TRUE(picture);
    expectPixelSamples(*picture, {{"centre", QPoint(150, 120), colour},
                                  {"top left", QPoint(51, 21), colour},
                                  {"bottom right", QPoint(248, 218), colour},
                                  {"below", QPoint(150, 240), 0}});
}

// Archives without the keys give none and NO; an element whose owned layers lost the movie's role finds
// its movie layer again, logging once.
TEST(VideoClip, DecodingDefaultsAndTheMovieLayerFoundAgain)
{
    registerClipTestTypes();
    auto bare = PlinthReadArchiveWrittenAs<QBTVideoClip>(QStringLiteral("QBTVideoClip"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->originalPath().isNull());
    EXPECT_FALSE(bare->loopVideo());
    EXPECT_FALSE(bare->letterboxVideo());

    ElementStage stage(QSizeF(300, 200));
    auto video = placeVideo(stage, QString(), QRectF(0, 0, 100, 100));
    video->setLoopVideo(true);
    video->setOriginalPath(QStringLiteral("/movies/original.avi"));
    video->setOwnedLayers({});
    auto decoded = PlinthRoundTrip<QBTVideoClip>(video);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->loopVideo());
    EXPECT_EQ(decoded->originalPath(), QStringLiteral("/movies/original.avi"));
    ElementStage other(QSizeF(300, 200));
    ZWLogCapture log;
    other.container->addElement(decoded);
    decoded->setupOwnedLayersIfNeeded();
    EXPECT_EQ(log.lines().filter(QStringLiteral("resetting base movie layer")).size(), 1);
    EXPECT_TRUE(decoded->baseMovieLayer());
}

// The iOS player class loops and sets its gravity from the flags; names enter the literals escaped.
TEST(VideoClip, IOSPlayerClass)
{
    ElementStage stage(QSizeF(300, 200));
    struct Case {
        const char* golden;
        QString file;
        bool loop, letterbox;
    };
    const QList<Case> cases = {
        {"video_loop", QStringLiteral("intro.mov"), true, false},
        {"video_letterbox", QStringLiteral("intro.mov"), false, true},
        {"video_quote", QStringLiteral("in\"tro.mov"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        auto video = placeVideo(stage, solidMovie(c.file, QStringLiteral("64x36")), QRectF(0, 0, 64, 36));
        video->setLoopVideo(c.loop);
        video->setLetterboxVideo(c.letterbox);
        RecordingElementExporter exporter;
        EXPECT_TRUE(video->exportAsIOSClassNamed(QStringLiteral("MainIntroView"), &exporter, nullptr));
        EXPECT_EQ(exporter.videoAssets, QStringList{QFileInfo(c.file).completeBaseName() + QStringLiteral(": ") + c.file});
        const QString header = exporter.sourceFile(QStringLiteral("MainIntroView.h"));
        const QString impl = exporter.sourceFile(QStringLiteral("MainIntroView.m"));
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/%1.h").arg(QLatin1String(c.golden)), header.toUtf8()), QString());
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/%1.m").arg(QLatin1String(c.golden)), impl.toUtf8()), QString());
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, {QStringLiteral("-I"), exporter.sourcesPath()}));
    }
    auto video = placeVideo(stage, QString(), QRectF(0, 0, 64, 36));
    EXPECT_EQ(video->writeCustomIOSViewInitWithExporter(nullptr, QStringLiteral("elemIntro")),
              QStringLiteral("    [elemIntro loadAndPlayVideoWithCompletionHandler:^(BOOL loaded, NSError *error) {\n"
                             "                                              }];\n"));
}

// Android: a VideoView with its media controller playing R.raw.intro; the set-up compiles in a fragment.
TEST(VideoClip, AndroidVideoView)
{
    ElementStage stage(QSizeF(300, 200));
    auto video = placeVideo(stage, solidMovie(QStringLiteral("intro.mov"), QStringLiteral("64x36")), QRectF(0, 0, 64, 36));
    RecordingElementExporter exporter;
    const auto description = video->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mIntro"), nullptr);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("VideoView"));
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QString(QLatin1String("")));
    EXPECT_EQ(exporter.videoAssets, QStringList{QStringLiteral("intro: intro.mov")});
    const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
    EXPECT_EQ(init, QStringLiteral("MediaController mIntro_ctrl = new MediaController(getActivity());\n"
                                   "mIntro_ctrl.setAnchorView(mIntro);\nmIntro_ctrl.setVisibility(View.GONE);\n"
                                   "mIntro.setMediaController(mIntro_ctrl);\n"
                                   "mIntro.setVideoURI(Uri.parse(\"android.resource://\"+getActivity().getPackageName()"
                                   "+\"/\"+R.raw.intro));\nmIntro.requestFocus();\nmIntro.start();\n"));
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(),
        {{QStringLiteral("generated/R.java"),
          QStringLiteral("package generated;\n\npublic final class R {\n    public static final class raw {\n"
                         "        public static final int intro = 1;\n    }\n}\n")},
         {QStringLiteral("generated/IntroFragment.java"),
          QStringLiteral("package generated;\n\nimport android.app.Fragment;\nimport android.net.Uri;\n"
                         "import android.view.View;\nimport android.widget.MediaController;\n"
                         "import android.widget.VideoView;\n\npublic class IntroFragment extends Fragment {\n"
                         "    VideoView mIntro;\n\n    void setUp() {\n%1    }\n}\n")
              .arg(VivuIndentedString(init, 8))}}));
}
