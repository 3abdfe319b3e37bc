/*
 * Drives the app-level inspector through its widgets against a small project's root node and
 * checks what each control stores, how typed values are cleaned, which undo steps and
 * notifications follow, and how its menus are built. The fixture makes a fresh inspector for each
 * test, gives it a recording delegate tied to the project document, shows its view in a test
 * window, inspects the root and then empties the undo stack. Questions and file choices are
 * answered from a batch prompter installed for a scope, and notifications are caught by a Posted
 * recorder while it lives. TearDown destroys the window before the inspector and resets the static
 * plug-in loader, so a loader replaced by one test does not reach the next.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppInspector.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTInspectorViewController.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTPluginController.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuTiledPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

// Records the notifications of one name while it lives.
struct Posted {
    // Declaration order matters here: list is built before token starts observing and is destroyed
    // after it. The lambda captures this, so a Posted must stay where it was built while it
    // observes.
    explicit Posted(const QString& name)
        : token(ZWNotificationCenter::defaultCenter().observe(name, {}, [this](const ZWNotification& n) { list << n; }))
    {
    }
    QList<ZWNotification> list;
    ZWNotificationToken token;
};

// Separators become -1 so a test can compare a menu's whole layout, divider included, in one list,
// as in {2500, 2501, -1, 2502}.
QList<int> tagsOf(const ZWMenuModel& menu)
{
    QList<int> tags;
    for (const ZWMenuItem& item : menu.items())
        tags << (item.isSeparator() ? -1 : item.tag());
    return tags;
}

class QBTAppInspectorTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any fixture, so every test's widgets share one look.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        inspector = std::make_unique<QBTAppInspector>();
        inspector->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector->view(), QSize(260, 1300));
        inspectRoot();
        // Emptying the stack after the first inspection means each test's canUndo and
        // undoActionName checks see only the steps of its own actions.
        undo()->removeAllActions();
    }
    void TearDown() override
    {
        window.reset();
        inspector.reset();
        QBTAppInspector::setProjectPluginLoader(nullptr);
    }

    void inspectRoot()
    {
        inspector->inspectObject(root());
        // Called after inspecting so the controls are settled before a test reads or clicks them.
        EditorSettle();
    }
    QBTAppPatchRootNode* root() const { return project.graph->rootNode(); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // A PNG of the size in the test's folder.
    QString picture(int width, int height)
    {
        // For 300 by 200 the file is icon-300x200.png in the temporary folder; that file name is
        // what the transparent-icon test expects to see shown.
        const QString path = folder.filePath(QStringLiteral("icon-%1x%2.png").arg(width).arg(height));
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a failed save still fails the test and the path is returned.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    EditorSmallProject project;
    // host is built from project's document, so project must be declared before it.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<QBTAppInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
    // Each fixture gets its own temporary folder, removed with the fixture.
    QTemporaryDir folder;
};

} // namespace

// Names are cleaned as they are stored; every confirmed name is a step, an unchanged copyright none.
TEST_F(QBTAppInspectorTest, IdentityFieldsCleanTheirTextAndRegisterSteps)
{
    const QString before = root()->appDisplayName();
    // Slash and backslash become dashes, the double quote is dropped and the outer blanks are
    // trimmed, so the typed text is stored as a-b-cd and the field shows the cleaned text too.
    EditorUser::typeText(inspector->name, QStringLiteral(" a/b\\c\"d "));
    EXPECT_EQ(root()->appDisplayName(), QStringLiteral("a-b-cd"));
    EXPECT_EQ(inspector->name->text(), QStringLiteral("a-b-cd"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Name"));
    // Undo restores both the root and the field, so the field follows the stored name.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->appDisplayName(), before);
    EXPECT_EQ(inspector->name->text(), before);

    // The same name once more is still a step of its own.
    undo()->removeAllActions();
    EditorUser::typeText(inspector->name, before);
    EXPECT_TRUE(undo()->canUndo());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Name"));
    // Leaving the field without typing is no step.
    undo()->removeAllActions();
    inspector->name->setFocus();
    inspector->shortCopyright->setFocus();
    EditorSettle();
    EXPECT_FALSE(undo()->canUndo());

    // The invocation also loses its digits (the blanks around them stay).
    undo()->removeAllActions();
    // The digit goes but the blanks on both sides of it stay, leaving a double space; the step
    // takes the same name as an app-name edit.
    EditorUser::typeText(inspector->alexaSkill_invocation, QStringLiteral("call me 2 now"));
    EXPECT_EQ(root()->appInvocation(), QStringLiteral("call me  now"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Name"));

    // The copyright: trimmed, without double quotes; the same text again registers nothing.
    undo()->removeAllActions();
    // Created after the stack is emptied and just before the edit, so exactly one notification is
    // expected from it.
    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::typeText(inspector->shortCopyright, QStringLiteral("  \"ACME\" 2026 "));
    EXPECT_EQ(root()->appShortCopyright(), QStringLiteral("ACME 2026"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Copyright"));
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(posted.list[0].userInfo().value(QStringLiteral("isAppWideVisualPropertyChange")), QVariant(false));
    undo()->removeAllActions();
    // Typing the stored text back registers nothing, unlike the name field, which registers a step
    // even for an unchanged name.
    EditorUser::typeText(inspector->shortCopyright, QStringLiteral("ACME 2026"));
    EXPECT_FALSE(undo()->canUndo());
}

// The category menu lists the 22 store categories; a stored title that is none of them selects nothing.
TEST_F(QBTAppInspectorTest, TheCategoryMenuChoosesAStoreCategory)
{
    const ZWMenuModel& menu = inspector->category->menuModel();
    EXPECT_EQ(menu.title(), QStringLiteral("<categories>"));
    ASSERT_EQ(menu.count(), 22);
    // Index 6 pins the order of the list, not just its size.
    EXPECT_EQ(menu.itemAt(6).title(), QStringLiteral("Food & Drink"));
    // An empty title and an unknown title must both leave the menu with nothing selected; the loop
    // ends with Gardening stored.
    for (const char* stored : {"", "Gardening"}) {
        root()->setAppCategoryName(QString::fromLatin1(stored));
        inspector->updateDisplay();
        EXPECT_EQ(inspector->category->selectedItem(), nullptr) << stored;
    }
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->category, QStringLiteral("Weather")));
    EXPECT_EQ(root()->appCategoryName(), QStringLiteral("Weather"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Category"));
    ASSERT_TRUE(undo()->undo());
    // Undo goes back to Gardening, the title the loop stored, even though no menu item matched it.
    EXPECT_EQ(root()->appCategoryName(), QStringLiteral("Gardening"));
}

TEST_F(QBTAppInspectorTest, LanguagesOfTwoToFiveCharactersOrWithAScriptAreTakenAsTyped)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"e", "en"}, {"abcdef", "en"}, {"de-CH", "de-CH"}, {"zh_Hans", "zh_Hans"}, {"pt", "pt"},
    };
    // Each case starts from en with an empty stack: one letter or six letters are refused and en
    // stays, de-CH and zh_Hans keep their second part as typed, and pt is taken.
    for (const auto& c : cases) {
        root()->setAppDefaultLanguage(QStringLiteral("en"));
        inspector->updateDisplay();
        undo()->removeAllActions();
        EditorUser::typeText(inspector->defaultLang, QString::fromLatin1(c.typed));
        EXPECT_EQ(root()->appDefaultLanguage(), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(inspector->defaultLang->text(), QString::fromLatin1(c.stored)) << c.typed;
        // A step is expected exactly when the stored value differs from en, so a refused entry
        // registers nothing.
        EXPECT_EQ(undo()->canUndo(), qstrcmp(c.stored, "en") != 0) << c.typed;
    }
    // Only the last case's step is left, the one for pt.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set App Language"));
}

// The app icon is scaled to fill the canvas along its shorter side; small, huge and hostile pictures are
// refused by the panel; undo puts the previous icon back.
TEST_F(QBTAppInspectorTest, IconImportsScaleTheirPictureAndUndoPutsTheOldIconBack)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // For the life of scope, file choices and questions are answered from this prompter's queue
    // and recorded.
    ZWPrompter::Scope scope(prompter);
    const VivuTiledPatchPtr before = root()->iconPatch();
    // Records from before the first import, so the notification for the new icon can be found as
    // the last one.
    Posted patchPosts(kQBTDocumentPatchWasModifiedNotification);

    prompter->answerPath(picture(2048, 1536));
    QTest::mouseClick(inspector->editIcon, Qt::LeftButton);
    const VivuTiledPatchPtr imported = root()->iconPatch();
    ASSERT_TRUE(imported);
    ASSERT_NE(imported, before);
    ASSERT_EQ(imported->layers().size(), 1);
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(imported->layers().first()->transformNode().get());
    ASSERT_TRUE(transform);
    EXPECT_DOUBLE_EQ(transform->scaleX(), 0.5);
    // The anchor is half of each side of the 2048 by 1536 picture, its centre.
    EXPECT_EQ(transform->anchorPoint(), QPointF(1024, 768));
    ASSERT_FALSE(patchPosts.list.isEmpty());
    // The last patch notification names the new patch object itself.
    EXPECT_EQ(patchPosts.list.last().objectAs<VivuTiledPatch>(), imported.get());
    ASSERT_TRUE(undo()->canUndo());
    // Undo and redo swap the whole patch pointer, so the checks compare identity, not equal
    // content.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->iconPatch(), before);
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(root()->iconPatch(), imported);

    // Refused by the panel: too narrow, and a header declaring 100,000 × 100,000 pixels (never decoded).
    const QString hostile = PlinthFixturePath(QStringLiteral("hostile/image/over-the-limit.png"));
    for (const QString& path : {picture(1023, 2048), hostile}) {
        undo()->removeAllActions();
        prompter->clearRecords();
        prompter->answerPath(path);
        QTest::mouseClick(inspector->editIcon, Qt::LeftButton);
        // Each refused pick must show exactly one prompt carrying that single refusal, keep the
        // earlier imported icon and register no step.
        ASSERT_EQ(prompter->records().size(), 1) << path.toStdString();
        EXPECT_EQ(prompter->records()[0].refusals, QStringList{QStringLiteral("Invalid image size")}) << path.toStdString();
        EXPECT_EQ(root()->iconPatch(), imported);
        EXPECT_FALSE(undo()->canUndo());
    }

    // The transparent icon has no size check; its file name shows.
    EXPECT_EQ(inspector->transparentIconPath->text(), QStringLiteral("No icon"));
    prompter->answerPath(picture(300, 200));
    QTest::mouseClick(inspector->editTransparentIcon, Qt::LeftButton);
    ASSERT_TRUE(root()->transparentIconPatch());
    // Only the file name shows, not the temporary folder's path; undo brings back the No icon
    // text.
    EXPECT_EQ(inspector->transparentIconPath->text(), QStringLiteral("icon-300x200.png"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(root()->transparentIconPatch());
    EXPECT_EQ(inspector->transparentIconPath->text(), QStringLiteral("No icon"));
}

// Reload takes the project's plug-in folder only inside the project's folder.
TEST_F(QBTAppInspectorTest, ProjectPluginsLoadOnlyFromInsideTheProjectFolder)
{
    QStringList loaded;
    // The static loader is replaced so that it records the folder it is given and reports success,
    // so no real plug-ins load.
    QBTAppInspector::setProjectPluginLoader([&loaded](const QString& folder, ZWError*) {
        loaded << folder;
        return true;
    });
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("project/Plugins")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("outside")));
    // Placing the document at project/Small.plinth makes project the project's folder, with
    // outside beside it.
    project.document->setFilePath(folder.filePath(QStringLiteral("project/Small.plinth")));

    // A relative path climbing out with .. and an absolute path to the sibling folder must both
    // end in one error prompt before the loader is ever called.
    for (const QString& typed : {QStringLiteral("../outside"), folder.filePath(QStringLiteral("outside"))}) {
        prompter->clearRecords();
        EditorUser::typeText(inspector->overridePluginsSubfolder, typed);
        QTest::mouseClick(inspector->reloadOverridePlugins, Qt::LeftButton);
        ASSERT_EQ(prompter->records().size(), 1) << typed.toStdString();
        EXPECT_EQ(prompter->records()[0].kind, ZWBatchPrompter::Record::Kind::Error);
        EXPECT_EQ(prompter->records()[0].error.description,
                  QStringLiteral("The project plug-in folder must be inside the project's folder."));
        EXPECT_TRUE(loaded.isEmpty()) << typed.toStdString();
    }

    prompter->clearRecords();
    EditorUser::typeText(inspector->overridePluginsSubfolder, QStringLiteral(" Plugins "));
    // Blanks around the subfolder are trimmed as it is stored; reload then resolves Plugins
    // against the document's folder to project/Plugins.
    EXPECT_EQ(root()->overridePluginsSubfolderPath(), QStringLiteral("Plugins"));
    QTest::mouseClick(inspector->reloadOverridePlugins, Qt::LeftButton);
    EXPECT_EQ(loaded, QStringList{folder.filePath(QStringLiteral("project/Plugins"))});
    EXPECT_TRUE(prompter->records().isEmpty());

    // The registry's own error reaches the user.
    QBTAppInspector::setProjectPluginLoader([](const QString& path, ZWError* error) {
        // The failing loader sets an error in the plug-in domain with code 201; the prompt must
        // carry that same code rather than an error of the inspector's own.
        return ZWError::set(error, kQBTPluginErrorDomain, 201, QStringLiteral("Could not load plugins from path: ") + path);
    });
    QTest::mouseClick(inspector->reloadOverridePlugins, Qt::LeftButton);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].error.code, 201);
}

// A template view shows the override in black or the built-in template in grey; leaving it stores an
// override only for a text of the user's own.
TEST_F(QBTAppInspectorTest, TemplateViewsStoreOverridesOnlyForTextsOfTheirOwn)
{
    // The built-in template is read from the resource folder so the view's fallback text can be
    // compared exactly.
    QFile file(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/android/android_manifest_xml.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString builtIn = QString::fromUtf8(file.readAll());
    QPlainTextEdit* view = inspector->androidManifestXmlTemplateField;
    // Counts pixels of the grabbed viewport whose grey level is below 60: the black override text
    // gives some, the grey built-in text none.
    auto darkPixels = [view] {
        const QImage shown = view->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 60;
        return dark;
    };

    // Set straight on the root, so no step is registered; updateDisplay pulls it into the view.
    root()->setOverrideAndroidManifestXmlTemplate(QStringLiteral("<manifest custom=\"1\"/>"));
    inspector->updateDisplay();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("<manifest custom=\"1\"/>"));
    EXPECT_GT(darkPixels(), 0);

    // Clearing the view and leaving it removes the override: the default shows, grey.
    view->setFocus();
    // Select all and delete, then moving focus to the name field is what commits the edit.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    inspector->name->setFocus();
    EditorSettle();
    EXPECT_TRUE(root()->overrideAndroidManifestXmlTemplate().isEmpty());
    EXPECT_EQ(view->toPlainText(), builtIn);
    EXPECT_EQ(darkPixels(), 0);
    // The removal was a step of its own, so one undo restores the override.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->overrideAndroidManifestXmlTemplate(), QStringLiteral("<manifest custom=\"1\"/>"));

    // Passing through the grey default stores nothing.
    root()->setOverrideAndroidManifestXmlTemplate(QString());
    inspector->updateDisplay();
    undo()->removeAllActions();
    view->setFocus();
    // Focus passes through the view while it shows the built-in text unchanged, so nothing is
    // stored and no step registers.
    inspector->name->setFocus();
    EditorSettle();
    EXPECT_TRUE(root()->overrideAndroidManifestXmlTemplate().isEmpty());
    EXPECT_FALSE(undo()->canUndo());

    // A text of the user's own is stored.
    view->setFocus();
    // One typed character makes the text differ from the built-in one, so leaving the view stores
    // it.
    QTest::keyClicks(view, QStringLiteral("x"));
    inspector->name->setFocus();
    EditorSettle();
    EXPECT_FALSE(root()->overrideAndroidManifestXmlTemplate().isEmpty());
}

TEST_F(QBTAppInspectorTest, TheBaseFormatMenuListsTheSupportedOrientations)
{
    const struct {
        bool portrait;
        bool landscape;
        int count;
        int firstTag;
    } cases[] = {{true, false, 12, 2}, {true, true, 24, 1}, {false, true, 12, 1}};
    // Portrait alone gives 12 items from tag 2 to tag 24, landscape alone 12 from tag 1 to tag 23,
    // and both 24 from tag 1 to tag 24, matching the first and last tags checked below.
    for (const auto& c : cases) {
        root()->setSupportsPortraitLayouts(c.portrait);
        root()->setSupportsLandscapeLayouts(c.landscape);
        inspector->updateDisplay();
        const ZWMenuModel& menu = inspector->baseFormatSel->menuModel();
        ASSERT_EQ(menu.count(), c.count);
        EXPECT_EQ(menu.itemAt(0).tag(), c.firstTag);
        EXPECT_EQ(menu.itemAt(c.count - 1).tag(), c.firstTag + (c.count == 24 ? 23 : 22));
    }
    // Choosing an item makes it the base format of the root and the screens, as one step.
    root()->setSupportsPortraitLayouts(true);
    root()->setSupportsLandscapeLayouts(false);
    inspector->updateDisplay();
    Posted setup(kQBTDocumentScreenFormatSetupDidChangeNotification);
    // The item is found by tag 16 and then chosen by its title, as a user would pick it.
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->baseFormatSel, inspector->baseFormatSel->menuModel()
                                                                          .itemAt(inspector->baseFormatSel->menuModel().indexOfTag(16))
                                                                          .title()));
    EXPECT_EQ(root()->defaultScreenFormat(), 16);
    EXPECT_EQ(project.first->defaultScreenFormat(), 16);
    // The choice reaches root and first screen with a single format-setup notification.
    EXPECT_EQ(setup.list.size(), 1);
    ASSERT_TRUE(undo()->undo());
    // Undo puts root and first screen back to 18, the value they held before the choice.
    EXPECT_EQ(root()->defaultScreenFormat(), 18);
    EXPECT_EQ(project.first->defaultScreenFormat(), 18);
}

// Switching device classes and orientations, with the base-format questions answered from a script.
TEST_F(QBTAppInspectorTest, DeviceAndOrientationSwitchesAskBeforeMovingTheBaseFormat)
{
    enum Control { Orientation, Device };
    const struct {
        const char* name;
        int base;
        bool landscape;                   // landscape supported at the start (portrait always is)
        QList<std::pair<Control, int>> clicks; // segments clicked in order
        QList<int> answers;               // buttons chosen in the questions, in order
        int expectedBase;
        bool phone, tablet, portrait;     // stored afterwards
        int questions;
    } cases[] = {
        {"portrait off, accepted", 18, true, {{Orientation, 0}}, {0}, 17, true, true, false, 1},
        {"portrait off, declined", 18, true, {{Orientation, 0}}, {1}, 18, true, true, true, 1},
        {"tablets off", 16, false, {{Device, 1}}, {0}, 6, true, false, true, 1},
        {"phones off", 18, false, {{Device, 0}}, {0}, 16, false, true, true, 1},
        {"phones off with portrait off", 18, true, {{Orientation, 0}, {Device, 0}}, {1, 0, 0}, 15, false, true, false, 3},
        {"orientation accepted, device declined", 18, true, {{Orientation, 0}, {Device, 0}}, {1, 0, 1}, 18, true, true, true, 3},
    };
    // Each case sets its base format with portrait and both device classes on, queues the answers,
    // clicks the segments in order and checks the stored flags, base format and question count.
    // For example, portrait off from base 18: answer 0 moves the base to 17 and turns portrait
    // off, while answer 1 keeps 18 and leaves portrait on, so declining cancels the whole switch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root()->setDefaultScreenFormat(c.base);
        root()->setSupportsPortraitLayouts(true);
        root()->setSupportsLandscapeLayouts(c.landscape);
        root()->setSupportsPhoneLayouts(true);
        root()->setSupportsTabletLayouts(true);
        inspector->updateDisplay();
        undo()->removeAllActions();
        // A fresh prompter per case keeps one case's answers and records out of the next.
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        for (int answer : c.answers)
            prompter->answerButton(answer);
        for (const auto& [control, segment] : c.clicks)
            EditorUser::clickSegment(control == Orientation ? inspector->orientationSeg : inspector->deviceSeg, segment);
        EXPECT_EQ(root()->defaultScreenFormat(), c.expectedBase);
        EXPECT_EQ(root()->supportsPhoneLayouts(), c.phone);
        EXPECT_EQ(root()->supportsTabletLayouts(), c.tablet);
        EXPECT_EQ(root()->supportsPortraitLayouts(), c.portrait);
        EXPECT_EQ(prompter->records().size(), c.questions);
        for (const ZWBatchPrompter::Record& record : prompter->records())
            EXPECT_EQ(record.alert.buttons, (QStringList{QStringLiteral("Yes, Change Default"), QStringLiteral("No, Cancel")}));
        if (c.expectedBase != c.base) {
            // The screens follow, and one undo puts everything back.
            EXPECT_EQ(project.first->defaultScreenFormat(), c.expectedBase);
            EXPECT_EQ(project.first->supportsPortraitLayouts(), c.portrait);
            ASSERT_TRUE(undo()->undo());
            EXPECT_EQ(root()->defaultScreenFormat(), c.base);
            // Phones and portrait are expected on after undo because every case started with both
            // on.
            EXPECT_TRUE(root()->supportsPhoneLayouts());
            EXPECT_TRUE(root()->supportsPortraitLayouts());
            EXPECT_TRUE(project.first->supportsPortraitLayouts());
            EXPECT_FALSE(undo()->canUndo());
        }
    }

    // Both device classes (or both orientations) off is refused, and the display shows the stored ones.
    root()->setSupportsTabletLayouts(false);
    inspector->updateDisplay();
    undo()->removeAllActions();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // With tablets off, clicking off phones would leave no device class, so nothing is stored, no
    // question is asked and the phone segment stays selected.
    EditorUser::clickSegment(inspector->deviceSeg, 0);
    EXPECT_TRUE(root()->supportsPhoneLayouts());
    EXPECT_TRUE(inspector->deviceSeg->isSelectedForSegment(0));
    root()->setSupportsLandscapeLayouts(false);
    inspector->updateDisplay();
    // The same holds for orientations once landscape is off: portrait stays on and selected.
    EditorUser::clickSegment(inspector->orientationSeg, 0);
    EXPECT_TRUE(root()->supportsPortraitLayouts());
    EXPECT_TRUE(inspector->orientationSeg->isSelectedForSegment(0));
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_FALSE(undo()->canUndo());
}

// The first-launch menu lists screens (a tab bar by its tabs), then the switches; a choice connects the
// root's launch input, and undo connects the previous target again.
TEST_F(QBTAppInspectorTest, FirstLaunchTargetsListScreensTabsAndSwitches)
{
    // Two screens, a separator, then the switch; the first screen is selected at the start.
    EXPECT_EQ(tagsOf(inspector->firstLaunchTargetSel->menuModel()), (QList<int>{2500, 2501, -1, 2502}));
    ASSERT_TRUE(inspector->firstLaunchTargetSel->selectedItem());
    EXPECT_EQ(inspector->firstLaunchTargetSel->selectedItem()->title(), QStringLiteral("First"));
    EXPECT_EQ(inspector->firstLaunchTargetInfo->text(), QStringLiteral("This is the first screen of your app."));

    // The new tab-bar screen S gets three buttons, and the menu lists it once per button as S -
    // Tab n, after the plain screens and before the separator, whose title is empty.
    auto tabs = QBTAddSampleScreen(*project.graph, QStringLiteral("S"), 2);
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    for (const char* title : {"One", "Two", "Three"})
        QBTAddSampleButton(*tabs, QString::fromLatin1(title), 100, QBTInteractEventActionGoToTarget, project.first);
    inspector->updateDisplay();
    QStringList titles;
    for (const ZWMenuItem& item : inspector->firstLaunchTargetSel->menuModel().items())
        titles << item.title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("S - Tab 1"),
                                   QStringLiteral("S - Tab 2"), QStringLiteral("S - Tab 3"), QString(),
                                   QStringLiteral("Switch 'Chooser'  Runtime target")}));

    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->firstLaunchTargetSel, QStringLiteral("S - Tab 2")));
    EXPECT_EQ(root()->firstLaunchFragment().get(), tabs.get());
    // Choosing S - Tab 2 stores the screen S with page index 2.
    EXPECT_EQ(root()->firstLaunchTargetPageIdx(), 2);
    EXPECT_EQ(inspector->firstLaunchTargetSel->selectedItem()->title(), QStringLiteral("S - Tab 2"));
    EXPECT_FALSE(posted.list.isEmpty());

    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->firstLaunchTargetSel, QStringLiteral("Switch 'Chooser'  Runtime target")));
    EXPECT_EQ(root()->firstLaunchFragment().get(), project.chooser.get());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->firstLaunchFragment().get(), tabs.get());
    // Two undos walk back through both choices, ending on the first screen with page index 0 and
    // the menu showing First again.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->firstLaunchFragment().get(), project.first.get());
    EXPECT_EQ(root()->firstLaunchTargetPageIdx(), 0);
    EXPECT_EQ(inspector->firstLaunchTargetSel->selectedItem()->title(), QStringLiteral("First"));

    // A project of stencils alone has no target.
    auto stencils = QBTMakeEmptySampleDocument(QStringLiteral("Stencils"), QStringLiteral("com.example.stencils"));
    QBTAddSampleStencil(*stencils->appPatch(), QStringLiteral("Row"), QStringLiteral("text"), 0);
    // The delegate points at the stencil document only while it is inspected; the inspector is
    // then cleared and the delegate restored, before the local document is destroyed at the end of
    // the test.
    host.document = stencils.get();
    inspector->inspectObject(stencils->appPatch()->rootNode());
    const ZWMenuModel& menu = inspector->firstLaunchTargetSel->menuModel();
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.itemAt(0).title(), QStringLiteral("(No targets in this project)"));
    // A document holding only a stencil has no screen or switch, so the menu offers one disabled
    // placeholder.
    EXPECT_FALSE(menu.itemAt(0).isEnabled());
    inspector->inspectObject(nullptr);
    host.document = project.document.get();
}

// A voice-skill project shows the voice-skill view alone; the invocation is filled once.
TEST_F(QBTAppInspectorTest, AVoiceSkillProjectShowsOnlyTheVoiceSkillView)
{
    EXPECT_FALSE(inspector->alexaSkillView->isVisible());
    // The app type is set on the graph, and the next updateDisplay switches the layout.
    project.graph->setAppType(QBTAppInspector::kVoiceSkillAppType);
    root()->setAppInvocation(QStringLiteral("open the harbour"));
    inspector->updateDisplay();
    EXPECT_TRUE(inspector->alexaSkillView->isVisible());
    EXPECT_FALSE(inspector->category->isVisible());
    EXPECT_FALSE(inspector->deviceSeg->isVisible());
    // In this mode the inspector's name pointer is the voice-skill name field itself, so edits
    // there get the same cleaning, as the slash turned dash below shows.
    EXPECT_EQ(inspector->name, inspector->alexaSkill_name);
    EXPECT_EQ(inspector->alexaSkill_name->text(), root()->appDisplayName());
    EXPECT_EQ(inspector->alexaSkill_invocation->text(), QStringLiteral("open the harbour"));

    root()->setAppInvocation(QStringLiteral("changed elsewhere"));
    inspector->updateDisplay();
    // The invocation field is not refilled from the root: a value changed elsewhere after the
    // first fill does not replace it.
    EXPECT_EQ(inspector->alexaSkill_invocation->text(), QStringLiteral("open the harbour"));
    EditorUser::typeText(inspector->alexaSkill_name, QStringLiteral("Harbour/Guide"));
    EXPECT_EQ(root()->appDisplayName(), QStringLiteral("Harbour-Guide"));
}

TEST_F(QBTAppInspectorTest, CheckBoxesAndThemeControlsStoreTheirValuesAsSteps)
{
    const struct {
        QCheckBox* box;
        // A pointer to the root's getter lets one loop check every box against the value it
        // controls.
        bool (QBTAppPatchRootNode::*read)() const;
    } boxes[] = {
        {inspector->usePlaceholderIcon, &QBTAppPatchRootNode::usesAutogeneratedPlaceholderIcon},
        {inspector->versionControlEnabled, &QBTAppPatchRootNode::versionControlEnabled},
        {inspector->swipeBackNavigationCheckbox, &QBTAppPatchRootNode::swipeBackNavigationEnabled},
    };
    for (const auto& b : boxes) {
        const bool before = (root()->*b.read)();
        QTest::mouseClick(b.box, Qt::LeftButton, {}, QPoint(8, b.box->height() / 2));
        EXPECT_NE((root()->*b.read)(), before) << b.box->objectName().toStdString();
        ASSERT_TRUE(undo()->undo());
        EXPECT_EQ((root()->*b.read)(), before);
        // After undo the box must show the restored value as well as the root holding it.
        EXPECT_EQ(b.box->isChecked(), before);
    }

    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::clickSegment(inspector->backgroundStyleSeg, 0);
    EXPECT_TRUE(root()->useWhiteTextInStatusBar());
    ASSERT_FALSE(posted.list.isEmpty());
    EXPECT_EQ(posted.list.last().userInfo().value(QStringLiteral("isAppWideVisualPropertyChange")), QVariant(true));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(root()->useWhiteTextInStatusBar());

    // A colour picked in one well leaves the other colour as it is.
    const ZWColor primary = root()->primaryColor();
    const ZWColor highlight = root()->highlightColor();
    inspector->highlightColorWell->setColor(QColor(Qt::red));
    // The test emits colorChanged itself after setting the well's colour, so the inspector's
    // handler runs.
    emit inspector->highlightColorWell->colorChanged(QColor(Qt::red));
    EXPECT_NE(root()->highlightColor(), highlight);
    EXPECT_EQ(root()->primaryColor(), primary);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(root()->highlightColor(), highlight);
}

TEST_F(QBTAppInspectorTest, TheHostShowsItForTheRootNode)
{
    // Registers the project inspector factories so the host pane can build an app inspector for
    // its App section.
    QBTProjectInspectorsRegister();
    auto hostPane = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostWindow(hostPane->view(), QSize(260, 500));
    hostPane->setDocument(project.document.get());
    // Posting a project-level selection of the root node for this document makes the host pane
    // show the App section for it.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(project.document.get()),
                                               {{QStringLiteral("selectedProjectNodes"),
                                                 QVariantList{ZWVariant(root()->shared_from_this())}}});
    EditorSettle();
    auto* appInspector = dynamic_cast<QBTAppInspector*>(hostPane->inspector(S::App));
    ASSERT_TRUE(appInspector);
    EXPECT_TRUE(hostPane->isSectionShown(S::App));
    EXPECT_EQ(appInspector->inspectedObject(), root());
    EXPECT_EQ(appInspector->name->text(), root()->appDisplayName());
    // The factories are static, so both App and Fragment are cleared to keep this registration out
    // of later tests.
    QBTInspectorViewController::setInspectorFactory(S::App, nullptr);
    QBTInspectorViewController::setInspectorFactory(S::Fragment, nullptr);
}
