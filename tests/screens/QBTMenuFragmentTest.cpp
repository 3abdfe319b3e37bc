/*
 * Tests for the menu fragment, a screen whose menu format decides which fixed containers it makes,
 * how big it renders and whether it lays out its buttons as a tab bar. Each test builds a fragment
 * through the fixture, adds test clips in containers, then applies a screen format or copies or
 * archives the fragment and checks the container list, the groups, the layout frames and the bar
 * colour. TabButtonTestClip stands in for a tab button and records the icon position, font size
 * and size it was given during layout, so the tests can see what the bar changed and then put
 * back. Archives are either round-tripped or written by hand with only some keys, to check
 * migration and defaults.
 */
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDataSlotNode.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTElementTypes.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuBackgroundClipContainer.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <gtest/gtest.h>

// A button as the tab bar lays it out; it notes what it was given while it was laid out.
class TabButtonTestClip : public LayoutTestClip, public QBTTabBarButtonLayout {
    ZW_OBJECT(TabButtonTestClip, LayoutTestClip)
public:
    quint64 icon = 0;
    double fontSize = 17;
    bool customStyle = false;
    std::shared_ptr<VivuTextLayer> label;
    QSizeF suggested;
    // Copied from icon inside applySuggestedLayoutSize, so after layout it holds the icon position
    // in force at that moment; it starts at 99, a value no test sets.
    quint64 iconAtLayout = 99;
    // Copied from fontSize inside applySuggestedLayoutSize; stays 0 if the bar never laid the
    // button out.
    double fontSizeAtLayout = 0;

    quint64 iconPosition() const override { return icon; }
    // Marks the clip as needing layout only when the position really changes, which lets a test
    // see whether the bar changed the icon and then changed it back.
    void setIconPosition(quint64 position) override
    {
        if (position != icon)
            setNeedsLayout(true);
        icon = position;
    }
    double baseFontSizeInPoints() const override { return fontSize; }
    void setBaseFontSizeInPoints(double points) override { fontSize = points; }
    void setUseCustomTextStyle(bool value) override { customStyle = value; }
    std::shared_ptr<VivuLayer> textLayer() const override { return label; }
    // Records size, icon and font before handing on to the base class, so the tests see the values
    // the bar set for this one layout pass rather than whatever is restored afterwards.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override
    {
        suggested = size;
        iconAtLayout = icon;
        fontSizeAtLayout = fontSize;
        LayoutTestClip::applySuggestedLayoutSize(size, format);
    }
};

ZW_DEFINE_CLASS(TabButtonTestClip, LayoutTestClip)

namespace {

// Screen format used by most tests; the sizes they expect (750 x 1334 for a plain screen, 750 x
// 100 for a tab bar) are this format's.
constexpr QBTMobileScreenFormat kPhone = 18;

// Turns a container list into names so a whole order can be compared in one assertion; a null
// entry reads as "(none)".
QStringList namesOf(const QList<QBTClipContainerPtr>& containers)
{
    QStringList names;
    for (const QBTClipContainerPtr& c : containers)
        names.append(c ? c->name() : QStringLiteral("(none)"));
    return names;
}

// Lists the edges of an element's layout rules in rule order, so tests can check which edges a
// default element is pinned to.
QList<quint64> edgesOf(const QBTClipBaseElement& element)
{
    QList<quint64> edges;
    for (const QBTLayoutRulePtr& r : element.layoutRules())
        edges.append(r->affectedEdge());
    return edges;
}

QBTClipBaseElementPtr elementOf(const QBTClipContainerPtr& container)
{
    return QBTElementOfClipContainer(container);
}

// Reaches the single shape inside the element's sublayer named "Shape layer"; returns null when
// that layer is missing, is not a shape layer, or holds zero or several shapes, so callers can
// ASSERT on it.
std::shared_ptr<ZWStyledShape> shapeOf(const QBTClipBaseElementPtr& element)
{
    const auto layer = std::dynamic_pointer_cast<VivuShapeLayer>(element->sublayerNamed(QStringLiteral("Shape layer")));
    if (!layer || !layer->shapesNode() || layer->shapesNode()->shapes().size() != 1)
        return nullptr;
    return layer->shapesNode()->shapes().first();
}

// Writes a colour as its sRGB html string, or "(none)" when invalid, so colour checks compare
// readable text.
QString html(const ZWColor& color)
{
    return color.isValid() ? color.htmlFormattedSRGBString() : QStringLiteral("(none)");
}

class MenuFragment : public ::testing::Test {
protected:
    // Registers the test types before each test; the graphic test clip goes in under
    // QBTGraphicClip only if nothing has that name yet, so a registered graphic clip is left in
    // place.
    void SetUp() override
    {
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
        auto& registry = ZWClassRegistry::shared();
        if (!registry.isRegistered(QStringLiteral("QBTGraphicClip")))
            registry.registerClass(GraphicTestClip::staticClassInfo());
        registry.registerClass<TabButtonTestClip>();
    }

    // Sets the menu format before makeDefaultClipContainers, because the default containers depend
    // on the format: every format gets the status bar, and the tab bar also gets a background
    // shape.
    static QBTMenuFragmentPtr makeScreen(quint64 menuFormat, const QString& name = QStringLiteral("Menu"))
    {
        auto screen = std::make_shared<QBTMenuFragment>(name);
        screen->setMenuFormat(menuFormat);
        screen->makeDefaultClipContainers();
        return screen;
    }

    template <class T = LayoutTestClip>
    static std::shared_ptr<T> addElement(const QBTMenuFragmentPtr& screen, const QString& name)
    {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
        screen->addClipContainer(container);
        return std::dynamic_pointer_cast<T>(container->clip());
    }

    // Adds a tab test button with a text layer holding its own name, since the bar reads the label
    // through textLayer().
    static std::shared_ptr<TabButtonTestClip> addButton(const QBTMenuFragmentPtr& screen, const QString& name)
    {
        auto button = addElement<TabButtonTestClip>(screen, name);
        button->label = VivuLayer::create<VivuTextLayer>(QStringLiteral("label"));
        button->label->textNode()->setText(name);
        return button;
    }
};

TEST_F(MenuFragment, NewScreensHaveTheStatusBarAndTabBarsTheirBackground)
{
    // Formats other than the tab bar make only the status bar; the tab bar adds a background shape
    // as well.
    for (const quint64 format : {0, 1, 3}) {
        auto screen = makeScreen(format);
        EXPECT_EQ(namesOf(screen->clipContainers()), QStringList{"status bar"}) << format;
    }
    auto tabBar = makeScreen(QBTMenuFormatTabBar);
    const QList<QBTClipContainerPtr> containers = tabBar->clipContainers();
    ASSERT_EQ(namesOf(containers), QStringList({"status bar", "background shape"}));

    const QBTClipContainerPtr statusBar = containers[0];
    EXPECT_TRUE(statusBar->isProtectedFromDelete());
    EXPECT_TRUE(statusBar->isHiddenFromUIEditing());
    // The status bar belongs to no group, while the tab bar's background shape sits in the
    // "Background" group.
    EXPECT_FALSE(tabBar->groupForClipContainer(statusBar));
    const auto bar = std::dynamic_pointer_cast<QBTDeviceStatusBarClip>(elementOf(statusBar));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->name(), QStringLiteral("status bar"));
    // The status bar is pinned top, left and right; the background shape below is pinned on all
    // four edges.
    EXPECT_EQ(edgesOf(*bar), QList<quint64>({QBTLayoutEdgeTop, QBTLayoutEdgeLeft, QBTLayoutEdgeRight}));
    EXPECT_EQ(tabBar->deviceStatusBarClipContainer(), statusBar);

    const QBTClipContainerPtr background = containers[1];
    EXPECT_TRUE(background->isProtectedFromDelete());
    EXPECT_TRUE(background->isHiddenFromUIEditing());
    EXPECT_EQ(tabBar->groupForClipContainer(background), tabBar->clipContainerGroupNamed(QStringLiteral("Background")));
    const QBTClipBaseElementPtr graphic = elementOf(background);
    ASSERT_TRUE(graphic);
    EXPECT_TRUE(graphic->classInfo().isSubclassOf(QStringLiteral("QBTGraphicClip")));
    EXPECT_EQ(graphic->name(), QStringLiteral("background shape"));
    EXPECT_EQ(edgesOf(*graphic),
              QList<quint64>({QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom}));
    const auto shape = shapeOf(graphic);
    ASSERT_TRUE(shape);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZWStyledRect>(shape));
    // The background rectangle is set to fill with a colour but holds none yet; the bar colour is
    // chosen when a format is applied (see the bar colour test).
    EXPECT_EQ(shape->fillStyle(), quint64(ZWStyledShape::FillColor));
    EXPECT_FALSE(shape->hasFillColor());
    // The patch has one layer per container: status bar and background.
    EXPECT_EQ(tabBar->tiledPatch()->layers().size(), 2);
    EXPECT_EQ(tabBar->firstNonProtectedClipContainerIndex(), 1);
}

TEST_F(MenuFragment, RenderSizeFollowsTheMenuFormat)
{
    struct Case {
        quint64 menuFormat;
        QSizeF size;
        bool resizable;
    };
    const Case cases[] = {
        {QBTMenuFormatScreen, {750, 1334}, false},
        {QBTMenuFormatDrawer, {317, 1334}, true},
        {QBTMenuFormatTabBar, {750, 100}, false},
        {QBTMenuFormatCustomTab, {750, 543}, false},
    };
    // Content size is the same 70 x 120 for every format; only the render size, the editing canvas
    // and resizability follow the format, and of these four only the drawer is resizable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuFormat);
        auto screen = makeScreen(c.menuFormat);
        EXPECT_EQ(screen->contentSizeInPoints(), QSizeF(70, 120));
        EXPECT_EQ(screen->renderSizeForFormat(kPhone), c.size);
        EXPECT_EQ(screen->canvasSizeInEditing(), c.size);
        EXPECT_EQ(screen->isResizable(), c.resizable);
        // top starts at 1 so the check below proves getLayoutTop wrote 0 rather than leaving the
        // value alone.
        double top = 1, bottom = 0, right = 0;
        screen->setInExport(true);
        // While exporting, the layout box for format 10 is the whole render size for that format,
        // starting at 0; the nullptr output is not requested.
        screen->getLayoutTop(&top, &bottom, nullptr, &right, 10);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(QSizeF(right, bottom), *screen->renderSizeForFormat(10));
    }
    // A custom canvas size does not apply to these screens.
    auto fixed = makeScreen(QBTMenuFormatScreen);
    fixed->setSupportsPortraitLayouts(false);
    fixed->setCustomCanvasSize(QSizeF(300, 300));
    EXPECT_EQ(fixed->renderSizeForFormat(kPhone), QSizeF(750, 1334));
}

TEST_F(MenuFragment, DefaultBackgroundShapeTakesTheScreensBrightness)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Overriding the app-wide background with a dark or light choice decides the default
        // shape's fill: black when dark, white when light.
        auto screen = makeScreen(QBTMenuFormatScreen);
        screen->setOverridesAppWideBackgroundColor(true);
        screen->setUsesDarkBackgroundOverride(dark);
        // Two calls give two shapes named "background shape" and "background shape 2", both in the
        // Background group in call order.
        auto first = std::dynamic_pointer_cast<QBTClipContainer>(screen->makeBackgroundShapeWithDefaultColor());
        auto second = std::dynamic_pointer_cast<QBTClipContainer>(screen->makeBackgroundShapeWithDefaultColor());
        ASSERT_TRUE(first && second);
        EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "background shape", "background shape 2"}));
        EXPECT_EQ(screen->clipContainerGroupNamed(QStringLiteral("Background"))->contents(),
                  QList<QBTClipContainerPtr>({first, second}));
        // Unlike the tab bar's built-in background, these shapes are only locked: the user can
        // still see them in editing and delete them.
        EXPECT_TRUE(first->isLockedByUser());
        EXPECT_FALSE(first->isProtectedFromDelete());
        EXPECT_FALSE(first->isHiddenFromUIEditing());
        const auto shape = std::dynamic_pointer_cast<ZWStyledRect>(shapeOf(elementOf(first)));
        ASSERT_TRUE(shape);
        EXPECT_EQ(html(shape->fillColor()), dark ? QStringLiteral("#000000") : QStringLiteral("#ffffff"));
        const KMRect rect = shape->kmRect();
        // The rectangle covers the full 750 x 1334 render size of a plain screen on format 18.
        EXPECT_EQ(QRectF(rect.x, rect.y, rect.w, rect.h), QRectF(0, 0, 750, 1334));
        EXPECT_EQ(edgesOf(*elementOf(first)),
                  QList<quint64>({QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom}));
    }
    auto tabBar = makeScreen(QBTMenuFormatTabBar);
    // A tab bar makes no extra background shape and its container count stays at the two built-in
    // ones.
    EXPECT_FALSE(tabBar->makeBackgroundShapeWithDefaultColor());
    EXPECT_EQ(tabBar->clipContainers().size(), 2);
}

TEST_F(MenuFragment, ContainersComeAndGoThroughTheListAndTheGroups)
{
    auto screen = makeScreen(QBTMenuFormatScreen);
    auto a = addElement(screen, QStringLiteral("A"));
    auto b = addElement(screen, QStringLiteral("B"));
    const QList<QBTClipContainerPtr> containers = screen->clipContainers();
    // Containers added later come first, just behind the status bar: B was added after A, so the
    // order is status bar, B, A.
    EXPECT_EQ(namesOf(containers), QStringList({"status bar", "B", "A"}));
    const QBTClipContainerGroupPtr front = screen->clipContainerGroupNamed(QStringLiteral("Foreground"));
    EXPECT_EQ(namesOf(front->contents()), QStringList({"B", "A"}));
    EXPECT_EQ(containers[1]->owner().get(), screen.get());
    // The patch holds the elements in display order, the status bar on top (index 0).
    QStringList layers;
    for (const VivuLayerPtr& layer : screen->tiledPatch()->layers())
        layers.append(layer->name());
    EXPECT_EQ(layers, QStringList({"status bar", "B", "A"}));

    // Adding a container that is already present, or null, changes nothing; the count stays at 3.
    screen->addClipContainer(containers[1]);
    screen->addClipContainer(nullptr);
    EXPECT_EQ(screen->clipContainers().size(), 3);

    const QBTClipContainerPtr removed = containers[2];
    // Removing takes the container out of the list, its group and the patch, and clears its owner.
    screen->removeClipContainer(removed);
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "B"}));
    EXPECT_EQ(namesOf(front->contents()), QStringList({"B"}));
    EXPECT_FALSE(removed->owner());
    EXPECT_EQ(screen->tiledPatch()->layers().size(), 2);
    // Removing it a second time is a no-op.
    screen->removeClipContainer(removed);
    EXPECT_EQ(screen->clipContainers().size(), 2);

    // Moving a container into the flow group through the groups rebuilds the list and joins the flow.
    front->removeClipContainer(containers[1]);
    const QBTClipContainerGroupPtr flow = screen->clipContainerGroupNamed(QStringLiteral("Scroll Flow"));
    flow->insertClipContainer(containers[1], 0);
    flow->insertClipContainer(removed, 1);
    // Group changes are only copied into the flat list by this call; it rebuilds the list from the
    // groups, here giving status bar, B, A, and sets the owner of A again after it was removed.
    screen->contentsDidChangeForClipContainerGroups();
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "B", "A"}));
    // Both elements now follow the layout flow because they sit in the "Scroll Flow" group.
    EXPECT_TRUE(b->followsLayoutFlow());
    EXPECT_TRUE(a->followsLayoutFlow());
    EXPECT_EQ(removed->owner().get(), screen.get());
}

TEST_F(MenuFragment, StatusBarShowsOnPlainScreensOnly)
{
    // Format 0 is the only one of these where the status bar is shown once a screen format is
    // applied.
    for (const quint64 format : {0, 1, 2, 3}) {
        auto screen = makeScreen(format);
        screen->applyScreenFormat(kPhone);
        EXPECT_EQ(elementOf(screen->deviceStatusBarClipContainer())->isHidden(), format != 0) << format;
    }
    // Built without makeDefaultClipContainers, this fragment has no containers, so asking for the
    // status bar logs and returns null.
    auto empty = std::make_shared<QBTMenuFragment>(QStringLiteral("Empty"));
    ZWLogCapture log;
    EXPECT_FALSE(empty->deviceStatusBarClipContainer());
    EXPECT_TRUE(log.contains(QStringLiteral("** -[QBTMenuFragment deviceStatusBarClipContainer]: fragment has no clipcontainers: ")));
    // Applying a format still sizes the patch's canvas to that format, 1536 x 2048 for format 16,
    // with no containers at all.
    empty->applyScreenFormat(16);
    EXPECT_EQ(empty->tiledPatch()->canvasSize(), QSizeF(1536, 2048));
}

TEST_F(MenuFragment, TabBarTurnedIntoAScreenShowsWhatTheTabBarHid)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    auto picture = addElement(screen, QStringLiteral("picture"));
    addButton(screen, QStringLiteral("tab"));
    // On a tab bar, elements that are not buttons are hidden by the container, and so is the
    // status bar.
    screen->applyScreenFormat(kPhone);
    EXPECT_TRUE(picture->hiddenInRenderByContainer());
    EXPECT_TRUE(elementOf(screen->deviceStatusBarClipContainer())->hiddenInRenderByContainer());

    // Switching the format and applying again must undo every hide that the tab bar set.
    screen->setMenuFormat(QBTMenuFormatScreen);
    screen->applyScreenFormat(kPhone);
    for (const QBTClipContainerPtr& container : screen->clipContainers())
        EXPECT_FALSE(elementOf(container)->hiddenInRenderByContainer()) << container->name().toStdString();
    EXPECT_FALSE(elementOf(screen->deviceStatusBarClipContainer())->isHidden());
    // The screen was laid out by the engine at the screen's size.
    EXPECT_EQ(elementOf(screen->clipContainers().last())->layoutFrame().size(), QSizeF(750, 1334));
}

// A copy keeps the format, display style, content size, containers and guides, but every bar
// colour setting returns to its default.
TEST_F(MenuFragment, CopyTakesContainersAndGuidesButNotTheBarColours)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    screen->setUseCustomTabBarColor(true);
    screen->setCustomTabBarColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    screen->setTabBarColorType(1);
    screen->setTabBarUnselectedColor(ZWColor::white());
    screen->setMenuDisplayStyle(QBTMenuDisplayStyleOverlay);
    screen->setContentSizeInPoints(QSizeF(90, 40));
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, kPhone);
    screen->addScreenGuide(guide);
    auto element = addElement(screen, QStringLiteral("A"));
    // A rule on the left edge that is tied to the screen guide, to check that the copy ties the
    // copied rule to the copied guide.
    auto guided = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeLeft);
    guided->setConstrainer(QBTLayoutConstrainerCustom);
    guided->setCustomConstrainer(guide);
    element->addLayoutRule(guided);

    auto copy = std::dynamic_pointer_cast<QBTMenuFragment>(screen->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->menuFormat(), quint64(QBTMenuFormatTabBar));
    EXPECT_EQ(copy->menuDisplayStyle(), quint64(QBTMenuDisplayStyleOverlay));
    EXPECT_EQ(copy->contentSizeInPoints(), QSizeF(90, 40));
    EXPECT_FALSE(copy->useCustomTabBarColor());
    EXPECT_FALSE(copy->customTabBarColor().isValid());
    // Colour type 2 and half-transparent black for unselected tabs are the defaults a new fragment
    // has; the archive migration test expects the same values.
    EXPECT_EQ(copy->tabBarColorType(), 2u);
    EXPECT_EQ(copy->tabBarUnselectedColor(), ZWColor::colorWithRGBA(0, 0, 0, 0.5));

    const QList<QBTClipContainerPtr> copied = copy->clipContainers();
    EXPECT_EQ(namesOf(copied), namesOf(screen->clipContainers()));
    for (int i = 0; i < copied.size(); ++i) {
        // Each container is a fresh object with the same name, owned by the copy and in the
        // matching group.
        EXPECT_NE(copied[i], screen->clipContainers()[i]);
        EXPECT_EQ(copied[i]->owner().get(), copy.get());
    }
    EXPECT_EQ(copy->groupForClipContainer(copied[1]), copy->clipContainerGroupNamed(QStringLiteral("Foreground")));
    EXPECT_EQ(copy->groupForClipContainer(copied[2]), copy->clipContainerGroupNamed(QStringLiteral("Background")));
    ASSERT_EQ(copy->screenGuides().size(), 1);
    const QBTLayoutRulePtr copiedRule = elementOf(copied[1])->priorityRuleForEdge(QBTLayoutEdgeLeft);
    ASSERT_TRUE(copiedRule);
    EXPECT_EQ(copiedRule->customConstrainer(), copy->screenGuides().first());
    // The original rule still points at the original guide; copying did not change it.
    EXPECT_EQ(guided->customConstrainer(), guide);
}

TEST_F(MenuFragment, ArchiveRoundTripKeepsTheScreen)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    screen->setMenuDisplayStyle(2);
    screen->setContentSizeInPoints(QSizeF(80, 30));
    screen->setTabBarColorType(3);
    screen->setUseCustomTabBarColor(true);
    screen->setCustomTabBarColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    screen->setUseDataSlotTabBarColor(true);
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("barColour"));
    screen->setTabBarColorSourceDataSlot(slot);
    addElement(screen, QStringLiteral("A"));

    // Read back without comparing bytes: elements that joined the screen's patch write their
    // sub-patch's frame count differently once decoded (a matter of the element base).
    auto holder = PlinthUnarchiveAs<PlinthArchiveHolder>(
        PlinthArchive(std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{screen, slot})));
    ASSERT_TRUE(holder);
    auto decoded = holder->at<QBTMenuFragment>(0);
    ASSERT_TRUE(decoded);
    // The order is kept as it was: status bar, then A (added last), then the tab bar's background
    // shape.
    EXPECT_EQ(namesOf(decoded->clipContainers()), QStringList({"status bar", "A", "background shape"}));
    // The tab bar format reads back as 2.
    EXPECT_EQ(decoded->menuFormat(), 2u);
    EXPECT_EQ(decoded->menuDisplayStyle(), 2u);
    EXPECT_EQ(decoded->contentSizeInPoints(), QSizeF(80, 30));
    EXPECT_EQ(decoded->tabBarColorType(), 3u);
    EXPECT_TRUE(decoded->useCustomTabBarColor());
    EXPECT_EQ(decoded->customTabBarColor(), screen->customTabBarColor());
    EXPECT_TRUE(decoded->useDataSlotTabBarColor());
    EXPECT_EQ(decoded->tabBarColorSourceDataSlot(), holder->at<QBTDataSlotNode>(1));
    EXPECT_EQ(decoded->groupForClipContainer(decoded->clipContainers()[1]),
              decoded->clipContainerGroupNamed(QStringLiteral("Foreground")));
    EXPECT_TRUE(decoded->clipContainers()[0]->isProtectedFromDelete());
}

// The containers of an archive made before container groups, and the keys it lacks.
ZWObjectPtr readOldScreen(const QList<QBTClipContainerPtr>& containers)
{
    return PlinthReadArchiveWrittenAs(QStringLiteral("QBTMenuFragment"), [containers](ZWCoder& coder) {
        coder.encodeInt64(18, QStringLiteral("QBT::defaultScreenFormat"));
        QVariantList list;
        for (const QBTClipContainerPtr& container : containers)
            list.append(ZWVariant(container));
        coder.encodeValue(list, QStringLiteral("QBT::clipContainers"));
    });
}

// Shorthand for a single-clip container holding a new clip of the given class, a layout test clip
// by default.
QBTSingleClipContainerPtr container(const QString& name, const ZWClassInfo& cls = LayoutTestClip::staticClassInfo())
{
    return QBTClipContainer::create<QBTSingleClipContainer>(name, &cls);
}

TEST_F(MenuFragment, OldArchivesAreMigratedIntoGroups)
{
    auto statusBar = container(QStringLiteral("bar"), QBTDeviceStatusBarClip::staticClassInfo());
    auto oldBackground = QBTClipContainer::create<QBTMenuBackgroundClipContainer>(QStringLiteral("backdrop"),
                                                                                 &LayoutTestClip::staticClassInfo());
    ZWLogCapture log;
    auto screen = std::dynamic_pointer_cast<QBTMenuFragment>(
        readOldScreen({statusBar, container(QStringLiteral("A")), oldBackground, container(QStringLiteral("C"))}));
    ASSERT_TRUE(screen);
    const QList<QBTClipContainerPtr> containers = screen->clipContainers();
    // The status bar stays first and is renamed; the containers after it come out in reverse
    // order, so A, backdrop, C become C, backdrop, A.
    EXPECT_EQ(namesOf(containers), QStringList({"status bar", "C", "backdrop", "A"}));
    // The old background container type is replaced by a single-clip container whose element keeps
    // the name and points back at the new container.
    EXPECT_EQ(containers[2]->className(), QStringLiteral("QBTSingleClipContainer"));
    ASSERT_TRUE(elementOf(containers[2]));
    EXPECT_EQ(elementOf(containers[2])->name(), QStringLiteral("backdrop"));
    EXPECT_EQ(elementOf(containers[2])->clipContainer(), containers[2]);
    EXPECT_TRUE(containers[0]->isProtectedFromDelete());
    EXPECT_TRUE(containers[0]->isHiddenFromUIEditing());
    // The groups are filled from the reordered list: the last container goes to the back.
    EXPECT_EQ(namesOf(screen->clipContainerGroupNamed(QStringLiteral("Foreground"))->contents()),
              QStringList({"C", "backdrop"}));
    EXPECT_EQ(namesOf(screen->clipContainerGroupNamed(QStringLiteral("Background"))->contents()), QStringList({"A"}));
    // Missing keys take their documented values.
    EXPECT_EQ(screen->contentSizeInPoints(), QSizeF(70, 120));
    EXPECT_EQ(screen->tabBarColorType(), 2u);
    EXPECT_EQ(screen->tabBarUnselectedColor(), ZWColor::colorWithRGBA(0, 0, 0, 0.5));
    // The archive had no menu format, so it reads as 0, the plain screen.
    EXPECT_EQ(screen->menuFormat(), 0u);
    EXPECT_FALSE(screen->useCustomTabBarColor());
    // A status bar found at the front gives no warning; compare the next test, where none is
    // found.
    EXPECT_FALSE(log.contains(QStringLiteral("no status bar container")));
}

TEST_F(MenuFragment, ArchiveWithoutAStatusBarGetsANewOne)
{
    struct Case {
        const char* name;
        QList<QBTClipContainerPtr> containers;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty list", {}, {"status bar"}},
        {"a user's container first", {container(QStringLiteral("A")), container(QStringLiteral("B"))},
         {"status bar", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZWLogCapture log;
        auto screen = std::dynamic_pointer_cast<QBTMenuFragment>(readOldScreen(c.containers));
        ASSERT_TRUE(screen);
        EXPECT_EQ(namesOf(screen->clipContainers()), c.expected);
        EXPECT_TRUE(std::dynamic_pointer_cast<QBTDeviceStatusBarClip>(elementOf(screen->clipContainers()[0])));
        EXPECT_TRUE(log.contains(QStringLiteral("no status bar container at the front")));
        for (const QBTClipContainerPtr& user : screen->clipContainers().mid(1)) {
            EXPECT_FALSE(user->isProtectedFromDelete());
            EXPECT_FALSE(elementOf(user)->isHidden());
        }
    }
}

// --- tab bar

TEST_F(MenuFragment, TabBarLinesButtonsUpAsTabs)
{
    // Each case gives how many buttons are added and how many tab widths the bar is divided into.
    // With seven buttons on format 18 the bar uses five widths of 750 / 5 = 150, so button i sits
    // at x = 150 i and the last two start at 750 and 900.
    struct Case {
        const char* name;
        QBTMobileScreenFormat format;
        int buttons;
        int tabs;
    };
    const Case cases[] = {
        {"three on a phone", kPhone, 3, 3},
        {"seven on a phone", kPhone, 7, 5},
        {"seven on an iPad", 15, 7, 7},
        {"seven on an iPad in portrait", 16, 7, 7},
        {"seven on a large Android tablet", 13, 7, 7},
        {"seven on an Android phone", 10, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen(QBTMenuFormatTabBar);
        QList<std::shared_ptr<TabButtonTestClip>> buttons;
        for (int i = 0; i < c.buttons; ++i)
            buttons.prepend(addButton(screen, QStringLiteral("tab %1").arg(c.buttons - i)));
        screen->applyScreenFormat(c.format);
        const QSizeF bar = QBTMobileScreenFormatResolutionInPixels(c.format);
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(c.format);
        // The bar is 22 points tall, rounded to whole pixels; the buttons start one point down and
        // are one point shorter, so a button's top plus its height equals the bar height.
        const double barHeight = std::round(22 * ppp);
        // The background shape is the last container and spans the whole bar.
        EXPECT_EQ(elementOf(screen->clipContainers().last())->layoutFrame(), QRectF(0, 0, bar.width(), barHeight));
        const double tabWidth = bar.width() / c.tabs;
        for (int i = 0; i < c.buttons; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(buttons[i]->suggested.width(), tabWidth, 1e-9);
            EXPECT_NEAR(buttons[i]->suggested.height(), barHeight - ppp, 1e-9);
            EXPECT_NEAR(buttons[i]->layoutFrame().x(), i * tabWidth, 1e-9);
            EXPECT_DOUBLE_EQ(buttons[i]->layoutFrame().y(), ppp);
            EXPECT_FALSE(buttons[i]->hiddenInRenderByContainer());
        }
    }
}

// On format 18 the bar is 750 x 100: each of the three buttons is 250 wide at x = 0, 250 and 500,
// and sits about 4.52 down with a height of about 95.48, the two adding up to 100.
TEST_F(MenuFragment, TabBarOnFormat18MatchesTheDesignedFigures)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    QList<std::shared_ptr<TabButtonTestClip>> buttons;
    for (const char* name : {"C", "B", "A"})
        buttons.prepend(addButton(screen, QString::fromLatin1(name)));
    screen->applyScreenFormat(kPhone);
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 100));
    EXPECT_NEAR(buttons[0]->suggested.height(), 95.48, 0.005);
    EXPECT_NEAR(buttons[0]->layoutFrame().y(), 4.52, 0.005);
    EXPECT_EQ(buttons[1]->layoutFrame().x(), 250);
    EXPECT_EQ(buttons[2]->layoutFrame().x(), 500);
    EXPECT_EQ(buttons[2]->suggested.width(), 250);
}

// The button element itself is laid out as a tab: listed among the bar's buttons, one tab wide, and
// given an empty label's stand-in text.
TEST_F(MenuFragment, ButtonElementsAreLaidOutAsTabs)
{
    // Registers the element types so the real button clip can be created; the ASSERT below fails
    // if a button was not made as that type.
    QBTElementsRegisterTypes();
    auto screen = makeScreen(QBTMenuFormatTabBar);
    QList<std::shared_ptr<QBTButtonClip>> buttons;
    for (const char* name : {"C", "B", "A"})
        buttons.prepend(addElement<QBTButtonClip>(screen, QString::fromLatin1(name)));
    for (const auto& button : buttons)
        ASSERT_TRUE(button);
    // All three real buttons are listed as bar buttons and, after layout, sit in 250-wide tabs at
    // 0, 250 and 500.
    EXPECT_EQ(screen->allButtonClips().size(), 3);
    screen->applyScreenFormat(kPhone);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(buttons[i]->layoutFrame().x(), i * 250, 1e-9);
        EXPECT_FALSE(buttons[i]->hiddenInRenderByContainer());
    }
}

TEST_F(MenuFragment, TabBarShowsOnlyTheBackgroundWithoutButtons)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    auto picture = addElement(screen, QStringLiteral("picture"));
    // Even with a fixed size, a clip that is not a button is hidden by the bar and never given a
    // frame, so framesApplied stays 0.
    picture->fixedSize = QSizeF(10, 10);
    screen->applyScreenFormat(kPhone);
    const QBTClipBaseElementPtr background = elementOf(screen->clipContainers().last());
    EXPECT_EQ(background->layoutFrame(), QRectF(0, 0, 750, 100));
    EXPECT_FALSE(background->hiddenInRenderByContainer());
    EXPECT_TRUE(picture->hiddenInRenderByContainer());
    EXPECT_EQ(picture->framesApplied, 0);
    EXPECT_TRUE(elementOf(screen->deviceStatusBarClipContainer())->hiddenInRenderByContainer());
}

TEST_F(MenuFragment, TabButtonsKeepTheirIconPositionAndBaseFont)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    auto button = addButton(screen, QStringLiteral("tab"));
    // An empty label, so the test can check the text the bar puts in while it lays out the button.
    button->label->textNode()->setText(QString());
    button->icon = 1;
    button->fontSize = 15;
    screen->applyScreenFormat(kPhone);
    // During layout the bar set icon position 2 and font size 6; afterwards the button's own 1 and
    // 15 are back. Because the icon position changed and then changed back, setIconPosition leaves
    // the button marked as needing layout.
    EXPECT_EQ(button->iconAtLayout, 2u);
    EXPECT_EQ(button->fontSizeAtLayout, 6);
    EXPECT_EQ(button->icon, 1u);
    EXPECT_EQ(button->fontSize, 15);
    EXPECT_TRUE(button->needsLayout());
    EXPECT_TRUE(button->customStyle);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(kPhone);
    // The button's content size in points is the bar's size in points less one point of height:
    // 750 / ppp wide and 100 / ppp - 1 high.
    EXPECT_DOUBLE_EQ(button->contentSizeInPoints().width(), 750 / ppp);
    EXPECT_DOUBLE_EQ(button->contentSizeInPoints().height(), 100 / ppp - 1);
    const std::shared_ptr<VivuTextNode> text = button->label->textNode();
    // The empty label was given a single space in a 6-point font.
    EXPECT_EQ(text->text(), QStringLiteral(" "));
    ASSERT_TRUE(text->storedFont());
    EXPECT_EQ(text->storedFont()->pointSize(), 6);
}

TEST_F(MenuFragment, TabBarLaysOutTheFormatAskedForNotTheOneApplied)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    auto first = addButton(screen, QStringLiteral("B"));
    auto second = addButton(screen, QStringLiteral("A"));
    screen->applyScreenFormat(kPhone);
    // The format passed here wins over the one applied above: on format 16 the two buttons split
    // 1536 into 768 each, and the bar is rounded 22 points high in that format's pixels.
    screen->performClipLayoutForFormat(16);
    const double ppp16 = QBTMobileScreenFormatPixelsPerPoint(16);
    // second was added last, so it comes first in the list and is the left-most tab.
    EXPECT_EQ(second->layoutFrame().x(), 0);
    EXPECT_EQ(first->layoutFrame().x(), 768);
    EXPECT_DOUBLE_EQ(first->layoutFrame().y(), ppp16);
    EXPECT_EQ(elementOf(screen->clipContainers().last())->layoutFrame(),
              QRectF(0, 0, 1536, std::round(22 * ppp16)));
}

TEST_F(MenuFragment, ButtonsWithGoToLinks)
{
    auto screen = makeScreen(QBTMenuFormatTabBar);
    auto target = std::make_shared<QBTMenuFragment>(QStringLiteral("Target"));
    // Appends a step with the given action and target to the button's sequence for that touch,
    // creating the sequence if needed, and turns that touch on unless enabled is false.
    auto link = [&](const QBTClipBaseElementPtr& button, quint64 touch, quint64 action, const ZWObjectPtr& to,
                    bool enabled = true) {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(action);
        step->setTargetInProject(to);
        QBTInteractEventSequencePtr sequence = button->interactEventsForTouchInteraction(qint64(touch));
        if (!sequence) {
            sequence = std::make_shared<QBTInteractEventSequence>();
            button->setInteractEvents(sequence, qint64(touch));
        }
        sequence->insertInteractEvent(step, sequence->interactEvents().size());
        if (enabled)
            button->setEnabledInteractions(button->enabledInteractions() | touch);
    };
    auto both = addButton(screen, QStringLiteral("both"));
    link(both, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, target);
    link(both, QBTTouchInteractionLongPress, QBTInteractEventActionGoToTarget, target);
    auto longPress = addButton(screen, QStringLiteral("long press"));
    link(longPress, QBTTouchInteractionLongPress, QBTInteractEventActionGoToTarget, target);
    auto deleted = addButton(screen, QStringLiteral("deleted target"));
    // A go-to step with no target, like one whose screen was deleted.
    link(deleted, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, nullptr);
    auto disabled = addButton(screen, QStringLiteral("disabled"));
    link(disabled, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, target, false);
    auto otherAction = addButton(screen, QStringLiteral("other action"));
    link(otherAction, QBTTouchInteractionTap, 2, target);
    // A plain layout clip is not a bar button, so it is in neither list even though its link is
    // valid.
    auto notAButton = addElement(screen, QStringLiteral("not a button"));
    link(notAButton, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, target);

    QStringList all, linked;
    for (const auto& b : screen->allButtonClips())
        all.append(b->name());
    for (const auto& b : screen->buttonsWithGoToLinks())
        linked.append(b->name());
    // Buttons are listed in container order, the last added first.
    EXPECT_EQ(all, QStringList({"other action", "disabled", "deleted target", "long press", "both"}));
    // A button counts if it has an enabled go-to step with a target, on tap or on long press. A
    // missing target, a disabled touch and any other action all leave a button out.
    EXPECT_EQ(linked, QStringList({"long press", "both"}));
}

TEST_F(MenuFragment, BarColourComesFromTheFirstSettingThatGivesOne)
{
    // The root's primary colour, blue, is the fallback in every case where the chosen setting
    // gives no colour; highlight is green.
    auto root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("root"));
    root->setPrimaryColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    root->setHighlightColor(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    // The screen refers to its slot weakly; the project would hold it.
    QList<QBTDataSlotNodePtr> heldSlots;
    // Makes a text slot holding the given value and keeps it in heldSlots for the rest of the
    // test.
    auto textSlot = [&heldSlots](const QString& value) {
        auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
        slot->setObjectValue(value);
        heldSlots.append(slot);
        return slot;
    };
    auto imageSlot = textSlot(QStringLiteral("#FF0000FF"));
    // A slot whose text would parse as red, but whose type is image; the case that uses it expects
    // blue.
    imageSlot->setSlotType(QBTDataSlotValue::kQBTDataSlotTypeImage);

    struct Case {
        const char* name;
        std::function<void(QBTMenuFragment&)> setUp;
        QString colour;
    };
    const Case cases[] = {
        {"nothing chosen: the primary colour", [](QBTMenuFragment&) {}, "#0000ff"},
        {"custom colour", [](QBTMenuFragment& s) {
             s.setUseCustomTabBarColor(true);
             s.setCustomTabBarColor(ZWColor::colorWithRGBA_sRGB(1, 1, 0, 1));
         }, "#ffff00"},
        {"custom colour on but none chosen", [](QBTMenuFragment& s) { s.setUseCustomTabBarColor(true); }, "#0000ff"},
        {"custom colour on but none chosen, then the slot", [&](QBTMenuFragment& s) {
             s.setUseCustomTabBarColor(true);
             s.setUseDataSlotTabBarColor(true);
             s.setTabBarColorSourceDataSlot(textSlot(QStringLiteral("#FF0000FF")));
         }, "#ff0000"},
        {"slot holding a colour", [&](QBTMenuFragment& s) {
             s.setUseDataSlotTabBarColor(true);
             s.setTabBarColorSourceDataSlot(textSlot(QStringLiteral("#FF0000FF")));
         }, "#ff0000"},
        {"slot holding a word", [&](QBTMenuFragment& s) {
             s.setUseDataSlotTabBarColor(true);
             s.setTabBarColorSourceDataSlot(textSlot(QStringLiteral("red")));
         }, "#0000ff"},
        {"image slot", [&](QBTMenuFragment& s) {
             s.setUseDataSlotTabBarColor(true);
             s.setTabBarColorSourceDataSlot(imageSlot);
         }, "#0000ff"},
        {"role colour", [](QBTMenuFragment& s) { s.setTabBarColorType(QBTClipColorTypeHighlight); }, "#00ff00"},
        {"role slot that does not parse", [&](QBTMenuFragment& s) {
             s.setTabBarColorType(QBTClipColorTypeHighlight);
             root->setHightlightColorDataSlot(textSlot(QStringLiteral("green")));
         }, "#0000ff"},
        {"primary slot", [&](QBTMenuFragment&) {
             root->setPrimaryColorDataSlot(textSlot(QStringLiteral("#00FFFFFF")));
         }, "#00ffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is shared by all cases, so slots a case set on it are cleared before the next
        // case runs.
        root->setHightlightColorDataSlot(nullptr);
        root->setPrimaryColorDataSlot(nullptr);
        auto screen = makeScreen(QBTMenuFormatTabBar);
        // Gives the screen this root to read role colours from; it is cleared at the end of each
        // case.
        screen->setOverrideAppPatchRootNode(root.get());
        c.setUp(*screen);
        screen->applyScreenFormat(kPhone);
        const auto shape = shapeOf(elementOf(screen->clipContainers().last()));
        ASSERT_TRUE(shape);
        EXPECT_EQ(html(shape->fillColor()), c.colour);
        screen->setOverrideAppPatchRootNode(nullptr);
    }
}

} // namespace

namespace {
TEST_F(MenuFragment, ImpossibleContentSizeReadsAsTheDefault)
{
    ZWLogCapture log;
    // A hand-written archive with menu format 1 and a content size that is far too large in width
    // and negative in height.
    auto screen = PlinthReadArchiveWrittenAs<QBTMenuFragment>(QStringLiteral("QBTMenuFragment"), [](ZWCoder& coder) {
        coder.encodeInt64(1, QStringLiteral("QBT::menuFormat"));
        coder.encodeSize(QSizeF(1e300, -4), QStringLiteral("QBT::contentSizePt"));
    });
    ASSERT_TRUE(screen);
    // The size falls back to 70 x 120 and a warning is logged, while format 1 is still read: its
    // render size on format 18 is 317 x 1334, the drawer's size in the table above.
    EXPECT_EQ(screen->contentSizeInPoints(), QSizeF(70, 120));
    EXPECT_EQ(screen->renderSizeForFormat(kPhone), QSizeF(317, 1334));
    EXPECT_TRUE(log.contains(QStringLiteral("out of range, using 70 x 120")));
}
} // namespace
