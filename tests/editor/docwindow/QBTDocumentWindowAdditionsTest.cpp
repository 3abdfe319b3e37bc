// The project window's commands that add guides, empty elements and imported media to the screen in
// editing, driven as a user drives them: files chosen in scripted open panels, the placement sheet's
// buttons clicked, Ctrl+Z through the main menu, and the stand-in canvas read where it shows the screen.

#include "DocWindowTestDoubles.h"
#include "EditorTestSupport.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTClipPlacementChooserWindowController.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindow.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTLayoutRule.h"
#include "QBTMainMenu.h"
#include "QBTPluginsTypes.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedClip.h"
#include "QBTMovieImporting.h"
#include "QBTScreenElements.h"
#include "QBTScreenPictureView.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTVideoClip.h"
#include "TinyMovie.h"
#include "VivuDocumentServices.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// SetUp reads this package into a new document for every test.
const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// A movie checker and converter that answers as told and keeps the conversion's handler until the test
// ends it.
struct MovieDouble : QBTMovieImporting {
    // Answered to every compatibility check whatever the formats: false makes the window convert
    // the movie, true lets it import the file as it is.
    bool compatible = false;
    QStringList convertedTo;
    CompletionHandler handler;
    bool checkForCompatibilityWithFormats(quint64, ZWError*) override { return compatible; }
    // Records the target path and keeps the completion handler instead of calling it, so the test
    // decides when the conversion ends and whether it succeeds.
    void writeFileToPath(const QString& path, quint64, CompletionHandler done) override
    {
        convertedTo.append(path);
        handler = std::move(done);
    }
};

// The sample project in a project window with the recording canvas, its screen "Tides" open, the
// application's document controller and main menu (for Ctrl+Z) and a scripted prompter.
class Additions : public DocWindowTest {
protected:
    // Only the canvas slot is given a recording pane here, so m_log receives only the canvas's
    // lines.
    void SetUp() override
    {
        DocWindowTest::SetUp();
        QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Canvas,
                                              [this](ZWError*) { return std::make_unique<RecordingCanvasPane>(m_log); });
        m_document = std::make_shared<QBTDocument>();
        ZWError error;
        // A fatal failure here stops SetUp, and the test body does not run.
        ASSERT_TRUE(m_document->readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        // The previous menu is kept for TearDown; Ctrl+Z reaches the undo command through the
        // installed menu.
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        m_documents->addDocument(m_document);
        m_controller = showWindow(*m_document);
        ASSERT_TRUE(m_controller);
        // Keyboard shortcuts only reach an active window, so activation is awaited before any test
        // runs.
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        m_screen = screenNamed(QStringLiteral("Tides"));
        ASSERT_TRUE(m_screen);
        // Goes through the same will-change and did-change bracket the controller is told about on
        // every switch of screen.
        openScreen(m_screen);
        // The temporary directory for written pictures and movies must exist before any case
        // writes into it.
        ASSERT_TRUE(m_files.isValid());
    }
    // The factory goes first so no later import picks up this test's double.
    void TearDown() override
    {
        QBTDocumentWindowController::setMovieImporterFactory(nullptr);
        QBTMainMenu::install(m_previousMenu);
        // Released before the base TearDown, which waits for every controller to expire; holding
        // m_controller there would make that wait fail.
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_document.reset();
        DocWindowTest::TearDown();
    }

    // Linear search by name: the first match wins, and the result is null when no node has the
    // name or the node is not a fragment.
    QBTFragment* screenNamed(const QString& name) const
    {
        for (const TBNNodePtr& node : m_document->appPatch()->fragments()) {
            if (node->name() == name)
                return dynamic_cast<QBTFragment*>(node.get());
        }
        return nullptr;
    }
    void openScreen(QBTFragment* screen)
    {
        // The controller is told before and after the document's screen changes, in that order, so
        // it can let go of the old screen and take up the new one.
        m_controller->fragmentInEditingWillChange();
        m_document->setFragmentInEditing(screen);
        m_controller->fragmentInEditingDidChange();
        EditorSettle();
    }
    void undoKey()
    {
        // Reactivates the window first, since a placement sheet or panel may have taken focus
        // since the last key.
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
    }
    QString file(const QString& name) const { return m_files.filePath(name); }
    QString redPNG(const QString& name) const
    {
        // 64 × 64 opaque red, so the centre pixel of a screen this fills reads as exactly red.
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        EXPECT_TRUE(red.save(file(name)));
        return file(name);
    }
    QString squareSVG(const QString& name) const
    {
        QFile svg(file(name));
        EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
        // A single filled square, which the tests expect to load as one shape.
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                  "<rect x='0' y='0' width='20' height='20' fill='#0000ff'/></svg>");
        return svg.fileName();
    }
    // The alerts the prompter showed, by message.
    QStringList alerts() const
    {
        QStringList messages;
        // Only alert records count; records of any other kind are skipped.
        for (const ZWBatchPrompter::Record& record : m_prompter->records()) {
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                messages.append(record.alert.messageText);
        }
        return messages;
    }
    // Waits for the placement sheet and clicks its button with that title.
    void choosePlacement(const QString& title)
    {
        // The chooser and its window may appear only after the command returns, for example after
        // a movie conversion, so both are polled for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_controller->clipPlacementChooser() && m_controller->clipPlacementChooser()->window()); }));
        QDialog* sheet = m_controller->clipPlacementChooser()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(sheet->isVisible()); }));
        QPushButton* chosen = nullptr;
        // Keeps the last button whose text matches exactly; if none matches, the assertion below
        // fails with the title.
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (button->text() == title)
                chosen = button;
        }
        ASSERT_TRUE(chosen) << title.toStdString();
        // Clicks the button's centre through the input helpers, as a user would.
        EditorInput::click(chosen, QPointF(chosen->rect().center()));
        EditorSettle();
    }
    // The containers of the screen that are not in `before`, in the screen's order.
    static QList<QBTClipContainerPtr> addedSince(const QBTFragment& screen, const QList<QBTClipContainerPtr>& before)
    {
        // Containers are compared as shared pointers, so one counts as old only if the very same
        // object was there before.
        QList<QBTClipContainerPtr> added;
        for (const QBTClipContainerPtr& container : screen.clipContainers()) {
            if (!before.contains(container))
                added.append(container);
        }
        return added;
    }

    PaneLog m_log;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope m_prompterScope{m_prompter};
    QTemporaryDir m_files;
    std::shared_ptr<QBTDocument> m_document;
    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    QBTFragment* m_screen = nullptr;
};

TEST_F(Additions, KeylinesAndScrollTriggersShareOneNumberingAndAnnounceTheChangeInOrder)
{
    // A screen that shows the app's master guides (the sample's screens are menus, which do not).
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    // The new screen is given its default containers so elements and guides have somewhere to go.
    pages->makeDefaultClipContainers();
    m_document->appPatch()->addNode(pages);
    m_screen = pages.get();
    openScreen(m_screen);
    ASSERT_TRUE(m_screen->supportsMasterScreenGuides());
    // Own and master guides are cleared so the count starts from a known state: one master guide
    // and two own guides, three in all.
    m_screen->setScreenGuides({});
    auto* root = dynamic_cast<QBTAppPatchRootNode*>(m_document->appPatch()->rootNode());
    ASSERT_TRUE(root);
    for (const QBTScreenGuidePtr& master : root->screenGuides())
        root->removeScreenGuide(master);
    root->addScreenGuide(QBTScreenGuide::screenGuideParallelToYAxisAtPosition(10, m_screen->defaultScreenFormat()));
    m_screen->addScreenGuide(QBTScreenGuide::screenGuideParallelToYAxisAtPosition(20, m_screen->defaultScreenFormat()));
    m_screen->addScreenGuide(QBTScreenGuide::screenGuideParallelToXAxisAtPosition(30, m_screen->defaultScreenFormat()));
    ASSERT_EQ(m_screen->screenGuidesIncludingMaster().size(), 3);

    QStringList order;
    auto& center = ZWNotificationCenter::defaultCenter();
    const ZWNotificationToken patch = center.observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_screen->tiledPatch()), [&](const ZWNotification& note) {
            if (note.userInfo().value(QStringLiteral("screenGuidesWereModified")).toBool())
                order.append(QStringLiteral("patch"));
        });
    const ZWNotificationToken graph = center.observe(kQBTDocumentAppPatchWasModifiedNotification,
                                                     ZWObjectRef(m_document->appPatch()),
                                                     [&](const ZWNotification&) { order.append(QStringLiteral("graph")); });
    const ZWNotificationToken edited = center.observe(kZWDocumentEditedStateDidChangeNotification, ZWObjectRef(m_document),
                                                      [&](const ZWNotification&) { order.append(QStringLiteral("edited")); });
    const ZWNotificationToken focus = center.observe(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_document),
                                                     [&](const ZWNotification&) { order.append(QStringLiteral("focus")); });
    // The guide the command added.
    const auto added = [this](const QList<QBTScreenGuidePtr>& before) -> QBTScreenGuidePtr {
        for (const QBTScreenGuidePtr& guide : m_screen->screenGuides()) {
            if (!before.contains(guide))
                return guide;
        }
        return nullptr;
    };
    // The log is cleared so the check below sees only what this command asked of the canvas.
    m_log.clear();
    const QList<QBTScreenGuidePtr> own = m_screen->screenGuides();
    // Three guides exist, master and own together, so the new keyline is numbered 4 in their
    // shared count.
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("addScreenGuide:"), nullptr));
    const QBTScreenGuidePtr keyline = added(own);
    ASSERT_TRUE(keyline);
    EXPECT_EQ(keyline->name(), QStringLiteral("Keyline 4"));
    EXPECT_FALSE(std::dynamic_pointer_cast<QBTScrollTriggerGuide>(keyline));
    // The four notes must arrive in exactly this order, patch first and focus last.
    EXPECT_EQ(order, QStringList({"patch", "graph", "edited", "focus"}));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Canvas setScreenGuidesVisible 1")));

    order.clear();
    // Four guides exist now, so the scroll trigger takes number 5 in the same count.
    m_controller->addScrollTrigger(nullptr);
    const QBTScreenGuidePtr trigger = added(own + QList<QBTScreenGuidePtr>{keyline});
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->name(), QStringLiteral("Scroll trigger 5"));
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTScrollTriggerGuide>(trigger));
    EXPECT_EQ(order, QStringList({"graph", "focus"}));

    // Each Ctrl+Z takes back one addition, newest first; after both the document reports no
    // unsaved edits.
    undoKey();
    EXPECT_FALSE(m_screen->screenGuides().contains(trigger)) << "Ctrl+Z removes the last guide";
    EXPECT_TRUE(m_screen->screenGuides().contains(keyline));
    undoKey();
    EXPECT_FALSE(m_screen->screenGuides().contains(keyline));
    EXPECT_FALSE(m_document->isDocumentEdited());
}

TEST_F(Additions, WithTheCanvasCollapsedOnlyTheScrollTriggerIsAdded)
{
    m_controller->paneLayout()->setCanvasAndTimelineCollapsed(true);
    // The own guides are counted beforehand to tell whether a command added one.
    const qsizetype guides = m_screen->screenGuides().size();
    m_controller->addScreenGuide(nullptr);
    // The collapsed canvas turns the keyline command into an alert and leaves the guides
    // unchanged.
    EXPECT_EQ(alerts(), QStringList({"Nothing in editing"}));
    EXPECT_EQ(m_screen->screenGuides().size(), guides);
    m_controller->addScrollTrigger(nullptr);
    EXPECT_EQ(m_screen->screenGuides().size(), guides + 1);
    EXPECT_EQ(alerts().size(), 1);
    // The imports need the canvas too.
    m_controller->importImage(nullptr);
    EXPECT_EQ(alerts().size(), 2);
}

TEST_F(Additions, EmptyElementsTakeTheirFixedNamesClassesAndRulesAndSpanAMultiPageScreen)
{
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    m_document->appPatch()->addNode(pages);
    openScreen(pages.get());
    const QList<QBTClipContainerPtr> before = pages->clipContainers();
    m_controller->addGraphic(nullptr);
    const QList<QBTClipContainerPtr> graphic = addedSince(*pages, before);
    ASSERT_EQ(graphic.size(), 1);
    EXPECT_EQ(graphic[0]->name(), QStringLiteral("graphic"));
    ASSERT_TRUE(std::dynamic_pointer_cast<QBTGraphicClip>(QBTElementOfClipContainer(graphic[0])));
    // Stretching the graphic to 3 clip points makes the whole screen last 3, which the text blocks
    // added next take on.
    QBTElementOfClipContainer(graphic[0])->setDurationInClipPoints(3);
    ASSERT_EQ(pages->durationInClipPoints(), 3);

    m_controller->addTextBlock(nullptr);
    // Each call adds one container; the second search also excludes the first text block, so texts
    // gathers both in the order they were added.
    QList<QBTClipContainerPtr> texts = addedSince(*pages, before + graphic);
    m_controller->addTextBlock(nullptr);
    texts += addedSince(*pages, before + graphic + texts);
    ASSERT_EQ(texts.size(), 2);
    for (const QBTClipContainerPtr& container : texts) {
        EXPECT_EQ(container->name(), QStringLiteral("text block")) << "the names are fixed, not made unique";
        const auto text = std::dynamic_pointer_cast<QBTExpandingTextClip>(QBTElementOfClipContainer(container));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->durationInClipPoints(), 3) << "the text block spans the three pages";
        const QList<QBTLayoutRulePtr> rules = text->layoutRules();
        // Left, right and top rules, in that order; the top is held by the layout flow against a
        // bottom edge.
        ASSERT_EQ(rules.size(), 3);
        EXPECT_EQ(rules[0]->affectedEdge(), quint64(QBTLayoutEdgeLeft));
        EXPECT_EQ(rules[1]->affectedEdge(), quint64(QBTLayoutEdgeRight));
        EXPECT_EQ(rules[2]->affectedEdge(), quint64(QBTLayoutEdgeTop));
        EXPECT_EQ(rules[2]->constrainer(), quint64(QBTLayoutConstrainerLayoutFlow));
        EXPECT_EQ(rules[2]->constrainingEdge(), quint64(QBTLayoutEdgeBottom));
    }

    // The empty plug-in element: "scripted", pinned to the left and top edges, one undo step.
    QBTPluginsRegisterTypes();
    // The plug-in element's class needs the plug-in types registered above before this command can
    // make it.
    m_controller->addScriptedClipToFragment(nullptr);
    const QList<QBTClipContainerPtr> scripted = addedSince(*pages, before + graphic + texts);
    ASSERT_EQ(scripted.size(), 1);
    EXPECT_EQ(scripted[0]->name(), QStringLiteral("scripted"));
    const auto plugin = std::dynamic_pointer_cast<QBTScriptedClip>(QBTElementOfClipContainer(scripted[0]));
    ASSERT_TRUE(plugin);
    QList<quint64> pinned;
    for (const QBTLayoutRulePtr& rule : plugin->layoutRules())
        pinned.append(rule->affectedEdge());
    EXPECT_EQ(pinned, (QList<quint64>{QBTLayoutEdgeLeft, QBTLayoutEdgeTop}));
    // One Ctrl+Z removes the scripted element entirely, so the command made a single undo step.
    undoKey();
    EXPECT_FALSE(pages->clipContainers().contains(scripted[0]));

    // The next Ctrl+Z removes only the second text block, not both.
    undoKey();
    EXPECT_FALSE(pages->clipContainers().contains(texts[1])) << "undo takes the last element away";
    EXPECT_TRUE(pages->clipContainers().contains(texts[0]));
}

// --- placement

TEST_F(Additions, ThePlacementSheetPinsTheElementAsChosen)
{
    // One row per placement button and what that button should leave on the element.
    struct Case {
        const char* what;
        QString button;
        QList<quint64> edges;
        QSizeF size; // empty: not changed
        bool boxing;
    };
    // Fill Screen pins four edges and starts no boxing; Draw Frame pins two edges, sets a 0.1 ×
    // 0.1 size and starts a boxing session on the canvas.
    const QList<Case> cases = {
        {"fill the screen", QStringLiteral("Fill Screen"), {1, 2, 3, 4}, QSizeF(), false},
        {"draw the frame", QStringLiteral("Draw Frame"), {1, 3}, QSizeF(0.1, 0.1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
        // Each case writes its own picture named after the case, so the element's name can be
        // checked against the case text.
        m_prompter->answerPath(redPNG(QString::fromLatin1(c.what) + QStringLiteral(".png")));
        m_log.clear();
        m_controller->importImage(nullptr);
        // The import only leaves a pending element; nothing joins the screen until a placement is
        // chosen.
        ASSERT_TRUE(m_controller->pendingNewTrack());
        EXPECT_TRUE(addedSince(*m_screen, before).isEmpty()) << "the element waits for its placement";
        choosePlacement(c.button);
        const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
        ASSERT_EQ(added.size(), 1);
        const auto image = std::dynamic_pointer_cast<QBTImageClip>(QBTElementOfClipContainer(added[0]));
        ASSERT_TRUE(image);
        EXPECT_EQ(added[0]->name(), QString::fromLatin1(c.what));
        QList<quint64> edges;
        // Every rule ties an edge to the same edge of the screen.
        for (const QBTLayoutRulePtr& rule : image->layoutRules()) {
            edges.append(rule->affectedEdge());
            EXPECT_EQ(rule->constrainer(), quint64(QBTLayoutConstrainerScreen));
            EXPECT_EQ(rule->constrainingEdge(), rule->affectedEdge());
        }
        EXPECT_EQ(edges, c.edges);
        if (!c.size.isEmpty()) {
            EXPECT_EQ(image->contentSizeInPoints(), c.size);
        }
        // The boxing session is logged under the element's name, so a session started for another
        // element would not match.
        EXPECT_EQ(m_log.contains(QStringLiteral("Canvas startLayoutBoxingSession ") + added[0]->name()), c.boxing);
        EXPECT_FALSE(m_controller->pendingNewTrack());
        // After a choice, both the pending element and the chooser are cleared.
        EXPECT_EQ(m_controller->clipPlacementChooser(), nullptr);
    }
}

TEST_F(Additions, CancellingThePlacementAddsNothingAndLoadsNothing)
{
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(redPNG(QStringLiteral("red.png")));
    m_controller->importImage(nullptr);
    const QBTClipContainerPtr pending = m_controller->pendingNewTrack();
    ASSERT_TRUE(pending);
    int loads = 0;
    // The pending element's loader is swapped for a counter, so the test can see whether the
    // picture would have been loaded.
    m_controller->setPendingNewTrack(pending, [&loads] { ++loads; });
    choosePlacement(QStringLiteral("Cancel"));
    EXPECT_EQ(m_screen->clipContainers(), before);
    EXPECT_EQ(loads, 0) << "the picture was never loaded";
    EXPECT_FALSE(m_controller->pendingNewTrack());
    EXPECT_FALSE(m_document->isDocumentEdited());
    // An answer that finds nothing pending does nothing.
    m_controller->clipPlacementChooserEndedWithSelection(2);
    EXPECT_EQ(m_screen->clipContainers(), before);
}

TEST_F(Additions, ARedPictureFillingTheScreenShowsOnTheCanvasUntilUndone)
{
    auto* canvas = dynamic_cast<QBTCanvasStandIn*>(m_controller->canvasPane());
    ASSERT_TRUE(canvas);
    QBTScreenPictureView* view = canvas->pictureView();
    // Renders the canvas, waits for the pictures and reads the pixel at the middle of the picture
    // view.
    const auto centre = [&] {
        canvas->renderNow();
        waitForPictures();
        const QImage shown = EditorGrab(view);
        return EditorGrabPixel(shown, QPoint(shown.width() / 2, shown.height() / 2));
    };
    // The screen's own background must not already be red, or the check after the import would
    // prove nothing.
    const uint32_t background = centre();
    ASSERT_NE(background, 0xffff0000u);

    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(redPNG(QStringLiteral("red.png")));
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("importImage:"), nullptr));
    choosePlacement(QStringLiteral("Fill Screen"));
    const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->name(), QStringLiteral("red"));
    EXPECT_TRUE(m_document->isDocumentEdited());
    // Fill Screen covers the whole screen, so its middle shows the red picture.
    EXPECT_EQ(centre(), 0xffff0000u) << "the canvas shows the picture at the screen's centre";

    undoKey();
    EXPECT_FALSE(m_screen->clipContainers().contains(added[0]));
    // After undo the same pixel returns to the background read before the import.
    EXPECT_EQ(centre(), background) << "the screen's background shows again";
}

// --- names

TEST_F(Additions, ImportedElementsAreNamedAfterTheirFiles)
{
    const QString longName = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI"); // 45 characters
    ASSERT_EQ(longName.size(), 45);
    struct Case {
        const char* what;
        void (QBTDocumentWindowController::*command)(QObject*);
        QString path;
        QString name;
    };
    // The 45-character name is shortened by importImageOrGraphics to its first 33 characters, two
    // underscores and its last 6, 41 in all; importImage keeps it whole. A file named only ".svg"
    // has an empty base name, so its element falls back to "Vector image".
    const QList<Case> cases = {
        {"image or graphics shortens", &QBTDocumentWindowController::importImageOrGraphics, redPNG(longName + ".png"),
         longName.left(33) + QStringLiteral("__") + longName.right(6)},
        {"picture keeps the name", &QBTDocumentWindowController::importImage, redPNG(longName + ".png"), longName},
        {"no name before .svg", &QBTDocumentWindowController::importVectorGraphics, squareSVG(QStringLiteral(".svg")),
         QStringLiteral("Vector image")},
        {"svg through image or graphics", &QBTDocumentWindowController::importImageOrGraphics,
         squareSVG(QStringLiteral("logo.svg")), QStringLiteral("logo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case answers the open panel, then runs its command through a member pointer on the
        // same controller.
        m_prompter->answerPath(c.path);
        (m_controller.get()->*c.command)(nullptr);
        ASSERT_TRUE(m_controller->pendingNewTrack());
        EXPECT_EQ(m_controller->pendingNewTrack()->name(), c.name);
        // SVG files become graphic elements whichever import command brought them in.
        if (c.path.endsWith(QStringLiteral("svg"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(std::dynamic_pointer_cast<QBTGraphicClip>(QBTElementOfClipContainer(m_controller->pendingNewTrack())));
        }
    }
    EXPECT_EQ(QBTElementOfClipContainer(m_controller->pendingNewTrack())->name().isEmpty(), false);
    // The last one placed: its shapes are loaded into a new shape layer.
    const QBTClipContainerPtr logo = m_controller->pendingNewTrack();
    choosePlacement(QStringLiteral("Fill Screen"));
    const auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(QBTElementOfClipContainer(logo));
    ASSERT_TRUE(graphic && graphic->baseShapeLayer());
    EXPECT_EQ(graphic->baseShapeLayer()->shapesNode()->shapes().size(), 1);
}

TEST_F(Additions, AnSVGThatCannotBeReadShowsTheAlertAndCreatesNothing)
{
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    // A fixture file the SVG reader cannot read; the alert's informative text starts with a fixed
    // lead-in followed by the reader's error.
    m_prompter->answerPath(PlinthFixturePath(QStringLiteral("hostile/svg/entity-bomb.svg")));
    m_controller->importVectorGraphics(nullptr);
    ASSERT_EQ(alerts(), QStringList({"The file could not be imported."}));
    EXPECT_TRUE(m_prompter->records().last().alert.informativeText.startsWith(
        QStringLiteral("It may be in an unsupported format. The error was:\n\n")));
    // A failed read leaves no pending element and no new container.
    EXPECT_FALSE(m_controller->pendingNewTrack());
    EXPECT_EQ(m_screen->clipContainers(), before);
}

TEST_F(Additions, AnSVGBecomesTheIconOfANewButton)
{
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(squareSVG(QStringLiteral("star.svg")));
    // Importing as a button skips the placement sheet and adds the button at once.
    m_controller->importGraphicsAsButton(nullptr);
    const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
    ASSERT_EQ(added.size(), 1);
    const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(added[0]));
    ASSERT_TRUE(button);
    EXPECT_EQ(added[0]->name(), QStringLiteral("star"));
    // The button takes a fixed 54 × 30 size, and its top rule sits 8 points from its constrainer.
    EXPECT_EQ(button->contentSizeInPoints(), QSizeF(54, 30));
    const QBTLayoutRulePtr top = button->priorityRuleForEdge(QBTLayoutEdgeTop);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->pointOffsetFromConstrainer(), 8.0);
    ASSERT_TRUE(button->innerIconShapeLayer());
    EXPECT_EQ(button->innerIconShapeLayer()->shapesNode()->shapes().size(), 1) << "the shapes are the icon";
    // The alert tells the user where the button went, since no placement was asked for.
    EXPECT_EQ(alerts(), QStringList({"The new button was placed in the top-left corner of the canvas."}));
    EXPECT_FALSE(m_controller->pendingNewTrack()) << "no placement sheet";
    // One Ctrl+Z removes the button, so its import was a single undo step.
    undoKey();
    EXPECT_FALSE(m_screen->clipContainers().contains(added[0]));
}

// --- movies

TEST(MovieProxy, TheProxyOfAMovieIsNamedAfterItsPath)
{
    const QString source = QStringLiteral("/movies/holiday.mov");
    // The proxy path depends only on the source path: asking twice for the same path gives the
    // same proxy.
    const QString proxy = QBTDocumentWindowController::proxyPathForVideoAtPath(source);
    EXPECT_EQ(proxy, QBTDocumentWindowController::proxyPathForVideoAtPath(source));
    // The proxy is built as the base name, an underscore, the hex SHA-1 of the UTF-8 source path
    // and .mp4, under Converted Videos in the documents path: "/movies/holiday.mov" becomes
    // "holiday_" plus 40 hex digits plus ".mp4".
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(proxy, QBTDocumentWindowController::_tavrinDocumentsPath() + QStringLiteral("/Converted Videos/holiday_") +
                         digest + QStringLiteral(".mp4"));
    // The same file name in another folder hashes differently, so the two proxies never share a
    // path.
    EXPECT_NE(proxy, QBTDocumentWindowController::proxyPathForVideoAtPath(QStringLiteral("/other/holiday.mov")));
}

TEST_F(Additions, AMovieIsConvertedUnderTheProgressSheetAndAFailureIsReported)
{
    std::shared_ptr<MovieDouble> movie;
    // Each import asks the factory for a new double, so movie always points at the latest one.
    QBTDocumentWindowController::setMovieImporterFactory([&movie](const QString&) {
        movie = std::make_shared<MovieDouble>();
        return movie;
    });
    struct Case {
        const char* what;
        qint64 bytes;
        QString label;
    };
    // One size just under 21 MiB and one exactly at it: 20.9 × 1048576 truncates to 21915238 bytes
    // and gets the short label, while 22020096 bytes gets the longer one.
    const QList<Case> cases = {
        {"20.9 MiB", qint64(20.9 * 1048576), QStringLiteral("Importing...")},
        {"21 MiB", qint64(21) * 1048576, QStringLiteral("Importing... (This may take a while.)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile sparse(file(QStringLiteral("clip.mov")));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Resizing gives the file the wanted length without writing its contents; the double never
        // reads them.
        ASSERT_TRUE(sparse.resize(c.bytes));
        sparse.close();
        // Cleared so each case sees only its own alert.
        m_prompter->clearRecords();
        m_prompter->answerPath(sparse.fileName());
        m_controller->importMovie(nullptr);
        ASSERT_TRUE(movie && movie->handler);
        EXPECT_EQ(movie->convertedTo, QStringList({QBTDocumentWindowController::proxyPathForVideoAtPath(sparse.fileName())}));
        EXPECT_TRUE(m_controller->isShowingProgressSheet());
        EXPECT_EQ(m_controller->progressSheetLabel(), c.label);
        // Ends the conversion with a failure; the error's description becomes the alert's
        // informative text.
        movie->handler(false, ZWError(kQBTErrorDomain, 6802, QStringLiteral("the encoder gave up")));
        // The sheet is polled for, since it closes some time after the handler runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!m_controller->isShowingProgressSheet()); }));
        EXPECT_EQ(alerts(), QStringList({"The movie could not be converted."}));
        EXPECT_EQ(m_prompter->records().last().alert.informativeText, QStringLiteral("the encoder gave up"));
        EXPECT_FALSE(m_controller->pendingNewTrack()) << "nothing is imported";
    }

    // A conversion that succeeds imports the proxy, keeping the user's file as the original.
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(file(QStringLiteral("clip.mov")));
    m_controller->importMovie(nullptr);
    ASSERT_TRUE(movie && movie->handler);
    // Success with no error; the pending element appears only after this, so the test waits for
    // it.
    movie->handler(true, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_controller->pendingNewTrack()); }));
    choosePlacement(QStringLiteral("Fill Screen"));
    const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->name(), QStringLiteral("clip"));
    const auto video = std::dynamic_pointer_cast<QBTVideoClip>(QBTElementOfClipContainer(added[0]));
    ASSERT_TRUE(video);
    // The placed video keeps the user's file as its original, while the element itself holds the
    // proxy.
    EXPECT_EQ(video->originalPath(), file(QStringLiteral("clip.mov")));

    // A compatible movie is imported as it is.
    movie.reset();
    // A compatible movie skips conversion: the element is pending at once and its original path
    // stays empty.
    QBTDocumentWindowController::setMovieImporterFactory([](const QString&) {
        auto compatible = std::make_shared<MovieDouble>();
        compatible->compatible = true;
        return compatible;
    });
    m_prompter->answerPath(file(QStringLiteral("clip.mov")));
    m_controller->importMovie(nullptr);
    ASSERT_TRUE(m_controller->pendingNewTrack());
    EXPECT_EQ(std::dynamic_pointer_cast<QBTVideoClip>(QBTElementOfClipContainer(m_controller->pendingNewTrack()))->originalPath(),
              QString());
}

// The real checker and converter: a tiny MPEG-4 part 2 movie breaks the rules, is converted into its
// proxy, and the element placed holds the proxy with the user's movie as its original.
TEST_F(Additions, AMovieThatBreaksThePublishingRulesIsImportedThroughItsProxy)
{
    const QString source = file(QStringLiteral("tiny.mp4"));
    QString why;
    // Writes the test movie into the temporary folder; any failure reason is put in why.
    ASSERT_TRUE(writeTinyMPEG4PartTwoMovie(source, 64, 48, 5, &why)) << why.toStdString();
    const QString proxy = QBTDocumentWindowController::proxyPathForVideoAtPath(source);
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(source);
    m_controller->importMovie(nullptr);
    EXPECT_EQ(m_controller->progressSheetLabel(), QStringLiteral("Importing..."));
    // The real conversion can be slow, so up to 60 s is allowed before the pending element must
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_controller->pendingNewTrack()); }, 60000));
    EXPECT_FALSE(m_controller->isShowingProgressSheet());
    choosePlacement(QStringLiteral("Fill Screen"));
    const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
    ASSERT_EQ(added.size(), 1);
    const QBTClipContainerPtr placed = added[0];
    ASSERT_TRUE(placed);
    EXPECT_TRUE(QFileInfo(proxy).isFile()) << "the proxy is written";
    const auto video = std::dynamic_pointer_cast<QBTVideoClip>(QBTElementOfClipContainer(placed));
    ASSERT_TRUE(video);
    EXPECT_EQ(placed->name(), QStringLiteral("tiny"));
    EXPECT_EQ(video->originalPath(), source);
    EXPECT_TRUE(alerts().isEmpty());
    // Removes the proxy's folder so the written proxy does not outlive the test.
    QDir(QFileInfo(proxy).absolutePath()).removeRecursively();
}

// --- one placement at a time

TEST_F(Additions, TwoImportsInQuickSuccessionShowOneSheetAndPlaceTheSecond)
{
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(redPNG(QStringLiteral("first.png")));
    m_controller->importImage(nullptr);
    m_prompter->answerPath(redPNG(QStringLiteral("second.png")));
    // The second import arrives while the first is still pending; the one sheet shown places the
    // second element.
    m_controller->importImage(nullptr);
    choosePlacement(QStringLiteral("Fill Screen"));
    const QList<QBTClipContainerPtr> added = addedSince(*m_screen, before);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->name(), QStringLiteral("second"));
    // No second sheet follows.
    ZWRunLoop::runFor(0.8);
    EXPECT_EQ(m_controller->clipPlacementChooser(), nullptr);
}

TEST_F(Additions, APendingElementJoinsTheScreenItWasImportedInto)
{
    // The first fragment other than the screen in editing.
    QBTFragment* other = nullptr;
    for (const TBNNodePtr& node : m_document->appPatch()->fragments()) {
        if (node.get() != m_screen && !other)
            other = dynamic_cast<QBTFragment*>(node.get());
    }
    ASSERT_TRUE(other);
    const QList<QBTClipContainerPtr> before = m_screen->clipContainers();
    m_prompter->answerPath(redPNG(QStringLiteral("here.png")));
    m_controller->importImage(nullptr);
    const QBTClipContainerPtr pending = m_controller->pendingNewTrack();
    ASSERT_TRUE(pending);
    // Switching screens before placing: the element still joins the screen it was imported into.
    openScreen(other);
    choosePlacement(QStringLiteral("Fill Screen"));
    EXPECT_TRUE(m_screen->clipContainers().contains(pending));
    EXPECT_FALSE(other->clipContainers().contains(pending));

    // A screen that left the project takes nothing.
    const std::shared_ptr<QBTFragment> gone = other->sharedAs<QBTFragment>();
    const QList<QBTClipContainerPtr> onGone = gone->clipContainers();
    m_prompter->answerPath(redPNG(QStringLiteral("lost.png")));
    // This import happens while the other screen is in editing, so its pending element belongs to
    // that screen.
    m_controller->importImage(nullptr);
    openScreen(m_screen);
    // The screen owning the pending element is deleted before placement, so the element is added
    // nowhere.
    m_document->appPatch()->deleteNode(gone);
    choosePlacement(QStringLiteral("Fill Screen"));
    EXPECT_EQ(gone->clipContainers(), onGone);
    // The screen in editing gains only the element from the first import, not the one from the
    // deleted screen.
    EXPECT_EQ(addedSince(*m_screen, before), QList<QBTClipContainerPtr>({pending}));
}

} // namespace
