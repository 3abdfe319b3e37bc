// The element palette as the project window and the user drive it: the pane in its slot, availability
// and its texts, the visible-type control, what the panel shows, hover help on a fake clock, the click
// that explains dragging, and a tile's drag data dropped on the canvas of an open project.

#include "BrevaneInitialize.h"
#include "CanvasTestHarness.h"
#include "EditorSmallProject.h"
#include "EditorFakeTime.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PaletteTestDoubles.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTApplication.h"
#include "QBTAppPatch.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindowController.h"
#include "QBTElementBoxViewController.h"
#include "QBTElementCollectionView.h"
#include "QBTElementCollectionViewItemDelegate.h"
#include "QBTElementDragPayload.h"
#include "QBTElementItemModel.h"
#include "QBTElementTypes.h"
#include "QBTFixedTextClip.h"
#include "QBTMenuFragment.h"
#include "QBTPaletteRegisterPanes.h"
#include "QBTPluginController.h"
#include "QBTProjectMapStandIn.h"
#include "QBTSingleClipContainer.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWImageNamed.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpWindow.h"
#include "ZWRunLoop.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Expected colour of the panel's bare background in a grab; the picture checks compare pixels
// against it exactly, so any tint or blending over the background makes them fail.
const QColor kBackground(QStringLiteral("#3b414b"));

// Builds a palette over fake plug-ins in a test window with a fake clock, then hands it the small
// project's document in the order the project window uses. The clock lambda holds this fixture's
// address, so a fixture must stay where it was built and never be moved.
struct PaletteFixture {
    // Shared with the controller, so a test can change the installed list or read the fake's
    // counters after construction.
    std::shared_ptr<FakeElementPlugins> plugins = std::make_shared<FakeElementPlugins>();
    // Time starts at 100 s; the hover test counts its delays from the moment the document is set
    // at this time.
    EditorFakeTime time{100};
    EditorSmallProject project;
    // Non-owning pointer to owned, kept so tests write f.palette.
    QBTElementBoxViewController* palette = nullptr;
    std::unique_ptr<QBTElementBoxViewController> owned;
    std::unique_ptr<EditorTestWindow> window;

    // installed becomes the plug-in list before the controller exists, so its first document
    // already reads those plug-ins: two fakes give 21 + 2 = 23 tiles.
    explicit PaletteFixture(const QList<FakeElementPlugin>& installed = {})
    {
        plugins->plugins = installed;
        owned = std::make_unique<QBTElementBoxViewController>(plugins);
        palette = owned.get();
        // Hover timing reads this clock and queues its delays on this scheduler, so a test moves
        // time with advanceTo instead of waiting.
        palette->setClock([this] { return time.now; });
        palette->setScheduler(time.scheduler());
        // The window is 240 × 480 points; the tile positions and pixel grabs below come from this
        // layout.
        window = std::make_unique<EditorTestWindow>(palette->view(), QSize(240, 480));
        // The window's order: availability, text, classes, then the document.
        palette->setElementAvailability(0);
        palette->setElementsUnavailablePlaceholderString(QString());
        palette->setSupportedElementClasses({});
        palette->setDocument(project.document.get());
        EditorSettle();
    }
    // The window showing the palette's view is destroyed before the controller and project it
    // shows.
    ~PaletteFixture() { window.reset(); }

    // Mouse events for tiles go to the viewport, whose coordinates visualRect uses.
    QWidget* grid() const { return palette->collectionView()->viewport(); }
    // Rows follow the catalogue order, so row 8 is the Fixed text block tile and row 0 Button.
    QPoint tileCentre(int row) const
    {
        return palette->collectionView()->visualRect(palette->itemModel()->index(row, 0)).center();
    }
};

// Counts how often the grid asks about a click and answers with answer, so a test can turn the
// explanation on or off per click.
class RecordingTileDelegate : public QObject, public QBTElementCollectionViewItemDelegate {
public:
    bool answer = true;
    int asked = 0;
    bool elementCollectionViewItemShouldDisplayClickMessage(const QModelIndex&, QMouseEvent*) override
    {
        ++asked;
        return answer;
    }
};

} // namespace

// Registers the panes afresh so the factory for the ElementBox slot comes from
// QBTPaletteRegisterPanes, builds one without a document and checks it is both the controller and
// a QBTElementBoxPane.
TEST(QBTElementBoxViewController, DocksInTheElementBoxSlotWithItsHeaderAndTypeLabel)
{
    QBTDocumentPaneRegistry::unregisterAllPanes();
    QBTPaletteRegisterPanes();
    const QBTDocumentPaneRegistry::Factory factory = QBTDocumentPaneRegistry::factoryForSlot(QBTDocumentPaneSlot::ElementBox);
    ASSERT_TRUE(factory);
    std::unique_ptr<QBTDocumentPane> pane = factory(nullptr);
    auto* palette = dynamic_cast<QBTElementBoxViewController*>(pane.get());
    ASSERT_NE(palette, nullptr);
    EXPECT_NE(dynamic_cast<QBTElementBoxPane*>(pane.get()), nullptr);
    // Cleared again at once so later tests start with no registered panes; the built pane stays
    // alive through its unique_ptr.
    QBTDocumentPaneRegistry::unregisterAllPanes();

    EXPECT_EQ(palette->headerView()->title(), "Elements");
    // Views are found by tag: 871 must be the bold 12-point label reading Element Types, and 872
    // and 873 two labels in white at 0.68 alpha.
    auto* label = qobject_cast<QLabel*>(ZWViewWithTag(palette->view(), 871));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Element Types");
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pointSizeF(), 12);
    for (int tag : {872, 873}) {
        auto* field = qobject_cast<QLabel*>(ZWViewWithTag(palette->view(), tag));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.68f));
    }
    // No document yet: no tiles.
    EXPECT_TRUE(palette->itemDescs().isEmpty());
}

// In a project window: opening a watch screen narrows the palette to what the screen takes.
TEST(QBTElementBoxViewController, InAProjectWindowAWatchScreenNarrowsThePalette)
{
    // Initialises the application layer and routes makeWindowControllers to the project window
    // controller, so the document below opens a project window with its panes.
    BrevaneInitialize(0, 0, nullptr);
    ZWDocument::setWindowControllerFactory(&QBTDocumentWindowController::makeWindowController);
    QBTDocumentPaneRegistry::unregisterAllPanes();
    QBTPaletteRegisterPanes();
    std::weak_ptr<ZWWindowController> opened;
    {
        auto document = std::make_shared<QBTDocument>();
        auto watch = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("Glance"));
        // A watch screen added to the project graph; opening it later is what narrows the palette.
        document->appPatch()->addNode(watch);
        document->makeWindowControllers();
        ASSERT_EQ(document->windowControllers().size(), 1);
        auto controller = std::dynamic_pointer_cast<QBTDocumentWindowController>(document->windowControllers().first());
        ASSERT_TRUE(controller);
        opened = controller;
        auto* palette = dynamic_cast<QBTElementBoxViewController*>(controller->elementBoxPane());
        ASSERT_NE(palette, nullptr);
        // The project's first screen: every built-in kind (no plug-in is installed here).
        EXPECT_EQ(palette->itemDescs().size(), 21);

        auto* map = dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane());
        ASSERT_NE(map, nullptr);
        // Opening the watch screen must switch availability to 2, which shows the note, and leave
        // the eight tiles listed below.
        map->openScreen(watch);
        EXPECT_EQ(palette->elementAvailability(), 2);
        QStringList titles;
        for (const QVariant& item : palette->itemDescs())
            titles.append(item.toMap().value(QBTElementItemKey::infoText).toString());
        EXPECT_EQ(titles, QStringList({"Bordered button", "Expanding text block", "Fixed text block", "Landscape image",
                                       "Portrait image", "Placeholder with transparency", "Switch (checkbox)",
                                       "List / Grid"}));
        EXPECT_EQ(palette->detailText()->text(), "Apple Watch only supports a limited number of elements.");
    }
    // The window goes shortly after its document.
    for (int i = 0; i < 150 && !opened.expired(); ++i)
        ZWRunLoop::runFor(0.02);
    // Up to 150 runs of 0.02 s, about 3 s, are given for the window controller to be released; the
    // factory and panes are reset even if the check fails.
    EXPECT_TRUE(opened.expired());
    ZWDocument::setWindowControllerFactory(nullptr);
    QBTDocumentPaneRegistry::unregisterAllPanes();
}

// Availability 0 shows the whole grid, 1 hides it behind the placeholder field, and 2 keeps the
// grid but 40 points shorter with the note shown.
TEST(QBTElementBoxViewController, AvailabilityShowsTheGridOrTheTextAndShrinksOnce)
{
    PaletteFixture f;
    const QRect full = f.palette->collectionView()->geometry();
    f.palette->setElementsUnavailablePlaceholderString(QStringLiteral("Watch only supports a limited number of elements."));
    f.palette->setElementAvailability(2);
    const QRect shrunk = f.palette->collectionView()->geometry();
    EXPECT_EQ(shrunk.top(), full.top());
    EXPECT_EQ(shrunk.height(), full.height() - 40);
    // Setting 2 a second time must not take another 40 points: the grid shrinks on the change of
    // state, not on every call.
    f.palette->setElementAvailability(2);
    EXPECT_EQ(f.palette->collectionView()->geometry(), shrunk);
    EXPECT_TRUE(f.palette->detailText()->isVisible());
    EXPECT_EQ(f.palette->detailText()->text(), "Watch only supports a limited number of elements.");
    // One placeholder string feeds both the note and the nothing-available field.
    EXPECT_EQ(f.palette->nothingAvailableField()->text(), "Watch only supports a limited number of elements.");

    f.palette->setElementAvailability(0);
    EXPECT_EQ(f.palette->collectionView()->geometry(), full);
    EXPECT_FALSE(f.palette->detailText()->isVisible());
    EXPECT_FALSE(f.palette->nothingAvailableField()->isVisible());

    f.palette->setElementAvailability(1);
    EXPECT_FALSE(f.palette->collectionView()->isVisible());
    EXPECT_TRUE(f.palette->nothingAvailableField()->isVisible());
    // Clearing the string empties the field at once while availability stays 1.
    f.palette->setElementsUnavailablePlaceholderString(QString());
    EXPECT_EQ(f.palette->nothingAvailableField()->text(), "");

    // A screen change hands the palette its supported classes before the document.
    f.palette->setElementAvailability(2);
    // Supported classes take effect on the next setDocument; with only QBTSwitchClip the rebuild
    // yields 4 tiles.
    f.palette->setSupportedElementClasses({QVariantMap{{QStringLiteral("class"), QStringLiteral("QBTSwitchClip")}}});
    f.palette->setDocument(f.project.document.get());
    EXPECT_EQ(f.palette->itemDescs().size(), 4);
}

TEST(QBTElementBoxViewController, ThePanelShowsItsBackgroundAndTileImages)
{
    // A 40 × 30 red picture is registered under the first tile's image name before the fixture
    // builds, so the Button tile draws it; the name is cleared right after, and the red count
    // below relies on the palette having taken the picture already.
    QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    ZWSetImageForName(red, QStringLiteral("element_button"));
    PaletteFixture f;
    ZWSetImageForName(QImage(), QStringLiteral("element_button"));

    // Grabs are in device pixels, so each point is scaled by the expected ratio before its pixel
    // is read.
    const double ratio = EditorExpectedPixelRatio();
    QImage grab = EditorGrab(f.palette->view());
    auto at = [&](const QPoint& point) {
        return QColor::fromRgba(EditorGrabPixel(grab, (QPointF(point) * ratio).toPoint()));
    };
    // A point one in from the bottom-left corner, outside the grid, must be pure background.
    EXPECT_EQ(at(QPoint(1, f.palette->view()->height() - 2)), kBackground);
    // The first tile's picture inside its cell.
    const QRect cell = f.palette->collectionView()->visualRect(f.palette->itemModel()->index(0, 0));
    const QPoint gridOrigin = f.palette->collectionView()->viewport()->mapTo(f.palette->view(), QPoint());
    ASSERT_TRUE(cell.isValid());
    int redPixels = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (at(gridOrigin + QPoint(x, y)) == QColor(Qt::red))
                ++redPixels;
    // More than 100 red pixels inside the cell means the registered picture was drawn there; its
    // exact size within the cell is not checked.
    EXPECT_GT(redPixels, 100);

    // Nothing available: the grid's area shows only the background.
    f.palette->setElementAvailability(1);
    EditorSettle();
    grab = EditorGrab(f.palette->view());
    // Every third pixel of the old cell, in a fresh grab, must be background: the hidden grid
    // leaves nothing drawn.
    for (int x = cell.left(); x <= cell.right(); x += 3)
        for (int y = cell.top(); y <= cell.bottom(); y += 3)
            ASSERT_EQ(at(gridOrigin + QPoint(x, y)), kBackground) << x << "," << y;
}

TEST(QBTElementBoxViewController, VisibleTypesAndPluginUpdatesRebuildTheTiles)
{
    // Gauge is visual at 20 × 20; Timer is made with the fourth argument true, which makes it the
    // one non-visual tile.
    PaletteFixture f({fakePlugin(QStringLiteral("p.gauge"), QStringLiteral("Gauge"), QSizeF(20, 20)),
                      fakePlugin(QStringLiteral("p.timer"), QStringLiteral("Timer"), QSizeF(), true)});
    // 21 built-in tiles plus both plug-ins; building them made one temporary element per plug-in.
    EXPECT_EQ(f.palette->itemDescs().size(), 23);
    EXPECT_EQ(f.plugins->temporaryElementsMade, 2);

    // Segment 2 shows only non-visual tiles, here just Timer, and the item model follows the
    // descriptors.
    EditorUser::clickSegment(f.palette->visibleTypesControl(), 2);
    EXPECT_EQ(f.palette->visibleType(), 2u);
    ASSERT_EQ(f.palette->itemDescs().size(), 1);
    EXPECT_EQ(f.palette->itemModel()->rowCount(), 1);
    EXPECT_EQ(f.palette->itemModel()->index(0, 0).data().toString(), "Timer");
    // Segment 3 shows plug-ins only, 2; segment 1 shows visual tiles, the 21 built-in ones plus
    // Gauge.
    EditorUser::clickSegment(f.palette->visibleTypesControl(), 3);
    EXPECT_EQ(f.palette->itemDescs().size(), 2);
    EditorUser::clickSegment(f.palette->visibleTypesControl(), 1);
    EXPECT_EQ(f.palette->itemDescs().size(), 22);

    // Another screen: the cached plug-in tiles, no temporary element.
    f.palette->setDocument(f.project.document.get());
    // Still 2: plug-in entries are cached across documents.
    EXPECT_EQ(f.plugins->temporaryElementsMade, 2);
    // The plug-ins changed (whoever posts it): read again.
    f.plugins->plugins.append(fakePlugin(QStringLiteral("p.chart"), QStringLiteral("Chart"), QSizeF(20, 20)));
    // The notification makes all three plug-ins be read again, 2 + 3 = 5 temporary elements; with
    // segment 1 still chosen the tiles are 21 + Gauge + Chart = 23.
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
    EXPECT_EQ(f.plugins->temporaryElementsMade, 5);
    EXPECT_EQ(f.palette->itemDescs().size(), 23);
}

TEST(QBTElementBoxViewController, HoverHelpFollowsItsDelaysAndPlacesThePopUp)
{
    // Needed for closablePopUps, which must list the pop-up while it shows.
    QBTApplication app;
    PaletteFixture f;
    ZWPopUpWindow* popUp = f.palette->hoverPopUp();
    // The pop-up is 220 × 96; the 96 comes back below when it is placed.
    EXPECT_EQ(popUp->size(), QSize(220, 96));
    const QPoint tile = f.tileCentre(8); // "Fixed text block"

    // The pointer starts outside the grid (the last test may have left it anywhere).
    // A move with a button held is a drag, which shows no help: let go of any button an earlier test held.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button)
            EditorInput::release(f.palette->headerView(), QPoint(3, 3), button);
    EditorInput::move(f.palette->headerView(), QPoint(3, 3));
    // Within 1.1 s of the document: no hover.
    f.time.advanceTo(101.0);
    // At 101.0, one second after the document, the palette is inside its 1.1 s quiet time, so
    // neither a hover nor a delayed task starts.
    EditorInput::move(f.grid(), tile - QPoint(1, 0));
    EXPECT_EQ(f.palette->hoveredIndex(), QBTElementBoxViewController::kNoHoveredIndex);
    EXPECT_TRUE(f.time.tasks.isEmpty());

    // At 101.2, 1.2 s after the document, hovering works and tile 8 is under the pointer.
    f.time.advanceTo(101.2);
    EditorInput::move(f.grid(), tile + QPoint(1, 0));
    EXPECT_EQ(f.palette->hoveredIndex(), 8);
    // The pop-up waits 0.4 s: absent at 101.55, shown by 101.61, since 101.2 + 0.4 = 101.6.
    f.time.advanceTo(101.55);
    EXPECT_FALSE(popUp->isVisible());
    f.time.advanceTo(101.61);
    ASSERT_TRUE(popUp->isVisible());
    // Two delays were scheduled, 0.4 s before showing and then 0.2 s, after which, at 101.81, the
    // alpha has reached its maximum.
    EXPECT_EQ(f.time.delays, QList<double>({0.4, 0.2}));
    QTextDocument text;
    // The field holds rich text; its plain text is the title and the description on two lines.
    text.setHtml(f.palette->hoverTextField()->text());
    EXPECT_EQ(text.toPlainText(), "Fixed text block\nA fixed-size block of text. (You can also use the Text tool for this.)");
    f.time.advanceTo(101.81);
    EXPECT_EQ(popUp->alphaValue(), popUp->maxAlpha());
    EXPECT_TRUE(app.closablePopUps().contains(popUp));
    // At the tile's bottom left in the screen, moved right by 0.85 of the grid's width.
    const QRect cell = f.palette->collectionView()->visualRect(f.palette->itemModel()->index(8, 0));
    const QPoint bottomLeft = f.grid()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    // With a 96-point pop-up, subtracting 96 from the line just under the tile puts the pop-up's
    // bottom edge on the tile's bottom.
    EXPECT_EQ(popUp->pos(), QPoint(bottomLeft.x() + qRound(0.85 * f.palette->collectionView()->width()),
                                   bottomLeft.y() - 96));

    // Another tile while it shows: at once.
    EditorInput::move(f.grid(), f.tileCentre(0));
    text.setHtml(f.palette->hoverTextField()->text());
    // Row 0 is Button, so the text now starts with its title without waiting for a new delay.
    EXPECT_TRUE(text.toPlainText().startsWith("Button\n"));

    // Leaving the grid closes it; hover stays off for 0.6 s.
    EditorInput::move(f.palette->headerView(), QPoint(5, 5));
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_FALSE(app.closablePopUps().contains(popUp));
    // The pointer left at 101.81, so 102.3 is 0.49 s later, still inside the 0.6 s pause, and no
    // tile hovers.
    f.time.advanceTo(102.3);
    EditorInput::move(f.grid(), tile);
    EXPECT_EQ(f.palette->hoveredIndex(), QBTElementBoxViewController::kNoHoveredIndex);
    // 102.5 is 0.69 s after leaving, past the pause, so the same tile hovers again.
    f.time.advanceTo(102.5);
    EditorInput::move(f.grid(), tile + QPoint(1, 1));
    EXPECT_EQ(f.palette->hoveredIndex(), 8);

    // With a filter the pop-up shows the tile under the pointer.
    f.time.advanceTo(103);
    EditorUser::clickSegment(f.palette->visibleTypesControl(), 1);
    f.time.advanceTo(104);
    // Row 2 of the filtered list is Back button; at 105 the 0.4 s delay started at 104 has passed.
    EditorInput::move(f.grid(), f.tileCentre(2) + QPoint(1, 0));
    f.time.advanceTo(105);
    ASSERT_TRUE(popUp->isVisible());
    text.setHtml(f.palette->hoverTextField()->text());
    EXPECT_TRUE(text.toPlainText().startsWith("Back button\n"));
}

TEST(QBTElementBoxViewController, AClickWithoutADragExplainsDragging)
{
    // Alerts go to the batch prompter for the scope's lifetime, where the test reads its records.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    PaletteFixture f;
    const QPoint tile = f.tileCentre(8);

    // At most one point of movement: the alert.
    EditorInput::press(f.grid(), tile);
    // Press and release one point apart still count as a click, giving one informational alert
    // with a single Ok button.
    EditorInput::release(f.grid(), tile + QPoint(1, 0));
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert alert = prompter->records().first().alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, "Drag from here to create.");
    EXPECT_EQ(alert.informativeText, "You can drag and drop this item onto the canvas.");
    EXPECT_EQ(alert.buttons, QStringList({"Ok"}));

    // Two points, or a drag on the way: nothing.
    EditorInput::press(f.grid(), tile);
    // The second case releases back on the press point, so only the three-point move in between
    // rules out the click.
    EditorInput::release(f.grid(), tile + QPoint(2, 0));
    EditorInput::press(f.grid(), tile);
    EditorInput::move(f.grid(), tile + QPoint(3, 0));
    EditorInput::release(f.grid(), tile);
    EXPECT_EQ(prompter->records().size(), 1);

    // A right click only when the delegate answers yes; a delegate answering no stops a click.
    EditorInput::click(f.grid(), tile, Qt::RightButton);
    EXPECT_EQ(prompter->records().size(), 1);
    RecordingTileDelegate delegate;
    // The view does not keep the delegate alive; it is reset to null at the end, before this local
    // is destroyed while the fixture still lives.
    f.palette->collectionView()->setTileDelegate(&delegate);
    EditorInput::click(f.grid(), tile, Qt::RightButton);
    EXPECT_EQ(prompter->records().size(), 2);
    delegate.answer = false;
    EditorInput::click(f.grid(), tile);
    EXPECT_EQ(prompter->records().size(), 2);
    // At least the two clicks above asked the delegate; GE leaves room for more than one ask per
    // click.
    EXPECT_GE(delegate.asked, 2);
    f.palette->collectionView()->setTileDelegate(nullptr);
}

namespace {

// The canvas's side of a palette drop as the canvas will do it: a new container named after the
// entry, holding a new element of the entry's class at its default size, added to the screen in
// editing as one undo step.
class CatalogueDropTargetDouble : public QWidget {
public:
    // Keeps references, so the document and screen must outlive the widget; accepting drops lets
    // drag-enter and drop events reach it.
    CatalogueDropTargetDouble(QBTDocument& document, QBTMenuFragment& screen) : m_document(document), m_screen(screen)
    {
        setAcceptDrops(true);
    }
    QPointF dropPoint;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Only drags carrying the palette's entry format are accepted; any other drag stays
        // unaccepted, so Qt never delivers its drop here.
        if (event->mimeData()->hasFormat(kQBTTrackClassDescPasteboardType))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Rebuilds the entry map from the property list the palette wrote.
        const QVariantMap entry = QBTElementEntryFromMimeData(*event->mimeData());
        // Registers the element types before the lookup so the class name from the entry can be
        // found.
        QBTElementsRegisterTypes();
        const ZWClassInfo* cls =
            ZWClassRegistry::shared().classNamed(entry.value(QBTElementCatalogKey::className).toString());
        // An unknown class, or a container without an actual clip, ends the drop unaccepted, with
        // nothing added and no undo step.
        if (!cls)
            return;
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(
            entry.value(QBTElementCatalogKey::defaultInstanceName).toString(), cls);
        if (!container->firstActualClip())
            return;
        // Only entries with a size key resize the element, from its "{w, h}" text; entries without
        // one, such as Button, keep the element's own size.
        if (entry.contains(QBTElementCatalogKey::defaultContentSize))
            container->firstActualClip()->setContentSizeInPoints(
                ZWSizeFromString(entry.value(QBTElementCatalogKey::defaultContentSize).toString()));
        m_screen.addClipContainer(container);
        QBTMenuFragment* screen = &m_screen;
        // The undo closure keeps its own reference to the container, so undo removes exactly this
        // one; the screen is captured by address and must still exist when undo runs.
        m_document.undoManager()->registerUndo(
            this, [screen, container](const QVariant&) { screen->removeClipContainer(container); });
        m_document.undoManager()->setActionName(QStringLiteral("Add Element"));
        // Kept so the test can check the drop arrived at the point it was sent to.
        dropPoint = event->position();
        event->acceptProposedAction();
    }

private:
    QBTDocument& m_document;
    QBTMenuFragment& m_screen;
};

} // namespace

TEST(QBTElementBoxViewController, ATileDroppedOnTheCanvasMakesItsElementAndUndoRemovesIt)
{
    CanvasTestHarness canvas;
    PaletteFixture f;
    // Counted before the drop so the checks below do not depend on how many containers the harness
    // screen starts with.
    const int before = int(canvas.screen().clipContainers().size());

    // What a drag from the "Fixed text block" tile carries.
    const QModelIndex tile = f.palette->itemModel()->index(8, 0);
    ASSERT_EQ(tile.data().toString(), "Fixed text block");
    // The model's drag data for the tile, handed to the target below as a drag would hand it.
    std::unique_ptr<QMimeData> data(f.palette->itemModel()->mimeData({tile}));
    ASSERT_TRUE(data);

    auto* target = new CatalogueDropTargetDouble(canvas.document(), canvas.screen());
    EditorTestWindow window(target, QSize(300, 200));
    // Event grouping is off and one group is opened by hand around the drop, so the registration
    // and the action name form a single step that one undo() reverses.
    canvas.document().undoManager()->setGroupsByEvent(false);
    canvas.document().undoManager()->beginUndoGrouping();
    ASSERT_TRUE(EditorInput::dragEnter(target, *data, QPointF(50, 40)));
    ASSERT_TRUE(EditorInput::drop(target, *data, QPointF(50, 40)));
    canvas.document().undoManager()->endUndoGrouping();

    const QList<QBTClipContainerPtr> containers = canvas.screen().clipContainers();
    ASSERT_EQ(containers.size(), before + 1);
    const QBTClipContainerPtr added = containers.last();
    // Named after the entry's default instance name, "text" for Fixed text block.
    EXPECT_EQ(added->name(), "text");
    auto fixed = std::dynamic_pointer_cast<QBTFixedTextClip>(added->firstActualClip());
    ASSERT_TRUE(fixed);
    // The entry's "{105, 10}" size, applied to the new element.
    EXPECT_EQ(fixed->contentSizeInPoints(), QSizeF(105, 10));
    EXPECT_EQ(target->dropPoint, QPointF(50, 40));

    // Undo runs the closure registered in dropEvent, taking the count back to what it was before.
    ASSERT_TRUE(canvas.document().undoManager()->undo());
    EXPECT_EQ(canvas.screen().clipContainers().size(), before);
    EXPECT_FALSE(canvas.screen().clipContainers().contains(added));
}
