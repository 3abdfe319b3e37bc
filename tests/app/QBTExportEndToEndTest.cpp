// The real exporters, end to end, judged by what the exported apps do: every link opens the screen it
// names (the Java and the Objective-C name the target's class, and the Java compiles), every text the
// project shows is the text the app's localization data holds for it, and every picture the app carries
// shows the colours the project draws.

#include "BrevaneInitialize.h"
#include "KMPixelBuffer.h"
#include "PlinthHostileFiles.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTAppExporter_Tizen.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTExpandingTextClip.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTPickerClip.h"
#include "QBTSampleProject.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"
#include "QBTSwitchNode.h"
#include "QBTTextClipBase.h"
#include "VivuTextNode.h"
#include "ZWError.h"
#include "ZWLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// What both real exporters wrote for a project, and what they warned of.
struct ExportedApp {
    QString folder;
    QMap<QString, QByteArray> files; // relative to the folder ("iOS/…", "Android/…")
    QStringList warnings;
    QString iosSources;  // "iOS/<app name>"
    QString javaPackage; // "Android/app/src/main/java/<package path>"

    QString text(const QString& relative) const { return QString::fromUtf8(files.value(relative)); }
    QString java(const QString& className) const { return text(javaPackage + QLatin1Char('/') + className + ".java"); }
    QString objC(const QString& fileName) const { return text(iosSources + QLatin1Char('/') + fileName); }
    // The class prefix of the iOS sources: what stands before "AppDelegate.h".
    QString iosPrefix() const
    {
        for (const QString& path : files.keys()) {
            if (path.startsWith(iosSources + QLatin1Char('/')) && path.endsWith(QLatin1String("AppDelegate.h")))
                return QFileInfo(path).fileName().chopped(int(qstrlen("AppDelegate.h")));
        }
        return {};
    }
};

ExportedApp exportApp(QBTDocument& document, const QString& folder)
{
    ExportedApp app;
    app.folder = folder;
    const QVariantMap settings = document.exportSettings();
    for (const auto kind : {QBTDocumentWindowController::ExportTarget::IOS, QBTDocumentWindowController::ExportTarget::Android}) {
        const QString target = folder + (kind == QBTDocumentWindowController::ExportTarget::IOS ? "/iOS" : "/Android");
        EXPECT_TRUE(QDir().mkpath(target));
        const std::unique_ptr<QBTAppExporter> exporter = QBTDocumentWindowController::makeDefaultExporter(kind, settings);
        ZWError error;
        EXPECT_TRUE(exporter->writeAppPatch(*document.appPatch(), target, {}, false, document.filePath(), &error))
            << error.description.toStdString();
        app.warnings += exporter->warningsDuringWrite();
    }
    app.files = PlinthFilesBelow(folder);
    app.iosSources = QStringLiteral("iOS/") + document.appPatch()->rootNode()->appDisplayName();
    QString package = settings.value(kQBTExportSettingAndroidPackageName).toString();
    app.javaPackage = QStringLiteral("Android/app/src/main/java/") + package.replace(QLatin1Char('.'), QLatin1Char('/'));
    return app;
}

// Every Java source of the app, R.java from aapt over its resources, and `extra` (path → text), compiled
// in one javac call into "<scratch>/javac".
::testing::AssertionResult compileJava(const ExportedApp& app, const QString& scratch, const QMap<QString, QString>& extra = {})
{
    const QString gen = scratch + QStringLiteral("/gen");
    QDir().mkpath(gen);
    QString manifest = app.text(QStringLiteral("Android/app/src/main/AndroidManifest.xml"));
    if (!manifest.contains(QStringLiteral(" package=\""))) {
        const QString package = QString(app.javaPackage).mid(int(qstrlen("Android/app/src/main/java/"))).replace('/', '.');
        manifest.replace(QStringLiteral("<manifest "), QStringLiteral("<manifest package=\"%1\" ").arg(package));
    }
    QFile manifestFile(scratch + QStringLiteral("/AndroidManifest.xml"));
    if (!manifestFile.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write the manifest";
    manifestFile.write(manifest.toUtf8());
    manifestFile.close();
    const ::testing::AssertionResult packaged =
        PlinthAaptPackages(manifestFile.fileName(),
                           {app.folder + QStringLiteral("/Android/app/src/main/res"), PlinthStubPath(QStringLiteral("android-res"))},
                           {QStringLiteral("-J"), gen});
    if (!packaged)
        return packaged;
    QMap<QString, QString> sources = extra;
    for (auto it = app.files.cbegin(); it != app.files.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("Android/")) && it.key().endsWith(QLatin1String(".java")))
            sources.insert(it.key(), QString::fromUtf8(it.value()));
    }
    QDirIterator generated(gen, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (generated.hasNext()) {
        const QString path = generated.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.insert(QStringLiteral("gen/") + QDir(gen).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    return PlinthJavaCompiles(scratch + QStringLiteral("/javac"), sources);
}

// Every screen controller of the iOS app passes clang's syntax pass against the stubs.
void expectControllersCompile(const ExportedApp& app)
{
    for (const QString& file : app.files.keys()) {
        if (!file.startsWith(app.iosSources + QLatin1Char('/')) || !file.endsWith(QLatin1String("ViewController.m")))
            continue;
        EXPECT_TRUE(PlinthObjectiveCCompiles(app.text(file),
                                             {QStringLiteral("-I"), app.folder + QLatin1Char('/') + app.iosSources,
                                              QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("data-binding/PlinthDataBindingUIKit.h")),
                                              QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("image-export/PlinthImageExportUIKit.h"))}))
            << file.toStdString();
    }
}

// --- elements

QList<QBTClipBaseElementPtr> elementsOf(const QBTFragment& screen)
{
    QList<QBTClipBaseElementPtr> elements;
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        if (const auto* single = dynamic_cast<const QBTSingleClipContainer*>(container.get()); single && single->clip())
            elements.append(single->clip());
    }
    return elements;
}

// The document's screens, the stencils included unless `withStencils` is false.
QList<QBTMenuFragment*> screensOf(QBTDocument& document, bool withStencils = true)
{
    QList<QBTMenuFragment*> screens;
    for (const TBNNodePtr& node : document.appPatch()->fragments()) {
        auto* screen = dynamic_cast<QBTMenuFragment*>(node.get());
        if (screen && (withStencils || !dynamic_cast<QBTNestableFragment*>(screen)))
            screens.append(screen);
    }
    return screens;
}

// An identifier of the element's name as the generated code spells it: words joined, each capitalised.
QString joinedWords(const QString& name)
{
    QString joined;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        joined += word.left(1).toUpper() + word.mid(1);
    return joined;
}

// --- links

// The statements of the element's tap listener in a fragment class.
QString androidTapListener(const QString& java, const QString& elementName)
{
    const QString start = QStringLiteral("m%1.setOnClickListener(").arg(joinedWords(elementName));
    const qsizetype from = java.indexOf(start);
    if (from < 0)
        return {};
    return java.mid(from, java.indexOf(QStringLiteral("\n        });"), from) - from);
}

// The tap action method of the element in a view controller.
QString iosTapAction(const QString& objC, const QString& elementName)
{
    QString selector = joinedWords(elementName);
    selector[0] = selector[0].toLower();
    const qsizetype from = objC.indexOf(QStringLiteral("- (void)%1TapAction:(id)sender\n{").arg(selector));
    if (from < 0)
        return {};
    return objC.mid(from, objC.indexOf(QStringLiteral("\n}\n"), from) - from);
}

// The class an Android statement text opens with an intent, or a null text.
QString intentClass(const QString& code)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("new Intent\\(getActivity\\(\\), (\\w+)\\.class\\)")).match(code);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString androidActivityOf(const QString& screenName)
{
    return joinedWords(screenName) + QStringLiteral("Activity");
}

// The screen's nested block shows the stencil `card`, and its list named `list` shows `card` under the
// head stencil `head`, in both apps: each names the class its app writes for the stencil (names as the
// generated code spells them).
void expectStencilsShown(const ExportedApp& app, const QString& screen, const QString& list, const QString& card,
                         const QString& head)
{
    // Android: the nested block adds the card's view, the list's adapter shows the head's and the card's.
    const QString fragment = app.java(screen + QStringLiteral("Fragment"));
    const QString adapterClass = screen + list + QStringLiteral("Adapter");
    EXPECT_TRUE(fragment.contains(QStringLiteral("addView(new %1View(fragment));").arg(card))) << fragment.toStdString();
    EXPECT_TRUE(fragment.contains(QStringLiteral("new %1(this);").arg(adapterClass))) << fragment.toStdString();
    const QString adapter = app.java(adapterClass);
    EXPECT_TRUE(adapter.contains(QStringLiteral("Class<?> viewClass = (isHead) ? %1View.class : %2View.class;").arg(head, card)))
        << adapter.toStdString();
    for (const QString& view : {card + QStringLiteral("View"), head + QStringLiteral("View")})
        EXPECT_TRUE(app.java(view).contains(QStringLiteral("public class %1 extends").arg(view))) << view.toStdString();

    // iOS: the nested block holds the card's controller, the list's cells show the head's and the card's.
    const QString prefix = app.iosPrefix();
    const QString controller = app.objC(prefix + screen + QStringLiteral("ViewController.m"));
    EXPECT_TRUE(controller.contains(QStringLiteral("%1%2ViewController *vc = [[%1%2ViewController alloc]").arg(prefix, card)))
        << controller.toStdString();
    EXPECT_TRUE(controller.contains(QStringLiteral("[%1%2ViewController").arg(prefix, head))) << controller.toStdString();
    for (const QString& stencil : {card, head})
        EXPECT_TRUE(app.files.contains(app.iosSources + QStringLiteral("/%1%2ViewController.m").arg(prefix, stencil)))
            << stencil.toStdString();
}

// --- texts

// The text an element draws: its text layer's text.
QString drawnText(const QBTClipBaseElement& element)
{
    if (const auto* button = dynamic_cast<const QBTButtonClip*>(&element))
        return button->textNode() ? button->textNode()->text() : QString();
    if (const auto* text = dynamic_cast<const QBTTextClipBase*>(&element))
        return text->textNode() ? text->textNode()->text() : QString();
    return QString();
}

// The localization sheet's texts as the generated Java class holds them: a program compiled with the app
// prints, for every key, the UTF-16 units of the text of the language "en" in hexadecimal.
QString javaTextProbe(const QString& package, const QStringList& keys)
{
    QString lookups;
    for (const QString& key : keys)
        lookups += QStringLiteral("        print(sheet.getLocalizedStringForKey(\"%1\", \"en\"));\n").arg(key);
    return QStringLiteral("package %1;\n\npublic class TextProbe {\n"
                          "    static void print(String text) {\n"
                          "        StringBuilder line = new StringBuilder();\n"
                          "        if (text == null) { System.out.println(\"null\"); return; }\n"
                          "        for (char c : text.toCharArray()) line.append(String.format(\"%04x \", (int) c));\n"
                          "        System.out.println(line.toString().trim());\n"
                          "    }\n"
                          "    public static void main(String[] args) {\n"
                          "        LocalizationSheetDataSheet sheet = new LocalizationSheetDataSheet(new android.content.Context());\n"
                          "%2    }\n}\n")
        .arg(package, lookups);
}

QString utf16Hex(const QString& text)
{
    QStringList units;
    for (const QChar c : text)
        units.append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    return units.join(QLatin1Char(' '));
}

// The text of an Objective-C string literal's body, as the compiler reads it.
QString objCLiteralText(const QString& body)
{
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != QLatin1Char('\\') || i + 1 == body.size()) {
            text += c;
            continue;
        }
        const QChar e = body.at(++i);
        if (e == QLatin1Char('n')) {
            text += QLatin1Char('\n');
        } else if (e == QLatin1Char('t')) {
            text += QLatin1Char('\t');
        } else if (e == QLatin1Char('u') || e == QLatin1Char('U')) {
            const int digits = e == QLatin1Char('u') ? 4 : 8;
            const char32_t code = char32_t(body.mid(i + 1, digits).toUInt(nullptr, 16));
            text += QString::fromUcs4(&code, 1);
            i += digits;
        } else if (e.isDigit()) {
            text += QChar(body.mid(i, 3).toUShort(nullptr, 8));
            i += 2;
        } else {
            text += e; // \\ and \"
        }
    }
    return text;
}

// The "en" text of every key in the generated iOS localization sheet, read from its row literals.
QMap<QString, QString> iosSheetTexts(const QString& implementation)
{
    static const QRegularExpression cell(
        QStringLiteral("\\[row setObject:@\\{ @\"type\": @\"text\", @\"value\": @\"((?:[^\"\\\\]|\\\\.)*)\" \\} forKey:@\"(\\w+)\"\\];"));
    QMap<QString, QString> texts;
    QString key;
    for (auto it = cell.globalMatch(implementation); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(2) == QLatin1String("key"))
            key = objCLiteralText(match.captured(1));
        else if (match.captured(2) == QLatin1String("en"))
            texts.insert(key, objCLiteralText(match.captured(1)));
    }
    return texts;
}

// Checks every text element and button of the document against both apps' localization data: the
// Android data through a program compiled with the app (in the one javac call of the app), the iOS data
// from the generated literals.
void expectExportedTextsAreShownTexts(QBTDocument& document, const ExportedApp& app, const QString& scratch)
{
    QList<std::pair<QString, QString>> shown; // key → text
    for (QBTMenuFragment* screen : screensOf(document)) {
        for (const QBTClipBaseElementPtr& element : elementsOf(*screen)) {
            if (element->supportsLocalization())
                shown.append({element->localizationKey(), drawnText(*element)});
        }
    }
    ASSERT_FALSE(shown.isEmpty());
    QStringList keys;
    for (const auto& entry : shown)
        keys.append(entry.first);
    const QString package = QString(app.javaPackage).mid(int(qstrlen("Android/app/src/main/java/"))).replace('/', '.');
    const QString probePath = QStringLiteral("probe/") + QString(package).replace('.', '/') + QStringLiteral("/TextProbe.java");
    ASSERT_TRUE(compileJava(app, scratch, {{probePath, javaTextProbe(package, keys)}}));
    const PlinthToolRun run = PlinthRunJava(scratch + QStringLiteral("/javac"), package + QStringLiteral(".TextProbe"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    const QStringList printed = QString::fromUtf8(run.output).split(QLatin1Char('\n'));
    const QMap<QString, QString> ios = iosSheetTexts(app.objC(app.iosPrefix() + QStringLiteral("DataSheetLocalizationSheet.m")));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto& [key, text] = shown.at(i);
        SCOPED_TRACE(key.toStdString() + " shows \"" + text.toStdString() + "\"");
        EXPECT_EQ(printed.value(i), utf16Hex(text)) << "Android";
        EXPECT_EQ(ios.value(key), text) << "iOS";
    }
}

// --- pictures

// The colour of a pixel as RGB bytes, from a premultiplied ARGB word of the render (opaque pictures).
QRgb rgbOfWord(uint32_t argb)
{
    return qRgb(int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The colours a written picture shows at points given as fractions of its width and height.
QList<QRgb> pictureColours(const QByteArray& png, const QList<QPointF>& points)
{
    QList<QRgb> colours;
    const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    for (const QPointF& p : points)
        colours.append(image.isNull() ? QRgb(0) : image.pixel(int(p.x() * image.width()), int(p.y() * image.height())));
    return colours;
}

// The colours the screen shows in its default format at the same fractions of the element's frame: the
// screen rendered as its previews and screenshots render it.
QList<QRgb> renderedColours(QBTMenuFragment& screen, const QBTClipBaseElement& element, const QList<QPointF>& points)
{
    QBTFragmentPreviewRenderer renderer;
    KMPixelBufferRef buffer = renderer.renderKMPixelBufferForFragment(&screen, screen.defaultScreenFormat());
    QList<QRgb> colours;
    if (!buffer)
        return colours;
    const QRectF frame = element.layoutFrame();
    size_t rowBytes = 0;
    const auto* rows = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (const QPointF& p : points) {
        const int x = int(frame.x() + p.x() * frame.width()), y = int(frame.y() + p.y() * frame.height());
        colours.append(rgbOfWord(*reinterpret_cast<const uint32_t*>(rows + size_t(y) * rowBytes + size_t(x) * 4)));
    }
    KMPixelBufferUnlockPixels(buffer);
    KMPixelBufferRelease(buffer);
    return colours;
}

// Expects `count` files of the app whose paths match `pattern`, each showing `shown` at `points`.
void expectWrittenPicturesShow(const ExportedApp& app, const QString& pattern, qsizetype count,
                               const QList<QPointF>& points, const QList<QRgb>& shown)
{
    ASSERT_EQ(shown.size(), points.size());
    const QRegularExpression files(pattern);
    qsizetype found = 0;
    for (auto it = app.files.cbegin(); it != app.files.cend(); ++it) {
        if (!files.match(it.key()).hasMatch())
            continue;
        ++found;
        SCOPED_TRACE(it.key().toStdString());
        const QList<QRgb> written = pictureColours(it.value(), points);
        for (qsizetype i = 0; i < points.size(); ++i)
            EXPECT_TRUE(near(written.at(i), shown.at(i)))
                << "written " << describe(written.at(i)).toStdString() << ", shown " << describe(shown.at(i)).toStdString();
    }
    EXPECT_EQ(found, count) << pattern.toStdString();
}

class ExportEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrevaneInitialize(0, 0, nullptr);
        ASSERT_TRUE(m_scratch.isValid());
    }
    QString path(const QString& name) const { return m_scratch.filePath(name); }

    QTemporaryDir m_scratch;
};

// The export command's factory makes the Tizen exporter, which takes no settings.
TEST(ExportCommandFactory, MakesTheTizenExporter)
{
    const std::unique_ptr<QBTAppExporter> exporter =
        QBTDocumentWindowController::makeDefaultExporter(QBTDocumentWindowController::ExportTarget::Tizen, {});
    EXPECT_NE(dynamic_cast<QBTAppExporter_Tizen*>(exporter.get()), nullptr);
}

} // namespace

// A project of twelve screens whose buttons go forward in a cycle and back to the screen before, one to a
// switch that picks its screen by a data slot, and one that stores the screen's values in a data sheet and
// then shows the first screen: every link of both apps opens its target, with no warning.
TEST_F(ExportEndToEnd, EveryLinkOpensItsTarget)
{
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Loop"), QStringLiteral("com.example.loop"));
    QBTAppPatch& graph = *document->appPatch();
    QList<std::shared_ptr<QBTMenuFragment>> screens;
    const int count = 12;
    for (int i = 0; i < count; ++i)
        screens.append(QBTAddSampleScreen(graph, QStringLiteral("Stop %1").arg(i + 1, 2, 10, QLatin1Char('0')), i));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("next stop"));
    graph.addNode(slot);
    auto chooser = std::make_shared<QBTSwitchNode>(QStringLiteral("Chooser"));
    chooser->setDataSlot(slot);
    chooser->addTargetId(QStringLiteral("far"));
    chooser->setFragmentForTargetId(screens.last(), QStringLiteral("far"));
    graph.addNode(chooser);
    auto guests = std::make_shared<QBTDataSheetNode>(QStringLiteral("Guests"));
    graph.addNode(guests);

    // What each link must open: element name on its screen → the target screen (none: the switch).
    QList<std::tuple<int, QString, std::shared_ptr<QBTMenuFragment>>> links;
    for (int i = 0; i < count; ++i) {
        QBTMenuFragment& screen = *screens.at(i);
        const auto next = screens.at((i + 1) % count), previous = screens.at((i + count - 1) % count);
        QBTAddSampleButton(screen, QStringLiteral("Next"), 200, QBTInteractEventActionGoToTarget, next);
        QBTAddSampleButton(screen, QStringLiteral("Previous"), 250, QBTInteractEventActionGoToTarget, previous);
        links.append({i, QStringLiteral("Next button"), next});
        links.append({i, QStringLiteral("Previous button"), previous});
        if (i == 3) {
            QBTAddSampleButton(screen, QStringLiteral("Anywhere"), 300, QBTInteractEventActionGoToTarget, chooser);
            links.append({i, QStringLiteral("Anywhere button"), nullptr});
        }
        if (i == 6) {
            const auto send = QBTAddSampleButton(screen, QStringLiteral("Sign"), 300, QBTInteractEventActionSendData, guests);
            ASSERT_TRUE(send);
            const QBTInteractEventDescriptorPtr step = send->interactEventsForTouchInteraction(QBTTouchInteractionTap)->interactEvents().first();
            step->setSendDataTarget(QBTSendDataTargetDataSheet);
            step->setPostActionTargetInProject_onSuccess(screens.first());
        }
        screen.applyClipsToPatch();
    }
    graph.rootNode()->primeInput()->connectToOutput(screens.first()->primeOutput());

    const ExportedApp app = exportApp(*document, path(QStringLiteral("out")));
    EXPECT_TRUE(app.warnings.isEmpty()) << app.warnings.join(QLatin1Char('\n')).toStdString();
    const QString prefix = app.iosPrefix();
    ASSERT_FALSE(prefix.isEmpty());
    for (const auto& [index, element, target] : links) {
        const QString screen = screens.at(index)->name();
        SCOPED_TRACE((screen + QStringLiteral(": ") + element).toStdString());
        const QString java = androidTapListener(app.java(joinedWords(screen) + QStringLiteral("Fragment")), element);
        const QString objC = iosTapAction(app.objC(prefix + joinedWords(screen) + QStringLiteral("ViewController.m")), element);
        ASSERT_FALSE(java.isEmpty());
        ASSERT_FALSE(objC.isEmpty());
        EXPECT_FALSE(java.contains(QStringLiteral("finish()"))) << java.toStdString();
        if (!target) {
            EXPECT_TRUE(java.contains(QStringLiteral("AppData.activityClassByScreenName(AppData."))) << java.toStdString();
            EXPECT_TRUE(objC.contains(QStringLiteral("viewControllerClassByScreenName:appDelegate."))) << objC.toStdString();
            continue;
        }
        EXPECT_EQ(intentClass(java), androidActivityOf(target->name())) << java.toStdString();
        EXPECT_TRUE(app.files.contains(app.javaPackage + QLatin1Char('/') + androidActivityOf(target->name()) + ".java"));
        const QString controller = prefix + joinedWords(target->name()) + QStringLiteral("ViewController");
        EXPECT_TRUE(objC.contains(QStringLiteral("Class cls = [%1 class];").arg(controller))) << objC.toStdString();
        EXPECT_TRUE(app.files.contains(app.iosSources + QLatin1Char('/') + controller + ".m"));
    }
    // The send stores its row, then shows the first screen, on both platforms.
    const QString signJava = app.java(QStringLiteral("Stop07Fragment"));
    const qsizetype sendMethod = signJava.indexOf(QStringLiteral("private void sendData_signButton_to_guests(View view)"));
    ASSERT_GE(sendMethod, 0);
    EXPECT_EQ(intentClass(signJava.mid(sendMethod)), androidActivityOf(screens.first()->name()));
    const QString signObjC = app.objC(prefix + QStringLiteral("Stop07ViewController.m"));
    const qsizetype sendIOS = signObjC.indexOf(QStringLiteral("- (void)sendData_signButton_to_guests"));
    ASSERT_GE(sendIOS, 0);
    EXPECT_TRUE(signObjC.mid(sendIOS, signObjC.indexOf(QStringLiteral("\n}\n"), sendIOS) - sendIOS)
                    .contains(QStringLiteral("%1Stop01ViewController *vc = [[%1Stop01ViewController alloc] init];").arg(prefix)));
    EXPECT_TRUE(compileJava(app, path(QStringLiteral("checks"))));
    // The screens' controllers, the switch's lookup and the send included, pass clang's syntax pass.
    expectControllersCompile(app);
}

// Texts of every kind a designer types reach both apps as the project shows them.
TEST_F(ExportEndToEnd, ExportedTextsAreTheTextsTheProjectShows)
{
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Words"), QStringLiteral("com.example.words"));
    QBTAppPatch& graph = *document->appPatch();
    const QStringList titles = {
        QStringLiteral("Say \"hello\""),     QStringLiteral("100% of %@ and %d"), QStringLiteral("C:\\path\\to\\file"),
        QStringLiteral("two\nlines"),        QStringLiteral("end */ of /* it"),   QStringLiteral("waves \U0001F30A here"),
        QStringLiteral("שלום עולם"),         QStringLiteral("tab\there"),        QStringLiteral("it's <b>&amp;</b>"),
    };
    for (int i = 0; i < titles.size(); ++i) {
        const auto screen = QBTAddSampleScreen(graph, QStringLiteral("Page %1").arg(i + 1), i);
        QBTAddSampleCaption(*screen, titles.at(i));
        QBTAddSampleButton(*screen, titles.at((i + 1) % titles.size()), 200, QBTInteractEventActionGoBack, nullptr);
        screen->applyClipsToPatch();
        if (i == 0)
            graph.rootNode()->primeInput()->connectToOutput(screen->primeOutput());
    }
    const ExportedApp app = exportApp(*document, path(QStringLiteral("out")));
    expectExportedTextsAreShownTexts(*document, app, path(QStringLiteral("checks")));
}

namespace {

// A project whose screen shows the stencil "Berth Card" in a nested block and in a list over the sheet
// "Berths", under the head stencil "Berths Head".
std::shared_ptr<QBTDocument> makeBerthsProject()
{
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Berths"), QStringLiteral("com.example.berths"));
    QBTAppPatch& graph = *document->appPatch();
    const auto screen = QBTAddSampleScreen(graph, QStringLiteral("Harbour"), 0);
    const auto card = QBTAddSampleStencil(graph, QStringLiteral("Berth Card"), QStringLiteral("A berth"), 1);
    const auto head = QBTAddSampleStencil(graph, QStringLiteral("Berths Head"), QStringLiteral("All berths"), 2);
    const auto berths = QBTAddSampleSheet(graph, QStringLiteral("Berths"), QStringLiteral("caption"),
                                          {QStringLiteral("North quay"), QStringLiteral("South pier")}, 3);
    QBTAddSampleNestedBlock(*screen, QStringLiteral("Card Block"), 100, card);
    QBTAddSampleList(*screen, QStringLiteral("Berth List"), 160, 200, card, head, berths);
    screen->applyClipsToPatch();
    graph.rootNode()->primeInput()->connectToOutput(screen->primeOutput());
    return document;
}

} // namespace

// A stencil shown by a nested block and by a list over a small sheet, under a head stencil: both apps
// name the stencils' classes they write, the Android app builds with the list's adapter, the iOS
// controllers pass clang, and the same project exports the same bytes.
TEST_F(ExportEndToEnd, NestedBlocksAndListsShowTheirStencils)
{
    const std::shared_ptr<QBTDocument> document = makeBerthsProject();
    const ExportedApp app = exportApp(*document, path(QStringLiteral("out")));
    expectStencilsShown(app, QStringLiteral("Harbour"), QStringLiteral("BerthList"), QStringLiteral("BerthCard"),
                        QStringLiteral("BerthsHead"));
    EXPECT_TRUE(compileJava(app, path(QStringLiteral("checks"))));
    // The screen's and the stencils' controllers (which read the rows' date of the app's own data-sheet base
    // class) pass clang.
    expectControllersCompile(app);

    // The project made again and exported into the same folder (the Xcode project's identifiers follow the
    // folder).
    ASSERT_TRUE(QDir(app.folder).removeRecursively());
    const ExportedApp again = exportApp(*makeBerthsProject(), app.folder);
    EXPECT_EQ(again.files.keys(), app.files.keys());
    for (const QString& name : app.files.keys())
        EXPECT_TRUE(again.files.value(name) == app.files.value(name)) << name.toStdString() << " differs";
}

// The bundled sample, read from its package: its links, texts and pictures in both apps.
TEST_F(ExportEndToEnd, TheSampleAppShowsWhatTheSampleProjectShows)
{
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    const ExportedApp app = exportApp(document, path(QStringLiteral("out")));
    const QString prefix = app.iosPrefix();

    // Links: each screen's first button goes to the next screen (the last one back to the first).
    const QList<QBTMenuFragment*> screens = screensOf(document, false);
    ASSERT_EQ(screens.size(), 3);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QString next = screens.at((i + 1) % screens.size())->name();
        const QString element = next + QStringLiteral(" button");
        SCOPED_TRACE(element.toStdString());
        const QString screen = joinedWords(screens.at(i)->name());
        EXPECT_EQ(intentClass(androidTapListener(app.java(screen + QStringLiteral("Fragment")), element)), androidActivityOf(next));
        EXPECT_TRUE(iosTapAction(app.objC(prefix + screen + QStringLiteral("ViewController.m")), element)
                        .contains(QStringLiteral("Class cls = [%1%2ViewController class];").arg(prefix, joinedWords(next))));
    }

    // The first screen's nested block and list show the berth card, the list under the berths' head.
    expectStencilsShown(app, QStringLiteral("Harbour"), QStringLiteral("BerthList"), QStringLiteral("BerthCard"),
                        QStringLiteral("BerthsHead"));

    // Texts, the stencils' included (and, in the same javac call, every class of the app).
    expectExportedTextsAreShownTexts(document, app, path(QStringLiteral("checks")));
    expectControllersCompile(app);

    // The visitor's name: what is typed into the first screen's field goes into the slot the greeting
    // shows, in both apps.
    const QString delegate = QStringLiteral("((%1AppDelegate *)UIApplication.sharedApplication.delegate)").arg(prefix);
    const QString harbourIOS = app.objC(prefix + QStringLiteral("HarbourViewController.m"));
    EXPECT_TRUE(harbourIOS.contains(QStringLiteral("[elemNameField addTarget:self action:@selector(nameFieldContentChanged:) "
                                                   "forControlEvents:UIControlEventAllEditingEvents];")));
    EXPECT_TRUE(harbourIOS.contains(QStringLiteral("%1.dataSlot_visitor = (self.elemNameField.text ? self.elemNameField.text : @\"\");")
                                        .arg(delegate)));
    EXPECT_TRUE(harbourIOS.contains(QStringLiteral("self.elemGreeting.attributedText = [[NSAttributedString alloc] "
                                                   "initWithString:(%1.dataSlot_visitor)").arg(delegate)));
    const QString harbourAndroid = app.java(QStringLiteral("HarbourFragment"));
    EXPECT_TRUE(harbourAndroid.contains(QStringLiteral("mNameField.addTextChangedListener(")));
    EXPECT_TRUE(harbourAndroid.contains(QStringLiteral("AppData.dataSlot_visitor = s.toString();")));
    EXPECT_TRUE(harbourAndroid.contains(
        QStringLiteral("mGreeting.setText((AppData.dataSlot_visitor != null) ? AppData.dataSlot_visitor : \"\");")));
    // The first screen's switch and multipart button, kept in data slots: each Android view has one
    // checked listener, and the segments and radio buttons carry the project's titles.
    const QString& harbourJava = harbourAndroid;
    EXPECT_EQ(harbourJava.count(QStringLiteral("_dataSlotListener = new CompoundButton.OnCheckedChangeListener()")), 1)
        << harbourJava.toStdString();
    EXPECT_EQ(harbourJava.count(QStringLiteral("_dataSlotListener = new RadioGroup.OnCheckedChangeListener()")), 1);
    EXPECT_EQ(harbourJava.count(QStringLiteral(".setOnCheckedChangeListener(")), 6); // two installs, two updates
    const QString strings = app.text(QStringLiteral("Android/app/src/main/res/values/strings.xml"));
    const QString& harbourObjC = harbourIOS;
    EXPECT_TRUE(harbourObjC.contains(QStringLiteral("UISwitch")));
    for (const QString& title : {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")}) {
        EXPECT_TRUE(strings.contains(QStringLiteral(">%1</string>").arg(title))) << title.toStdString();
        EXPECT_TRUE(harbourObjC.contains(QStringLiteral("@\"%1\",\n").arg(title))) << title.toStdString();
    }

    // Pictures: the harbour light of every screen, in every file written for it, at a point of the blue
    // and a point of the white disc.
    const QList<QPointF> points = {{0.12, 0.12}, {0.5, 0.5}, {0.85, 0.2}};
    for (QBTMenuFragment* screen : screens) {
        QBTClipBaseElementPtr light;
        for (const QBTClipBaseElementPtr& element : elementsOf(*screen))
            if (element->name() == QLatin1String("harbour light"))
                light = element;
        ASSERT_TRUE(light);
        const QList<QRgb> shown = renderedColours(*screen, *light, points);
        ASSERT_EQ(shown.size(), points.size());
        EXPECT_TRUE(near(shown.first(), qRgb(0x1a, 0x4a, 0x8a))) << describe(shown.first()).toStdString();
        // One file for iOS, one per density for Android.
        const QString name = joinedWords(screen->name());
        expectWrittenPicturesShow(app, QStringLiteral("(/%1%2HarbourLight\\.png|/%3_harbour_light\\.png)$").arg(prefix, name, name.toLower()),
                                  4, points, shown);
    }
}

// The sample with every number of its geometry and style values replaced by NaN, an infinity or ±1e308 (the
// hostile fixture's recipe): the project opens with each value that is not finite replaced and named in
// the log, and both apps still compile.
TEST_F(ExportEndToEnd, NumbersThatAreNotFiniteNeverReachTheGeneratedCode)
{
    QFile recipe(PlinthFixturePath(QStringLiteral("hostile/project_export/numbers-not-finite.txt")));
    ASSERT_TRUE(recipe.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = recipe.readAll().trimmed().split(' ');
    ASSERT_GT(fields.size(), 2);
    const QString package = path(QStringLiteral("Hostile.plinth"));
    ASSERT_TRUE(QBTCopyItemRecursively(kSamplePackage, package));
    QFile archive(package + QLatin1Char('/') + QString::fromUtf8(fields[1]));
    ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
    QSet<QString> keys;
    const QByteArray hostile = PlinthReplaceArchiveNumbers(archive.readAll(), fields.mid(2), &keys);
    ASSERT_GT(keys.size(), 10);
    ASSERT_TRUE(archive.resize(0) && archive.seek(0));
    archive.write(hostile);
    archive.close();

    ZWLogCapture log;
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(package, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    for (const QString& key : std::as_const(keys))
        EXPECT_TRUE(log.contains(QStringLiteral("'%1' is not a finite number").arg(key))) << key.toStdString();

    const ExportedApp app = exportApp(document, path(QStringLiteral("out")));
    EXPECT_TRUE(compileJava(app, path(QStringLiteral("checks"))));
    expectControllersCompile(app);
}

// Every way the exporters write a picture, each judged against what the project shows: the image
// element's picture as its screen renders it (iOS, and Android's three densities), a data sheet's picture
// cell (iOS and Android), and the app's icon as its patch renders it (iOS's sizes, Android's two icons).
// The colours are lopsided (no two channels alike), so a swap of channels shows.
TEST_F(ExportEndToEnd, ExportedPicturesShowTheProjectsColours)
{
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Colours"), QStringLiteral("com.example.colours"));
    QBTAppPatch& graph = *document->appPatch();
    const auto screen = QBTAddSampleScreen(graph, QStringLiteral("Harbour"), 0);
    const auto light = QBTAddSamplePicture(*screen);
    ASSERT_TRUE(light);
    screen->applyClipsToPatch();
    graph.rootNode()->primeInput()->connectToOutput(screen->primeOutput());

    QImage cell(16, 16, QImage::Format_ARGB32);
    cell.fill(qRgb(0x8a, 0x2a, 0x1a));
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            cell.setPixel(x, y, qRgb(0x1a, 0x6a, 0x3a));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Lights"));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("photo"), cell}}));
    graph.addNode(sheet);

    // The icon's canvas is 1024 pixels square: a picture of that size fills it.
    QImage icon(1024, 1024, QImage::Format_ARGB32);
    const QRgb quarters[] = {qRgb(0xd0, 0x30, 0x10), qRgb(0x20, 0xb0, 0x60), qRgb(0x10, 0x40, 0xc0), qRgb(0xf0, 0xc0, 0x20)};
    for (int y = 0; y < 1024; ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < 1024; ++x)
            line[x] = quarters[(y / 512) * 2 + x / 512];
    }
    ASSERT_TRUE(icon.save(path(QStringLiteral("icon.png"))));
    graph.rootNode()->recreateIconPatchWithImagePath(path(QStringLiteral("icon.png")));

    const ExportedApp app = exportApp(*document, path(QStringLiteral("out")));
    const QList<QPointF> lightPoints = {{0.12, 0.12}, {0.5, 0.5}, {0.85, 0.2}};
    const QList<QPointF> cellPoints = {{0.5, 0.25}, {0.5, 0.75}};
    const QList<QPointF> iconPoints = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    const auto imageColours = [](const QImage& image, const QList<QPointF>& points) {
        QList<QRgb> colours;
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        for (const QPointF& p : points)
            colours.append(plain.pixel(int(p.x() * plain.width()), int(p.y() * plain.height())));
        return colours;
    };
    const struct {
        const char* what;
        QString files; // a pattern of the files written for it
        qsizetype count;
        QList<QPointF> points;
        QList<QRgb> shown;
    } paths[] = {
        {"image element", QStringLiteral("(HarbourHarbourLight\\.png|harbour_harbour_light\\.png)$"), 4, lightPoints,
         renderedColours(*screen, *light, lightPoints)},
        {"data sheet picture", QStringLiteral("datasheet_[Ll]ights_row0_photo\\.png$"), 2, cellPoints, imageColours(cell, cellPoints)},
        {"app icon", QStringLiteral("(AppIcon\\.appiconset/icon-.*\\.png|drawable-hdpi/app_icon(_transparent)?\\.png)$"), 7,
         iconPoints, imageColours(graph.rootNode()->renderedImageFromIconPatch(), iconPoints)},
    };
    for (const auto& picture : paths) {
        SCOPED_TRACE(picture.what);
        // The project's own colours are the lopsided ones made above, not a picture lost on the way.
        ASSERT_FALSE(picture.shown.isEmpty());
        EXPECT_NE(qRed(picture.shown.first()), qBlue(picture.shown.first()));
        expectWrittenPicturesShow(app, picture.files, picture.count, picture.points, picture.shown);
    }
}

// A date picker and a list picker over a sheet, each handing its choice to a data slot: both apps carry a
// class of each picker's own, which compiles with the app and names the slot and the sheet's column.
TEST_F(ExportEndToEnd, PickersBecomeClassesOfTheirOwn)
{
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Plans"), QStringLiteral("com.example.plans"));
    QBTAppPatch& graph = *document->appPatch();
    const auto screen = QBTAddSampleScreen(graph, QStringLiteral("Plan"), 0);
    const auto ports = QBTAddSampleSheet(graph, QStringLiteral("Ports"), QStringLiteral("Harbour"),
                                         {QStringLiteral("Oslo"), QStringLiteral("Lima")}, 1);
    auto day = std::make_shared<QBTDataSlotNode>(QStringLiteral("day"));
    auto port = std::make_shared<QBTDataSlotNode>(QStringLiteral("port"));
    graph.addNode(day);
    graph.addNode(port);
    ASSERT_TRUE(QBTAddSamplePicker(*screen, QStringLiteral("day picker"), 100, nullptr, day));
    const auto list = QBTAddSamplePicker(*screen, QStringLiteral("port picker"), 150, ports, port);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->dataSheetColumnName(), QStringLiteral("Harbour"));
    screen->applyClipsToPatch();
    graph.rootNode()->primeInput()->connectToOutput(screen->primeOutput());

    const ExportedApp app = exportApp(*document, path(QStringLiteral("out")));
    // The pickers' text is in the platform's own face, whose file this system has not.
    QStringList warnings = app.warnings;
    warnings.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Could not find file for font")); });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    const QString prefix = app.iosPrefix();

    // iOS: two view classes, each with its chooser's controller; the screen gives each its callback.
    QStringList pickerClasses;
    for (const QString& file : app.files.keys()) {
        if (file.startsWith(app.iosSources + QLatin1Char('/')) && file.endsWith(QLatin1String(".m")) &&
            app.text(file).contains(QStringLiteral("PickerViewController : UIViewController")))
            pickerClasses.append(file);
    }
    ASSERT_EQ(pickerClasses.size(), 2) << app.files.keys().join(QLatin1Char(' ')).toStdString();
    for (const QString& file : pickerClasses) {
        EXPECT_TRUE(PlinthObjectiveCCompiles(app.text(file), {QStringLiteral("-I"), app.folder + QLatin1Char('/') + app.iosSources}))
            << file.toStdString();
    }
    const QString listClass = app.text(pickerClasses.first()).contains(QStringLiteral("UIDatePicker")) ? pickerClasses.last()
                                                                                                        : pickerClasses.first();
    EXPECT_TRUE(app.text(listClass).contains(QStringLiteral("[[rowDesc objectForKey:@\"harbour\"] objectForKey:@\"value\"]")));
    const QString controller = app.objC(prefix + QStringLiteral("PlanViewController.m"));
    const QString delegate = QStringLiteral("((%1AppDelegate *)UIApplication.sharedApplication.delegate)").arg(prefix);
    EXPECT_TRUE(controller.contains(
        QStringLiteral("[elemDayPicker setOnValueChangedCallback:^(NSString *value) {\n        %1.dataSlot_day = value;").arg(delegate)))
        << controller.toStdString();
    EXPECT_TRUE(controller.contains(
        QStringLiteral("[elemPortPicker setOnValueChangedCallback:^(NSString *value) {\n        %1.dataSlot_port = value;").arg(delegate)));
    EXPECT_TRUE(controller.contains(QStringLiteral("elemPortPicker.dataSheet = [(id)[[UIApplication sharedApplication] delegate] ")));
    expectControllersCompile(app);

    // Android: a text view for the date, a spinner for the list, set up by the fragment.
    QStringList javaClasses;
    for (const QString& file : app.files.keys()) {
        if (file.startsWith(app.javaPackage + QLatin1Char('/')) && app.text(file).contains(QStringLiteral("public interface OnValueChangedListener")))
            javaClasses.append(app.text(file));
    }
    ASSERT_EQ(javaClasses.size(), 2);
    EXPECT_EQ(javaClasses.filter(QStringLiteral("extends AppCompatSpinner")).size(), 1);
    EXPECT_EQ(javaClasses.filter(QStringLiteral("extends TextView implements View.OnClickListener")).size(), 1);
    EXPECT_EQ(javaClasses.filter(QStringLiteral("rowDesc.get(\"harbour\")")).size(), 1);
    const QString fragment = app.java(QStringLiteral("PlanFragment"));
    EXPECT_TRUE(fragment.contains(QStringLiteral("AppData.dataSlot_day = value;"))) << fragment.toStdString();
    EXPECT_TRUE(fragment.contains(QStringLiteral("AppData.dataSlot_port = value;")));
    EXPECT_TRUE(fragment.contains(QStringLiteral(".setDataSheet(AppData.")));
    EXPECT_TRUE(compileJava(app, path(QStringLiteral("checks"))));
}
