#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTTextClipBaseExport.h"
#include "TextClipTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TextClipBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        QBTExportRegisterWriters();
    }

    ElementStage stage{QSizeF(400, 300)};

    std::shared_ptr<TestTextClip> placedText(const QString& text = QStringLiteral("Hello"))
    {
        auto clip = stage.place<TestTextClip>(QStringLiteral("Title"), QRectF(10, 10, 80.5, 20));
        clip->textNode()->setText(text);
        return clip;
    }
};

// The iOS attribute block of a text element laid out as in the example: a centred black 24-pixel font.
class IOSTextAttributes : public TextClipBase {
protected:
    RecordingElementExporter exporter;
    std::shared_ptr<TestTextClip> clip;
    std::shared_ptr<QBTTextClipBaseExport> writer;

    void SetUp() override
    {
        TextClipBase::SetUp();
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        clip = placedText();
        clip->setUseCustomTextStyle(true);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 24));
        clip->textNode()->setTextAlignment(2);
        clip->textNode()->setTextColor(ZWColor::black());
        writer = QBTExportWriterFor<QBTTextClipBaseExport>(*clip, &exporter);
        ASSERT_TRUE(writer);
    }
};

TEST_F(IOSTextAttributes, WritesColourFontKernThenTheParagraphStyle)
{
    EXPECT_EQ(writer->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("title")),
              QStringLiteral("    NSMutableParagraphStyle *pstyle_title = [[NSMutableParagraphStyle alloc] init];\n"
                             "    pstyle_title.alignment = NSTextAlignmentCenter;\n"
                             "    NSMutableDictionary *titleTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{\n"
                             "        NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:1.0],\n"
                             "        NSFontAttributeName: [UIFont systemFontOfSize:12.2],\n"
                             "        NSKernAttributeName: @0,\n"
                             "        NSParagraphStyleAttributeName: pstyle_title\n"
                             "    }];\n"));
}

TEST_F(IOSTextAttributes, LineHeightAlignmentAndFontVariants)
{
    const auto block = [&](double lineHeight) {
        return writer->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("t"), lineHeight);
    };
    EXPECT_FALSE(block(0).contains(QStringLiteral("LineHeight")));
    EXPECT_FALSE(block(-1).contains(QStringLiteral("LineHeight")));
    // 40 pixels × 0.5 × 0.99
    EXPECT_TRUE(block(40).contains(QStringLiteral("    pstyle_t.minimumLineHeight = 19.8;\n"
                                                  "    pstyle_t.maximumLineHeight = 19.8;\n")));

    clip->textNode()->setTextAlignment(3);
    EXPECT_TRUE(block(-1).contains(QStringLiteral("    pstyle_t.firstLineHeadIndent = 0.05;\n"
                                                  "    pstyle_t.alignment = NSTextAlignmentJustified;\n")));
    clip->textNode()->setTextAlignment(1);
    EXPECT_TRUE(block(-1).contains(QStringLiteral("NSTextAlignmentRight")));

    clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Bold"), 24));
    EXPECT_TRUE(block(-1).contains(QStringLiteral("NSFontAttributeName: [UIFont boldSystemFontOfSize:12.2],")));

    clip->setUseSystemFont(false);
    clip->textNode()->setFont(installedFont(QStringLiteral("LiberationSerif"), 30));
    EXPECT_TRUE(block(-1).contains(
        QStringLiteral("NSFontAttributeName: ([UIFont fontWithName:@\"LiberationSerif\" size:15.2] ? [UIFont "
                       "fontWithName:@\"LiberationSerif\" size:15.2] : [UIFont systemFontOfSize:15.2]),")))
        << block(-1).toStdString();
}

TEST_F(TextClipBase, WatchLabelsBySizeAndStyle)
{
    RecordingElementExporter exporter;
    const auto clip = placedText(QStringLiteral("Tom & \"Jerry\""));
    const auto writer = QBTExportWriterFor<QBTTextClipBaseExport>(*clip, &exporter);
    ASSERT_TRUE(writer);
    clip->applyLayoutFrame(QRectF(0, 0, 40.5, 12));
    const struct {
        const char* name;
        bool customStyle;
        quint64 appStyle;
        double fontPixels;
        QString inner; // null: no inner XML
    } cases[] = {
        {"26 px: 13 and a 42 mm size of 15", true, 0, 26,
         QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"13.0\" />\n"
                        "<variation key=\"device=watch42mm\">\n"
                        "    <fontDescription key=\"font\" type=\"system\" pointSize=\"15.0\"/>\n</variation>\n")},
        {"6 px: no 42 mm size", true, 0, 6,
         QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"3.0\" />\n")},
        {"headline style, no size", false, QBTClipTextStyleHeadline, 26,
         QStringLiteral("<fontDescription key=\"font\" style=\"UICTFontTextStyleHeadline\"/>\n")},
        {"body style: nothing", false, QBTClipTextStyleBody, 26, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clip->setUseCustomTextStyle(c.customStyle);
        clip->setClipTextStyle(c.appStyle);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), c.fontPixels));
        const std::optional<QVariantMap> label = writer->exportForWatchKitWithExporter(&exporter, QString());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->value(QStringLiteral("storyboardElementType")).toString(), QStringLiteral("label"));
        EXPECT_EQ(label->value(QStringLiteral("className")).toString(), QStringLiteral("WKInterfaceLabel"));
        EXPECT_EQ(label->value(QStringLiteral("sizeInPt")).toSizeF(), QSizeF(41, 0));
        EXPECT_EQ(label->contains(QStringLiteral("elementInnerXMLString")), !c.inner.isNull());
        EXPECT_EQ(label->value(QStringLiteral("elementInnerXMLString")).toString(), c.inner);
        const QString attributes = label->value(QStringLiteral("storyboardElementAttributesString")).toString();
        EXPECT_EQ(attributes, QStringLiteral(" alignment=\"left\" text=\"Tom &amp; &quot;Jerry&quot;\""));
        const QString element = QStringLiteral("<document><label%1>%2</label></document>").arg(attributes, c.inner);
        EXPECT_TRUE(PlinthXMLIsWellFormed(element.toUtf8()));
    }
}

QString textSnippets(QBTTextClipBase& element, QBTAppExporter& exporter)
{
    const auto writer = QBTExportWriterFor<QBTTextClipBaseExport>(element, &exporter);
    QString all;
    const auto add = [&](const char* name, const std::optional<QString>& code) {
        all += QStringLiteral("// %1\n%2\n").arg(QLatin1String(name), code.value_or(QStringLiteral("(none)\n")));
    };
    const QString clipVar = QStringLiteral("title"), source = QStringLiteral("source");
    add("iOS content update", writer->writeIOSContentUpdateCodeWithExporter(&exporter, clipVar, source));
    add("iOS data sheet",
        writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, clipVar, QStringLiteral("value"),
                                                                QStringLiteral("type"), QStringLiteral("name")));
    add("iOS colour update", writer->writeIOSColorUpdateCodeWithExporter(&exporter, clipVar, QStringLiteral("color")));
    add("iOS text update", writer->writeIOSTextUpdateCodeWithExporter(&exporter, clipVar, source));
    add("iOS data collection", writer->dataCollectionExpressionForIOSControlWithExporter(&exporter, clipVar));
    const QString field = QStringLiteral("mTitle");
    add("Android content update", writer->writeAndroidContentUpdateCodeWithExporter(&exporter, field, source));
    add("Android data sheet",
        writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, field, QStringLiteral("value"),
                                                                    QStringLiteral("type"), QStringLiteral("name")));
    add("Android colour update",
        writer->writeAndroidColorUpdateCodeWithExporter(&exporter, field, QStringLiteral("color")));
    add("Android text update", writer->writeAndroidTextUpdateCodeWithExporter(&exporter, field, source));
    add("Android data collection", writer->dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, field));
    return all;
}

TEST_F(TextClipBase, UpdateSnippetsMatchTheirGoldensAndCompile)
{
    RecordingElementExporter exporter;
    const auto clip = placedText();
    const auto writer = QBTExportWriterFor<QBTTextClipBaseExport>(*clip, &exporter);
    ASSERT_TRUE(writer);
    clip->localizable = true;
    QString golden = textSnippets(*clip, exporter);
    clip->localizable = false;
    clip->setUpdatesContentFromDataSlot(true);
    golden += QStringLiteral("// --- not localizable, content from a data slot\n") + textSnippets(*clip, exporter);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_clip_snippets.txt"), golden.toUtf8()), QString());

    // Every snippet in the place the screen writers put it.
    clip->localizable = true;
    clip->setUpdatesContentFromDataSlot(false);
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    const QString objc =
        QStringLiteral(
            "#import <UIKit/UIKit.h>\n\n@interface TitleController : NSObject\n"
            "@property (nonatomic) UILabel *title;\n@property (nonatomic) NSMutableArray *dataSheetUpdatedElems;\n"
            "@end\n\n@implementation TitleController\n"
            "- (void)updateWithSource:(id)source value:(id)value type:(NSString *)type color:(UIColor *)color\n{\n"
            "    UILabel *title = self.title;\n%1%2%3%4"
            "    NSString *collected = %5;\n    (void)collected;\n}\n@end\n")
            .arg(writer->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("title"), 30),
                 VivuIndentedString(*writer->writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("title"),
                                                                                   QStringLiteral("source")),
                                    4),
                 VivuIndentedString(*writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                                        &exporter, QStringLiteral("title"), QStringLiteral("value"),
                                        QStringLiteral("type"), QStringLiteral("name")),
                                    4),
                 VivuIndentedString(*writer->writeIOSTextUpdateCodeWithExporter(&exporter, QStringLiteral("title"),
                                                                                QStringLiteral("@\"Hallo\"")),
                                    4),
                 *writer->dataCollectionExpressionForIOSControlWithExporter(&exporter, QStringLiteral("title")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(objc));

    const QString java =
        QStringLiteral(
            "package generated;\n\nimport android.widget.TextView;\nimport java.util.ArrayList;\n\n"
            "public class TitleFragment {\n    TextView mTitle;\n    ArrayList<Object> mDataSheetUpdatedElems;\n\n"
            "    void update(String source, Object value, String type, int color) {\n%1%2%3%4"
            "        String collected = %5;\n    }\n}\n")
            .arg(VivuIndentedString(*writer->writeAndroidContentUpdateCodeWithExporter(
                                        &exporter, QStringLiteral("mTitle"), QStringLiteral("source")),
                                    8),
                 VivuIndentedString(*writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                                        &exporter, QStringLiteral("mTitle"), QStringLiteral("value"),
                                        QStringLiteral("type"), QStringLiteral("name")),
                                    8),
                 VivuIndentedString(*writer->writeAndroidColorUpdateCodeWithExporter(
                                        &exporter, QStringLiteral("mTitle"), QStringLiteral("color")),
                                    8),
                 VivuIndentedString(*writer->writeAndroidTextUpdateCodeWithExporter(&exporter, QStringLiteral("mTitle"),
                                                                                    QStringLiteral("\"Hallo\"")),
                                    8),
                 *writer->dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, QStringLiteral("mTitle")));
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/TitleFragment.java"), java}}));
}

} // namespace
