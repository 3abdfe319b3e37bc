/*
 * Tests the clip placement chooser. Each run opens a dialog over the given parent window,
 * window-modal, or application-modal and with a logged message when there is none. A button or
 * Escape then reports a placement to the delegate once and drops the dialog. Per the cases, Draw
 * Frame, Fill Screen and Cancel report 1, 2 and 0. The recording delegate collects every report,
 * and buttonTitled finds a dialog button by its text.
 */
#include "EditorTestSupport.h"
#include "QBTClipPlacementChooserDelegate.h"
#include "QBTClipPlacementChooserWindowController.h"
#include "ZWLog.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct RecordingChooserDelegate : QBTClipPlacementChooserDelegate {
    QList<qint64> placements;
    // Appends every report, so a repeated report would show up as a second entry.
    void clipPlacementChooserEndedWithSelection(qint64 placement) override { placements.append(placement); }
};

QPushButton* buttonTitled(QDialog* dialog, const QString& title)
{
    // Searches every descendant push button and returns null when none has the title.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

} // namespace

TEST(QBTClipPlacementChooserWindowControllerTest, EachButtonReportsItsPlacementOnce)
{
    const struct {
        const char* title;
        qint64 placement;
    } cases[] = {{"Draw Frame", 1}, {"Fill Screen", 2}, {"Cancel", 0}};
    for (bool withParent : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.title << (withParent ? " over a window" : " without a window"));
            // Each case gets a fresh parent, delegate, chooser and log capture, so nothing carries
            // over from one case to the next.
            EditorTestWindow parent(new QWidget, QSize(300, 200));
            RecordingChooserDelegate delegate;
            QBTClipPlacementChooserWindowController chooser;
            ZWLogCapture log;
            chooser.runWithDelegate(&delegate, withParent ? parent.window() : nullptr);
            // The no-parent message must be logged only when no window is passed.
            EXPECT_EQ(log.contains(QStringLiteral(
                          "** -[QBTClipPlacementChooserWindowController runWithDelegate]: no parent window")),
                      !withParent);
            QDialog* dialog = chooser.window();
            ASSERT_NE(dialog, nullptr);
            EditorSettle();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->windowModality(), withParent ? Qt::WindowModal : Qt::ApplicationModal);
            EXPECT_EQ(dialog->parentWidget(), withParent ? parent.window() : nullptr);
            QPushButton* button = buttonTitled(dialog, QString::fromLatin1(c.title));
            ASSERT_NE(button, nullptr);
            EditorInput::click(button, QPointF(button->rect().center()));
            EXPECT_EQ(delegate.placements, QList<qint64>{c.placement});
            EXPECT_EQ(chooser.placement(), c.placement);
            // After the click the chooser has already dropped its dialog, and a later sheetDidEnd
            // must not report a second time.
            EXPECT_EQ(chooser.window(), nullptr);
            EditorSettle();
            chooser.sheetDidEnd(0);
            EXPECT_EQ(delegate.placements.size(), 1) << "told once";
        }
    }
}

TEST(QBTClipPlacementChooserWindowControllerTest, EscapeCancelsAndTheDelegateMayDeleteTheChooser)
{
    EditorTestWindow parent(new QWidget, QSize(300, 200));
    struct DeletingDelegate : RecordingChooserDelegate {
        QBTClipPlacementChooserWindowController* chooser = nullptr;
        // Deletes the chooser from inside the report, so the chooser must not touch itself after
        // telling its delegate.
        void clipPlacementChooserEndedWithSelection(qint64 placement) override
        {
            RecordingChooserDelegate::clipPlacementChooserEndedWithSelection(placement);
            delete chooser;
        }
    } delegate;
    delegate.chooser = new QBTClipPlacementChooserWindowController;
    // The placement is preset to 2, yet Escape must report 0, the Cancel value.
    delegate.chooser->setPlacement(2);
    delegate.chooser->runWithDelegate(&delegate, parent.content());
    QDialog* dialog = delegate.chooser->window();
    EditorSettle();
    EditorInput::keyClick(dialog, Qt::Key_Escape);
    EditorSettle();
    EXPECT_EQ(delegate.placements, QList<qint64>{0});
}
