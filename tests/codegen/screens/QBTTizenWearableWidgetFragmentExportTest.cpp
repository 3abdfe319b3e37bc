/*
 * Tests that a wearable widget screen is exported as one Tizen EFL C source file. The test
 * exporter hands out page writers that log each call and fill the page descriptor from a table
 * keyed by page name. It keeps each written file in a map by file name instead of writing to disk.
 * The tests check the assembled text: per-page blocks, merged and sorted declarations, the main
 * versus the sub-screen template, repeatable output and a gcc syntax pass. They also check how a
 * failing page writer, unreadable templates or an exporter without the Tizen screen services are
 * reported.
 */
#include "LayoutTestDoubles.h"
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTScreenTypes.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTizenWearableWidgetFragmentExport.h"
#include "QBTTrack.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What one page's writer puts into the descriptor.
struct PageCode {
    // Variable name to C type; the export merges these over all pages, and the first test expects
    // sorting by name with a later page's type winning.
    QMap<QString, QString> declarations;
    // C statements for the page; the first test expects an empty string to give no page block.
    QString setupCode;
    // When true the writer still fills the descriptor, then reports an error described as "the
    // page cannot be written".
    bool fails = false;
};

// Declared ahead because the page writer holds a reference to the exporter, while the exporter's
// factory method constructs page writers.
class RecordingTizenExporter;

// A page writer that records the page it writes and fills the descriptor from the exporter's table.
class RecordingPageWriter : public QBTTizenEFLPageWriting {
public:
    // The writer keeps a reference, so it must not outlive the exporter whose call log and page
    // table it uses.
    explicit RecordingPageWriter(RecordingTizenExporter& exporter) : m_exporter(exporter) {}
    // Stays nullptr until set, and the call log then shows an empty fragment name.
    void setFragment(TBNNode* fragment) override { m_fragment = fragment; }
    bool exportClipsAsTizenEFLMultipageSubscreen(const QList<QBTClipBaseElementPtr>& clips, const QString& screenName,
                                                 QBTTizenEFLMultipageDescriptor& descriptor, QBTAppExporter*,
                                                 ZWError* error) override;

private:
    RecordingTizenExporter& m_exporter;
    TBNNode* m_fragment = nullptr;
};

// The Tizen exporter as the wearable screens see it: prefix "plinthwear", the templates of the application,
// written files kept by name.
class RecordingTizenExporter : public QBTAppExporter, public QBTTizenScreenExportServices {
public:
    // Uses the application's real Tizen templates; the failure test points this at an empty folder
    // instead.
    RecordingTizenExporter() { setTemplatesFolder(applicationTemplatesFolder() + QStringLiteral("/tizen")); }
    QString functionNamePrefix() const override { return QStringLiteral("plinthwear"); }
    // When this pointer equals the exported screen, the main-screen template is expected; nullptr
    // means every screen is a sub-screen.
    const TBNNode* mainScreenFragment() const override { return mainScreen; }
    std::unique_ptr<QBTTizenEFLPageWriting> makeTizenEFLPageWriter() override
    {
        // Each writer shares this exporter, so all pages log into one `calls` list and read one
        // `pages` table.
        return std::make_unique<RecordingPageWriter>(*this);
    }
    void writeSourceCode(const QString& text, const QString& fileName, const ZWObject*) override
    {
        // A second write with the same file name replaces the first, so `files` holds the last
        // text for each name.
        files.insert(fileName, text);
    }

    const TBNNode* mainScreen = nullptr;
    // Keys look like "screen_home_page0": "screen_", the screen name, "_page" and a 0-based index.
    QMap<QString, PageCode> pages;  // by page name
    // One line per page writer call, in call order.
    QStringList calls;
    QMap<QString, QString> files;
};

// A page missing from the table gets a default PageCode: no declarations, no setup code and no
// failure, so it is written as an empty page.
bool RecordingPageWriter::exportClipsAsTizenEFLMultipageSubscreen(const QList<QBTClipBaseElementPtr>& clips,
                                                                  const QString& screenName,
                                                                  QBTTizenEFLMultipageDescriptor& descriptor,
                                                                  QBTAppExporter*, ZWError* error)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& clip : clips)
        names.append(clip->name());
    const auto* node = m_fragment;
    // For page "screen_home_page0" of fragment "home" with clip p0 this logs "screen_home_page0 of
    // home: [p0]".
    m_exporter.calls.append(QStringLiteral("%1 of %2: [%3]").arg(screenName, node ? node->name() : QString(),
                                                                 names.join(QLatin1Char(','))));
    // QMap::value returns a default-constructed PageCode for an unknown name.
    const PageCode code = m_exporter.pages.value(screenName);
    // The descriptor is filled before the failure check, so a failing page still hands over its
    // code.
    descriptor.outElementVarDecls = code.declarations;
    descriptor.outElementSetupCode = code.setupCode;
    if (code.fails)
        return ZWError::set(error, QStringLiteral("TestDomain"), 7, QStringLiteral("the page cannot be written"));
    return true;
}

// A wearable screen of `pages` pages, one content element a page ("p0", "p1", …).
QBTTizenWearableWidgetFragmentPtr makeWearable(const QString& name, qint64 pages)
{
    auto screen = std::make_shared<QBTTizenWearableWidgetFragment>(name);
    // The default containers are made before the content track is added.
    screen->makeDefaultClipContainers();
    // The new track already holds one clip, which is renamed "p0", so a count of 0 or 1 both give
    // one page.
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("content"), &LayoutTestClip::staticClassInfo());
    track->firstActualClip()->setName(QStringLiteral("p0"));
    // For pages = 3 this adds p1 and p2 after p0.
    for (qint64 i = 1; i < pages; ++i)
        track->addClip(VivuLayer::create<LayoutTestClip>(QStringLiteral("p%1").arg(i)));
    screen->addClipContainer(track);
    return screen;
}

// EFL statements over the names the screen functions provide, as a page writer writes them.
PageCode eflPage(const QString& label)
{
    PageCode code;
    // `__text_buffer_1k` is the type the export turns into a char array of 1024, as the first test
    // expects.
    code.declarations = {{label, QStringLiteral("Evas_Object *")},
                         {label + QStringLiteral("_text"), QStringLiteral("__text_buffer_1k")}};
    // The statements use names that the screen functions must declare (box, windowW, windowH,
    // pageIdx and the screen* objects), so the gcc pass fails if a template stops providing them.
    code.setupCode = QStringLiteral("screenBg = elm_bg_add(box);\n"
                                    "evas_object_resize(screenBg, windowW, windowH);\n"
                                    "screenScrollFlow = elm_box_add(screenBg);\n"
                                    "screenFg = elm_layout_add(screenBg);\n"
                                    "%1 = elm_label_add(screenScrollFlow);\n"
                                    "snprintf(%1_text, sizeof(%1_text), \"page %d\", pageIdx);\n"
                                    "elm_object_text_set(%1, %1_text);\n"
                                    "elm_box_pack_end(screenScrollFlow, %1);\n"
                                    "elm_box_pack_end(box, screenBg);\n"
                                    "pageIdx++;\n")
                         .arg(label);
    return code;
}

// gcc's syntax pass over the file with the EFL headers and the stub application header.
::testing::AssertionResult compilesAsTizenC(const QString& source)
{
    // The folder and the file are removed when `folder` goes out of scope, after gcc has run.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("screen.c"));
    QFile file(path);
    // QFile::write returns -1 on error, which is the only case tested here.
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0)
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    // Closing flushes the text before gcc reads the file.
    file.close();
    // Without the elementary development files this fails the assertion rather than skipping it.
    const PlinthToolRun flags = PlinthRunTool(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("elementary")});
    if (!flags.succeeded())
        return ::testing::AssertionFailure() << "pkg-config elementary: " << flags.describe().toStdString();
    // -fsyntax-only parses and type-checks without producing output, and -Werror makes every -Wall
    // warning a failure; the stub folder supplies the application header the file includes.
    QStringList arguments = {QStringLiteral("-fsyntax-only"), QStringLiteral("-std=gnu99"), QStringLiteral("-Wall"),
                             QStringLiteral("-Werror"), QStringLiteral("-I"), PlinthStubPath(QStringLiteral("tizen"))};
    // The output ends in a newline, so SkipEmptyParts keeps empty arguments out of the gcc
    // command.
    arguments += QString::fromUtf8(flags.output).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    arguments.append(path);
    const PlinthToolRun run = PlinthRunTool(QStringLiteral("gcc"), arguments);
    if (run.succeeded())
        return ::testing::AssertionSuccess();
    // The failure message carries gcc's report followed by the whole source.
    return ::testing::AssertionFailure() << run.describe().toStdString() << "\n" << source.toStdString();
}

class TizenWearableWidgetFragment : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Screen types, test clip types and export writers are registered before each test so the
        // writer lookup finds them.
        QBTScreensRegisterTypes();
        RegisterLayoutTestTypes();
        QBTExportRegisterWriters();
    }
};

// Three pages: names from 0, comments from 1; the page without code adds no block but its declarations
// count; a name declared twice keeps the later type; the declarations are sorted by name.
TEST_F(TizenWearableWidgetFragment, WritesEveryPageIntoTheScreenFile)
{
    auto screen = makeWearable(QStringLiteral("home"), 3);
    RecordingTizenExporter exporter;
    // Page 0 declares "shared" as int, and page 2 redeclares it as double.
    exporter.pages.insert(QStringLiteral("screen_home_page0"),
                          {{{QStringLiteral("title"), QStringLiteral("Evas_Object *")}, {QStringLiteral("shared"), QStringLiteral("int")}},
                           QStringLiteral("title = elm_label_add(box);\n"), false});
    // Page 1 has a declaration but no setup code.
    exporter.pages.insert(QStringLiteral("screen_home_page1"),
                          {{{QStringLiteral("buffer"), QStringLiteral("__text_buffer_1k")}}, QString(), false});
    exporter.pages.insert(QStringLiteral("screen_home_page2"),
                          {{{QStringLiteral("shared"), QStringLiteral("double")}, {QStringLiteral("alpha"), QStringLiteral("Evas_Object *")}},
                           QStringLiteral("alpha = elm_bg_add(box);\nshared = 1.5;\n"), false});

    ZWError error;
    // The error description is printed only when the export fails.
    ASSERT_TRUE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
        QStringLiteral("home"), &exporter, &error))
        << error.description.toStdString();
    // One page writer call per page, in page order.
    ASSERT_EQ(exporter.calls.size(), 3);
    for (qint64 i = 0; i < 3; ++i) {
        // The log prefix shows the page name and that the writer's fragment is the "home" screen.
        EXPECT_TRUE(exporter.calls[i].startsWith(QStringLiteral("screen_home_page%1 of home: [").arg(i))) << exporter.calls[i].toStdString();
        EXPECT_TRUE(exporter.calls[i].contains(QStringLiteral("p%1").arg(i))) << exporter.calls[i].toStdString();
    }
    // The single file name is the prefix, "_screen_" and the screen name.
    ASSERT_EQ(exporter.files.keys(), QStringList{QStringLiteral("plinthwear_screen_home.c")});
    const QString file = exporter.files.first();
    // Expected declarations are alpha, buffer, shared, title in that order, with buffer as
    // char[1024] and shared as double; the blocks are numbered from 1, and page 2 has no block.
    const QString pages = QStringLiteral("    Evas_Object * alpha;\n"
                                         "    char buffer[1024];\n"
                                         "    double shared;\n"
                                         "    Evas_Object * title;\n"
                                         "\n"
                                         "\n"
                                         "    // -- page 1\n"
                                         "    {\n"
                                         "        title = elm_label_add(box);\n"
                                         "    }\n"
                                         "\n"
                                         "    // -- page 3\n"
                                         "    {\n"
                                         "        alpha = elm_bg_add(box);\n"
                                         "        shared = 1.5;\n"
                                         "    }\n"
                                         "\n");
    EXPECT_TRUE(file.contains(pages)) << file.toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral("page 2")));
    // Not the main screen: the sub-screen functions, with the screen variable in both placeholders.
    EXPECT_TRUE(file.contains(QStringLiteral("Evas_Object *\nplinthwear_screenHome_create_pages(appdata_s *ad, Evas_Object *parent)")));
    EXPECT_TRUE(file.contains(QStringLiteral("void\nenter_screen_home_cb(void *data, Evas_Object *obj, void *event_info)")));
    EXPECT_TRUE(file.contains(QStringLiteral("ad->screenHomeVisible = EINA_TRUE;")));
    EXPECT_TRUE(file.contains(QStringLiteral("#include \"plinthwear.h\"")));
    // No "{{" may remain from unfilled template placeholders.
    EXPECT_FALSE(file.contains(QStringLiteral("{{")));

    // The same project gives the same bytes.
    RecordingTizenExporter again;
    // A fresh exporter gets the same page table; a null error pointer is accepted when the export
    // succeeds.
    again.pages = exporter.pages;
    ASSERT_TRUE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
        QStringLiteral("home"), &again, nullptr));
    // Map equality compares both file names and texts.
    EXPECT_EQ(again.files, exporter.files);
}

TEST_F(TizenWearableWidgetFragment, TheMainScreenUsesTheMainTemplate)
{
    const struct {
        QString name;
        bool main;
        QString fileName;
        QString function;
    } cases[] = {
        {"home", true, "plinthwear_screen_home.c", "void\nplinthwear_screenHome_rebuild_pages(appdata_s *ad)"},
        {"home", false, "plinthwear_screen_home.c", "Evas_Object *\nplinthwear_screenHome_create_pages(appdata_s *ad, Evas_Object *parent)"},
        {"detailView", false, "plinthwear_screen_detailView.c",
         "Evas_Object *\nplinthwear_screenDetailView_create_pages(appdata_s *ad, Evas_Object *parent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString() + (c.main ? " main" : " sub"));
        auto screen = makeWearable(c.name, 2);
        RecordingTizenExporter exporter;
        // Only the main case makes the exporter's main screen the exported screen.
        exporter.mainScreen = c.main ? screen.get() : nullptr;
        for (qint64 i = 0; i < 2; ++i) {
            const QString page = QStringLiteral("screen_%1_page%2").arg(c.name).arg(i);
            // Distinct labels (label0, label1) keep the two pages' declarations from colliding, so
            // the gcc pass sees both.
            exporter.pages.insert(page, eflPage(QStringLiteral("label%1").arg(i)));
        }
        ASSERT_TRUE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
            c.name, &exporter, nullptr));
        // A wrong file name yields an empty string, so the checks below fail instead of crashing.
        const QString file = exporter.files.value(c.fileName);
        EXPECT_TRUE(file.contains(c.function)) << file.toStdString();
        EXPECT_TRUE(file.contains(QStringLiteral("void\nenter_screen_%1_cb(void *data").arg(c.name))) << file.toStdString();
        // The file's header comment says "main screen" or "screen" followed by the quoted name.
        EXPECT_TRUE(file.contains(QStringLiteral("The wearable app's %1 \"%2\"").arg(c.main ? "main screen" : "screen", c.name)));
        EXPECT_TRUE(compilesAsTizenC(file));
    }
}

// A page writer that fails and a template that cannot be read fail the export with the error filled.
TEST_F(TizenWearableWidgetFragment, FailuresAreReported)
{
    auto screen = makeWearable(QStringLiteral("home"), 2);
    {
        RecordingTizenExporter exporter;
        // Page 1 fails; page 0 is not in the table and so succeeds empty.
        exporter.pages.insert(QStringLiteral("screen_home_page1"), {{}, QString(), true});
        ZWError error;
        EXPECT_FALSE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
            QStringLiteral("home"), &exporter, &error));
        EXPECT_EQ(error.description, QStringLiteral("the page cannot be written"));
        // No file is written when any page fails.
        EXPECT_TRUE(exporter.files.isEmpty());
    }
    {
        // The empty folder has no templates, so reading them fails with the template error code.
        QTemporaryDir empty;
        RecordingTizenExporter exporter;
        exporter.setTemplatesFolder(empty.path());
        ZWError error;
        EXPECT_FALSE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
            QStringLiteral("home"), &exporter, &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
        EXPECT_TRUE(exporter.files.isEmpty());
    }
    {
        // A plain exporter lacks QBTTizenScreenExportServices, so the export fails with the screen
        // service error code.
        QBTAppExporter plain;
        ZWError error;
        EXPECT_FALSE(PlinthWriterOf<QBTTizenWearableWidgetFragmentExport>(*screen)->exportAsTizenEFLSourceFileNamed(
            QStringLiteral("home"), &plain, &error));
        EXPECT_EQ(error.code, kQBTAppExportScreenServiceError);
    }
}

} // namespace
