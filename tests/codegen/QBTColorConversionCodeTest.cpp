/*
 * Tests the source text QBTColorConversionCode writes to turn a colour string into a platform
 * colour, for iOS and for Android. The text is compared with stored golden files, then built into
 * small programs that must compile. The Android program is also run, and the colours it prints
 * must equal what QBTColorUtils::colorFromString gives for the same strings at design time. The
 * helpers in the anonymous namespace fix the source expression and assignment, so every test sees
 * the same generated text.
 */
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTColorConversionCode.h"
#include "QBTColorUtils.h"

#include <QTemporaryDir>
#include <cmath>

#include <gtest/gtest.h>

namespace {

QString iosCode()
{
    // The generated iOS code reads its string from self.tintSource and then runs the given
    // assignment, which uses the converted colour as color.
    return QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(
        QStringLiteral("self.tintSource"), QStringLiteral("view.backgroundColor = color;\n"));
}

QString androidCode(const QString& assign = QStringLiteral("view.setBackgroundColor(color);\n"))
{
    // The Android code reads source.getValue(). The assignment can be swapped, so the probe prints
    // color instead of setting a view's background.
    return QBTColorConversionCode::writeAndroidColorConversionCodeFromStringValue(QStringLiteral("source.getValue()"),
                                                                                  assign);
}

// The colour colorFromString gives, as the 32-bit ARGB word Android uses.
QString argbWord(const QString& text)
{
    // Packs alpha into the top byte, then red, green and blue, written as eight lower-case hex
    // digits padded with zeros; "#FF0000FF" gives ffff0000.
    const auto rgba = QBTColorUtils::colorFromString(text).rgba_sRGB();
    const auto byte = [](double component) { return quint32(std::lround(component * 255)); };
    return QStringLiteral("%1").arg(byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]), 8, 16,
                                    QLatin1Char('0'));
}

} // namespace

TEST(QBTColorConversionCode, TextIsStable)
{
    // An empty result from PlinthCompareGolden means the text matched its golden file; anything
    // else describes the difference.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("codegen/color-conversion-ios.txt"), iosCode().toUtf8()), QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("codegen/color-conversion-android.txt"), androidCode().toUtf8()),
              QString());
}

TEST(QBTColorConversionCode, IOSCodeCompiles)
{
    // The wrapper declares a class with a tintSource property and a function whose first parameter
    // is named self. This lets self.tintSource in the generated code resolve outside any method.
    const QString source = QStringLiteral("#import <UIKit/UIKit.h>\n\n"
                                          "@interface TintSource : NSObject\n@property NSString *tintSource;\n@end\n\n"
                                          "void applyTint(TintSource *self, UIView *view)\n{\n%1}\n")
                               .arg(iosCode());
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

TEST(QBTColorConversionCode, AndroidCodeCompilesAndReadsColoursAsColorFromString)
{
    QTemporaryDir folder;
    // The two interfaces declare just the calls the generated code makes: getValue on the source,
    // and setBackgroundColor taking an int.
    const QString view = QStringLiteral("package generated;\n\n"
                                        "public class TintedView {\n"
                                        "    interface Source { String getValue(); }\n"
                                        "    interface View { void setBackgroundColor(int color); }\n\n"
                                        "    static void applyTint(Source source, View view) {\n%1    }\n}\n")
                             .arg(androidCode());
    // Prints the colour of every argument, as colorFromString would read it at design time.
    const QString probe = QStringLiteral("package generated;\n\n"
                                         "public class ColorProbe {\n"
                                         "    public static void main(String[] arguments) {\n"
                                         "        for (final String argument : arguments) {\n"
                                         "            ColorProbe source = new ColorProbe(argument);\n%1"
                                         "        }\n    }\n\n"
                                         "    private final String value;\n"
                                         "    ColorProbe(String value) { this.value = value; }\n"
                                         "    String getValue() { return value; }\n}\n")
                              .arg(androidCode(QStringLiteral("System.out.println(String.format(\"%08x\", color));\n")));
    // Both files are compiled together into the temporary folder, and the run below uses that same
    // folder.
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/TintedView.java"), view},
                                                   {QStringLiteral("generated/ColorProbe.java"), probe}}));

    // The inputs cover no digits, non-hex text, a short number, eight digits, six digits and more
    // than eight digits.
    const QStringList inputs = {QStringLiteral("#"), QStringLiteral("#xyz"), QStringLiteral("#12"),
                                QStringLiteral("#FF0000FF"), QStringLiteral("#FF0000"), QStringLiteral("#0a0B0c0D0e")};
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.ColorProbe"), inputs);
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    QStringList expected;
    for (const QString& input : inputs)
        expected.append(argbWord(input));
    // Java's %08x prints a negative int in its unsigned 32-bit form, so each printed line can
    // equal argbWord's padded text. There is one line per input, in the same order.
    EXPECT_EQ(QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}
