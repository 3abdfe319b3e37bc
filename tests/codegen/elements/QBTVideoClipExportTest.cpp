/*
 * Tests the video clip element's code generation for iOS and Android. The iOS test runs three
 * cases through exportAsIOSClassNamed. Each case checks the recorded video asset, compares the
 * generated header and implementation with golden files, and compiles the implementation. It then
 * checks the init snippet produced for a clip placed without a movie. The Android test checks the
 * widget description's class name, empty layout attributes and init string, then compiles that
 * init inside a stub fragment alongside a stub R class.
 */
#include "ElementExportTestDoubles.h"
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTVideoClipExport.h"
#include "VideoClipTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The iOS player class loops and sets its gravity from the flags; names enter the literals escaped.
TEST(VideoClip, IOSPlayerClass)
{
    ElementStage stage(QSizeF(300, 200));
    // Each case names the golden file stem, the movie file name and the loop and letterbox flags
    // applied before export.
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
        // Labels any failure with the golden stem so the failing case can be told apart from the
        // other two.
        SCOPED_TRACE(c.golden);
        auto video = placeVideo(stage, solidMovie(c.file, QStringLiteral("64x36")), QRectF(0, 0, 64, 36));
        video->setLoopVideo(c.loop);
        video->setLetterboxVideo(c.letterbox);
        RecordingElementExporter exporter;
        EXPECT_TRUE(PlinthWriterOf<QBTVideoClipExport>(*video)->exportAsIOSClassNamed(QStringLiteral("MainIntroView"),
                                                                                      &exporter, nullptr));
        // The expected asset entry is the base name, then ": ", then the file name. For
        // "intro.mov" that is "intro: intro.mov"; completeBaseName drops only the last suffix.
        EXPECT_EQ(exporter.videoAssets, QStringList{QFileInfo(c.file).completeBaseName() + QStringLiteral(": ") + c.file});
        const QString header = exporter.sourceFile(QStringLiteral("MainIntroView.h"));
        const QString impl = exporter.sourceFile(QStringLiteral("MainIntroView.m"));
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/%1.h").arg(QLatin1String(c.golden)), header.toUtf8()), QString());
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/%1.m").arg(QLatin1String(c.golden)), impl.toUtf8()), QString());
        // The -I path points at the exporter's sources folder, so the implementation's reference
        // to its own header can resolve there.
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, {QStringLiteral("-I"), exporter.sourcesPath()}));
    }
    // This clip is placed with an empty QString instead of a movie, and the writer gets a null
    // exporter. The expected snippet is just the load call with an empty completion block.
    auto video = placeVideo(stage, QString(), QRectF(0, 0, 64, 36));
    EXPECT_EQ(PlinthWriterOf<QBTVideoClipExport>(*video)->writeCustomIOSViewInitWithExporter(
                  nullptr, QStringLiteral("elemIntro")),
              QStringLiteral("    [elemIntro loadAndPlayVideoWithCompletionHandler:^(BOOL loaded, NSError *error) {\n"
                             "                                              }];\n"));
}

// Android: a VideoView with its media controller playing R.raw.intro; the set-up compiles in a fragment.
TEST(VideoClip, AndroidVideoView)
{
    ElementStage stage(QSizeF(300, 200));
    auto video = placeVideo(stage, solidMovie(QStringLiteral("intro.mov"), QStringLiteral("64x36")), QRectF(0, 0, 64, 36));
    RecordingElementExporter exporter;
    const auto description = PlinthWriterOf<QBTVideoClipExport>(*video)->exportAsStandardAndroidWidgetWithExporter(
        &exporter, QStringLiteral("mIntro"), nullptr);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("VideoView"));
    // No extra layout XML attributes are expected for the VideoView.
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QString(QLatin1String("")));
    EXPECT_EQ(exporter.videoAssets, QStringList{QStringLiteral("intro: intro.mov")});
    const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
    // The controller variable is the view name plus "_ctrl", and the raw resource id uses the
    // movie's base name, "intro".
    EXPECT_EQ(init, QStringLiteral("MediaController mIntro_ctrl = new MediaController(getActivity());\n"
                                   "mIntro_ctrl.setAnchorView(mIntro);\nmIntro_ctrl.setVisibility(View.GONE);\n"
                                   "mIntro.setMediaController(mIntro_ctrl);\n"
                                   "mIntro.setVideoURI(Uri.parse(\"android.resource://\"+getActivity().getPackageName()"
                                   "+\"/\"+R.raw.intro));\nmIntro.requestFocus();\nmIntro.start();\n"));
    // QTemporaryDir deletes the folder and the Java sources written to it when the test ends.
    QTemporaryDir folder;
    // R.java declares raw.intro so the R.raw.intro reference compiles. The init replaces %1 inside
    // setUp and is indented 8 spaces to sit in that method body.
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

} // namespace
