/*
 * Checks the colour well's shared colour panel: a single click makes a well the active one, a
 * double click also shows the panel, and colours set in the panel go only to the well last
 * clicked. WellFixture puts two wells side by side under a CountingParent inside a host window,
 * and each test builds a fresh fixture. The panel is one object for the whole process, so the
 * fixture hides it on entry and on exit and deactivates both wells. That way no test inherits a
 * visible panel or an active well from another.
 */
#include "WidgetKitTestSupport.h"
#include "ZWColorWell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// A parent that counts the mouse presses and double clicks its children pass on.
class CountingParent : public QWidget {
public:
    // Counts that stay at zero show the wells took every press and double click themselves.
    int presses = 0;
    int doubleClicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

struct WellFixture {
    WellFixture() : parent(new CountingParent), first(new ZWColorWell(parent)), second(new ZWColorWell(parent)),
                    host(parent, QSize(120, 40))
    {
        // The wells sit at x 0 and x 60, so a point at (20, 10) in a well's own coordinates lands
        // inside that well only.
        first->setGeometry(0, 0, 44, 23);
        second->setGeometry(60, 0, 44, 23);
        ZWColorWell::sharedColorPanel()->hide();
        first->deactivate();
        second->deactivate();
        settle();
    }
    ~WellFixture() { ZWColorWell::sharedColorPanel()->hide(); }
    CountingParent* parent;
    ZWColorWell* first;
    ZWColorWell* second;
    HostWindow host;
};

} // namespace

TEST(ZWColorWellTest, DoubleClickBringsTheSharedPanelAndGoesNoFurther)
{
    WellFixture f;
    click(f.first, QPointF(20, 10));
    EXPECT_FALSE(ZWColorWell::sharedColorPanel()->isVisible()) << "a single click does not show the panel";
    EXPECT_TRUE(f.first->isActive());

    // The double click moves activity from the first well to the second as well as showing the
    // panel.
    doubleClick(f.second, QPointF(20, 10));
    EXPECT_TRUE(ZWColorWell::sharedColorPanel()->isVisible());
    EXPECT_TRUE(f.second->isActive());
    EXPECT_FALSE(f.first->isActive());
    EXPECT_EQ(f.parent->doubleClicks, 0);
    EXPECT_EQ(f.parent->presses, 0);
    EXPECT_EQ(ZWColorWell::sharedColorPanel(), ZWColorWell::sharedColorPanel()) << "one panel per process";
}

TEST(ZWColorWellTest, PanelColoursGoToTheWellLastClicked)
{
    WellFixture f;
    f.first->setColor(Qt::yellow);
    f.second->setColor(Qt::cyan);
    QSignalSpy firstChanges(f.first, &ZWColorWell::colorChanged);
    QSignalSpy secondChanges(f.second, &ZWColorWell::colorChanged);

    click(f.first, QPointF(20, 10));
    EXPECT_EQ(ZWColorWell::sharedColorPanel()->currentColor(), QColor(Qt::yellow)) << "the panel shows the well's colour";
    // Selecting a well copies its colour into the panel without the well emitting colorChanged.
    EXPECT_EQ(firstChanges.count(), 0);
    // Setting the panel's colour pushes it into the active well, which emits colorChanged once
    // with the new colour; the other well keeps cyan.
    ZWColorWell::sharedColorPanel()->setCurrentColor(Qt::red);
    EXPECT_EQ(f.first->color(), QColor(Qt::red));
    ASSERT_EQ(firstChanges.count(), 1);
    EXPECT_EQ(firstChanges.at(0).at(0).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(f.second->color(), QColor(Qt::cyan));
    EXPECT_EQ(secondChanges.count(), 0);

    click(f.second, QPointF(20, 10));
    ZWColorWell::sharedColorPanel()->setCurrentColor(Qt::blue);
    EXPECT_EQ(f.second->color(), QColor(Qt::blue));
    EXPECT_EQ(f.first->color(), QColor(Qt::red));

    // A well that goes stops being the target; the panel's colours go nowhere.
    delete f.second;
    // The second well was the last clicked, so with it deleted green reaches no well and the first
    // stays red.
    ZWColorWell::sharedColorPanel()->setCurrentColor(Qt::green);
    EXPECT_EQ(f.first->color(), QColor(Qt::red));
}
