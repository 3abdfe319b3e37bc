// The export settings window, driven as a user drives it: clicks and keys on the offscreen platform,
// the settings it leaves in the document, the undo steps, and the field's colour on screen.

#include "BrevaneInitialize.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTExportSetupWindowController.h"
#include "QBTExportUserIdentity.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the export settings window as a user would, on the offscreen platform, and checks what it
// stores. Each fixture run builds a new window controller and a document whose display name is
// "Tide Tables". It installs a batch prompter that records alerts instead of showing them, and it
// fixes the user id that the default bundle id and package name are built from. Tests either set a
// document and inspect widgets found by object name, or run the window modally through runWith,
// whose callback acts once the modal loop is running. Results are read from the document's stored
// export settings, its undo manager and its edited flag.
const QString kUserId = QStringLiteral("i12AB-34CD");
const QString kLicenseKeyPlaceholder = QStringLiteral("APK Expansion File needs to be enabled.");

// What a new document shows, written out by hand.
QVariantMap defaultsForTheTestUser()
{
    // Flags are written as the ints 1 and 0, the version code as a string and the licence key as a
    // null string, so map comparisons against _settings() and exportSettings() also check the
    // variant kinds. The Android package name drops the hyphens of the user id and joins it with
    // an underscore, while the iOS bundle id keeps them.
    return {
        {kQBTExportSettingExportForIOS, 1},
        {kQBTExportSettingExportForAndroid, 1},
        {kQBTExportSettingIOSBundleId, QStringLiteral("com.exportedByUser-i12AB-34CD.{{APP_NAME}}")},
        {kQBTExportSettingIOSBundleVersion, QStringLiteral("1.0")},
        {kQBTExportSettingAndroidPackageName, QStringLiteral("com.exportedByUser_i12AB34CD.{{APP_NAME}}")},
        {kQBTExportSettingAndroidVersionCode, QStringLiteral("1")},
        {kQBTExportSettingAndroidVersionName, QStringLiteral("1.0")},
        {kQBTExportSettingAndroidCreateExpansionFile, 0},
        {kQBTExportSettingAndroidAppLicenseKey, QString()},
    };
}

// Takes settings by value, so the caller's map is untouched, and adds or overwrites each key of
// changes. For example, with(defaults, {bundle version: "0.9"}) gives the nine default entries
// with only that one value replaced.
QVariantMap with(QVariantMap settings, const QVariantMap& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// Compares only red, green and blue, each within 2 of 255, and ignores alpha. Pink given as 1.0,
// 0.8 and 0.87 is about (255, 204, 222), so a grabbed pixel of (254, 205, 221) still counts as
// pink.
bool near(const QColor& actual, const QColor& expected)
{
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2
           && std::abs(actual.blue() - expected.blue()) <= 2;
}

// The helpers are public: the table rows of gestures call them.
class ExportSetupWindow : public ::testing::Test {
public:
    // Initialises the runtime first, then installs a user id source that returns kUserId. The
    // window and the document are built only after both, so they see that id.
    void SetUp() override
    {
        BrevaneInitialize(0, 0, nullptr);
        QBTSetGlobalUserIdSource([] { return kUserId; });
        m_window = std::make_unique<QBTExportSetupWindowController>();
        m_document = newDocument(QStringLiteral("Tide Tables"));
    }

    // Undoes SetUp in reverse: the window goes first, then the user id source is cleared, so a
    // later test does not inherit this id.
    void TearDown() override
    {
        m_window.reset();
        QBTSetGlobalUserIdSource({});
    }

    // The display name given here is what the window writes into its description wherever the
    // template holds {{APP_NAME}}.
    static std::shared_ptr<QBTDocument> newDocument(const QString& appName)
    {
        auto document = std::make_shared<QBTDocument>();
        document->appPatch()->rootNode()->setAppDisplayName(appName);
        return document;
    }

    // Searches the whole widget tree under the window by object name. A missing widget records a
    // non-fatal failure that carries the name, the test goes on, and a null pointer is returned to
    // the caller.
    template <class T> T* control(const char* name) const
    {
        T* found = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Makes `during` act once the window's modal run is up. A run that `during` leaves going is ended,
    // as a failure, so that no test hangs.
    void whenUp(const std::function<void()>& during)
    {
        // Both timers have zero delay and the window as context, so they fire in order once the
        // event loop started by runModal is running. The second one runs after `during` returns
        // and checks whether the window closed.
        QTimer::singleShot(0, m_window.get(), during);
        QTimer::singleShot(0, m_window.get(), [this] {
            if (!m_window->isVisible())
                return;
            ADD_FAILURE() << "the window stayed open";
            // Ending with done(0) makes runModal return 0, so the failing test can still go on to
            // its remaining checks.
            m_window->done(0);
        });
    }

    // Runs the window modally for `document`.
    int runWith(QBTDocument& document, const std::function<void()>& during)
    {
        // The targets box is made visible for every run. The return value is what runModal gives,
        // which these tests expect to be 1 after Export and 0 after any cancel gesture.
        m_window->setDocument(&document);
        m_window->setExportTargetsBoxVisible(true);
        whenUp(during);
        return m_window->runModal();
    }

    // The widget that has the keyboard in the window, where typed keys go.
    QWidget* keyTarget() const { return m_window->focusWidget() ? m_window->focusWidget() : m_window.get(); }

    // QTest clicks at the widget's centre, so the widget's own click handling runs as it would for
    // a user.
    void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }

    // Renders the version code field into an image and samples the pixel 6 px in from the right
    // edge at mid height. That point is clear of the short left-aligned text, so the sample shows
    // the field's background.
    QColor fieldColour() const
    {
        auto* field = control<QLineEdit>("androidVersionCodeText");
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() - 6, image.height() / 2);
    }

    // The scope is built from m_prompter, so m_prompter must stay declared before m_promptScope.
    // The scope lives as long as the fixture, so every prompt a test raises lands in m_prompter's
    // records.
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope m_promptScope{m_prompter};
    std::unique_ptr<QBTExportSetupWindowController> m_window;
    std::shared_ptr<QBTDocument> m_document;
};

} // namespace

TEST_F(ExportSetupWindow, NewDocumentShowsTheDefaults)
{
    m_window->setDocument(m_document.get());
    // The document stores no settings, so the window's working copy must equal the hand-written
    // defaults, including the kinds of the values.
    EXPECT_EQ(m_window->_settings(), defaultsForTheTestUser());
    EXPECT_TRUE(control<QCheckBox>("exportForIOSCheckbox")->isChecked());
    EXPECT_EQ(control<QLineEdit>("iOSBundleIdText")->text(), QStringLiteral("com.exportedByUser-i12AB-34CD.{{APP_NAME}}"));
    auto* licenseKey = control<QLineEdit>("androidAppLicenseKeyText");
    // The expansion file flag is 0 by default, so the key field is disabled and shows the
    // placeholder.
    EXPECT_FALSE(licenseKey->isEnabled());
    EXPECT_EQ(licenseKey->placeholderText(), kLicenseKeyPlaceholder);
    EXPECT_TRUE(control<QPushButton>("exportButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("exportButton")->isDefault());

    // The display name wherever the description's template has the placeholder.
    const QString descriptionTemplate = m_window->exportDescTextTemplate();
    // The placeholders are counted in the template instead of fixing a number, so the check
    // follows the template's wording.
    const qsizetype placeholders = descriptionTemplate.count(QStringLiteral("{{APP_NAME}}"));
    ASSERT_GE(placeholders, 1);
    const QString description = control<QLabel>("exportDescText")->text();
    EXPECT_FALSE(description.contains(QStringLiteral("{{APP_NAME}}")));
    EXPECT_EQ(description.count(QStringLiteral("Tide Tables")), placeholders);
    // Nothing else changed: "Tide Tables" is one character shorter than the placeholder.
    EXPECT_EQ(description.size(), descriptionTemplate.size() - placeholders);

    // These lookups only prove that the named widgets exist; control() reports any that is
    // missing.
    for (const char* name : {"scrollView", "exportSettingsView", "exportTargetsBox", "cancelButton"})
        control<QWidget>(name);
}

TEST_F(ExportSetupWindow, TabGoesFromTopToBottom)
{
    m_window->setDocument(m_document.get());
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    click("androidCreateExpansionFileCheckbox"); // the licence key field takes part only when enabled
    control<QWidget>("exportForIOSCheckbox")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Focus is set directly on the first checkbox rather than relying on the window's initial
    // focus. Eleven Tab presses then visit the twelve controls listed below, each once.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("exportForIOSCheckbox"), QStringLiteral("exportForAndroidCheckbox"),
                                  QStringLiteral("iOSBundleIdText"), QStringLiteral("iOSBundleVersionText"),
                                  QStringLiteral("androidPackageNameText"), QStringLiteral("androidVersionCodeText"),
                                  QStringLiteral("androidVersionNameText"),
                                  QStringLiteral("androidCreateExpansionFileCheckbox"),
                                  QStringLiteral("androidAppLicenseKeyText"), QStringLiteral("cancelButton"),
                                  QStringLiteral("applyButton"), QStringLiteral("exportButton")}));
    m_window->hide();
}

TEST_F(ExportSetupWindow, VersionCodeOfDigitsOnlyAndTheLicenseKeyFollowingTheExpansionFile)
{
    m_window->setDocument(m_document.get());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    auto* code = control<QLineEdit>("androidVersionCodeText");
    auto* exportButton = control<QPushButton>("exportButton");
    auto* applyButton = control<QPushButton>("applyButton");
    // These fractions of 255 come to about (255, 204, 222), the background expected while the
    // field holds an invalid code.
    const QColor pink = QColor::fromRgbF(1.0f, 0.8f, 0.87f);

    QTest::mouseClick(code, Qt::LeftButton);
    // Ctrl+A selects the default "1", so the typed text replaces it and the field then reads
    // exactly "1a".
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(code, QStringLiteral("1a"));
    EXPECT_EQ(code->text(), QStringLiteral("1a"));
    EXPECT_TRUE(near(fieldColour(), pink)) << fieldColour().name().toStdString();
    EXPECT_EQ(code->toolTip(), QStringLiteral("Version code can contain only numbers."));
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(applyButton->isEnabled()) << "settings that cannot be exported are not stored either";
    EXPECT_TRUE(m_window->invalidSettings());

    // Removing the "a" leaves "1". The background turns back to white, the tooltip is cleared, and
    // both buttons are enabled again.
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(code->text(), QStringLiteral("1"));
    EXPECT_TRUE(near(fieldColour(), Qt::white)) << fieldColour().name().toStdString();
    EXPECT_EQ(code->toolTip(), QString());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(applyButton->isEnabled());

    // An empty code is valid.
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_TRUE(exportButton->isEnabled());

    auto* licenseKey = control<QLineEdit>("androidAppLicenseKeyText");
    // The key field follows the checkbox: checking it enables the field and clears the
    // placeholder, and unchecking it restores both.
    click("androidCreateExpansionFileCheckbox");
    EXPECT_TRUE(licenseKey->isEnabled());
    EXPECT_EQ(licenseKey->placeholderText(), QString());
    click("androidCreateExpansionFileCheckbox");
    EXPECT_FALSE(licenseKey->isEnabled());
    EXPECT_EQ(licenseKey->placeholderText(), kLicenseKeyPlaceholder);
    m_window->hide();
}

TEST_F(ExportSetupWindow, ValidVersionCodeIsWhiteOnADarkDesktop)
{
    // The desktop palette is kept so it can be restored. The window is rebuilt after the dark
    // palette is set, so it is built under that palette.
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    m_window = std::make_unique<QBTExportSetupWindowController>();
    m_window->setDocument(m_document.get());
    m_window->show();
    // Exposure and colour are captured first and checked only after hide and the palette restore.
    // ASSERT_TRUE returns from the test at once, and it must not leave the dark palette behind for
    // later tests.
    const bool exposed = QTest::qWaitForWindowExposed(m_window.get());
    const QColor shown = fieldColour();
    m_window->hide();
    QApplication::setPalette(desktop);
    ASSERT_TRUE(exposed);
    // The palette's Base is (30, 30, 30), yet a valid field must still be painted white.
    EXPECT_TRUE(near(shown, Qt::white)) << shown.name().toStdString();
}

TEST_F(ExportSetupWindow, ApplyStoresOneUndoableStepAndKeepsTheWindowOpen)
{
    // This map differs from the defaults only in bundle version "0.9". It shows that undo brings
    // back the stored map itself, not the defaults.
    const QVariantMap earlier = with(defaultsForTheTestUser(), {{kQBTExportSettingIOSBundleVersion, QStringLiteral("0.9")}});
    // There are two passes: one with no stored settings and one with earlier. Undo is therefore
    // checked against both an empty map and a full one.
    for (const QVariantMap& before : {QVariantMap(), earlier}) {
        SCOPED_TRACE(before.isEmpty() ? "no settings before" : "settings before");
        auto document = newDocument(QStringLiteral("Tide Tables"));
        document->setExportSettings(before);
        // The fixture's prompter is shared by both passes, so the records of the first pass are
        // cleared before the second.
        m_prompter->clearRecords();
        ZWLogCapture log;
        bool openAfterApply = false;
        const int answer = runWith(*document, [&] {
            auto* version = control<QLineEdit>("iOSBundleVersionText");
            QTest::mouseClick(version, Qt::LeftButton);
            QTest::keyClick(version, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(version, QStringLiteral("2.5"));
            click("applyButton");
            // Visibility is captured before Cancel, because once the run ends it no longer shows
            // whether Apply kept the window open.
            openAfterApply = m_window->isVisible();
            click("cancelButton");
        });
        // The run answers 0 because it ended with Cancel, even though Apply has already stored
        // settings.
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(openAfterApply);
        const QVariantMap applied = with(defaultsForTheTestUser(), {{kQBTExportSettingIOSBundleVersion, QStringLiteral("2.5")}});
        EXPECT_EQ(document->exportSettings(), applied) << "Cancel after Apply keeps what was applied";
        EXPECT_TRUE(log.contains(QStringLiteral("export settings: ")));
        // The only prompt is the one for Apply; Cancel raises none.
        ASSERT_EQ(m_prompter->records().size(), 1);
        const ZWAlert& alert = m_prompter->records().first().alert;
        EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
        EXPECT_EQ(alert.messageText, QStringLiteral("Settings saved."));
        EXPECT_EQ(alert.informativeText,
                  QStringLiteral("Settings were applied to the project and will be in effect in the next export."));

        ZWUndoManager* undo = document->undoManager();
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Export Settings"));
        // Undo restores exactly the map held before, even when that map is empty, and clears the
        // edited flag. When no further undo is left, Apply made exactly one step.
        ASSERT_TRUE(undo->undo());
        EXPECT_EQ(document->exportSettings(), before);
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(undo->canUndo()) << "one step";
        ASSERT_TRUE(undo->redo());
        EXPECT_EQ(document->exportSettings(), applied);
        EXPECT_TRUE(document->isDocumentEdited());
    }
}

TEST_F(ExportSetupWindow, RunEndsWithExportOrCancel)
{
    // Each case has a label for the trace, a gesture performed on the fixture while the window
    // runs, and the answer runModal must return.
    struct Case {
        const char* gesture;
        std::function<void(ExportSetupWindow&)> act;
        int answer;
    };
    const QList<Case> cases = {
        {"click Export", [](ExportSetupWindow& t) { t.click("exportButton"); }, 1},
        {"Return", [](ExportSetupWindow& t) { QTest::keyClick(t.keyTarget(), Qt::Key_Return); }, 1},
        {"Escape", [](ExportSetupWindow& t) { QTest::keyClick(t.keyTarget(), Qt::Key_Escape); }, 0},
        {"click Cancel", [](ExportSetupWindow& t) { t.click("cancelButton"); }, 0},
        {"close button", [](ExportSetupWindow& t) { t.m_window->close(); }, 0},
        {"Return with an invalid code, then Escape",
         [](ExportSetupWindow& t) {
             // Typing "x" makes the code non-numeric, so Return must not export it.
             auto* code = t.control<QLineEdit>("androidVersionCodeText");
             QTest::mouseClick(code, Qt::LeftButton);
             QTest::keyClicks(code, QStringLiteral("x"));
             QTest::keyClick(code, Qt::Key_Return);
             // If Return ended the run, the window is hidden and no Escape is sent. The answer is
             // then checked against the expected 0.
             if (t.m_window->isVisible())
                 QTest::keyClick(code, Qt::Key_Escape);
         },
         0},
    };
    // Each case gets a new document with nothing stored. An answer of 1 must store the full
    // defaults and mark the document edited; an answer of 0 must store nothing, add no undo step
    // and leave the document unedited.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        auto document = newDocument(QStringLiteral("Tide Tables"));
        const int answer = runWith(*document, [&] { c.act(*this); });
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(m_window->isVisible());
        if (c.answer == 1) {
            EXPECT_EQ(document->exportSettings(), defaultsForTheTestUser());
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            EXPECT_TRUE(document->exportSettings().isEmpty());
            EXPECT_FALSE(document->undoManager()->canUndo());
            EXPECT_FALSE(document->isDocumentEdited());
        }
    }

    // Exporting settings that did not change stores nothing: no step, no edit.
    auto document = newDocument(QStringLiteral("Tide Tables"));
    // The stored settings already equal what the window shows, so Export changes nothing and must
    // record neither a step nor an edit.
    document->setExportSettings(defaultsForTheTestUser());
    EXPECT_EQ(runWith(*document, [&] { click("exportButton"); }), 1);
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(ExportSetupWindow, NothingShownForOneDocumentReachesTheNext)
{
    auto first = newDocument(QStringLiteral("First"));
    // The first document turns on the expansion file and stores a key and its own bundle id,
    // values that must not show for the second document.
    first->setExportSettings(with(defaultsForTheTestUser(), {{kQBTExportSettingIOSBundleId, QStringLiteral("com.first.app")},
                                                             {kQBTExportSettingAndroidCreateExpansionFile, 1},
                                                             {kQBTExportSettingAndroidAppLicenseKey, QStringLiteral("KEY-OF-FIRST")}}));
    m_window->setDocument(first.get());
    EXPECT_EQ(control<QLineEdit>("androidAppLicenseKeyText")->text(), QStringLiteral("KEY-OF-FIRST"));

    // Stored by an older or a newer version: some keys, and one this window does not know.
    const QString unknownKey = QStringLiteral("QBTExportSettingSomethingNewer");
    auto second = newDocument(QStringLiteral("Second"));
    // The flag is stored as the bool false, two keys the window knows are given, and one key it
    // does not know is added.
    second->setExportSettings({{kQBTExportSettingExportForIOS, false},
                               {kQBTExportSettingAndroidVersionName, QStringLiteral("3.1")},
                               {unknownKey, QStringLiteral("kept")}});
    // The fields that the second document lacks show the defaults, not the values left over from
    // the first document.
    EXPECT_EQ(runWith(*second, [&] {
                  EXPECT_EQ(control<QLineEdit>("androidAppLicenseKeyText")->text(), QString());
                  EXPECT_EQ(control<QLineEdit>("iOSBundleIdText")->text(),
                            QStringLiteral("com.exportedByUser-i12AB-34CD.{{APP_NAME}}"));
                  click("exportButton");
              }),
              1);
    // Export fills in every missing default and stores the false flag as 0. It keeps "3.1" and
    // passes the unknown key through unchanged.
    EXPECT_EQ(second->exportSettings(), with(defaultsForTheTestUser(), {{kQBTExportSettingExportForIOS, 0},
                                                                        {kQBTExportSettingAndroidVersionName, QStringLiteral("3.1")},
                                                                        {unknownKey, QStringLiteral("kept")}}));
}

TEST_F(ExportSetupWindow, StoredValuesOfTheWrongKindShowTheirDefault)
{
    struct Case {
        QString key;
        QVariant stored;
    };
    // Each stored value has the wrong kind for its key. A double is given where a string is
    // expected, the int 7 for the string version code, and a list for the bundle id. The two flags
    // are given as strings, even "1".
    const QList<Case> cases = {
        {kQBTExportSettingIOSBundleVersion, 2.0},
        {kQBTExportSettingAndroidVersionCode, 7},
        {kQBTExportSettingIOSBundleId, QVariantList{QStringLiteral("com.a")}},
        {kQBTExportSettingExportForAndroid, QStringLiteral("no")},
        {kQBTExportSettingAndroidCreateExpansionFile, QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        auto document = newDocument(QStringLiteral("Tide Tables"));
        // The valid version name stored beside the bad value must survive. Only the bad key falls
        // back to its default, and that key must be named in the log exactly once.
        document->setExportSettings({{c.key, c.stored}, {kQBTExportSettingAndroidVersionName, QStringLiteral("4.0")}});
        ZWLogCapture log;
        m_window->setDocument(document.get());
        EXPECT_EQ(m_window->_settings(),
                  with(defaultsForTheTestUser(), {{kQBTExportSettingAndroidVersionName, QStringLiteral("4.0")}}));
        EXPECT_EQ(log.count(c.key), 1);
    }
}

TEST_F(ExportSetupWindow, RunThroughTheExportCommandsInterface)
{
    // While the scope lives, installed() returns this window as the setup to run, so the calls
    // below go through the commands' interface.
    QBTExportSetupRunning::Scope installed(m_window.get());
    QBTExportSetupRunning* setup = QBTExportSetupRunning::installed();
    for (const bool showsTargets : {false, true}) {
        SCOPED_TRACE(showsTargets);
        auto document = newDocument(QStringLiteral("Tide Tables"));
        // boxShown starts at the opposite of the expected value, so a callback that never ran
        // fails the check.
        bool boxShown = !showsTargets;
        whenUp([&] {
            boxShown = control<QGroupBox>("exportTargetsBox")->isVisible();
            EXPECT_TRUE(m_window->isVisible());
            if (showsTargets)
                QTest::keyClick(keyTarget(), Qt::Key_Escape);
            else
                click("exportButton");
        });
        // When showsTargets is false, Export answers 1 and stores the defaults, and the targets
        // box must be hidden. When it is true, Escape answers 0, stores nothing and the box is
        // shown.
        EXPECT_EQ(setup->runModal(*document, showsTargets, nullptr), showsTargets ? 0 : 1);
        EXPECT_EQ(boxShown, showsTargets);
        EXPECT_EQ(document->exportSettings().isEmpty(), showsTargets);
    }
}

TEST_F(ExportSetupWindow, ClosedDocumentIsForgotten)
{
    m_window->setDocument(m_document.get());
    // This releases the last owner of the document, and the window must then report null instead
    // of keeping the destroyed document.
    m_document.reset();
    EXPECT_EQ(m_window->document(), nullptr);
    ZWLogCapture log;
    EXPECT_EQ(runWith(*newDocument(QStringLiteral("Other")), [&] {
                  // With the document cleared during the run, Apply and Export both find nothing
                  // to store into. Each of them logs the message once, and Export still ends the
                  // run with 1.
                  m_window->setDocument(nullptr);
                  click("applyButton");
                  click("exportButton");
              }),
              1);
    EXPECT_EQ(log.count(QStringLiteral("no document to store the export settings in")), 2);
    EXPECT_TRUE(m_prompter->records().isEmpty()) << "nothing was saved, so nothing says so";
}

TEST(ExportSetupWindowShared, OneWindowForTheApplication)
{
    // This uses a plain TEST because only the process-wide controller is needed. Two calls must
    // return the same object, which carries the object name "ExportSetup".
    QBTExportSetupWindowController& shared = QBTExportSetupWindowController::sharedController();
    EXPECT_EQ(&shared, &QBTExportSetupWindowController::sharedController());
    EXPECT_EQ(shared.objectName(), QStringLiteral("ExportSetup"));
}
