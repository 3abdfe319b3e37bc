/*
 * Tests how a fragment lays out its clips for a screen format. Each element has rules per edge,
 * constrained by the screen, the layout flow or a custom guide, and performClipLayoutForFormat
 * resolves them into pixel frames. The tests also check the content rectangle and flow start under
 * the Android system bar in exports, flow placement and extent, and the repair of wrong flow
 * rules. Further tests cover size write-back, status bar contribution, box containers, rounding of
 * offsets, reports on bad guides, aspect lock, passes that change nothing, and the reset on
 * leaving focus. Tests that loop over cases call SetUp() themselves to start each case on a fresh
 * screen.
 */
#include "LayoutTestDoubles.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTExpandingBoxClip.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"
#include "QBTShadow.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Format 18: 750 × 1334 pixels, an iPhone (no Android adjustment). Format 10: 720 × 1280 pixels, an
// Android phone with about 4.2503 pixels per point, so its system bar is round(47.82) = 48 pixels.
constexpr QBTMobileScreenFormat kPhone = 18;
constexpr QBTMobileScreenFormat kAndroid = 10;
// In Android exports the flow and the content rectangle start this many pixels above zero, which
// is why the expected tops below are negative.
constexpr double kAndroidBar = 48;

// Pixels per point for a format; point sizes and offsets are multiplied by it and the results
// rounded to pixels.
double ppp(QBTMobileScreenFormat format)
{
    return QBTMobileScreenFormatPixelsPerPoint(format);
}

// The three offsets are points, a fraction of the screen and grid units; RuleOffsetsRoundEachPart
// shows that each part is rounded to pixels on its own.
QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, quint64 constrainingEdge, double points = 0,
                      double fraction = 0, double grid = 0)
{
    auto r = QBTLayoutRule::layoutRuleForEdge(edge);
    r->setConstrainer(constrainer);
    r->setConstrainingEdge(constrainingEdge);
    r->setPointOffsetFromConstrainer(points);
    r->setScreenProportionalOffsetFromConstrainer(fraction);
    r->setGridProportionalOffsetFromConstrainer(grid);
    return r;
}

// Pins an edge to the same edge of the screen, moved by a fraction of the screen.
QBTLayoutRulePtr screenRule(quint64 edge, double fraction = 0)
{
    return rule(edge, QBTLayoutConstrainerScreen, edge, 0, fraction);
}

void expectFrame(const QBTClipBaseElement& element, const QRectF& expected)
{
    // The tolerance allows for frames computed from point sizes scaled by non-integer pixel
    // ratios; the element name labels each failure.
    const QRectF frame = element.layoutFrame();
    EXPECT_NEAR(frame.x(), expected.x(), 1e-9) << element.name().toStdString();
    EXPECT_NEAR(frame.y(), expected.y(), 1e-9) << element.name().toStdString();
    EXPECT_NEAR(frame.width(), expected.width(), 1e-9) << element.name().toStdString();
    EXPECT_NEAR(frame.height(), expected.height(), 1e-9) << element.name().toStdString();
}

class FragmentLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLayoutTestTypes();
        screen = std::make_shared<LayoutFragment>(QStringLiteral("Home"));
    }

    std::shared_ptr<LayoutTestClip> add(const QString& name, const QString& group = QStringLiteral("Foreground"),
                                        const ZWClassInfo* cls = &LayoutTestClip::staticClassInfo())
    {
        // The result is null if the clip made for the class is not a LayoutTestClip.
        return std::dynamic_pointer_cast<LayoutTestClip>(screen->addElement(name, group, cls)->clip());
    }

    // An element in the flow group that follows and advances the flow, of a fixed pixel size.
    std::shared_ptr<LayoutTestClip> addFlowing(const QString& name, const QSizeF& size)
    {
        auto element = add(name, QStringLiteral("Scroll Flow"));
        joinFlow(*element);
        element->fixedSize = size;
        return element;
    }

    // Follows and advances the flow, led by a flow-constrained rule.
    void joinFlow(QBTClipBaseElement& element)
    {
        element.addLayoutRule(rule(screen->layoutIsHorizontal() ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop,
                                   QBTLayoutConstrainerLayoutFlow, QBTLayoutEdgeNone));
        element.setFollowsLayoutFlow(true);
        element.setContributesToLayoutFlow(true);
    }

    // A protected status bar container at the front of the list.
    std::shared_ptr<QBTDeviceStatusBarClip> addStatusBar()
    {
        // The bar is placed first in the container list and stored as the screen's status bar, so
        // the flow-start and contribution logic find it.
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("status bar"));
        auto bar = VivuLayer::create<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
        container->setClip(bar);
        container->setProtectedFromDelete(true);
        screen->containers.prepend(container);
        screen->statusBar = container;
        screen->clipContainersDidChange();
        return bar;
    }

    LayoutFragmentPtr screen;
};

TEST_F(FragmentLayout, ContentRectangleTakesTheAndroidBarOnlyInAnExport)
{
    auto navBarContainer = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("nav"),
                                                                           &NavBarTestClip::staticClassInfo());
    // A navigation bar height that no format produces, so the navigation bar case below can tell
    // it from the system bar.
    std::dynamic_pointer_cast<NavBarTestClip>(navBarContainer->clip())->height = 77;
    screen->navBar = navBarContainer;

    struct Case {
        const char* name;
        QBTMobileScreenFormat format;
        bool inExport, disablesStatusBar, hasNavBar;
        double top;
    };
    // Only an Android export moves the top up by the system bar. A disabled status bar removes
    // that shift, and a shown navigation bar replaces it with its own height. The desktop format
    // is also shifted, by 20.
    const Case cases[] = {
        {"android export", kAndroid, true, false, false, -kAndroidBar},
        {"status bar disabled", kAndroid, true, true, false, 0},
        {"navigation bar", kAndroid, true, false, true, -77},
        {"outside export", kAndroid, false, false, false, 0},
        {"iPhone export", kPhone, true, false, false, 0},
        {"desktop export", 0x3000, true, false, false, -20},
        {"watch export", 0x2000, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->setInExport(c.inExport);
        screen->setDisablesStatusBar(c.disablesStatusBar);
        screen->showsNavBar = c.hasNavBar;
        // The starting values differ from the expected ones, so each output is shown to be
        // written.
        double top = 1, bottom = 0, left = 1, right = 0;
        screen->getLayoutTop(&top, &bottom, &left, &right, c.format);
        const QSizeF size = QBTMobileScreenFormatResolutionInPixels(c.format);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, size.width());
        EXPECT_EQ(bottom, size.height());
    }
    // Without a top pointer nothing is adjusted; the other pointers may be null too.
    double bottom = 0;
    // A null top pointer skips only the adjustment; the bottom is still written, as the Android
    // height of 1280.
    screen->getLayoutTop(nullptr, &bottom, nullptr, nullptr, kAndroid);
    EXPECT_EQ(bottom, 1280);
}

TEST_F(FragmentLayout, ElementWithoutRulesStaysAtTheOriginWithItsContentSize)
{
    auto element = add(QStringLiteral("A"));
    element->setContentSizeInPoints(QSizeF(20, 10));
    // Neither the export state nor the format moves an element that has no rules; only its pixel
    // size scales with the format.
    for (const bool inExport : {false, true}) {
        screen->setInExport(inExport);
        for (const QBTMobileScreenFormat format : {kPhone, kAndroid}) {
            screen->performClipLayoutForFormat(format);
            expectFrame(*element, QRectF(0, 0, 20 * ppp(format), 10 * ppp(format)));
        }
    }
}

TEST_F(FragmentLayout, HorizontalRulesPlaceAndSizeElements)
{
    struct Case {
        const char* name;
        std::function<void(LayoutTestClip&)> setUp;
        double x, width;
    };
    const Case cases[] = {
        {"left and right on the screen give the width",
         [](LayoutTestClip& e) {
             e.addLayoutRule(screenRule(QBTLayoutEdgeLeft));
             e.addLayoutRule(screenRule(QBTLayoutEdgeRight));
         },
         0, 750},
        {"a lone right rule ends at the right edge",
         [](LayoutTestClip& e) {
             e.fixedSize = QSizeF(200, 40);
             e.addLayoutRule(screenRule(QBTLayoutEdgeRight));
         },
         550, 200},
        {"crossing rules give width 1 at the left rule",
         [](LayoutTestClip& e) {
             e.addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.8));
             e.addLayoutRule(screenRule(QBTLayoutEdgeRight, -0.8));
         },
         600, 1},
        {"centred on the left edge, the right rule ignored",
         [](LayoutTestClip& e) {
             e.fixedSize = QSizeF(201, 40);
             e.setCenterContentOnLeftEdge(true);
             e.addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.5));
             e.addLayoutRule(screenRule(QBTLayoutEdgeRight, -0.3));
         },
         375 - 101, 201},
        {"the last rule of an edge decides",
         [](LayoutTestClip& e) {
             e.fixedSize = QSizeF(10, 10);
             e.addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.1));
             e.addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.2));
         },
         150, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = add(QString::fromLatin1(c.name));
        element->setContentSizeInPoints(QSizeF(30, 10));
        c.setUp(*element);
        screen->performClipLayoutForFormat(kPhone);
        EXPECT_NEAR(element->layoutFrame().x(), c.x, 1e-9);
        EXPECT_NEAR(element->layoutFrame().width(), c.width, 1e-9);
    }
}

TEST_F(FragmentLayout, TopRuleOnTheBottomEdgeDoesNotPositionTheElement)
{
    // round(-0.1 × 1334) = -133 from the bottom pixel row 1333.
    auto withBottom = add(QStringLiteral("with bottom"));
    withBottom->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, QBTLayoutEdgeBottom, 0, -0.1));
    withBottom->addLayoutRule(screenRule(QBTLayoutEdgeBottom));
    auto alone = add(QStringLiteral("alone"));
    alone->fixedSize = QSizeF(10, 30);
    alone->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, QBTLayoutEdgeBottom, 0, -0.1));
    screen->performClipLayoutForFormat(kPhone);
    // With the bottom rule at the screen bottom, the frame spans rows 1200 to 1333, a height of
    // 134.
    EXPECT_EQ(withBottom->layoutFrame().height(), 134);
    EXPECT_EQ(withBottom->layoutFrame().y(), 1334 - 134);
    // Without a bottom rule, a top rule tied to the bottom edge leaves the element at y 0.
    EXPECT_EQ(alone->layoutFrame().y(), 0);
}

TEST_F(FragmentLayout, FlowPlacesContributorsOneAfterAnother)
{
    auto first = addFlowing(QStringLiteral("A"), QSizeF(300, 100));
    auto second = addFlowing(QStringLiteral("B"), QSizeF(300, 50));
    auto follower = addFlowing(QStringLiteral("C"), QSizeF(300, 20));
    // C follows the flow but does not advance it, so it sits at 150 and the extent stays at 150,
    // the end of B.
    follower->setContributesToLayoutFlow(false);
    ZWLogCapture log;
    screen->performClipLayoutForFormat(kPhone);
    expectFrame(*first, QRectF(0, 0, 300, 100));
    expectFrame(*second, QRectF(0, 100, 300, 50));
    expectFrame(*follower, QRectF(0, 150, 300, 20));
    for (const auto& e : {first, second, follower})
        EXPECT_EQ(e->layoutFlowOffset(), QPointF(0, 0));
    EXPECT_EQ(screen->computedLayoutExtent(), 150);
    EXPECT_EQ(screen->tiledPatch()->maximumLayoutExtent(), 150);
    // A correct flow layout logs nothing; the repair test below relies on the same log to spot bad
    // rules.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // A per-format override stops the second element from advancing the flow in that format only.
    auto contributes = std::make_shared<QBTScreenFormatPropertyOverride>();
    contributes->setBool(false, kAndroid);
    second->setContributesToLayoutFlowOverride(contributes);
    // With B not contributing on format 10, C moves up to B's start at 100. Format 18 keeps the
    // plain setting, so C returns to 150 there.
    screen->performClipLayoutForFormat(kAndroid);
    EXPECT_EQ(follower->layoutFrame().y(), 100);
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(follower->layoutFrame().y(), 150);
}

TEST_F(FragmentLayout, FlowConstrainedTrailingEdgesStandOnePixelBeforeTheFlow)
{
    // 10 points on format 18 are round(45.23) = 45 pixels: the edge at flow - 1 + 45 gives 45 pixels.
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        SetUp();
        screen->setLayoutIsHorizontal(horizontal);
        addFlowing(QStringLiteral("lead"), QSizeF(100, 100));
        auto element = add(QStringLiteral("trailing"), QStringLiteral("Scroll Flow"));
        joinFlow(*element);
        element->setContentSizeInPoints(QSizeF(5, 5));
        const quint64 trailing = horizontal ? QBTLayoutEdgeRight : QBTLayoutEdgeBottom;
        element->addLayoutRule(rule(trailing, QBTLayoutConstrainerLayoutFlow, QBTLayoutEdgeNone, 10));
        screen->performClipLayoutForFormat(kPhone);
        const QRectF frame = element->layoutFrame();
        EXPECT_EQ(horizontal ? frame.x() : frame.y(), 100);
        EXPECT_EQ(horizontal ? frame.width() : frame.height(), 45);
        // The lead element ends the flow at 100, and the trailing element adds its 45 pixels,
        // giving an extent of 145.
        EXPECT_EQ(screen->computedLayoutExtent(), 145);
    }
}

TEST_F(FragmentLayout, FlowRepairReplacesTheLeadingRuleOnce)
{
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, kPhone);
    struct Case {
        const char* name;
        QBTLayoutRulePtr old;
        const char* logged;
    };
    // In the flow a top rule that is missing, screen-constrained or guide-constrained is each
    // logged once with its old constrainer. It is then replaced, and the element is left with a
    // single rule.
    const Case cases[] = {
        {"missing", nullptr, "top has constrainer 0 ((null))"},
        {"screen", screenRule(QBTLayoutEdgeTop), "top has constrainer 0 ((null))"},
        {"guide", rule(QBTLayoutEdgeTop, QBTLayoutConstrainerCustom, QBTLayoutEdgeNone), "top has constrainer 4096 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto element = add(QStringLiteral("A"), QStringLiteral("Scroll Flow"));
        element->setFollowsLayoutFlow(true);
        element->setContentSizeInPoints(QSizeF(10, 10));
        if (c.old) {
            if (c.old->constrainer() == QBTLayoutConstrainerCustom)
                c.old->setCustomConstrainer(guide);
            element->addLayoutRule(c.old);
        }
        ZWLogCapture log;
        screen->performClipLayoutForFormat(kPhone);
        EXPECT_EQ(log.count(QStringLiteral("clip 'A' is in layout flow but top has constrainer")), 1);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join(QLatin1Char('\n')).toStdString();
        const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->constrainer(), quint64(QBTLayoutConstrainerLayoutFlow));
        EXPECT_EQ(element->layoutRules().size(), 1);
        log.clear();
        // After repair the rule is already a flow rule, so a second pass logs nothing and keeps
        // the same rule object.
        screen->performClipLayoutForFormat(kPhone);
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(element->priorityRuleForEdge(QBTLayoutEdgeTop), top);
    }
    // In a horizontal flow the left rule is repaired.
    SetUp();
    screen->setLayoutIsHorizontal(true);
    auto element = add(QStringLiteral("B"), QStringLiteral("Scroll Flow"));
    element->setFollowsLayoutFlow(true);
    element->addLayoutRule(screenRule(QBTLayoutEdgeTop));
    ZWLogCapture log;
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(log.count(QStringLiteral("clip 'B' is in layout flow but left has constrainer 0")), 1);
    EXPECT_EQ(element->priorityRuleForEdge(QBTLayoutEdgeLeft)->constrainer(), quint64(QBTLayoutConstrainerLayoutFlow));
    // In a horizontal flow only the left rule is the leading one, so the screen top rule is kept.
    EXPECT_EQ(element->priorityRuleForEdge(QBTLayoutEdgeTop)->constrainer(), quint64(QBTLayoutConstrainerScreen));
}

TEST_F(FragmentLayout, DefaultFormatWritesBackSizeChangesAboveAHundredthOfAPoint)
{
    // The width in points that a full-screen left and right pair produces on format 18.
    const double ruled = 750 / ppp(kPhone);
    struct Case {
        const char* name;
        QBTMobileScreenFormat format;
        double stored, expected;
    };
    // On format 18 a stored width that differs from the ruled one by more than 0.01 points is
    // replaced by it, and smaller differences are kept. Layout for format 10 never writes back.
    const Case cases[] = {
        {"within 0.01", kPhone, ruled + 0.005, ruled + 0.005},
        {"beyond 0.01", kPhone, ruled + 0.02, ruled},
        {"another format", kAndroid, ruled + 0.02, ruled + 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = add(QString::fromLatin1(c.name));
        element->setContentSizeInPoints(QSizeF(c.stored, 10));
        element->addLayoutRule(screenRule(QBTLayoutEdgeLeft));
        element->addLayoutRule(screenRule(QBTLayoutEdgeRight));
        screen->performClipLayoutForFormat(c.format);
        EXPECT_DOUBLE_EQ(element->contentSizeInPoints().width(), c.expected);
        EXPECT_DOUBLE_EQ(element->contentSizeInPoints().height(), 10);
    }
}

TEST_F(FragmentLayout, AndroidFlowStartCountsAContributingStatusBar)
{
    auto bar = addStatusBar();
    struct Case {
        const char* name;
        QBTMobileScreenFormat format;
        bool inExport, contributes, hidden;
        double start;
    };
    // In an Android export a visible, contributing bar cancels the system bar shift. A bar that
    // does not contribute, or is hidden, leaves the -48 shift, and the shift is 0 outside exports
    // or on format 18.
    const Case cases[] = {
        {"contributing", kAndroid, true, true, false, 0},
        {"not contributing", kAndroid, true, false, false, -kAndroidBar},
        {"hidden", kAndroid, true, true, true, -kAndroidBar},
        {"outside export", kAndroid, false, true, false, 0},
        {"iPhone", kPhone, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->setInExport(c.inExport);
        bar->setContributesToLayoutFlow(c.contributes);
        bar->setHidden(c.hidden);
        EXPECT_EQ(screen->_offsetLayoutFlowStartY(0, c.format), c.start);
        // The result is the given start plus that shift.
        EXPECT_EQ(screen->_offsetLayoutFlowStartY(10, c.format), c.start + 10);
    }
}

TEST_F(FragmentLayout, FirstFlowingPictureStopsTheStatusBarContribution)
{
    struct Case {
        const char* name;
        bool picture, horizontal, hidden, emptyContainerFirst;
        bool contributes;
    };
    // The bar contributes unless the first flowing element is a picture, the flow is horizontal or
    // the bar is hidden. A container without a clip met first ends the walk and leaves the bar
    // contributing.
    const Case cases[] = {
        {"plain element first", false, false, false, false, true},
        {"picture first", true, false, false, false, false},
        {"horizontal flow", false, true, false, false, false},
        {"hidden status bar", false, false, true, false, false},
        {"a container without elements ends the walk", true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto bar = addStatusBar();
        bar->setHidden(c.hidden);
        screen->setLayoutIsHorizontal(c.horizontal);
        if (c.emptyContainerFirst)
            screen->addElement(QStringLiteral("empty"), QString(), nullptr)->setClip(nullptr);
        // An element outside the flow comes first, to show that the walk skips it.
        add(QStringLiteral("not flowing"));
        auto flowing = add(QStringLiteral("flowing"), QStringLiteral("Scroll Flow"),
                           c.picture ? &PictureTestClip::staticClassInfo() : &LayoutTestClip::staticClassInfo());
        flowing->setFollowsLayoutFlow(true);
        screen->setDeviceStatusBarInLayoutBasedOnClipContent();
        EXPECT_EQ(bar->contributesToLayoutFlow(), c.contributes);
    }
    // The picture then starts at the flow start of an Android export, under the system bar.
    SetUp();
    addStatusBar();
    screen->setInExport(true);
    auto picture = add(QStringLiteral("picture"), QStringLiteral("Scroll Flow"), &PictureTestClip::staticClassInfo());
    joinFlow(*picture);
    picture->fixedSize = QSizeF(720, 400);
    screen->setDeviceStatusBarInLayoutBasedOnClipContent();
    screen->performClipLayoutForFormat(kAndroid);
    // A picture first in the flow turns the bar's contribution off, so in an Android export the
    // picture starts 48 pixels above zero, under the system bar.
    EXPECT_EQ(picture->layoutFrame().y(), -kAndroidBar);
}

TEST_F(FragmentLayout, BoxIsPlacedWhereItsFirstChildWas)
{
    addFlowing(QStringLiteral("lead"), QSizeF(100, 300));
    auto childA = addFlowing(QStringLiteral("child A"), QSizeF(100, 100));
    auto childB = addFlowing(QStringLiteral("child B"), QSizeF(100, 200));
    auto boxContainer = screen->addElement(QStringLiteral("box"), QStringLiteral("Scroll Flow"),
                                           &QBTExpandingBoxClip::staticClassInfo());
    boxContainer->setIsBoxContainer(true);
    auto box = std::dynamic_pointer_cast<QBTExpandingBoxClip>(boxContainer->clip());
    ASSERT_TRUE(box);
    joinFlow(*box);
    // The box is given 310 pixels, yet its height below comes from its children and not from this
    // size.
    box->setContentSizeInPoints(QSizeF(10, 310 / ppp(kPhone)));
    box->setSubclips({childA, childB});
    childA->setLayoutBoxContainerParents({box});
    childB->setLayoutBoxContainerParents({box});
    auto after = addFlowing(QStringLiteral("after"), QSizeF(100, 10));
    screen->performClipLayoutForFormat(kPhone);
    // The box pads its children by 2 points on each side: the children stack inside it from 300 +
    // padding, and the following element starts at the box's bottom.
    const double padding = 2 * ppp(kPhone);
    EXPECT_NEAR(childA->layoutFrame().y(), 300 + padding, 1e-9);
    EXPECT_NEAR(childB->layoutFrame().y(), 400 + padding, 1e-9);
    EXPECT_EQ(box->layoutFrame().y(), 300);
    // The box is as tall as its children (300) and both paddings, wherever the flow puts it.
    EXPECT_NEAR(box->layoutFrame().height(), 300 + 2 * padding, 1e-9);
    EXPECT_NEAR(after->layoutFrame().y(), box->layoutFrame().bottom(), 1e-9);
}

TEST_F(FragmentLayout, ScreenWithoutElementsLeavesTheExtentAtTheFlowStart)
{
    screen->setInExport(true);
    screen->performClipLayoutForFormat(kAndroid);
    // With nothing to place, the extent is just the flow start: -48 in an Android export and 0
    // outside.
    EXPECT_EQ(screen->computedLayoutExtent(), -kAndroidBar);
    screen->setInExport(false);
    screen->performClipLayoutForFormat(kAndroid);
    EXPECT_EQ(screen->computedLayoutExtent(), 0);
}

TEST_F(FragmentLayout, RuleOffsetsRoundEachPart)
{
    // 720 pixels across 8 grid units gives 90 pixels per unit, so 1.5 units is 135 pixels.
    ASSERT_EQ(QBTMobileScreenFormatResolutionInPixels(kAndroid).width(), 720);
    ASSERT_EQ(QBTMobileScreenFormatHorizontalGridUnits(kAndroid), 8);
    struct Case {
        const char* name;
        QBTLayoutRulePtr left, top;
        QPointF origin;
    };
    // Constrainer 0 is the screen, as the screen case of the repair test logs. Fractions on format
    // 10 are 0.25 × 720 = 180 and 0.25 × 1280 = 320. Grid units on a top rule still use the
    // horizontal unit of 90. Ten points are 42.5 pixels, rounded to 43, and 0.1 × 1280 = 128 is
    // added separately.
    const Case cases[] = {
        {"grid units across the width", rule(QBTLayoutEdgeLeft, 0, QBTLayoutEdgeLeft, 0, 0, 1.5), nullptr, {135, 0}},
        {"fraction of the width", rule(QBTLayoutEdgeLeft, 0, QBTLayoutEdgeLeft, 0, 0.25), nullptr, {180, 0}},
        {"fraction on a right constraining edge", rule(QBTLayoutEdgeLeft, 0, QBTLayoutEdgeRight, 0, 0.25), nullptr, {180, 0}},
        {"fraction of the height", nullptr, rule(QBTLayoutEdgeTop, 0, QBTLayoutEdgeTop, 0, 0.25), {0, 320}},
        {"grid units on a top rule", nullptr, rule(QBTLayoutEdgeTop, 0, QBTLayoutEdgeTop, 0, 0, 1.5), {0, 135}},
        {"points and fraction", nullptr, rule(QBTLayoutEdgeTop, 0, QBTLayoutEdgeTop, 10, 0.1), {0, 43 + 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = add(QString::fromLatin1(c.name));
        element->fixedSize = QSizeF(10, 10);
        if (c.left)
            element->addLayoutRule(c.left);
        if (c.top)
            element->addLayoutRule(c.top);
        screen->performClipLayoutForFormat(kAndroid);
        EXPECT_EQ(element->layoutFrame().topLeft(), c.origin);
    }
}

TEST_F(FragmentLayout, GuidesPlaceEdgesAndWrongOnesAreReported)
{
    auto vertical = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, kPhone);
    auto horizontal = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(200, kPhone);
    auto notAGuide = std::make_shared<QBTShadow>();
    auto guided = [](quint64 edge, const ZWObjectPtr& guide) {
        auto r = rule(edge, QBTLayoutConstrainerCustom, QBTLayoutEdgeNone);
        r->setCustomConstrainer(guide);
        return r;
    };
    struct Case {
        const char* name;
        QList<QBTLayoutRulePtr> rules;
        QRectF frame;
        const char* logged;
    };
    // The guides sit at x 100 and y 200. A guide in the wrong direction, or a constrainer that is
    // not a guide, is reported once, and a right edge then falls back to width 1. A missing guide
    // falls back the same way without a report.
    const Case cases[] = {
        {"left and top on guides", {guided(QBTLayoutEdgeLeft, vertical), guided(QBTLayoutEdgeTop, horizontal)},
         {100, 200, 10, 10}, nullptr},
        {"left and right between guides", {guided(QBTLayoutEdgeLeft, vertical), screenRule(QBTLayoutEdgeRight)},
         {100, 0, 650, 10}, nullptr},
        {"right on a horizontal guide", {screenRule(QBTLayoutEdgeLeft), guided(QBTLayoutEdgeRight, horizontal)},
         {0, 0, 1, 10}, "constrainer is screen guide in other direction"},
        {"top on something else", {guided(QBTLayoutEdgeTop, notAGuide)}, {0, 0, 10, 10},
         "edgeT unsupported custom constrainer"},
        {"right on something else", {screenRule(QBTLayoutEdgeLeft), guided(QBTLayoutEdgeRight, notAGuide)},
         {0, 0, 1, 10}, "clip 'E': unsupported custom constrainer"},
        {"a missing guide is silent", {guided(QBTLayoutEdgeLeft, nullptr), guided(QBTLayoutEdgeRight, nullptr)},
         {0, 0, 1, 10}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen->addScreenGuide(vertical);
        screen->addScreenGuide(horizontal);
        auto element = add(QStringLiteral("E"));
        // The content size is 10 pixels on format 18, so only the rules change the frame.
        element->setContentSizeInPoints(QSizeF(10 / ppp(kPhone), 10 / ppp(kPhone)));
        for (const QBTLayoutRulePtr& r : c.rules)
            element->addLayoutRule(r);
        ZWLogCapture log;
        screen->performClipLayoutForFormat(kPhone);
        expectFrame(*element, c.frame);
        if (c.logged) {
            EXPECT_EQ(log.count(QStringLiteral("** -[QBTFragment performClipLayoutForFormat:], clip 'E': ")), 1);
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(FragmentLayout, AspectLockedElementTakesItsHeightFromTheRuledWidth)
{
    auto element = add(QStringLiteral("A"));
    element->keepsAspect = true;
    element->intrinsic = QRectF(0, 0, 200, 100);
    element->setContentSizeInPoints(QSizeF(20, 5));
    element->addLayoutRule(screenRule(QBTLayoutEdgeLeft));
    element->addLayoutRule(screenRule(QBTLayoutEdgeRight));
    element->addLayoutRule(screenRule(QBTLayoutEdgeTop));
    element->addLayoutRule(screenRule(QBTLayoutEdgeBottom));
    screen->performClipLayoutForFormat(kAndroid);
    // Vertical flow: the width comes from the rules, the height from the aspect, not from the rules.
    expectFrame(*element, QRectF(0, 0, 720, 360));
    EXPECT_DOUBLE_EQ(element->contentSizeInPoints().height(), 720 / ppp(kAndroid) / 2);
}

TEST_F(FragmentLayout, BoxParentsOffsetScreenAnchoredElements)
{
    auto box = VivuLayer::create<QBTExpandingBoxClip>(QStringLiteral("box"));
    box->addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.1));
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(200, kPhone);
    auto top = rule(QBTLayoutEdgeTop, QBTLayoutConstrainerCustom, QBTLayoutEdgeNone, 10);
    top->setCustomConstrainer(guide);
    box->addLayoutRule(top);
    const double padding = 2 * ppp(kPhone);
    // The left rule gives 0.1 × 750 = 75. The top guide at 200 plus 10 points (45 pixels) gives
    // 245, and the 2-point padding is added to both.
    const QPointF offset = box->computedOffsetForChildrenWithFormat(kPhone);
    EXPECT_DOUBLE_EQ(offset.x(), 75 + padding);
    EXPECT_DOUBLE_EQ(offset.y(), 200 + 45 + padding);

    auto anchored = add(QStringLiteral("anchored"));
    anchored->fixedSize = QSizeF(10, 10);
    anchored->addLayoutRule(screenRule(QBTLayoutEdgeLeft));
    anchored->addLayoutRule(screenRule(QBTLayoutEdgeTop));
    // Listing the same box twice applies its offset twice, so the anchored element ends at twice
    // the offset while its origin within the parents stays at 0.
    anchored->setLayoutBoxContainerParents({box, box});
    auto rightAligned = add(QStringLiteral("right"));
    rightAligned->fixedSize = QSizeF(10, 10);
    rightAligned->addLayoutRule(screenRule(QBTLayoutEdgeRight));
    rightAligned->setLayoutBoxContainerParents({box});
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(anchored->layoutFrameOriginWithinContainerParents(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(anchored->layoutFrame().x(), 2 * offset.x());
    EXPECT_DOUBLE_EQ(anchored->layoutFrame().y(), 2 * offset.y());
    // A right-anchored element ends at 750 - 10 = 740 and does not take the box offset.
    EXPECT_EQ(rightAligned->layoutFrame().topLeft(), QPointF(740, 0));
}

TEST_F(FragmentLayout, SecondPassWithNothingChangedTouchesNothing)
{
    // The patch counts invalidations; it is reset after installation so that only the layout
    // passes are counted.
    auto patch = std::make_shared<CountingPatch>();
    patch->setCanvasSize(QSizeF(750, 1334));
    screen->_setPatch(patch);
    patch->invalidations = 0;
    auto a = addFlowing(QStringLiteral("A"), QSizeF(300, 100));
    auto b = addFlowing(QStringLiteral("B"), QSizeF(300, 50));
    auto c = add(QStringLiteral("C"));
    c->setContentSizeInPoints(QSizeF(10, 10));
    c->addLayoutRule(screenRule(QBTLayoutEdgeLeft));
    c->addLayoutRule(screenRule(QBTLayoutEdgeRight));
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(patch->invalidations, 1);
    for (const auto& e : {a, b, c})
        EXPECT_EQ(e->framesApplied, 1);

    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(patch->invalidations, 1);
    for (const auto& e : {a, b, c})
        EXPECT_EQ(e->framesApplied, 1);

    // needsLayout forces the frame once; a changed extent invalidates once.
    b->setNeedsLayout(true);
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(b->framesApplied, 2);
    EXPECT_FALSE(b->needsLayout());
    EXPECT_EQ(patch->invalidations, 1);
    // B grows from 50 to 60, so the extent becomes 160. Only B's frame is applied again, and the
    // patch is invalidated once more.
    b->fixedSize = QSizeF(300, 60);
    screen->performClipLayoutForFormat(kPhone);
    EXPECT_EQ(b->framesApplied, 3);
    EXPECT_EQ(a->framesApplied, 1);
    EXPECT_EQ(patch->invalidations, 2);
    EXPECT_EQ(patch->maximumLayoutExtent(), 160);
}

TEST_F(FragmentLayout, LeavingFocusResetsSizeAndPositionOffsets)
{
    const double p = ppp(kPhone);
    for (const bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "size override" : "plain size");
        auto element = add(QStringLiteral("A"));
        element->setContentSizeInPoints(QSizeF(30, 40));
        auto sizes = std::make_shared<QBTScreenFormatPropertyOverride>();
        if (overridden)
            sizes->setSize(QSizeF(50, 60), kPhone);
        element->setContentSizeInPointsOverride(sizes);
        element->addLayoutRule(screenRule(QBTLayoutEdgeLeft, 0.2));
        element->addLayoutRule(screenRule(QBTLayoutEdgeTop));
        element->intrinsic = QRectF(90, 45, 10, 10);

        // Without the reset flag, leaving focus keeps the size as it is.
        screen->clipDidExitFocus(element);
        EXPECT_EQ(element->contentSizeInPoints(), QSizeF(30, 40));

        element->setNeedsLayoutResetOnExitFocusEditing(true);
        screen->clipDidExitFocus(element);
        QSizeF overrideSize;
        // With a size override for format 18, that override is zeroed and the plain size kept;
        // otherwise the plain size itself becomes 0 × 0.
        EXPECT_EQ(sizes->getSize(&overrideSize, kPhone), overridden);
        EXPECT_EQ(element->contentSizeInPoints(), overridden ? QSizeF(30, 40) : QSizeF(0, 0));
        if (overridden) {
            EXPECT_EQ(overrideSize, QSizeF(0, 0));
        }
        // The left and top offsets are set from the intrinsic origin (90, 45) in pixels, divided
        // into points, and the reset flag is then cleared.
        EXPECT_DOUBLE_EQ(element->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 90 / p);
        EXPECT_DOUBLE_EQ(element->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 45 / p);
        EXPECT_FALSE(element->needsLayoutResetOnExitFocusEditing());
    }
}

} // namespace
