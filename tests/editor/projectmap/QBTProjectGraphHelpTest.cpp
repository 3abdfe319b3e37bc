// The project map's custom help bubbles (built from the project's help descriptions, placed beside
// their blocks, following drags and undo, hidden by the hide-help control), the bubble's drawing read
// back as pixels, and the shared quick tools bar while blocks are selected or a section is focused.

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTDocument.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphHelpView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectMapSection.h"
#include "QBTSampleProject.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace projectmaphelp_test {

const QColor kMapBackground(0x44, 0x48, 0x52);

QVariantMap helpDescription(const QString& name, const QString& text1, const QString& text2)
{
    return {{QStringLiteral("fragmentName"), name}, {QStringLiteral("text1"), text1}, {QStringLiteral("text2"), text2}};
}

// Screens A, B and C in a row; the project's other blocks far below; C in the section "Later".
struct HelpMap {
    explicit HelpMap(bool withScreens = true)
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Help"), QStringLiteral("com.example.help"))),
          graph(document->appPatch())
    {
        double x = 150;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 240;
        }
        if (!withScreens)
            return;
        a = QBTAddSampleScreen(*graph, QStringLiteral("A"), 0);
        b = QBTAddSampleScreen(*graph, QStringLiteral("B"), 1);
        c = QBTAddSampleScreen(*graph, QStringLiteral("C"), 2);
        a->setCenterPoint(QPointF(150, -120));
        b->setCenterPoint(QPointF(700, -120));
        c->setCenterPoint(QPointF(700, -420));
        for (const auto& screen : {a, b, c})
            screen->setThumbnailImage(QImage(QSize(40, 60), QImage::Format_ARGB32_Premultiplied));
        later = std::make_shared<QBTProjectMapSection>(QStringLiteral("Later"), graph);
        graph->addSection(later);
        later->addProjectNode(c);
        later->setCenterPoint(QPointF(500, -420));
    }
    ~HelpMap()
    {
        if (QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController())
            bar->hide();
        if (map) {
            map->setDocument(nullptr);
            map->view()->setParent(nullptr);
        }
    }
    void show()
    {
        map = std::make_unique<QBTProjectGraphViewController>();
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(1000, 700));
        map->setDocument(document.get());
        map->compView()->setScrollOrigin(QPointF(0, 0));
        EditorSettle();
        document->undoManager()->removeAllActions();
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    EDUICompNodeView* viewOf(const TBNNodePtr& node) const
    {
        return node ? map->compViewController()->findNodeViewWithNode(node.get()) : nullptr;
    }
    QBTProjectGraphHelpView* bubbleOf(const TBNNodePtr& node) const
    {
        for (const auto& entry : map->customHelpViews())
            if (entry.fragment == node)
                return entry.helpView.data();
        return nullptr;
    }
    // Where the bubble of a block whose frame is `block` (map coordinates) goes.
    static QPointF besideBlock(const QRectF& block)
    {
        return QPointF(block.x() + std::round(0.9 * block.width()) + 20, block.y() - 180);
    }
    QRectF mapFrameOf(const TBNNodePtr& node) const { return QBTMapRectFromSceneRect(viewOf(node)->frameInScene()); }
    // The number of light pixels (text) in a viewport rectangle of a grab of the map.
    int lightPixelsIn(const QRectF& viewportRect) const
    {
        const QImage grab = EditorGrab(viewport());
        const double ratio = EditorExpectedPixelRatio();
        const QRect pixels = QRectF(viewportRect.topLeft() * ratio, viewportRect.size() * ratio).toRect() & grab.rect();
        int light = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                if (qGray(grab.pixel(x, y)) > 200)
                    ++light;
        return light;
    }
    // The heading's area of a bubble, in the viewport.
    QRectF headingArea(const QBTProjectGraphHelpView& bubble) const
    {
        const QRectF scene = QBTMapSceneRectFromMapRect(bubble.frame());
        const QPointF topLeft = map->compView()->viewportPointFromScene(scene.topLeft());
        return QRectF(topLeft + QPointF(60, 16), QSizeF(200, 30));
    }

    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTMenuFragment> a, b, c;
    std::shared_ptr<QBTProjectMapSection> later;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

// A bubble drawn alone into a clear picture.
QImage renderBubble(const QSizeF& size, bool arrow, const QString& text1, const QString& text2 = QString(),
                    const QString& text3 = QString())
{
    QBTProjectGraphHelpView bubble(QRectF(QPointF(), size));
    bubble.setHasArrow(arrow);
    bubble.setText1(text1);
    bubble.setText2(text2);
    bubble.setText3(text3);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bubble.renderWelcomeScreen(painter);
    return image;
}

// The box of the pixels where two pictures differ in coverage (or, with one picture, where it has ink).
QRect differingBox(const QImage& with, const QImage& without = QImage())
{
    QRect box;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const int before = without.isNull() ? 0 : qAlpha(without.pixel(x, y));
            const bool counts = std::abs(qAlpha(with.pixel(x, y)) - before) > 60;
            if (counts)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool clearBelow(const QImage& image, int row)
{
    for (int y = row; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

QBTCanvasQuickToolsWindowController& quickTools()
{
    return QBTCanvasQuickToolsWindowController::sharedController();
}

QStringList quickToolTitles()
{
    QStringList titles;
    for (const QBTCanvasQuickToolsCommand& command : quickTools().commandDescriptions())
        titles.append(command.title);
    return titles;
}

QList<ZWSegmentedControl*> quickToolButtonsTopDown()
{
    QList<ZWSegmentedControl*> buttons = quickTools().window()->findChildren<ZWSegmentedControl*>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return buttons;
}

} // namespace projectmaphelp_test

TEST(ProjectMapHelp, BubblesSitBesideTheirBlocksFollowDragsAndUndoAndHide)
{
    using namespace projectmaphelp_test;
    HelpMap f;
    f.document->setCustomHelpViewDescs({helpDescription(QStringLiteral("A"), QStringLiteral("Start here"),
                                                        QStringLiteral("Your first screen.")),
                                        helpDescription(QStringLiteral("Nowhere"), QStringLiteral("Lost"), QString()),
                                        QVariant(42),
                                        helpDescription(QStringLiteral("C"), QStringLiteral("Later on"), QString())});
    ZWLogCapture log;
    f.show();

    // The name that matches nothing is logged and makes no bubble.
    EXPECT_EQ(log.count(QStringLiteral("unable to create help view, can't find fragment 'Nowhere'.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("unable to create help view, can't find fragment ''.")), 1);
    ASSERT_EQ(f.map->customHelpViews().size(), 2);
    QBTProjectGraphHelpView* bubble = f.bubbleOf(f.a);
    ASSERT_TRUE(bubble);
    EXPECT_TRUE(bubble->hasArrow());
    EXPECT_EQ(bubble->text1(), "Start here");
    EXPECT_EQ(bubble->text2(), "Your first screen.");
    EXPECT_EQ(bubble->frame(), QRectF(HelpMap::besideBlock(f.mapFrameOf(f.a)), QSizeF(500, 300)));
    EXPECT_TRUE(bubble->isVisible());
    // C is inside a section that is not focused: it has no block, and its bubble does not show.
    ASSERT_FALSE(f.viewOf(f.c));
    ASSERT_TRUE(f.bubbleOf(f.c));
    EXPECT_FALSE(f.bubbleOf(f.c)->isVisible());
    EXPECT_TRUE(f.map->hideHelpButton()->isVisible());
    EXPECT_GT(f.lightPixelsIn(f.headingArea(*bubble)), 20);

    // Setting the help up again observes every block once: one placement per change.
    f.map->setTemplateInlineHelpVisible(false);
    f.map->setTemplateInlineHelpVisible(false);
    ASSERT_EQ(f.map->customHelpViews().size(), 2);

    // Dragging A moves its bubble along; undo moves both back.
    const QRectF blockBefore = f.mapFrameOf(f.a);
    const QRectF headingBefore = f.headingArea(*bubble);
    const QPointF grip = f.map->compView()->viewportPointFromScene(f.viewOf(f.a)->frameInScene().bottomLeft() + QPointF(20, -5));
    EditorInput::drag(f.viewport(), grip, grip + QPointF(120, 150));
    EditorSettle();
    const QRectF blockAfter = f.mapFrameOf(f.a);
    ASSERT_NE(blockAfter.topLeft(), blockBefore.topLeft());
    EXPECT_EQ(bubble->frame().topLeft(), HelpMap::besideBlock(blockAfter));
    EXPECT_GT(f.lightPixelsIn(f.headingArea(*bubble)), 20);
    EXPECT_EQ(f.lightPixelsIn(headingBefore), 0);
    ASSERT_TRUE(f.document->undoManager()->canUndo());
    f.document->undoManager()->undo();
    EditorSettle();
    EXPECT_EQ(f.mapFrameOf(f.a), blockBefore);
    EXPECT_EQ(bubble->frame().topLeft(), HelpMap::besideBlock(blockBefore));
    EXPECT_GT(f.lightPixelsIn(headingBefore), 20);

    // The hide control hides every bubble and shows them again beside their blocks.
    EditorInput::click(f.map->hideHelpButton(), QPointF(5, 5));
    EXPECT_TRUE(f.map->customHelpHidden());
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(f.bubbleOf(f.c)->isVisible());
    EXPECT_EQ(f.lightPixelsIn(headingBefore), 0);
    EditorInput::click(f.map->hideHelpButton(), QPointF(5, 5));
    EXPECT_FALSE(f.map->customHelpHidden());
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(f.bubbleOf(f.c)->isVisible());

    // Focused on the section, C's block shows and so does its bubble, beside it.
    f.map->_focusOnSection(f.later.get());
    EditorSettle();
    ASSERT_TRUE(f.viewOf(f.c));
    EXPECT_TRUE(f.bubbleOf(f.c)->isVisible());
    EXPECT_EQ(f.bubbleOf(f.c)->frame().topLeft(), HelpMap::besideBlock(f.mapFrameOf(f.c)));
}

TEST(ProjectMapHelp, WithoutDescriptionsNoBubbleAndNoControlAndZoomingWithoutScreensPlacesThem)
{
    using namespace projectmaphelp_test;
    {
        HelpMap f;
        f.show();
        EXPECT_TRUE(f.map->customHelpViews().isEmpty());
        EXPECT_FALSE(f.map->hideHelpButton()->isVisible());
    }
    HelpMap f(false);
    TBNNodePtr root;
    for (const TBNNodePtr& node : f.graph->allNodes())
        if (node.get() == static_cast<const TBNNode*>(f.graph->rootNode()))
            root = node;
    ASSERT_TRUE(root);
    f.document->setCustomHelpViewDescs({helpDescription(root->name(), QStringLiteral("Settings"), QString())});
    f.show();
    ASSERT_EQ(f.map->customHelpViews().size(), 1);
    for (int position : {9, 3, 7}) {
        f.map->zoomSlider()->setValue(position);
        EditorSettle();
        QBTProjectGraphHelpView* bubble = f.bubbleOf(root);
        ASSERT_TRUE(bubble);
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->frame().topLeft(), HelpMap::besideBlock(f.mapFrameOf(root))) << position;
    }
}

TEST(ProjectMapHelp, TheBubbleDrawsItsTextsBesideTheArrowWithoutBackground)
{
    using namespace projectmaphelp_test;
    const QImage arrow = ZWImageNamed(QBTProjectGraphHelpView::kArrowImageName);
    ASSERT_FALSE(arrow.isNull());

    // The heading starts 18 points in, moved right by the arrow's drawn width when there is one.
    const QString heading = QStringLiteral("Hello");
    // (The glyph's own side bearing puts its first ink a few pixels further right.)
    const QRect plain = differingBox(renderBubble(QSizeF(500, 300), false, heading));
    EXPECT_GE(plain.left(), 17);
    EXPECT_LE(plain.left(), 18 + 5);
    const QRect withArrow =
        differingBox(renderBubble(QSizeF(500, 300), true, heading), renderBubble(QSizeF(500, 300), true, QString()));
    EXPECT_NEAR(withArrow.left() - plain.left(), 0.675 * arrow.width(), 1.0);
    EXPECT_EQ(withArrow.top(), plain.top());

    // Wider than 1000 points: the larger heading (its run 40/38 as wide), its line 10 points lower, so
    // its baseline 10 points plus the larger face's extra ascent lower.
    const QRect wide = differingBox(renderBubble(QSizeF(1100, 300), false, heading));
    QFont small(QBTProjectGraphHelpView::kHeadingFontName), large(QBTProjectGraphHelpView::kHeadingFontName);
    small.setPixelSize(38);
    large.setPixelSize(40);
    const double extraAscent = QFontMetricsF(large).ascent() - QFontMetricsF(small).ascent();
    EXPECT_NEAR(wide.bottom() - plain.bottom(), 10 + extraAscent, 1.5);
    EXPECT_NEAR(double(wide.width()) / plain.width(), 40.0 / 38.0, 0.03);

    // No third text draws nothing below the second, and there is no background anywhere.
    const QImage two = renderBubble(QSizeF(500, 300), false, heading, QStringLiteral("Second line"));
    const QRect twoBox = differingBox(two);
    EXPECT_LT(twoBox.bottom(), 110);
    EXPECT_TRUE(clearBelow(two, twoBox.bottom() + 6));
    const QImage three =
        renderBubble(QSizeF(500, 300), false, heading, QStringLiteral("Second line"), QStringLiteral("Third line"));
    EXPECT_GT(differingBox(three).bottom(), twoBox.bottom() + 8);
    EXPECT_TRUE(clearBelow(renderBubble(QSizeF(500, 300), true, QString()), 80));
}

TEST(ProjectMapQuickTools, TheBarOffersTheSectionCommandsAndNavigatesWithoutUndo)
{
    using namespace projectmaphelp_test;
    HelpMap f;
    f.show();
    quickTools().hide();

    // A selected block on the unfocused map: the bar shows, empty; no selection hides it.
    EditorInput::click(f.viewport(), f.map->compView()->viewportPointFromScene(f.viewOf(f.a)->frameInScene().bottomLeft() + QPointF(20, -5)));
    ASSERT_TRUE(QTest::qWaitFor([] { return quickTools().isVisible(); }));
    EXPECT_EQ(quickTools().hostWindow(), f.window->window());
    EXPECT_TRUE(quickToolTitles().isEmpty());
    EditorInput::click(f.viewport(), QPointF(f.viewport()->width() - 10, f.viewport()->height() - 10));
    ASSERT_TRUE(QTest::qWaitFor([] { return !quickTools().isVisible(); }));

    // Focused with one section: "Back to previous" only, the bar's right edge on the map's, 5 points up.
    f.map->_focusOnSection(f.later.get());
    ASSERT_TRUE(QTest::qWaitFor([] { return quickTools().isVisible(); }));
    EXPECT_EQ(quickToolTitles(), QStringList{QStringLiteral("Back to previous")});
    const QRect pane(f.map->view()->mapTo(f.window->window(), QPoint(0, 0)), f.map->view()->size());
    const QRect bar = quickTools().window()->geometry();
    EXPECT_EQ(bar.right(), pane.right());
    EXPECT_EQ(bar.bottom(), pane.bottom() - 5);

    // Two sections: "Jump to section..." above it.
    auto other = std::make_shared<QBTProjectMapSection>(QStringLiteral("Other"), f.graph);
    f.graph->addSection(other);
    other->addProjectNode(f.b);
    f.map->_showOrHideQuickTools();
    EXPECT_EQ(quickToolTitles(), (QStringList{QStringLiteral("Jump to section..."), QStringLiteral("Back to previous")}));
    const QList<ZWSegmentedControl*> buttons = quickToolButtonsTopDown();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->labelForSegment(0), "Jump to section...");

    // "Back to previous" shows the whole map again; navigation registers nothing to undo.
    EditorInput::click(buttons[1], QPointF(10, 10));
    EditorSettle();
    EXPECT_FALSE(f.map->focusSection());
    EXPECT_TRUE(f.viewOf(f.a));
    const QImage grab = EditorGrab(f.viewport());
    EXPECT_EQ(QColor::fromRgba(EditorGrabPixel(grab, QPoint(3, 3))).rgb(), kMapBackground.rgb());
    EXPECT_FALSE(quickTools().isVisible());
    EXPECT_FALSE(f.document->undoManager()->canUndo());
}
