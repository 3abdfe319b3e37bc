/*
 * Checks that the pattern element exports as an iOS class with a picture asset and as an Android
 * ImageView. Each test places elements on an ElementStage, wraps one in a writer from
 * PlinthWriterOf and calls one export method. It then inspects what the RecordingElementExporter
 * captured: image assets, whose variants map a key to a picture file, plus source files, written
 * files and warnings. The iOS checks cover picture size and corner pixels, golden headers and
 * implementations, and Objective-C compilation. The Android checks cover layout attributes,
 * density variants and aapt packaging. One test forces refused surface access through a platform
 * settings override that lasts for its scope.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "KMPlatform.h"
#include "PixelTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTPatternClip.h"
#include "QBTPatternClipExport.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An Android layout with the pattern's ImageView (with its attribute lines) and a map view.
QString androidLayout(const QString& patternAttributes)
{
    // The template already indents the first attribute line, so each newline gains eight spaces to
    // align the following lines inside the ImageView tag; the export's trailing newline thus puts
    // "/>" on its own indented line.
    QString attributes = patternAttributes;
    attributes.replace(QLatin1Char('\n'), QStringLiteral("\n        "));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<LinearLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                          "    android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n"
                          "    <ImageView android:id=\"@+id/pattern\" android:layout_width=\"100dp\"\n"
                          "        android:layout_height=\"40dp\"\n        %1/>\n"
                          "    <com.google.android.gms.maps.MapView android:id=\"@+id/map\"\n"
                          "        android:layout_width=\"match_parent\" android:layout_height=\"200dp\"/>\n"
                          "</LinearLayout>\n")
        .arg(attributes);
}

// QFile does not create folders, so the parent path is made first; the result is false when
// opening fails or write reports -1, while empty text still succeeds with zero bytes written.
bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// A pattern wider and taller than its render tile exports its whole frame: the picture reaches the far
// corner.
TEST(PatternClip, ExportsItsWholeFrameBeyondOneTile)
{
    // The stage is larger than the 800×400 frame, so the whole frame lies on the stage and only
    // the tile size limits rendering.
    ElementStage stage(QSizeF(1000, 500));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("wide"), QRectF(0, 0, 800, 400));
    RecordingElementExporter exporter;
    ZWError error;
    ASSERT_TRUE(PlinthWriterOf<QBTPatternClipExport>(*pattern, &exporter)
                    ->exportAsIOSClassNamed(QStringLiteral("MainWideView"), &exporter, &error))
        << error.description.toStdString();
    ASSERT_EQ(exporter.imageAssets.size(), 1);
    // The variant value is a file path, and QImage loads the picture from it.
    const QImage picture(exporter.imageAssets[0].variants.value(QStringLiteral("png_universal")));
    ASSERT_EQ(picture.size(), QSize(800, 400));
    // The bottom-right pixel (799, 399) must be within 6 of grey 0.6 and the top-right pixel
    // within 6 of grey 0.95, which shows the picture is drawn out to both far edges.
    EXPECT_TRUE(nearARGB(imagePixel(picture, 799, 399), opaqueGrey(0.6), 6))
        << describeARGB(imagePixel(picture, 799, 399)).toStdString();
    EXPECT_TRUE(nearARGB(imagePixel(picture, 799, 0), opaqueGrey(0.95), 6));

    // Pictures go to files of the run: another element of the same tag does not overwrite the first.
    auto small = stage.place<QBTPatternClip>(QStringLiteral("small"), QRectF(0, 0, 30, 20));
    // Both elements must share a tag for the overwrite check to mean anything: a file named only
    // by tag would collide.
    ASSERT_EQ(small->tag(), pattern->tag());
    ASSERT_TRUE(PlinthWriterOf<QBTPatternClipExport>(*small, &exporter)
                    ->exportAsIOSClassNamed(QStringLiteral("MainSmallView"), &exporter, &error));
    // The second export appends a second asset; its path differs from the first, and the first
    // file still loads at 800×400.
    ASSERT_EQ(exporter.imageAssets.size(), 2);
    EXPECT_NE(exporter.imageAssets[1].variants.value(QStringLiteral("png_universal")),
              exporter.imageAssets[0].variants.value(QStringLiteral("png_universal")));
    EXPECT_EQ(QImage(exporter.imageAssets[0].variants.value(QStringLiteral("png_universal"))).size(), QSize(800, 400));
}

// The iOS class files, with the image named after the class less "View" (or the class itself), compile
// against the UIKit stubs.
TEST(PatternClip, IOSClassFiles)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(0, 0, 60, 30));
    // "MainPatternView" drops its "View" suffix to give "MainPattern"; "Badge" has no suffix and
    // keeps its whole name.
    for (const auto& [className, imageName] : {std::pair{QStringLiteral("MainPatternView"), QStringLiteral("MainPattern")},
                                               std::pair{QStringLiteral("Badge"), QStringLiteral("Badge")}}) {
        SCOPED_TRACE(className.toStdString());
        RecordingElementExporter exporter;
        ASSERT_TRUE(PlinthWriterOf<QBTPatternClipExport>(*pattern, &exporter)
                        ->exportAsIOSClassNamed(className, &exporter, nullptr));
        ASSERT_EQ(exporter.imageAssets.size(), 1);
        EXPECT_EQ(exporter.imageAssets[0].name, imageName);
        // iOS gets exactly one variant, the universal PNG.
        EXPECT_EQ(exporter.imageAssets[0].variants.keys(), QStringList{QStringLiteral("png_universal")});
        const QString header = exporter.sourceFile(className + QStringLiteral(".h"));
        const QString impl = exporter.sourceFile(className + QStringLiteral(".m"));
        // An empty string from PlinthCompareGolden is treated as a match, so any returned text
        // shows up in the failure message.
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/pattern_%1.h").arg(className), header.toUtf8()), QString());
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/pattern_%1.m").arg(className), impl.toUtf8()), QString());
        // The "-I" include path lets the implementation's import of its own header resolve from
        // the sources folder.
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, {QStringLiteral("-I"), exporter.sourcesPath()}));
    }
}

// Refused render access fails the iOS export with 62000 and writes nothing; Android answers nothing.
TEST(PatternClip, RefusedRenderAccessWritesNothing)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(0, 0, 60, 30));
    KMPlatformSettings settings;
    settings.refuseSurfaceAccess = true;
    // The override holds for the rest of the test, so both the iOS and the Android exports below
    // run with surface access refused.
    KMPlatformSettingsOverride refuse(settings);
    RecordingElementExporter exporter;
    ZWError error;
    // The capture starts before the export so the render-lock message is recorded.
    ZWLogCapture log;
    EXPECT_FALSE(PlinthWriterOf<QBTPatternClipExport>(*pattern, &exporter)
                     ->exportAsIOSClassNamed(QStringLiteral("MainPatternView"), &exporter, &error));
    EXPECT_EQ(error.domain, kVivuErrorDomain);
    EXPECT_EQ(error.code, 62000);
    EXPECT_EQ(error.description, QStringLiteral("Unable to get graphics lock (application error)"));
    EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    EXPECT_TRUE(exporter.imageAssets.isEmpty());
    // Nothing is written: no asset and no source file, so a failed export leaves no partial
    // output.
    EXPECT_TRUE(exporter.writtenFiles().isEmpty());
    // With the same refusal, the Android export gives an empty result and still records no image
    // asset.
    EXPECT_FALSE(PlinthWriterOf<QBTPatternClipExport>(*pattern, &exporter)
                     ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mPattern"), nullptr));
    EXPECT_TRUE(exporter.imageAssets.isEmpty());
}

// Android: the ImageView shows the picture asset "<screen>_<element>" in two densities; the layout with
// it and a map view packages with aapt. Without a picture the view has no source and the run a warning.
TEST(PatternClip, AndroidImageView)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("Top Band"), QRectF(0, 0, 80, 40));
    RecordingElementExporter exporter;
    // Entering the screen's contents export supplies the screen part of the asset name; it is
    // paired with the exit at the end of the test.
    exporter.enterContentsExportForProjectObject(stage.screen);
    const auto description =
        PlinthWriterOf<QBTPatternClipExport>(*pattern, &exporter)
            ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mTopBand"), nullptr);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("ImageView"));
    const QString attributes = description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString();
    // Each attribute ends in a newline; the drawable name "main_top_band" joins the screen and the
    // element name "Top Band", lower-cased with spaces turned into underscores.
    EXPECT_EQ(attributes, QStringLiteral("android:src=\"@drawable/main_top_band\"\nandroid:scaleType=\"fitXY\"\n"));
    ASSERT_EQ(exporter.imageAssets.size(), 1);
    EXPECT_EQ(exporter.imageAssets[0].name, QStringLiteral("main_top_band"));
    const QImage xhdpi(exporter.imageAssets[0].variants.value(QStringLiteral("png_xhdpi")));
    const QImage hdpi(exporter.imageAssets[0].variants.value(QStringLiteral("png_hdpi")));
    // The xhdpi picture matches the element's 80×40 frame, and the hdpi one is three quarters of
    // it, 60×30.
    EXPECT_EQ(xhdpi.size(), QSize(80, 40));
    EXPECT_EQ(hdpi.size(), QSize(60, 30));

    QTemporaryDir project;
    // QFile::copy fails when the target folder is missing, so the folder is created and the copy
    // retried.
    ASSERT_TRUE(QFile::copy(exporter.imageAssets[0].variants.value(QStringLiteral("png_xhdpi")),
                            project.filePath(QStringLiteral("res/drawable-xhdpi/main_top_band.png")))
                || (QDir().mkpath(project.filePath(QStringLiteral("res/drawable-xhdpi"))) &&
                    QFile::copy(exporter.imageAssets[0].variants.value(QStringLiteral("png_xhdpi")),
                                project.filePath(QStringLiteral("res/drawable-xhdpi/main_top_band.png")))));
    // The exported attributes go into a real layout so that aapt validates them, along with the
    // drawable they reference.
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("res/layout/screen.xml")), androidLayout(attributes)));
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("AndroidManifest.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                         "package=\"com.example.pattern\">\n  <application/>\n</manifest>\n")));
    EXPECT_TRUE(PlinthAaptPackages(project.filePath(QStringLiteral("AndroidManifest.xml")),
                                   {project.filePath(QStringLiteral("res"))}));

    // An element without a sub-patch renders no picture.
    auto loose = VivuLayer::create<QBTPatternClip>(QStringLiteral("loose"));
    const auto bare = PlinthWriterOf<QBTPatternClipExport>(*loose, &exporter)
                          ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mLoose"), nullptr);
    ASSERT_TRUE(bare);
    // Without a picture only the scale type remains, and no android:src attribute is written.
    EXPECT_EQ(bare->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QStringLiteral("android:scaleType=\"fitXY\"\n"));
    // The asset count stays at one: the bare element adds no picture, and its only trace is one
    // warning.
    EXPECT_EQ(exporter.imageAssets.size(), 1);
    EXPECT_EQ(exporter.warningsDuringWrite().size(), 1);
    exporter.exitContentsExportForProjectObject(stage.screen);
}

} // namespace
