/*
 * Tests the pop-up button over a menu model. It covers selection by represented object, tag or
 * title; keyboard moves that skip separators and disabled items; the static context menu; and how
 * coloured, bold item runs render in the open list. Menu actions are lambdas that write the chosen
 * item's tag into a local int. A signal spy counts the button's action signal, so a test checks
 * both that the item ran and that the button announced it. Choices in the open list and in the
 * context menu go through the EditorUser helpers.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "ZWObject.h"
#include "ZWPopUpButton.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "A" (tag 1), a separator, the disabled "B" (tag 2), "C" (tag 3); choosing records the tag.
ZWMenuModel fourItems(int* chosen)
{
    // Returned by value, with actions that capture only the pointer, so the caller's int must
    // outlive every use of the model.
    ZWMenuModel model;
    auto record = [chosen](const ZWMenuItem& item) { *chosen = item.tag(); };
    model.addItem(QStringLiteral("A"), 1).setAction(record);
    model.addSeparator();
    // Held by reference so that enabled state and action are set on the stored item itself.
    ZWMenuItem& b = model.addItem(QStringLiteral("B"), 2);
    b.setEnabled(false);
    b.setAction(record);
    model.addItem(QStringLiteral("C"), 3).setAction(record);
    return model;
}

} // namespace

TEST(ZWPopUpButtonTest, SelectsByObjectTagOrTitleAndNothingWhenNoneMatches)
{
    auto object = std::make_shared<ZWObject>();
    ZWMenuModel model;
    model.addItem(QStringLiteral("None"), 0);
    model.addItem(QStringLiteral("Object"), 5).setRepresentedObject(ZWVariant(object));
    ZWPopUpButton button;
    button.setMenuModel(model);
    // Setting a model selects nothing: current index -1 and no selected item.
    EXPECT_EQ(button.currentIndex(), -1);
    EXPECT_EQ(button.selectedItem(), nullptr);

    EXPECT_TRUE(button.selectItemWithRepresentedObject(ZWVariant(object)));
    EXPECT_EQ(button.currentIndex(), 1);
    EXPECT_EQ(button.selectedItem()->tag(), 5);
    // A different object matches nothing and clears the selection rather than keeping the previous
    // one.
    EXPECT_FALSE(button.selectItemWithRepresentedObject(ZWVariant(std::make_shared<ZWObject>())));
    EXPECT_EQ(button.currentIndex(), -1);
    EXPECT_TRUE(button.selectItemWithTitle(QStringLiteral("None")));
    EXPECT_EQ(button.currentIndex(), 0);
    // A failed tag lookup also clears the selection.
    EXPECT_FALSE(button.selectItemWithTag(9));
    EXPECT_EQ(button.selectedItem(), nullptr);
}

TEST(ZWPopUpButtonTest, KeysSkipSeparatorsAndDisabledItemsAndRunTheChosenItem)
{
    int chosen = 0;
    // Heap-allocated and handed to the test window; the raw pointer is used for the rest of the
    // test.
    auto* button = new ZWPopUpButton;
    button->setMenuModel(fourItems(&chosen));
    EditorTestWindow window(button, QSize(120, 24));
    button->selectItemWithTag(1);
    QSignalSpy sent(button, &ZWPopUpButton::action);
    button->setFocus();
    // Down from A at index 0 passes the separator at 1 and the disabled B at 2, then lands on C at
    // 3. This runs C's action and emits action once.
    QTest::keyClick(button, Qt::Key_Down);
    EXPECT_EQ(button->currentIndex(), 3);
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(sent.count(), 1);

    // From the open list: a disabled item cannot be chosen, an enabled one can.
    EXPECT_FALSE(EditorUser::choosePopUpItem(button, QStringLiteral("B")));
    EXPECT_EQ(button->currentIndex(), 3);
    EXPECT_TRUE(EditorUser::choosePopUpItem(button, QStringLiteral("A")));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(sent.count(), 2);
}

TEST(ZWPopUpButtonTest, AContextMenuAnswersTheItemChosenOrNone)
{
    int chosen = 0;
    const ZWMenuModel model = fourItems(&chosen);
    // The answer is queued before the menu opens. The call returns 3, which is both C's index and
    // its tag, and runs C's action.
    EditorUser::answerContextMenu(QStringLiteral("C"));
    EXPECT_EQ(ZWPopUpButton::popUpContextMenu(model, QPoint(10, 10)), 3);
    EXPECT_EQ(chosen, 3);
    chosen = 0;
    // An empty answer chooses nothing: the call returns -1 and no action runs.
    EditorUser::answerContextMenu(QString());
    EXPECT_EQ(ZWPopUpButton::popUpContextMenu(model, QPoint(10, 10)), -1);
    EXPECT_EQ(chosen, 0);
}

// An item's runs show in the open list in their own colours: a bold run in a translucent blue-grey, then
// a black one; the darkest pixel of each is its colour composited over the row by hand.
TEST(ZWPopUpButtonTest, AnItemsRunsShowInTheirColoursInTheOpenList)
{
    ZWMenuModel model;
    model.addItem(QStringLiteral("Switch 'router'  Runtime target"), 1)
        .setRuns({{QStringLiteral("Switch 'router'  "), 10, true, QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)},
                  {QStringLiteral("Runtime target"), 10, false, QColor(Qt::black)}});
    auto* button = new ZWPopUpButton;
    button->setMenuModel(model);
    EditorTestWindow window(button, QSize(220, 24), QSize(260, 120));
    // Opened from the keyboard, so that no row shows under the pointer.
    EditorInput::keyClick(button, Qt::Key_F4);
    // Lets the list open and paint before its geometry and pixels are read.
    EditorSettle();
    QAbstractItemView* list = button->view();
    ASSERT_TRUE(list->isVisible());
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QImage grab = EditorGrab(list->viewport());
    const double ratio = EditorExpectedPixelRatio();
    // The row's inside, clear of the frame of its highlight.
    const int left = int((row.left() + 3) * ratio), right = int((row.right() - 3) * ratio);
    const int top = int((row.top() + 2) * ratio), bottom = int((row.bottom() - 2) * ratio);
    // Sampled at the left inset, mid-row, before any text starts.
    const uint32_t background = EditorGrabPixel(grab, QPoint(left, (top + bottom) / 2));
    // The darkest pixel of each column of the row; text starts at the first clearly darker column.
    QList<uint32_t> darkest;
    int textStart = -1;
    for (int x = left; x <= right; ++x) {
        uint32_t dark = background;
        for (int y = top; y <= bottom; ++y) {
            const uint32_t pixel = EditorGrabPixel(grab, QPoint(x, y));
            if (qGray(pixel) < qGray(dark))
                dark = pixel;
        }
        darkest.append(dark);
        // textStart, counted from left, is the first column whose darkest pixel is more than 60
        // grey levels below the background.
        if (textStart < 0 && qGray(dark) < qGray(background) - 60)
            textStart = x - left;
    }
    ASSERT_GE(textStart, 0) << "no text in the row";
    QFont boldFont = list->font();
    boldFont.setPointSizeF(10);
    boldFont.setBold(true);
    // The bold run is measured without its two trailing spaces; in device pixels, this marks the
    // column where the first run ends.
    const int firstRunEnd = textStart + int(QFontMetricsF(boldFont).horizontalAdvance(QStringLiteral("Switch 'router'")) * ratio);
    const auto darkestIn = [&](int from, int to) {
        uint32_t dark = background;
        // Both ends are clamped to the columns collected.
        for (int x = std::max(from, 0); x < std::min<int>(to, int(darkest.size())); ++x)
            if (qGray(darkest[x]) < qGray(dark))
                dark = darkest[x];
        return dark;
    };
    const QColor behind = QColor::fromRgba(background);
    const QColor run = QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f);
    // Source-over by hand. For example, with alpha about 0.54, a red front of 0 over a back of 255
    // gives round(0.46 · 255), about 117.
    const auto mix = [&](double front, int back) { return qRound(front * 255 * run.alphaF() + back * (1 - run.alphaF())); };
    const uint32_t blueGrey = qRgba(mix(run.redF(), behind.red()), mix(run.greenF(), behind.green()), mix(run.blueF(), behind.blue()), 255);
    const uint32_t firstRun = darkestIn(textStart, firstRunEnd);
    // The search for the second run starts 6 points past the first run's end, clear of the spaces
    // between the runs.
    const uint32_t secondRun = darkestIn(firstRunEnd + int(6 * ratio), int(darkest.size()));
    // A tolerance of 24 allows for glyph pixels that fall short of the full run colour.
    EXPECT_TRUE(nearARGB(firstRun, blueGrey, 24)) << describeARGB(firstRun).toStdString() << " for " << describeARGB(blueGrey).toStdString();
    EXPECT_TRUE(nearARGB(secondRun, qRgba(0, 0, 0, 255), 24)) << describeARGB(secondRun).toStdString();
    // Escape closes the list, so the window is torn down with no pop-up open.
    QTest::keyClick(list, Qt::Key_Escape);
}
