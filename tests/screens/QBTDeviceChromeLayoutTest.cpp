#include "LayoutTestDoubles.h"
#include "PlinthResourceDir.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNavBarClip.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTTrack.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The height of the status bar picture of format 18 (750 px wide, unscaled), read from its file.
double phoneBarHeight()
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/chrome/ios_statusbar_750px.png")).height();
}

void joinFlow(QBTClipBaseElement& element)
{
    auto rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
    rule->setConstrainer(QBTLayoutConstrainerLayoutFlow);
    rule->setConstrainingEdge(QBTLayoutEdgeNone);
    element.addLayoutRule(rule);
    element.setFollowsLayoutFlow(true);
    element.setContributesToLayoutFlow(true);
}

} // namespace

// A new single-page screen's status bar is as high as its picture, and the layout flow starts below it.
TEST(DeviceChromeLayout, SinglePageFlowStartsBelowTheStatusBar)
{
    RegisterLayoutTestTypes();
    ASSERT_GT(phoneBarHeight(), 0);
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
    screen->makeDefaultClipContainers();
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("A"), &LayoutTestClip::staticClassInfo());
    screen->addClipContainer(container);
    auto element = std::dynamic_pointer_cast<LayoutTestClip>(container->clip());
    ASSERT_TRUE(element);
    joinFlow(*element);
    element->fixedSize = QSizeF(300, 100);
    screen->applyScreenFormat(18);
    screen->performClipLayoutForFormat(18);

    const auto bar = std::dynamic_pointer_cast<QBTDeviceStatusBarClip>(QBTElementOfClipContainer(screen->deviceStatusBarClipContainer()));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->heightInPixels(), phoneBarHeight());
    EXPECT_EQ(bar->layoutFrame(), QRectF(0, 0, 750, phoneBarHeight()));
    EXPECT_EQ(element->layoutFrame().y(), phoneBarHeight());
}

// A multi-page screen's status bar track pushes the flow down the same way, and its navigation bar, once
// shown, is as high as its format asks and starts below the bar's own track.
TEST(DeviceChromeLayout, MultiPageFlowStartsBelowTheStatusBar)
{
    RegisterLayoutTestTypes();
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("A"), &LayoutTestClip::staticClassInfo());
    screen->addClipContainer(track);
    auto element = std::dynamic_pointer_cast<LayoutTestClip>(track->firstActualClip());
    ASSERT_TRUE(element);
    joinFlow(*element);
    element->fixedSize = QSizeF(300, 100);
    screen->applyCurrentSequencePositionToSublayers(0); // the status bar joins the flow ahead of the element
    screen->applyScreenFormat(18);
    screen->performClipLayoutForFormat(18);
    EXPECT_EQ(element->layoutFrame().y(), phoneBarHeight());

    const auto navBar = std::dynamic_pointer_cast<QBTNavBarClip>(QBTElementOfClipContainer(screen->navBarClipContainer()));
    ASSERT_TRUE(navBar);
    EXPECT_EQ(navBar->heightInPixelsForFormat(18), std::round(28 * QBTMobileScreenFormatPixelsPerPoint(18)));
}
