/*
 * Checks the code that the web view clip writer produces on iOS, Android and the web for a table
 * of clip configurations. For each case, makeWebClip builds a clip and QBTExportWriterFor supplies
 * its writer. The view set-up code of every case goes into one golden text and one platform source
 * file. The set-URL action, data slot and data sheet code of the first case are added after the
 * per-case loop. The golden text is compared with a stored file and the source is passed to the
 * platform compiler, so both the exact text and its validity are checked. The web test parses the
 * iframe attributes back to the addresses.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAssetFolderNode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTWebViewClip.h"
#include "QBTWebViewClipExport.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace webviewclipexport_test {

// One element configuration and what each target writes for it.
struct WebClipCase {
    // Labels the case's section in the golden text and forms part of the generated setUp_ method
    // names, so it has to stay a valid identifier fragment on both platforms.
    QString name;
    // Chooses between loading the URL and loading an index file from the asset folder node.
    qint64 type;
    // An empty string gives an empty QUrl, as in the nothing case, for which neither platform is
    // expected to emit load code.
    QString url;
    // A non-null empty string still attaches a folder node, as the folder case does, and the tests
    // expect that case to load.
    QString index; // null: no folder node
};

// Built once and shared by all tests, so order matters: the first entry (url) drives the action,
// slot and sheet checks, and the first two feed the web iframe test.
const QList<WebClipCase>& webClipCases()
{
    static const QList<WebClipCase> cases = {
        {QStringLiteral("url"), QBTWebEmbedTypeURL, QStringLiteral("https://example.com/?q=\"a\\b\""), QString()},
        {QStringLiteral("folder"), QBTWebEmbedTypeAssetFolder, QStringLiteral("https://unused.example/"),
         QStringLiteral("")},
        {QStringLiteral("folder_page"), QBTWebEmbedTypeAssetFolder, QString(), QStringLiteral("pages/start.htm")},
        {QStringLiteral("nothing"), QBTWebEmbedTypeURL, QString(), QString()},
        {QStringLiteral("folder_without_node"), QBTWebEmbedTypeAssetFolder, QStringLiteral("https://x.example/"),
         QString()},
        {QStringLiteral("escaping_index"), QBTWebEmbedTypeAssetFolder, QString(), QStringLiteral("../secret.html")},
        {QStringLiteral("absolute_index"), QBTWebEmbedTypeAssetFolder, QString(), QStringLiteral("/etc/passwd")},
    };
    return cases;
}

// The clip is named web. The folder node, index name and embed type are set only as the case asks,
// so a null index leaves the clip without any folder node.
std::shared_ptr<QBTWebViewClip> makeWebClip(const WebClipCase& c)
{
    auto clip = VivuLayer::create<QBTWebViewClip>(QStringLiteral("web"));
    clip->setWebURL(QUrl(c.url));
    if (!c.index.isNull()) {
        auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site \"*/"));
        // The path contains a space and does not exist on disk, so the writer is checked on text
        // alone, without any folder contents.
        folder->setFolderPath(QStringLiteral("/nonexistent/web site"));
        clip->setAssetFolderNode(folder);
        clip->setIndexFileName(c.index);
    }
    clip->setWebEmbedType(c.type);
    return clip;
}

// Takes the last published action as the set-URL action and returns null when the clip publishes
// none. The action tests pass the result straight to the writers.
std::shared_ptr<QBTCustomInteractEventAction> setURLAction(const QBTWebViewClip& clip)
{
    const auto actions = clip.publishedCustomInteractEventActions();
    return actions.isEmpty() ? nullptr : actions.last();
}

// Contains a space, a query and double quotes. The expected output on both platforms shows them
// percent-encoded as %20 and %22, with the ? and & left as they are.
const QString kWebClipArgument = QStringLiteral("a b?x=1&y=\"q\"");

// The view descriptions of every case and the load code of the action, slot and data sheet, on iOS,
// judged by clang in one view controller and compared with a golden file.
TEST(WebViewClipExport, IOSCode)
{
    // Both registrations must run before QBTExportWriterFor, which looks the writer up by the
    // clip's type.
    registerClipTestTypes();
    QBTExportRegisterWriters();
    RecordingElementExporter exporter;
    QString methods, golden;
    for (const WebClipCase& c : webClipCases()) {
        auto clip = makeWebClip(c);
        const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
        ASSERT_TRUE(writer);
        // elemWeb is the variable name the generated code uses for the view, and it matches the
        // local that each wrapping method declares.
        const auto description = writer->exportAsStandardIOS7ControlWithExporter(&exporter, QStringLiteral("elemWeb"), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("WKWebView"));
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewObjCImports).toStringList(),
                  QStringList{QStringLiteral("<WebKit/WebKit.h>")});
        const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
        // Every case's set-up code goes under a header line naming the case, so a golden mismatch
        // points to the case that changed.
        golden += QStringLiteral("// init: %1\n%2").arg(c.name, init);
        // Each init is wrapped in its own method that declares a local elemWeb from the property,
        // so set-up code that names elemWeb compiles inside the view controller.
        methods += QStringLiteral("- (void)setUp_%1\n{\n    WKWebView *elemWeb = self.elemWeb;\n%2}\n\n")
                       .arg(c.name, VivuIndentedString(init, 4));
        // Only url, folder and folder_page are expected to load. nothing has no address,
        // folder_without_node has no folder node, and the two bad index cases are refused.
        const bool loads = init.contains(QStringLiteral("loadRequest"));
        EXPECT_EQ(loads, c.name == QStringLiteral("url") || c.name.startsWith(QStringLiteral("folder_page")) ||
                             c.name == QStringLiteral("folder"))
            << c.name.toStdString();
        // A warning line is expected exactly for the two cases whose names end in _index, and
        // never for the others.
        EXPECT_EQ(init.contains(QStringLiteral("// CODEGEN WARNING:")), c.name.endsWith(QStringLiteral("_index")))
            << c.name.toStdString();
    }
    // The first case is url, whose clip publishes the set-URL action used below.
    auto clip = makeWebClip(webClipCases().first());
    const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
    const auto action = setURLAction(*clip);
    // The same action is written twice: once with the argument and a sender name, once with an
    // empty QVariant and no sender.
    const QString withArgument = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        action, kWebClipArgument, nullptr, &exporter, QStringLiteral("elemWeb"), QStringLiteral("elemButton"));
    const QString without = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        action, QVariant(), nullptr, &exporter, QStringLiteral("elemWeb"), QString());
    EXPECT_EQ(withArgument, QStringLiteral("[elemWeb loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:"
                                           "@\"a%20b?x=1&y=%22q%22\"]]];\n"));
    // Without an argument, the request is still written, with an empty URL string.
    EXPECT_TRUE(without.contains(QStringLiteral("URLWithString:@\"\"]")));
    // The slot code reads the new value from address, which the slotDidChange: method below
    // declares as its parameter.
    const QString slot = *writer->writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("self.elemWeb"),
                                                                         QStringLiteral("address"));
    // value and type become the names the sheet code reads. The takeValue:type: method below
    // declares them.
    const QString sheet = *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(
        &exporter, QStringLiteral("self.elemWeb"), QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("url"));
    golden += QStringLiteral("// action\n%1// action without argument\n%2// data slot\n%3// data sheet\n%4")
                  .arg(withArgument, without, slot, sheet);
    // The comparison is expected to return an empty message.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/webview_ios.txt"), golden.toUtf8()), QString());

    // The action code uses the local elemWeb declared in load:, while the slot and sheet code use
    // self.elemWeb, so both forms are compiled in one class.
    const QString source =
        QStringLiteral("#import <UIKit/UIKit.h>\n#import <WebKit/WebKit.h>\n\n"
                       "@interface WebScreen : NSObject\n@property (nonatomic) WKWebView *elemWeb;\n@end\n\n"
                       "@implementation WebScreen\n%1"
                       "- (void)load:(id)sender\n{\n    WKWebView *elemWeb = self.elemWeb;\n%2%3}\n\n"
                       "- (void)slotDidChange:(NSString *)address\n{\n%4}\n\n"
                       "- (void)takeValue:(id)value type:(NSString *)type\n{\n%5}\n@end\n")
            .arg(methods, VivuIndentedString(withArgument, 4), VivuIndentedString(without, 4),
                 VivuIndentedString(slot, 4), VivuIndentedString(sheet, 4));
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

// The same on Android, judged by javac in one fragment.
TEST(WebViewClipExport, AndroidCode)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    RecordingElementExporter exporter;
    QString methods, golden;
    for (const WebClipCase& c : webClipCases()) {
        auto clip = makeWebClip(c);
        const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
        ASSERT_TRUE(writer);
        // mWeb is the field name that the fragment below declares, so init, action, slot and sheet
        // code all refer to it.
        const auto description = writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mWeb"), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("WebView"));
        // Android gives the web view no layout XML attributes, so everything is set in code.
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QString(QLatin1String("")));
        const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
        golden += QStringLiteral("// init: %1\n%2").arg(c.name, init);
        // Init code is indented eight spaces to sit inside a method of the fragment class.
        methods += QStringLiteral("    void setUp_%1() {\n%2    }\n\n").arg(c.name, VivuIndentedString(init, 8));
        // The same three cases as on iOS are expected to load.
        EXPECT_EQ(init.contains(QStringLiteral("loadUrl")), c.name == QStringLiteral("url") ||
                                                                c.name == QStringLiteral("folder_page") ||
                                                                c.name == QStringLiteral("folder"))
            << c.name.toStdString();
    }
    auto clip = makeWebClip(webClipCases().first());
    const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
    const auto action = setURLAction(*clip);
    const QString withArgument = writer->writeAndroidActionMethodForPublishedCustomInteractEventAction(
        action, kWebClipArgument, &exporter, QStringLiteral("mWeb"));
    const QString without =
        writer->writeAndroidActionMethodForPublishedCustomInteractEventAction(action, QVariant(), &exporter, QStringLiteral("mWeb"));
    // Same percent-encoding as on iOS: the space becomes %20 and the quotes %22.
    EXPECT_EQ(withArgument, QStringLiteral("mWeb.loadUrl(\"a%20b?x=1&y=%22q%22\");\n"));
    // With no argument, loadUrl is still written, with an empty string.
    EXPECT_EQ(without, QStringLiteral("mWeb.loadUrl(\"\");\n"));
    const QString slot =
        *writer->writeAndroidContentUpdateCodeWithExporter(&exporter, QStringLiteral("mWeb"), QStringLiteral("AppData.dataSlot_url"));
    const QString sheet = *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
        &exporter, QStringLiteral("mWeb"), QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("url"));
    golden += QStringLiteral("// action\n%1// action without argument\n%2// data slot\n%3// data sheet\n%4")
                  .arg(withArgument, without, slot, sheet);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/webview_android.txt"), golden.toUtf8()), QString());

    // The temporary directory holds the two Java sources for javac and is removed when the test
    // ends.
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(),
        {{QStringLiteral("generated/AppData.java"),
          QStringLiteral("package generated;\n\npublic class AppData {\n    public static Object dataSlot_url;\n}\n")},
         {QStringLiteral("generated/WebFragment.java"),
          QStringLiteral("package generated;\n\nimport android.app.Fragment;\nimport android.webkit.WebView;\n\n"
                         "public class WebFragment extends Fragment {\n    WebView mWeb;\n\n%1"
                         "    void load() {\n%2%3    }\n\n    void slotDidChange() {\n%4    }\n\n"
                         "    void takeValue(Object value, String type) {\n%5    }\n}\n")
              .arg(methods, VivuIndentedString(withArgument, 8), VivuIndentedString(without, 8),
                   VivuIndentedString(slot, 8), VivuIndentedString(sheet, 8))}}));
}

// Another action writes nothing on either target, after the diagnostic line.
TEST(WebViewClipExport, UnknownActionWritesNothing)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    auto clip = makeWebClip(webClipCases().first());
    RecordingElementExporter exporter;
    const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
    // An action named other, published by no writer, stands for any action the web view does not
    // handle.
    auto other = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("other"), clip);
    // The log capture has to exist before the writes to see their diagnostic lines.
    ZWLogCapture log;
    EXPECT_TRUE(writer
                    ->writeIOSActionMethodForPublishedCustomInteractEventAction(other, QStringLiteral("x"), nullptr,
                                                                                &exporter, QStringLiteral("w"), QString())
                    .isNull());
    EXPECT_TRUE(writer->writeAndroidActionMethodForPublishedCustomInteractEventAction(other, QVariant(), &exporter,
                                                                                      QStringLiteral("w"))
                    .isNull());
    // One diagnostic per target is expected: two writes, two lines, each naming the action.
    EXPECT_EQ(log.count(QStringLiteral("writing webview action 'other', arg ")), 2);
}

// The web description: an iframe whose src is the address in both modes, as a JSX string expression that
// the parser reads back as the address.
TEST(WebViewClipExport, WebIframe)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    RecordingElementExporter exporter;
    QString attributes;
    QStringList expected;
    // Only url and folder are used; the first uses its address, the second its folder mode.
    for (const WebClipCase& c : webClipCases().mid(0, 2)) {
        auto clip = makeWebClip(c);
        const auto writer = QBTExportWriterFor<QBTWebViewClipExport>(*clip, &exporter);
        const auto description = writer->exportAsReactWebJSXWithExporter(&exporter, QStringLiteral("web"), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(QStringLiteral("jsxRootElement")).toString(), QStringLiteral("iframe"));
        // The attribute strings of both elements are joined with spaces into one attribute list
        // for the parser.
        attributes += description->value(QStringLiteral("jsxRootElementAttributes")).toString() + QLatin1Char(' ');
        // The expected values are the clips' own address texts, in the same order as the elements.
        expected << clip->webURLText();
    }
    // Attributes of one element may not repeat: the second becomes data-src for the parse.
    const qsizetype second = attributes.indexOf(QStringLiteral("src="), 5);
    // Replaces the four characters of src= with data-src=, leaving the attribute's value
    // untouched.
    attributes.replace(second, 4, QStringLiteral("data-src="));
    QStringList strings;
    // The harness parses the text as JSX attributes and returns the values of the string
    // expressions in order, which must equal the clips' addresses.
    EXPECT_TRUE(PlinthJavaScriptParses(attributes, PlinthJavaScriptHarness::JSXAttributes, &strings));
    EXPECT_EQ(strings, expected);
}

} // namespace webviewclipexport_test
