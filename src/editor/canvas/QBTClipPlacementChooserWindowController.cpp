/*
 * Asks the user for a picture placement through a dialog built fresh on each run. runWithDelegate
 * builds and shows the dialog modally. A button click or a rejection leads to
 * choosePlacementAction or cancelAction, and each of these sets m_placement and calls sheetDidEnd.
 * sheetDidEnd is guarded by m_running, so it acts once per run: it hides the dialog, schedules its
 * deletion, and only then tells the delegate.
 */
#include "QBTClipPlacementChooserWindowController.h"

#include "QBTClipPlacementChooserDelegate.h"
#include "ZWLog.h"
#include "ZWViewWithTag.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QBTClipPlacementChooserWindowController::QBTClipPlacementChooserWindowController(QObject* parent) : QObject(parent)
{
}

QBTClipPlacementChooserWindowController::~QBTClipPlacementChooserWindowController()
{
    // m_window is null once sheetDidEnd has run, so this deletes only a dialog that is still held.
    delete m_window;
}

void QBTClipPlacementChooserWindowController::buildWindow(QWidget* parentWindow)
{
    // A dialog from an earlier run that is still held is discarded before the new one is built.
    delete m_window;
    m_window = new QDialog(parentWindow);
    m_window->setWindowTitle(tr("Place Picture"));
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(new QLabel(tr("Where should the new picture go?")));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto addButton = [&](const QString& title, int tag, void (QBTClipPlacementChooserWindowController::*action)(QObject*)) {
        auto* button = new QPushButton(title);
        // Auto-default is turned off so that Enter triggers only Draw Frame, the one explicit
        // default.
        button->setAutoDefault(false);
        // The tag is the placement value that choosePlacementAction reads back.
        ZWSetViewTag(button, tag);
        connect(button, &QPushButton::clicked, this, [this, button, action] { (this->*action)(button); });
        buttons->addWidget(button);
        return button;
    };
    addButton(tr("Cancel"), kPlacementCancelled, &QBTClipPlacementChooserWindowController::cancelAction);
    buttons->addStretch();
    addButton(tr("Fill Screen"), kPlacementFillScreen, &QBTClipPlacementChooserWindowController::choosePlacementAction);
    addButton(tr("Draw Frame"), kPlacementDrawFrame, &QBTClipPlacementChooserWindowController::choosePlacementAction)
        ->setDefault(true);
    // Esc and the window's close button cancel.
    connect(m_window, &QDialog::rejected, this, [this] {
        // After sheetDidEnd has cleared m_running, a later rejection tells the delegate nothing
        // more.
        if (m_running)
            cancelAction(nullptr);
    });
}

void QBTClipPlacementChooserWindowController::runWithDelegate(QBTClipPlacementChooserDelegate* delegate,
                                                               QWidget* parentWindow)
{
    m_delegate = delegate;
    // The dialog is parented to the top-level window of the given widget, not to the widget
    // itself.
    QWidget* parent = parentWindow ? parentWindow->window() : nullptr;
    if (!parent)
        ZWLog(QStringLiteral("** %s: no parent window"), ZW_METHOD_NAME);
    buildWindow(parent);
    m_window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    m_running = true;
    m_window->show();
}

void QBTClipPlacementChooserWindowController::choosePlacementAction(QObject* sender)
{
    // A null sender counts as cancelled.
    m_placement = sender ? sender->property(kZWViewTagProperty).toLongLong() : qint64(kPlacementCancelled);
    sheetDidEnd(QDialog::Accepted);
}

void QBTClipPlacementChooserWindowController::cancelAction(QObject*)
{
    m_placement = kPlacementCancelled;
    sheetDidEnd(QDialog::Rejected);
}

void QBTClipPlacementChooserWindowController::sheetDidEnd(int)
{
    // A second call does nothing, so the delegate hears the choice only once per run.
    if (!m_running)
        return;
    m_running = false;
    if (m_window) {
        m_window->hide();
        // Deleted later rather than at once, because this runs from a signal of one of the
        // dialog's own buttons.
        m_window->deleteLater();
        m_window = nullptr;
    }
    // Last: the delegate may delete this controller.
    if (m_delegate)
        m_delegate->clipPlacementChooserEndedWithSelection(m_placement);
}
