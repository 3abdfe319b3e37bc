// The project window's toolbar and view commands as a user meets them: the toolbar's items in their
// order with their pictures, labels and commands, each clicked with the mouse; the project map's two
// collapse buttons; and the device previews switched from the View menu.

#include "DocWindowTestDoubles.h"
#include "EditorTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDevicePreviewViewControllerDelegate.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindow.h"
#include "QBTExportSetupRunning.h"
#include "QBTExternalApplications.h"
#include "QBTMainMenu.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTTemplatePickerViewController.h"
#include "ZWBatchPrompter.h"
#include "ZWUserDefaults.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cstdlib>

namespace toolbarviews_test {

// The sample package's path is assembled at compile time from PLINTH_RESOURCE_DIR; SetUp reads it
// with the "plinth" type.
const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// The export settings window's stand-in: notes each showing and cancels it.
struct ExportSetupDouble : QBTExportSetupRunning {
    // One Run records the arguments of one showing, so runs.size() counts the showings and each
    // entry tells which document, target setting and parent it had.
    struct Run {
        QBTDocument* document;
        bool showsTargets;
        QWidget* parent;
    };
    QList<Run> runs;
    int runModal(QBTDocument& document, bool showsTargets, QWidget* parent) override
    {
        runs.append({&document, showsTargets, parent});
        // Every showing returns 0 without showing any window.
        return 0;
    }
};

// A canvas that counts the renders asked of it.
class RenderCountingCanvas : public RecordingCanvasPane {
public:
    // The counter is held by reference, so every canvas the window creates adds to the fixture's
    // m_canvasRenders, which outlives the controller that owns the canvas.
    RenderCountingCanvas(PaneLog& log, int& renders) : RecordingCanvasPane(log), m_renders(renders) {}
    void enqueueRender() override
    {
        // The count goes up before the request is forwarded, so the base pane still records each
        // render as it would without counting.
        ++m_renders;
        RecordingCanvasPane::enqueueRender();
    }

private:
    int& m_renders;
};

// The sample project in a shown project window with recording panes, the application's document
// controller and main menu (for the View menu and Ctrl+Z), no installed block plug-ins.
class ToolbarAndViews : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        registerRecordingPanes(m_log);
        // The factory is registered after the recording panes, and every canvas it makes shares
        // the fixture's render counter.
        QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Canvas, [this](ZWError*) {
            return std::make_unique<RenderCountingCanvas>(m_log, m_canvasRenders);
        });
        // The plug-in source returns an empty BlockPlugins, so the window offers no installed
        // block plug-ins.
        QBTDocumentWindowController::setBlockPluginSource([] { return QBTDocumentWindowController::BlockPlugins(); });
        m_defaults = ZWUserDefaults::standardUserDefaults();
        m_document = std::make_shared<QBTDocument>();
        ZWError error;
        ASSERT_TRUE(m_document->readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        // install returns the menu installed before, which TearDown puts back.
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        m_documents->addDocument(m_document);
    }
    void TearDown() override
    {
        // Both hooks are cleared so a later test starts without them; the controller is then
        // released before the menu, the document controller and the document it uses.
        QBTDocumentWindowController::setBlockPluginSource(nullptr);
        QBTDocumentWindowController::setAndroidZaviraIconLookup(nullptr);
        QBTMainMenu::install(m_previousMenu);
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_document.reset();
        DocWindowTest::TearDown();
    }
    void open()
    {
        // Each test that needs the window calls this first; the window is activated so keyboard
        // shortcuts and menus reach it.
        m_controller = showWindow(*m_document);
        ASSERT_TRUE(m_controller);
        activate();
    }
    void activate()
    {
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
    }
    // Opens a new screen of pages (which shows the app's keylines) on the canvas.
    QBTFragment* openPagesScreen()
    {
        // The screen is added to the app patch first, then made the fragment in editing between
        // the controller's will-change and did-change calls, which bracket the switch.
        auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        pages->makeDefaultClipContainers();
        m_document->appPatch()->addNode(pages);
        m_controller->fragmentInEditingWillChange();
        m_document->setFragmentInEditing(pages.get());
        m_controller->fragmentInEditingDidChange();
        EditorSettle();
        return pages.get();
    }
    QToolBar* toolbar() const { return m_controller->toolbar(); }
    QAction* item(const QString& identifier) const
    {
        // A linear search by objectName; the result is nullptr when no toolbar action has that
        // identifier.
        for (QAction* action : toolbar()->actions()) {
            if (action->objectName() == identifier)
                return action;
        }
        return nullptr;
    }
    // Clicks the toolbar's button of the item.
    void clickItem(const QString& identifier)
    {
        QAction* action = item(identifier);
        ASSERT_TRUE(action) << identifier.toStdString();
        // The click goes to the button shown for the action, so it is asserted to exist and to be
        // visible before the click.
        QWidget* button = toolbar()->widgetForAction(action);
        ASSERT_TRUE(button && button->isVisible()) << identifier.toStdString();
        EditorInput::click(button, QPointF(button->rect().center()));
        EditorSettle();
    }
    // In this splitter, widget 0 is the project map and widget 1 is the canvas side.
    QSplitter* top() const { return m_controller->window()->projectAndCanvasTopSplitter(); }
    int mapWidth() const { return top()->widget(0)->width(); }
    void setMapWidth(int width) const
    {
        // The second size is whatever the handle leaves: in a 1000-point splitter with a 1-point
        // handle, a width of 300 gives {300, 699}. processEvents lets the new geometry apply
        // before it is read.
        top()->setSizes({width, top()->width() - top()->handleWidth() - width});
        QCoreApplication::processEvents();
    }
    void clickButton(QAbstractButton* button)
    {
        ASSERT_TRUE(button && button->isVisible());
        EditorInput::click(button, QPointF(button->rect().center()));
        EditorSettle();
    }

    PaneLog m_log;
    int m_canvasRenders = 0;
    std::shared_ptr<ZWUserDefaults> m_defaults;
    std::shared_ptr<QBTDocument> m_document;
    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
};

TEST_F(ToolbarAndViews, TheToolbarShowsItsItemsInOrderWithTheirViewsPicturesAndLabels)
{
    open();
    QStringList identifiers;
    for (const QAction* action : toolbar()->actions())
        identifiers.append(action->objectName());
    EXPECT_EQ(identifiers, QStringList({"QBTAddVisualBlock", "QBTAddDataBlock", "QBTAddSatelliteApp", "VivuImportImageOrGraphic",
                                        "VivuImportMovie", "QBTImportAsButton", "VivuAddScreenGuide",
                                        kQBTToolbarFlexibleSpaceItemIdentifier, kQBTToolbarSpaceItemIdentifier, "VivuPreview",
                                        "QBTOpenInXcode", "QBTOpenInAndroidZavira", "QBTOpenInTizenIDE", "QBTPublish",
                                        "QBTExport"}));
    // The default item identifiers equal what the window shows, and the allowed set contains only
    // the five standard items.
    EXPECT_EQ(QBTDocumentWindowController::toolbarDefaultItemIdentifiers(), identifiers);
    EXPECT_EQ(QBTDocumentWindowController::toolbarAllowedItemIdentifiers(),
              QStringList({kQBTToolbarShowColorsItemIdentifier, kQBTToolbarCustomizeToolbarItemIdentifier,
                           kQBTToolbarFlexibleSpaceItemIdentifier, kQBTToolbarSpaceItemIdentifier,
                           kQBTToolbarSeparatorItemIdentifier}));

    // The block items: a view holding one small button.
    struct ButtonCase {
        const char* identifier;
        const char* button;
        QRect frame;
        const char* title;
    };
    // Worked example: the Visual Block button starts at x 45, just past the 43-point "Create:"
    // label; its frame's right edge is 45 + 88 − 1 = 132, so its view must be 133 wide.
    for (const ButtonCase& c : {ButtonCase{"QBTAddVisualBlock", "QBTAddVisualBlockButton", QRect(45, 0, 88, 22), "Visual Block..."},
                                ButtonCase{"QBTAddDataBlock", "QBTAddDataBlock", QRect(0, 0, 84, 22), "Data Block..."},
                                ButtonCase{"QBTAddSatelliteApp", "QBTAddSatelliteApp", QRect(0, 0, 90, 22), "Satellite App..."}}) {
        SCOPED_TRACE(c.identifier);
        auto* action = qobject_cast<QWidgetAction*>(item(QString::fromLatin1(c.identifier)));
        ASSERT_TRUE(action);
        QWidget* view = toolbar()->widgetForAction(action);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->size(), QSize(c.frame.right() + 1, 22));
        auto* button = view->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->geometry(), c.frame);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(button->font().pointSizeF(), 11);
        // On these widget items the action carries no text and no icon; the button shows the title
        // instead.
        EXPECT_TRUE(action->text().isEmpty() && action->icon().isNull());
    }
    auto* label = toolbar()->widgetForAction(item(QStringLiteral("QBTAddVisualBlock")))->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Create:"));
    EXPECT_EQ(label->geometry(), QRect(0, 0, 43, 18));
    EXPECT_EQ(label->font().pointSizeF(), 11);

    // The picture items: our own pictures come from the resources' files, as read here.
    struct PictureCase {
        const char* identifier;
        const char* label;
        const char* selector;
        const char* file; // empty: an outside application's icon
    };
    const PictureCase pictures[] = {
        {"VivuImportImageOrGraphic", "Import Image / Graphic", "importImageOrGraphics:", "tb_import_vector"},
        {"VivuImportMovie", "Import Movie", "importMovie:", "tb_import_movie2"},
        {"QBTImportAsButton", "Import Button", "importGraphicsAsButton:", "tb_import_as_button"},
        {"VivuAddScreenGuide", "Add Keyline", "addScreenGuide:", "tb_keyline"},
        {"VivuPreview", "Open in iOS Simulator", "runInSimulator:", ""},
        {"QBTOpenInXcode", "Open in Xcode", "openInXcode:", ""},
        {"QBTOpenInAndroidZavira", "Android Zavira", "openInAndroidZavira:", ""},
        {"QBTExport", "Export", "exportProject:", "tb_publish"},
    };
    for (const PictureCase& c : pictures) {
        SCOPED_TRACE(c.identifier);
        QAction* action = item(QString::fromLatin1(c.identifier));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(action->property("selector").toString(), QString::fromLatin1(c.selector));
        auto* button = qobject_cast<QToolButton*>(toolbar()->widgetForAction(action));
        ASSERT_TRUE(button);
        EXPECT_GE(button->width(), 32);
        EXPECT_GE(button->height(), 32);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Entries with an empty file name skip the pixel comparison, since their pictures belong
        // to outside applications.
        if (*c.file) {
            const QImage file(QStringLiteral(PLINTH_RESOURCE_DIR "/images/%1.png").arg(QString::fromLatin1(c.file)));
            ASSERT_FALSE(file.isNull());
            ASSERT_GE(file.width(), 32);
            const QImage expected = file.convertToFormat(QImage::Format_ARGB32);
            // The icon is rendered at the file's own size, so the two images can be compared pixel
            // for pixel.
            const QImage shown = action->icon().pixmap(file.size()).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(shown.size(), expected.size());
            int differing = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const QColor a = shown.pixelColor(x, y);
                    const QColor b = expected.pixelColor(x, y);
                    // Nearly transparent pixels lose their colour in premultiplied storage.
                    const bool same = std::abs(a.alpha() - b.alpha()) <= 2 &&
                                      (b.alpha() < 16 || (std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
                                                          std::abs(a.blue() - b.blue()) <= 8));
                    // Worked example: when the expected alpha is 10, only the alpha tolerance of 2
                    // applies; when it is 200, each colour channel may also differ by at most 8.
                    differing += same ? 0 : 1;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
    // The Tizen IDE's and publishing's places are empty and send nothing.
    for (const char* identifier : {"QBTOpenInTizenIDE", "QBTPublish"}) {
        SCOPED_TRACE(identifier);
        QAction* action = item(QString::fromLatin1(identifier));
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->text().isEmpty());
        EXPECT_TRUE(action->icon().isNull());
        EXPECT_FALSE(action->property("selector").isValid());
        // Each of these two actions has no text, no icon and no selector, and is disabled.
        EXPECT_FALSE(action->isEnabled());
    }
    // The flexible space takes the room left, the space does not.
    const QWidget* flexible = toolbar()->widgetForAction(item(kQBTToolbarFlexibleSpaceItemIdentifier));
    ASSERT_TRUE(flexible);
    EXPECT_EQ(flexible->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // The fixed space is 32 points wide.
    EXPECT_EQ(toolbar()->widgetForAction(item(kQBTToolbarSpaceItemIdentifier))->width(), 32);
    // The window shows the Export picture's ink (its orange arrow) where the item is.
    QWidget* exportButton = toolbar()->widgetForAction(item(QStringLiteral("QBTExport")));
    const QImage shown = EditorGrab(exportButton);
    bool orange = false;
    // The scan stops at the first pixel that counts as orange: (230, 120, 40) qualifies, while
    // (230, 160, 40) fails the green bound.
    for (int y = 0; y < shown.height() && !orange; ++y) {
        for (int x = 0; x < shown.width() && !orange; ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            orange = pixel.red() > 200 && pixel.green() > 90 && pixel.green() < 150 && pixel.blue() < 80;
        }
    }
    EXPECT_TRUE(orange);
}

// "Android Zavira" is enabled exactly when the outside-application lookup finds it.
TEST_F(ToolbarAndViews, AndroidZaviraIsEnabledOnlyWhenTheLookupFindsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pathKey = QBTExternalApplications::defaultsKey(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("path"));
    // The user's own value is saved to be restored at the end; saved stays invalid when none was
    // set.
    const QVariant saved = m_defaults->hasUserValueForKey(pathKey) ? m_defaults->objectForKey(pathKey) : QVariant();
    // The lookup hook is installed for this test only; TearDown sets it back to nullptr.
    QBTDocumentWindowController::setAndroidZaviraIconLookup([] { return QBTExternalApplications::_androidZaviraIcon(); });
    const auto enabledInNewWindow = [this] {
        // The icon cache is reset first, so each new window performs the lookup again with the
        // current defaults.
        QBTExternalApplications::resetIconsForTesting();
        auto document = std::make_shared<QBTDocument>();
        const std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        EXPECT_TRUE(controller);
        QAction* zavira = nullptr;
        for (QAction* action : controller->toolbar()->actions())
            zavira = action->objectName() == QLatin1String("QBTOpenInAndroidZavira") ? action : zavira;
        EXPECT_TRUE(zavira);
        const bool enabled = zavira && zavira->isEnabled();
        document->close();
        return enabled;
    };

    // With no path stored, the lookup has nothing to find, so the item starts disabled.
    m_defaults->removeObjectForKey(pathKey);
    EXPECT_FALSE(enabledInNewWindow());
    // A fake installation: an executable where the defaults say.
    const QString fake = folder.filePath(QStringLiteral("zavira"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A shell script that only exits, made executable for its owner, stands as the installed
    // application at the stored path.
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    m_defaults->setString(fake, pathKey);
    EXPECT_TRUE(enabledInNewWindow());

    // The icon cache is reset again and the user's value is restored or removed, so later tests do
    // not inherit this test's fake installation.
    QBTExternalApplications::resetIconsForTesting();
    if (saved.isValid())
        m_defaults->setObject(saved, pathKey);
    else
        m_defaults->removeObjectForKey(pathKey);
}

TEST_F(ToolbarAndViews, ClickedItemsExportPickABlockAndAddAKeyline)
{
    open();
    // Export opens the export's settings, with the targets, over the window.
    ExportSetupDouble setup;
    QBTExportSetupRunning::Scope installed(&setup);
    clickItem(QStringLiteral("QBTExport"));
    ASSERT_EQ(setup.runs.size(), 1);
    EXPECT_EQ(setup.runs.first().document, m_document.get());
    EXPECT_TRUE(setup.runs.first().showsTargets);

    // Data Block... opens the data picker under its button; "Data slot" adds "slot 1", and Ctrl+Z takes it away.
    auto* dataButton = m_controller->window()->findChild<QPushButton*>(QStringLiteral("QBTAddDataBlock"));
    ASSERT_TRUE(dataButton);
    clickButton(dataButton);
    QBTTemplatePickerViewController* picker = m_controller->shownTemplatePicker();
    ASSERT_TRUE(picker);
    QWidget* popover = picker->containingPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }));
    // The pop-up's top edge lies on the button's bottom edge in global coordinates.
    EXPECT_EQ(popover->geometry().top(), dataButton->mapToGlobal(QPoint(0, dataButton->height())).y());
    // Collects, in allNodes order, each node of the app patch that is a QBTDataSlotNode.
    const auto dataSlots = [this] {
        QList<TBNNodePtr> found;
        for (const TBNNodePtr& node : m_document->appPatch()->allNodes()) {
            if (std::dynamic_pointer_cast<QBTDataSlotNode>(node))
                found.append(node);
        }
        return found;
    };
    const QList<TBNNodePtr> before = dataSlots();
    QAbstractItemModel* model = picker->collection()->model();
    int row = 0;
    // The row is found through the picker's template list, which assumes its indices match the
    // model's rows; when no template is titled "Data slot", row ends at rowCount and the next
    // assertion fails.
    while (row < model->rowCount() &&
           picker->templates().value(row).toMap().value(QStringLiteral("title")).toString() != QLatin1String("Data slot"))
        ++row;
    ASSERT_LT(row, model->rowCount());
    EditorInput::click(picker->collection()->viewport(), QPointF(picker->collection()->visualRect(model->index(row, 0)).center()));
    EditorSettle();
    ASSERT_EQ(dataSlots().size(), before.size() + 1);
    // The last slot must be a node that was not there before, and its name must start with "slot".
    EXPECT_FALSE(before.contains(dataSlots().last()));
    EXPECT_TRUE(dataSlots().last()->name().startsWith(QStringLiteral("slot")));
    // The pop-up took the focus, so the window is activated again before Ctrl+Z is sent to it.
    activate();
    EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    // The list is equal to the earlier one, so the undo removed only the new slot.
    EXPECT_EQ(dataSlots(), before);

    // Add Keyline adds the next keyline to the screen open on the canvas.
    QBTFragment* screen = openPagesScreen();
    // The count includes the master's guides; with 2 guides before the click, the new one must be
    // named "Keyline 3".
    const qsizetype guides = screen->screenGuidesIncludingMaster().size();
    clickItem(QStringLiteral("VivuAddScreenGuide"));
    ASSERT_EQ(screen->screenGuidesIncludingMaster().size(), guides + 1);
    EXPECT_EQ(screen->screenGuides().last()->name(), QStringLiteral("Keyline %1").arg(guides + 1));
    EXPECT_TRUE(m_document->isDocumentEdited());
}

// A map's width counts as collapsed within 1 point of 22.
TEST(ToolbarAndViewsRules, AMapWithinOnePointOf22CountsAsCollapsed)
{
    // Width 21 and width 23 are each exactly 1 from 22 and count as collapsed; 20.9 and 23.1 are
    // just outside that range.
    const std::pair<double, bool> cases[] = {{21.5, true}, {21, true}, {22, true}, {23, true},
                                             {20.9, false}, {23.1, false}, {0, false}, {300, false}};
    for (const auto& [width, collapsed] : cases)
        EXPECT_EQ(QBTDocumentWindowController::projectMapWidthCountsAsCollapsed(width), collapsed) << width;
}

TEST_F(ToolbarAndViews, TheMapsCollapseButtonsCollapseAndRestoreTheMapThenTheCanvasArea)
{
    open();
    openPagesScreen();
    ASSERT_FALSE(m_controller->paneLayout()->canvasAndTimelineCollapsed());
    QAbstractButton* left = m_controller->projectMapPane()->collapseCanvasButtonLeft();
    QAbstractButton* canvasButton = m_controller->projectMapPane()->collapseCanvasButton();
    // The stand-in map's two buttons, small enough to be clicked on a collapsed map.
    left->setGeometry(0, 0, 20, 20);
    canvasButton->setGeometry(0, 24, 20, 20);
    // (The stand-in map is a scroll area, whose scroll bars would lie over them.)
    auto* scroll = qobject_cast<QAbstractScrollArea*>(m_controller->projectMapPane()->view());
    ASSERT_TRUE(scroll);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Never measured: a map collapsed by dragging expands to 200; one 21 points wide counts as collapsed.
    for (const int collapsedWidth : {22, 21}) {
        SCOPED_TRACE(collapsedWidth);
        top()->widget(0)->setMinimumWidth(collapsedWidth);
        setMapWidth(collapsedWidth);
        ASSERT_EQ(mapWidth(), collapsedWidth);
        clickButton(left);
        EXPECT_EQ(mapWidth(), 200);
        EXPECT_FALSE(m_controller->projectMapCollapsed());
        // The canvas side gets the rest: the splitter's width minus the handle minus 200.
        EXPECT_EQ(top()->widget(1)->width(), top()->width() - top()->handleWidth() - 200);
    }

    // A 300-point map collapses to 22 and comes back at 300.
    setMapWidth(300);
    // Collapsing records the open width of 300 in projectMapW, which the next click restores.
    clickButton(left);
    EXPECT_EQ(mapWidth(), 22);
    EXPECT_TRUE(m_controller->projectMapCollapsed());
    EXPECT_EQ(m_controller->projectMapW(), 300);
    clickButton(left);
    EXPECT_EQ(mapWidth(), 300);

    // The collapse-canvas button while the map is collapsed only brings the map back; pressed again, it
    // leaves the map alone, and a third time the canvas area comes back.
    clickButton(left);
    ASSERT_EQ(mapWidth(), 22);
    clickButton(canvasButton);
    EXPECT_EQ(mapWidth(), 300);
    EXPECT_FALSE(m_controller->paneLayout()->canvasAndTimelineCollapsed());
    EXPECT_TRUE(m_controller->window()->canvasArea()->isVisible());
    clickButton(canvasButton);
    EXPECT_TRUE(m_controller->paneLayout()->canvasAndTimelineCollapsed());
    EXPECT_FALSE(m_controller->window()->canvasArea()->isVisible());
    clickButton(canvasButton);
    EXPECT_FALSE(m_controller->paneLayout()->canvasAndTimelineCollapsed());
    EXPECT_TRUE(m_controller->window()->canvasArea()->isVisible());
}

TEST_F(ToolbarAndViews, DevicePreviewsFromTheViewMenuFlipTheDefaultAndRenderTheCanvasLater)
{
    // Previews are switched on before the window opens, so the menu item starts checked.
    m_defaults->setBool(true, kQBTEnableDevicePreviewsKey);
    open();
    openPagesScreen();
    QMenu* view = m_controller->window()->menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_TRUE(view);
    QAction* previews = m_menu->action(QStringLiteral("toggleDevicePreviews:"));
    ASSERT_TRUE(previews);
    QWidget* previewView = m_controller->devicePreviewPane()->view();
    // Opens the View menu (which validates it) and chooses Device Previews.
    const auto choose = [&] {
        view->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
        ASSERT_TRUE(previews->isEnabled());
        view->hide();
        activate();
        previews->trigger();
    };
    const auto checkedWhenOpen = [&] {
        view->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
        const bool checked = previews->isChecked();
        view->hide();
        activate();
        return checked;
    };
    EXPECT_TRUE(checkedWhenOpen());

    // The counter is reset just before the toggle, so only renders caused by this choice are
    // counted.
    m_canvasRenders = 0;
    choose();
    EXPECT_FALSE(m_defaults->boolForKey(kQBTEnableDevicePreviewsKey));
    EXPECT_FALSE(previews->isChecked());
    EXPECT_TRUE(previewView->isHidden());
    EXPECT_EQ(m_canvasRenders, 0) << "the canvas renders later, not at once";
    // At least one render must arrive later, and once events have settled exactly one must have
    // happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_canvasRenders > 0; }));
    EditorSettle();
    EXPECT_EQ(m_canvasRenders, 1);
    // The check mark follows the default, also when something else changed it.
    m_defaults->setBool(true, kQBTEnableDevicePreviewsKey);
    EXPECT_TRUE(checkedWhenOpen());
    m_defaults->setBool(false, kQBTEnableDevicePreviewsKey);
    EXPECT_FALSE(checkedWhenOpen());

    choose();
    // A second toggle restores the setting the test started with, and the preview pane is visible
    // again.
    EXPECT_TRUE(m_defaults->boolForKey(kQBTEnableDevicePreviewsKey)) << "twice: the first setting again";
    EXPECT_TRUE(previews->isChecked());
    EXPECT_TRUE(previewView->isVisible());
}

} // namespace toolbarviews_test

namespace toolbarviews_test {

// The canvas's detach button and the View menu's item move the canvas into its own window and back.
TEST_F(ToolbarAndViews, TheDetachButtonAndTheViewMenuMoveTheCanvasOutAndBack)
{
    open();
    openPagesScreen();
    QAbstractButton* detach = m_controller->canvasPane()->detachAsWindowButton();
    ASSERT_TRUE(detach);
    QWidget* canvas = m_controller->canvasPane()->view();
    clickButton(detach);
    // While the canvas is detached, the controller holds a separate window, and the canvas view's
    // top-level window is that window.
    QWidget* separated = m_controller->separatedCanvasWindow();
    ASSERT_TRUE(separated);
    EXPECT_EQ(canvas->window(), separated);
    // Back through the View menu's item, checked while the canvas is detached.
    activate();
    QMenu* view = m_controller->window()->menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    // The View menu's item is looked up by its selector name on the application's main menu.
    QAction* item = m_menu->action(QStringLiteral("toggleCanvasWindowSeparatedAction:"));
    view->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    EXPECT_TRUE(item->isChecked());
    view->hide();
    activate();
    // The action is triggered directly, after the menu has shown its checked state and been
    // hidden.
    item->trigger();
    EditorSettle();
    EXPECT_FALSE(m_controller->separatedCanvasWindow());
    // The canvas view's top-level window is the project window again once no separate window
    // remains.
    EXPECT_EQ(canvas->window(), m_controller->window());
}

} // namespace toolbarviews_test
