// The content controllers of the map's blocks: the factory's choice of class and interface file, the
// labels, the screen block's thumbnail (rendered through the map's queue by a counting renderer), the
// preview view's drawing and the drag source. Expected values are written out by hand.

#include "EditorTestSupport.h"
#include "ProjectMapBlockTestSupport.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTComponentDragSourceView.h"
#include "QBTFragmentNodePreviewView.h"
#include "QBTGateFragment.h"
#include "QBTInterfaceFile.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectMapThumbnailQueue.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectNodeViewController.h"
#include "QBTProjectNodeViewControllerDelegate.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSequenceFragment.h"
#include "QBTDataSlotNode.h"
#include "QBTProjectNode.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

// A delegate that hands out one queue and no document.
class QueueDelegate : public QBTProjectNodeViewControllerDelegate {
public:
    // Returns no document, so the controllers in these tests run without one and only the
    // thumbnail queue reaches them through the delegate.
    QBTDocument* documentForNodeViewController(QObject*) const override { return nullptr; }
    // Every controller bound to this delegate gets the same queue, so two controllers on one
    // screen share one queue and one render.
    QBTProjectMapThumbnailQueue* thumbnailQueueForNodeViewController(QObject*) const override { return &queue; }
    // Mutable because the const override above hands out a non-const pointer to it.
    mutable QBTProjectMapThumbnailQueue queue;
};

// Runs the event loop a fixed number of turns, ten by default, so work the thumbnail queue posted
// for "the next turn" has run before the test checks the renderer's log.
void processTurns(int turns = 10)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// A menu screen with its menu format set; the label test maps formats 0 to 3 to "Screen",
// "Drawer", "Tabs" and "Tabs".
std::shared_ptr<QBTMenuFragment> menuScreen(const QString& name, quint64 format)
{
    auto screen = std::make_shared<QBTMenuFragment>(name);
    screen->setMenuFormat(format);
    return screen;
}

// A page-sequence screen with its default clip containers made, which the multi-page and nav-bar
// checks read.
std::shared_ptr<QBTSequenceFragment> pagesScreen(const QString& name)
{
    auto screen = std::make_shared<QBTSequenceFragment>(name);
    screen->makeDefaultClipContainers();
    return screen;
}

} // namespace

// One row of the factory table: a label for messages and test names, a maker for the node, and
// what the factory must produce for it.
struct FactoryCase {
    const char* what;
    std::function<TBNNodePtr()> node;
    const char* controllerClass; // null: no controller
    // Read only when controllerClass is set; the row with no controller leaves it null too.
    const char* interfaceFile;
    // Compared with EXPECT_EQ on a double, so the rows hold exact values, 0 or 9.
    double rounding;
};

// gtest calls this to print a parameter in failure messages; printing only `what` avoids dumping
// the struct's bytes, which include a std::function.
void PrintTo(const FactoryCase& c, std::ostream* os)
{
    *os << c.what;
}

// An empty fixture: it exists only so TEST_P can take a FactoryCase from GetParam().
class BlockControllerFactory : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(BlockControllerFactory, PicksTheClassAndInterfaceFileByKind)
{
    const FactoryCase& c = GetParam();
    const TBNNodePtr node = c.node();
    const std::unique_ptr<QBTProjectNodeViewController> controller = QBTProjectNodeViewController::createViewControllerForNode(node);
    // The "app styles" row: a null class name means the factory must return no controller, and
    // nothing else is checked.
    if (!c.controllerClass) {
        EXPECT_FALSE(controller) << c.what;
        return;
    }
    ASSERT_TRUE(controller) << c.what;
    EXPECT_EQ(controller->controllerClassName(), QString::fromLatin1(c.controllerClass)) << c.what;
    EXPECT_EQ(controller->interfaceFileName(), QString::fromLatin1(c.interfaceFile)) << c.what;
    EXPECT_EQ(controller->nodeCornerRounding(), c.rounding) << c.what;
    // Every kind in the table shares the same minimum width of 100.
    EXPECT_EQ(controller->minWidth(), 100) << c.what;
    // ASSERT rather than EXPECT because the outlet loop below passes view() to every outlet
    // lookup.
    ASSERT_TRUE(controller->view()) << c.what;
    // The file builds every outlet it declares.
    for (const QString& outlet : QBTInterfaceFile::declaration(controller->interfaceFileName()).outlets)
        EXPECT_TRUE(QBTInterfaceFile::outlet(controller->view(), outlet)) << c.what << " " << outlet.toStdString();
}

// Each row becomes its own test, named by the generator at the end.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BlockControllerFactory,
    ::testing::Values(
        FactoryCase{"local data sheet", [] { return std::make_shared<QBTLocalDataSheetNode>(QStringLiteral("S")); },
                    "QBTDataSheetNodeViewController", "DataSheetNodeEmb", 0},
        FactoryCase{"Tizen satellite", [] { return std::make_shared<QBTTizenWearableSatelliteAppNode>(); },
                    "QBTTizenWearableSatelliteAppNodeViewController", "TizenWearableSatelliteAppNodeEmb", 9},
        FactoryCase{"watch satellite", [] { return std::make_shared<QBTAppleWatchSatelliteAppNode>(); },
                    "QBTSatelliteAppNodeViewController", "AppleWatchSatelliteAppNodeEmb", 9},
        FactoryCase{"service", [] { return std::make_shared<NamedClassNode>(QStringLiteral("QBTScriptedServiceNode")); },
                    "QBTScriptedNodeViewController", "ScriptedNodeEmb", 9},
        FactoryCase{"web service",
                    [] { return std::make_shared<NamedClassNode>(QStringLiteral("QBTScriptedWebServiceNode")); },
                    "QBTScriptedNodeViewController", "ScriptedNodeEmb", 9},
        FactoryCase{"login gate", [] { return std::make_shared<QBTGateFragment>(QStringLiteral("G")); },
                    "QBTProjectNodeViewController", "SequenceFragmentEmb", 9},
        FactoryCase{"widget screen", [] { return std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("W")); },
                    "QBTProjectNodeViewController", "SequenceFragmentEmb", 9},
        FactoryCase{"stencil", [] { return std::make_shared<QBTNestableFragment>(QStringLiteral("N")); },
                    "QBTProjectNodeViewController", "StencilEmb", 9},
        FactoryCase{"drawer", [] { return menuScreen(QStringLiteral("D"), QBTMenuFormatDrawer); },
                    "QBTProjectNodeViewController", "MenuFragmentEmb", 9},
        FactoryCase{"data slot", [] { return std::make_shared<QBTDataSlotNode>(QStringLiteral("slot")); },
                    "QBTDataSlotNodeViewController", "DataSlotNodeEmb", 0},
        FactoryCase{"sticky note", [] { return std::make_shared<QBTProjectMapNote>(QStringLiteral("Note")); },
                    "QBTMapNoteNodeViewController", "MapNoteNodeEmb", 0},
        FactoryCase{"app styles", [] { return std::make_shared<NamedClassNode>(QStringLiteral("QBTAppStylesNode")); },
                    nullptr, nullptr, 0}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) {
        // gtest test names may hold only letters, digits and underscores, so the label is turned
        // into one: "local data sheet" becomes "local_data_sheet".
        std::string name = info.param.what;
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127, which a plain
        // char could pass as negative.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(BlockController, LabelsFollowTheScreenKind)
{
    // Formats 2 and 3 both read "Tabs", so the label does not tell a tab bar from a custom tab.
    const struct {
        quint64 format;
        const char* label;
    } menus[] = {{0, "Screen"}, {1, "Drawer"}, {2, "Tabs"}, {3, "Tabs"}};
    for (const auto& menu : menus) {
        auto screen = menuScreen(QStringLiteral("M"), menu.format);
        const auto controller = QBTProjectNodeViewController::createViewControllerForNode(screen);
        // The label is read only after setNode, which binds the screen to the controller.
        controller->setNode(screen);
        EXPECT_EQ(controller->displayNameForNode(), QString::fromLatin1(menu.label)) << menu.format;
    }
    auto watch = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("W"));
    const auto watchController = QBTProjectNodeViewController::createViewControllerForNode(watch);
    watchController->setNode(watch);
    EXPECT_EQ(watchController->displayNameForNode(), QStringLiteral("Watch"));
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("N"));
    const auto stencilController = QBTProjectNodeViewController::createViewControllerForNode(stencil);
    stencilController->setNode(stencil);
    EXPECT_EQ(stencilController->displayNameForNode(), QStringLiteral("Stencil"));
}

TEST(BlockController, ScreenBlocksShowTheNavBarBoxAndPageFlagsByKind)
{
    // A tab bar's preview is 140 × 26 without border; a custom tab keeps the file's frame.
    auto tabs = menuScreen(QStringLiteral("T"), QBTMenuFormatTabBar);
    const auto tabController = QBTProjectNodeViewController::createViewControllerForNode(tabs);
    // Taken before setNode, so this is the frame as the interface file lays it out; the custom-tab
    // controller below must keep exactly this frame.
    const QRect fileFrame = tabController->devicePreview()->geometry();
    tabController->setNode(tabs);
    EXPECT_EQ(tabController->devicePreview()->size(), QSize(140, 26));
    EXPECT_FALSE(tabController->devicePreview()->hasBorder());
    // isVisibleTo(view) asks whether the box would show once the view shows, so the check works on
    // widgets that were never put on screen.
    EXPECT_FALSE(tabController->hasNavBarCheckbox()->isVisibleTo(tabController->view()));
    auto custom = menuScreen(QStringLiteral("C"), QBTMenuFormatCustomTab);
    const auto customController = QBTProjectNodeViewController::createViewControllerForNode(custom);
    customController->setNode(custom);
    EXPECT_EQ(customController->devicePreview()->geometry(), fileFrame);

    // One page fed by a data sheet is multi-page; one plain page is not.
    auto fed = pagesScreen(QStringLiteral("Fed"));
    // Only the data-sheet flag is set here; with one page this alone must make the preview
    // multi-page.
    fed->setMakesAutoexpandingSequenceFromDataSheet(true);
    auto plain = pagesScreen(QStringLiteral("Plain"));
    // The plain screen's nav bar is switched on so its checkbox must come up checked, while the
    // fed screen's is left unset.
    plain->setHasNavBar(true);
    const auto fedController = QBTProjectNodeViewController::createViewControllerForNode(fed);
    const auto plainController = QBTProjectNodeViewController::createViewControllerForNode(plain);
    fedController->setNode(fed);
    plainController->setNode(plain);
    EXPECT_TRUE(fedController->devicePreview()->isMultiPage());
    EXPECT_FALSE(plainController->devicePreview()->isMultiPage());
    // Multi-page screens show the box with their nav bar; widget screens cannot have one.
    EXPECT_TRUE(plainController->hasNavBarCheckbox()->isVisibleTo(plainController->view()));
    EXPECT_TRUE(plainController->hasNavBarCheckbox()->isChecked());
    EXPECT_FALSE(fedController->hasNavBarCheckbox()->isChecked());
    auto widget = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("W"));
    const auto widgetController = QBTProjectNodeViewController::createViewControllerForNode(widget);
    widgetController->setNode(widget);
    EXPECT_FALSE(widgetController->hasNavBarCheckbox()->isVisibleTo(widgetController->view()));
}

TEST(BlockThumbnails, EachScreenRendersOnceWithTheCapAndItsDefaultSize)
{
    CountingRendererScope renderer;
    QueueDelegate delegate;
    auto screen = menuScreen(QStringLiteral("A"), QBTMenuFormatScreen);
    const auto first = QBTProjectNodeViewController::createViewControllerForNode(screen);
    const auto second = QBTProjectNodeViewController::createViewControllerForNode(screen);
    // Two controllers, each bound twice to the same screen: four bindings, yet the log below must
    // hold a single render.
    for (QBTProjectNodeViewController* controller : {first.get(), second.get()}) {
        controller->setDelegate(&delegate);
        controller->setNode(screen);
        controller->setNode(screen);
    }
    // Binding renders nothing; the queue does, at the next turn.
    EXPECT_TRUE(renderer.log.rendered.isEmpty());
    processTurns();
    EXPECT_EQ(renderer.log.rendered, QStringList{QStringLiteral("A")});
    // The renderer is asked with a 4096 × 4096 cap, once, as one entry.
    EXPECT_EQ(renderer.log.caps, QList<QSize>{QSize(4096, 4096)});
    EXPECT_EQ(renderer.log.formats, QList<QBTMobileScreenFormat>{screen->defaultScreenFormat()});
    ASSERT_FALSE(screen->thumbnailImage().isNull());
    // The stored thumbnail has exactly the screen's default thumbnail size; the conversion to
    // QSizeF is there because the two sizes have different types.
    EXPECT_EQ(QSizeF(screen->thumbnailImage().size()), screen->thumbnailDefaultSize());
    // The pixel carries the counting renderer's colour, which proves the stored picture came from
    // that render.
    EXPECT_EQ(QColor(screen->thumbnailImage().pixel(5, 5)), renderer.log.colour);
    EXPECT_EQ(first->devicePreview()->previewImage(), screen->thumbnailImage());
    EXPECT_EQ(second->devicePreview()->previewImage(), screen->thumbnailImage());
    // Later bindings use the stored picture.
    first->setNode(screen);
    processTurns();
    EXPECT_EQ(renderer.log.rendered.size(), 1);
}

TEST(BlockThumbnails, VisibleBlocksComeFirstAndGoneBlocksNeverRender)
{
    CountingRendererScope renderer;
    QueueDelegate delegate;
    QStringList visible = {QStringLiteral("Near"), QStringLiteral("Gone")};
    // Visibility is decided by name through the captured list, so appending to `visible` later
    // brings "Far" into view without touching the nodes.
    delegate.queue.setVisibilityTest([&visible](const TBNNode* node) { return visible.contains(node->name()); });
    auto far = menuScreen(QStringLiteral("Far"), 0), near = menuScreen(QStringLiteral("Near"), 0),
         gone = menuScreen(QStringLiteral("Gone"), 0);
    auto farController = QBTProjectNodeViewController::createViewControllerForNode(far);
    auto nearController = QBTProjectNodeViewController::createViewControllerForNode(near);
    auto goneController = QBTProjectNodeViewController::createViewControllerForNode(gone);
    // Here setNode comes before setDelegate, the reverse of the other thumbnail tests, so the
    // queue is reached only when the delegate arrives.
    for (auto& [controller, screen] : {std::pair{farController.get(), far}, std::pair{nearController.get(), near},
                                       std::pair{goneController.get(), gone}}) {
        controller->setNode(screen);
        controller->setDelegate(&delegate);
    }
    // "Gone" passes the visibility test, but its controller is destroyed before any turn runs, and
    // its render must never happen.
    goneController.reset();
    processTurns();
    EXPECT_EQ(renderer.log.rendered, QStringList{QStringLiteral("Near")});
    // One request stays pending: the one for "Far", still out of view.
    EXPECT_EQ(delegate.queue.pendingCount(), 1);
    // Scrolled into view.
    visible.append(QStringLiteral("Far"));
    // Tells the queue the visible area changed, so it runs the visibility test again for what is
    // pending.
    delegate.queue.visibleAreaDidChange();
    processTurns();
    // "Far" renders only after "Near", in the order the blocks came into view.
    EXPECT_EQ(renderer.log.rendered, (QStringList{QStringLiteral("Near"), QStringLiteral("Far")}));
    EXPECT_EQ(farController->devicePreview()->previewImage(), far->thumbnailImage());
}

TEST(BlockThumbnails, ABlockKeepsItsPictureUntilTheNewOneAndFailuresAreNotRetried)
{
    CountingRendererScope renderer;
    QueueDelegate delegate;
    auto screen = menuScreen(QStringLiteral("A"), 0);
    // A 10 × 20 blue picture stands in as a thumbnail the screen already had before binding.
    QImage old(10, 20, QImage::Format_ARGB32_Premultiplied);
    old.fill(Qt::blue);
    screen->setThumbnailImage(old);
    const auto controller = QBTProjectNodeViewController::createViewControllerForNode(screen);
    controller->setDelegate(&delegate);
    controller->setNode(screen);
    EXPECT_EQ(controller->devicePreview()->previewImage(), old);
    // The connection rebuild drops the thumbnail; the block is bound again and keeps the old picture.
    screen->setThumbnailImage(QImage());
    controller->setNode(screen);
    EXPECT_EQ(controller->devicePreview()->previewImage(), old);
    processTurns();
    EXPECT_EQ(renderer.log.rendered.size(), 1);
    // After the turn the preview holds the new render, since pixel (1, 1) is now the renderer's
    // colour and no longer blue.
    EXPECT_EQ(QColor(controller->devicePreview()->previewImage().pixel(1, 1)), renderer.log.colour);

    // A failed render leaves the picture and is not tried again at later bindings.
    auto failing = menuScreen(QStringLiteral("Broken"), 0);
    // Names in this list make the counting renderer fail for those screens.
    renderer.log.failing = {QStringLiteral("Broken")};
    const auto broken = QBTProjectNodeViewController::createViewControllerForNode(failing);
    broken->setDelegate(&delegate);
    broken->setNode(failing);
    processTurns();
    // A second binding after the failure; the count check below shows the queue skipped it.
    broken->setNode(failing);
    processTurns();
    EXPECT_EQ(renderer.log.rendered.count(QStringLiteral("Broken")), 1);
    EXPECT_TRUE(delegate.queue.hasFailed(failing.get()));
    EXPECT_TRUE(broken->devicePreview()->previewImage().isNull());
    // Once the thumbnail is dropped again it is tried again.
    delegate.queue.forgetFailure(failing.get());
    broken->setNode(failing);
    processTurns();
    EXPECT_EQ(renderer.log.rendered.count(QStringLiteral("Broken")), 2);
}

// --- the preview view

namespace {

// A colour that differs from the white background, so image pixels and empty pixels can be told
// apart.
const QColor kImageColour(20, 160, 60);

// A solid image in the preview colour, so any pixel inside the fitted rectangle reads exactly
// kImageColour.
QImage solidImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kImageColour);
    return image;
}

// Fills the view's background with white so unpainted pixels read as white, then scales the grab
// back to the widget's size with nearest-neighbour sampling. On a high-density screen the grab may
// have more pixels than the widget; after scaling, pixel coordinates equal widget points and no
// colours are blended.
QImage grabPreview(QBTFragmentNodePreviewView& view)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::white);
    view.setPalette(palette);
    view.setAutoFillBackground(true);
    QImage grab = view.grab().toImage();
    return grab.scaled(view.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

// First case: a 10 × 10 image in a 200 × 100 view fills the height less a 1-point inset, 98 × 98
// at x 1, so it starts at the left and is not centred across. Second case: a 40 × 10 image in 100
// × 100 is width-bound, 98 wide and 25 high, starting 39 up.
TEST(BlockPreview, TheImageIsFittedAsTheRulesSay)
{
    struct Case {
        QSize image, view;
        QRectF yUp; // the image rectangle from the bottom left, y up
    } cases[] = {{QSize(10, 10), QSize(200, 100), QRectF(1, 1, 98, 98)},
                 {QSize(40, 10), QSize(100, 100), QRectF(1, 39, 98, 25)}};
    for (const Case& c : cases) {
        EXPECT_EQ(QBTFragmentNodePreviewView::fittedImageRect(c.image, c.view), c.yUp);
        QBTFragmentNodePreviewView view;
        view.resize(c.view);
        view.setPreviewImage(solidImage(c.image.width(), c.image.height()));
        const QImage grab = grabPreview(view);
        // Inside and just outside each edge (y down: top = height − y − h).
        const int left = int(c.yUp.left()), right = int(c.yUp.right()) - 1;
        // For the first case: top = 100 − 99 = 1 and bottom = 100 − 1 − 1 = 98. For the second:
        // top = 100 − 64 = 36 and bottom = 100 − 39 − 1 = 60.
        const int top = c.view.height() - int(c.yUp.bottom()), bottom = c.view.height() - int(c.yUp.top()) - 1;
        EXPECT_EQ(QColor(grab.pixel(left, top)), kImageColour);
        EXPECT_EQ(QColor(grab.pixel(right, bottom)), kImageColour);
        // The four pixels below each sit one step outside an edge and must show the white
        // background.
        EXPECT_EQ(QColor(grab.pixel(left - 1, top)), QColor(Qt::white));
        EXPECT_EQ(QColor(grab.pixel(right + 1, bottom)), QColor(Qt::white));
        EXPECT_EQ(QColor(grab.pixel(left, top - 1)), QColor(Qt::white));
        EXPECT_EQ(QColor(grab.pixel(left, bottom + 1)), QColor(Qt::white));
    }
}

TEST(BlockPreview, AFramedMultiPageScreenShowsTwoPageOutlinesTheNearerDarker)
{
    QBTFragmentNodePreviewView view;
    view.resize(120, 100);
    view.setPreviewImage(solidImage(10, 10));
    view.setHasBorder(true);
    view.setIsMultiPage(true);
    const QImage grab = grabPreview(view);
    // The image rectangle (1, 1, 98, 98) becomes (1, 0, 97, 95); the frame covers x 1 … 98. The outlines'
    // right edges: 1.5 + 96 + 4 = 101.5 and + 8 = 105.5; between them the background.
    const auto grey = [&grab](int x, int y) { return qGray(grab.pixel(x, y)); };
    // A grey value under 250 marks an outline pixel, and the nearer outline at 101 must be darker
    // than the farther one at 105.
    EXPECT_LT(grey(101, 50), 250);
    EXPECT_LT(grey(105, 50), 250);
    EXPECT_LT(grey(101, 50), grey(105, 50));
    EXPECT_EQ(grey(103, 50), 255);
    EXPECT_EQ(grey(110, 50), 255);
    // The dark frame behind the image: its edge at x 1 … 3 is frame, the image starts 3 in.
    EXPECT_LT(grey(2, 50), 60);
    EXPECT_EQ(QColor(grab.pixel(50, 50)), kImageColour);
    // Without the multi-page flag no outline shows.
    view.setIsMultiPage(false);
    const QImage single = grabPreview(view);
    EXPECT_EQ(qGray(single.pixel(101, 50)), 255);
    EXPECT_EQ(qGray(single.pixel(105, 50)), 255);
}

// --- the drag source

namespace {

// Supplies a 120 × 80 red drag image and mime data with one block description, so the test can
// check the drag's size and payload.
class BlockDragDelegate : public QBTComponentDragDelegate {
public:
    QImage dragImage() const override
    {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
    QMimeData* dragMimeData() const override
    {
        // A fresh QMimeData on every call, filled with the single format the test reads back.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("com.tavrin.projectBlockClassDesc"), QByteArray("blockId=dataSlot"));
        return data;
    }
};

} // namespace

TEST(BlockDragSource, DragsTheDelegatesContentAtHalfSizeAndNothingWithoutADelegate)
{
    QBTComponentDragSourceView source;
    source.resize(60, 40);
    // With no drag delegate set, no drag is made at all.
    EXPECT_EQ(source.makeDrag(), nullptr);
    // A press without a delegate starts nothing (and does not block on a drag).
    QTest::mousePress(&source, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&source, Qt::LeftButton, {}, QPoint(10, 10));

    BlockDragDelegate delegate;
    source.setDragDelegate(&delegate);
    // The drag is only built, never executed, so the test owns it and unique_ptr deletes it.
    std::unique_ptr<QDrag> drag(source.makeDrag());
    ASSERT_TRUE(drag);
    // The delegate's 120 × 80 image arrives at 60 × 40 device-independent points, half size, which
    // is also the source view's size.
    EXPECT_EQ(drag->pixmap().deviceIndependentSize(), QSizeF(60, 40));
    ASSERT_TRUE(drag->mimeData());
    EXPECT_EQ(drag->mimeData()->data(QStringLiteral("com.tavrin.projectBlockClassDesc")), QByteArray("blockId=dataSlot"));

    // The dashed tile: a border pixel darker than the inside.
    QPalette palette = source.palette();
    palette.setColor(QPalette::Window, Qt::white);
    source.setPalette(palette);
    source.setAutoFillBackground(true);
    // Scaled back to the widget size so that pixel coordinates are in widget points on any screen
    // density.
    const QImage tile = source.grab().toImage().scaled(source.size());
    int darkOnEdge = 0;
    // Samples 56 pixels along row 1, the top edge. The edge counts as dashed when more than 10 of
    // them are dark but not all 56.
    for (int x = 2; x < 58; ++x)
        darkOnEdge += qGray(tile.pixel(x, 1)) < 250 ? 1 : 0;
    EXPECT_GT(darkOnEdge, 10);
    EXPECT_LT(darkOnEdge, 56); // dashed, not solid
    // The tile's middle, (30, 20), stays pure white, so only the border is drawn.
    EXPECT_EQ(qGray(tile.pixel(30, 20)), 255);
}
