// The help bubble: its sizes, its place near the pointer, its buttons, its colours, and the ways it
// closes, driven as a user would on the offscreen platform.

#include "EditorTestSupport.h"
#include "QBTApplication.h"
#include "QBTHelpPopUpController.h"
#include "ZWPopUpWindow.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace helppopup_test {

int fieldHeight(const QBTHelpPopUpController& popUp)
{
    return popUp.messageField()->height();
}

TEST(HelpPopUpBubble, TheMessageFieldAndWindowFollowTheTextAndTheMiniMessageAddsItsHeightOnce)
{
    QBTHelpPopUpController popUp;
    EXPECT_FALSE(popUp.isMiniMessageVisible());
    EXPECT_TRUE(popUp.miniMessageField(0)->isHidden());
    EXPECT_TRUE(popUp.button1()->isHidden() && popUp.button2()->isHidden() && popUp.button1InfoField()->isHidden());

    popUp.setMessage(QStringLiteral("Drag a block onto the map."));
    const int oneLineField = fieldHeight(popUp);
    const int oneLineWindow = popUp.window()->height();
    // One line of the field's font, raised to whole points, plus the field's padding of 12.
    const double lineHeight = std::ceil(QFontMetricsF(popUp.messageField()->font()).height());
    EXPECT_NEAR(oneLineField, lineHeight + 12, 1.0);

    // Another text of one line needs the same height: nothing moves.
    popUp.setMessage(QStringLiteral("Another short line."));
    EXPECT_EQ(fieldHeight(popUp), oneLineField);
    EXPECT_EQ(popUp.window()->height(), oneLineWindow);

    // Three lines: field and window grow by the same two lines.
    popUp.setMessage(QStringLiteral("One\nTwo\nThree"));
    const int grown = fieldHeight(popUp) - oneLineField;
    EXPECT_NEAR(grown, 2 * lineHeight, 2.0);
    EXPECT_EQ(popUp.window()->height() - oneLineWindow, grown);

    // An empty message leaves only the padding.
    popUp.setMessage(QString());
    EXPECT_EQ(fieldHeight(popUp), 12);

    const int before = popUp.window()->height();
    popUp.setMiniMessageVisible(true);
    popUp.setMiniMessageVisible(true);
    EXPECT_EQ(popUp.window()->height(), before + QBTHelpPopUpController::kMiniMessageHeight);
    EXPECT_FALSE(popUp.miniMessageField(0)->isHidden());
    EXPECT_FALSE(popUp.miniMessageField(1)->isHidden());
    popUp.setMiniMessageVisible(false);
    popUp.setMiniMessageVisible(false);
    EXPECT_EQ(popUp.window()->height(), before);
    EXPECT_TRUE(popUp.miniMessageField(1)->isHidden());
}

TEST(HelpPopUpBubble, ItLiesBesideThePointerAndInsideTheScreensRightAndTopEdges)
{
    struct Row {
        const char* what;
        QPoint mouse;
        QRect expected;
    };
    const QSize size(340, 150);
    // A 1440 × 900 screen with a menu bar of 25 points.
    const QRect available(0, 25, 1440, 875);
    const std::vector<Row> rows{
        {"in the middle", QPoint(600, 500), QRect(588, 380, 340, 150)},
        {"20 points from the right edge", QPoint(1420, 500), QRect(1100, 380, 340, 150)},
        {"near the top", QPoint(600, 60), QRect(588, 25, 340, 150)},
        {"in the top right corner", QPoint(1435, 30), QRect(1100, 25, 340, 150)},
        {"near the left edge (no rule there)", QPoint(4, 500), QRect(-8, 380, 340, 150)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QRect frame = QBTHelpPopUpController::frameForMouse(row.mouse, size, available);
        EXPECT_EQ(frame, row.expected);
        EXPECT_LE(frame.right(), available.right());
        EXPECT_GE(frame.top(), available.top());
    }
}

TEST(HelpPopUpBubble, ButtonsShowWithAURLAndHideWithoutOneKeepingTheirURL)
{
    QBTHelpPopUpController popUp;
    popUp.setHelpButton1Title(QStringLiteral("Screens"), QUrl());
    EXPECT_TRUE(popUp.button1()->isHidden()) << "a title without an address shows no button";
    EXPECT_TRUE(popUp.button1InfoField()->isHidden());

    const QUrl page(QStringLiteral("https://help.example.com/screens"));
    popUp.setHelpButton1Title(QStringLiteral("Screens"), page);
    EXPECT_FALSE(popUp.button1()->isHidden());
    EXPECT_FALSE(popUp.button1InfoField()->isHidden());
    EXPECT_EQ(popUp.button1()->text(), QStringLiteral("Screens"));
    popUp.setHelpButton1Title(QStringLiteral("Other"), QUrl());
    EXPECT_TRUE(popUp.button1()->isHidden());
    EXPECT_TRUE(popUp.button1InfoField()->isHidden());
    EXPECT_EQ(popUp.button1URL(), page);

    popUp.setHelpButton2Title(QStringLiteral("Forum"), QUrl(QStringLiteral("https://help.example.com/forum")));
    EXPECT_FALSE(popUp.button2()->isHidden());
    EXPECT_TRUE(popUp.button1InfoField()->isHidden()) << "the second button has no info line";
}

TEST(HelpPopUpBubble, EscAClickInsideAndHidingCloseItAndItShowsAgainAfterwards)
{
    // The pointer is put back where it was: later tests click and type where they expect it.
    struct PointerRestore {
        QPoint pos = QCursor::pos();
        ~PointerRestore() { QCursor::setPos(pos); }
    } pointer;
    QBTApplication app;
    EditorTestWindow other(new QWidget, QSize(100, 100));
    QBTHelpPopUpController popUp;
    popUp.setHeaderString(QStringLiteral("Your first screen"));
    popUp.setMessage(QStringLiteral("Double-click it to edit it."));

    QCursor::setPos(QPoint(300, 400));
    popUp.showHelpPopUp();
    EditorSettle();
    ASSERT_TRUE(popUp.window()->isVisible());
    EXPECT_TRUE(popUp.isShowingHelp());
    EXPECT_EQ(app.closablePopUps(), QList<QObject*>{popUp.window()});
    const QRect shown = popUp.window()->geometry();
    // A click in another window leaves the bubble; showing again while it shows does not move it.
    EditorInput::click(other.content(), QPointF(50, 50));
    EXPECT_TRUE(popUp.window()->isVisible());
    QCursor::setPos(QPoint(120, 500));
    popUp.showHelpPopUp();
    EXPECT_EQ(popUp.window()->geometry(), shown);

    // Esc through the application's stack: hidden, and known to be hidden.
    EditorInput::keyClick(other.content(), Qt::Key_Escape);
    EXPECT_FALSE(popUp.window()->isVisible());
    EXPECT_FALSE(popUp.isShowingHelp());
    popUp.showHelpPopUp();
    EditorSettle();
    EXPECT_TRUE(popUp.window()->isVisible()) << "the next topic shows";

    // A click inside (on the bubble's margin).
    EditorInput::click(popUp.window(), QPointF(4, 4));
    EXPECT_FALSE(popUp.window()->isVisible());
    EXPECT_FALSE(popUp.isShowingHelp());
    EXPECT_TRUE(app.closablePopUps().isEmpty());

    popUp.showHelpPopUp();
    popUp.hideHelpPopUp();
    EXPECT_FALSE(popUp.window()->isVisible());
    EXPECT_FALSE(popUp.isShowingHelp());
}

// A click on a link button opens its address and, being a click inside, hides the bubble.
TEST(HelpPopUpBubble, AClickOnALinkButtonOpensItsAddressAndHidesTheBubble)
{
    QBTApplication app;
    QBTHelpPopUpController popUp;
    QList<QUrl> opened;
    popUp.setURLOpener([&](const QUrl& url) { opened.append(url); });
    const QUrl screens(QStringLiteral("https://help.example.com/screens"));
    const QUrl forum(QStringLiteral("https://help.example.com/forum"));
    popUp.setHeaderString(QStringLiteral("Your first screen"));
    popUp.setHelpButton1Title(QStringLiteral("Screens"), screens);
    popUp.setHelpButton2Title(QStringLiteral("Forum"), forum);
    const struct {
        QPushButton* button;
        QUrl expected;
    } rows[] = {{popUp.button1(), screens}, {popUp.button2(), forum}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected.toString().toStdString());
        opened.clear();
        QCursor::setPos(QPoint(300, 400));
        popUp.showHelpPopUp();
        EditorSettle();
        ASSERT_TRUE(popUp.window()->isVisible());
        ASSERT_TRUE(row.button->isVisible());
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(opened, QList<QUrl>{row.expected});
        EXPECT_FALSE(popUp.window()->isVisible());
        EXPECT_FALSE(popUp.isShowingHelp());
        EXPECT_TRUE(app.closablePopUps().isEmpty());
    }
}

TEST(HelpPopUpBubble, TheHeaderIsDrawnInItsColour)
{
    QBTHelpPopUpController popUp;
    // Full blocks and heavy letters: somewhere in the line a pixel is fully covered by the text.
    popUp.setHeaderString(QString(6, QChar(0x2588)) + QStringLiteral(" MMMM"));
    popUp.window()->show();
    EditorSettle();
    const QImage image = popUp.window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect header = popUp.headerField()->geometry().translated(popUp.window()->contentView()->pos());
    const QColor expected = QColor::fromRgbF(0.52f, 0.93f, 0.88f);
    double best = 1.0;
    for (int y = header.top(); y <= header.bottom(); ++y)
        for (int x = header.left(); x <= header.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            best = std::min(best, double(std::max({std::abs(seen.redF() - expected.redF()), std::abs(seen.greenF() - expected.greenF()),
                                                   std::abs(seen.blueF() - expected.blueF())})));
        }
    // Drawn at alpha 0.92 over the dark panel: within 10 % of the colour.
    EXPECT_LT(best, 0.1);
    // The message below is drawn in white, not in the header's colour.
    const QRect message = popUp.messageField()->geometry();
    EXPECT_GT(std::abs(image.pixelColor(message.left() + 1, message.top() + 1).redF() - expected.redF()), 0.1);
    popUp.window()->hide();
}

} // namespace helppopup_test
