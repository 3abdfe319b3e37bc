/*
 * Builds a small title-only dialog with an indeterminate progress bar once, at construction, then
 * shows and hides it on demand. runWithParentWindow attaches it to the parent's top-level window
 * as a window-modal sheet, or makes it application-modal when there is no parent, and records
 * which case applies in m_ownModalSession. stop hides the dialog and clears that flag, and the
 * destructor deletes the dialog.
 */
#include "QBTDataSheetLoadingProgressWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QBTDataSheetLoadingProgressWindowController::QBTDataSheetLoadingProgressWindowController()
{
    m_window = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setWindowTitle(QStringLiteral("Loading Data Sheets"));
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(new QLabel(QStringLiteral("Loading data sheets from web services…"), m_window));
    m_progressIndicator = new QProgressBar(m_window);
    // A busy bar: no known end.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    layout->addWidget(m_progressIndicator);
    m_window->setFixedWidth(320);
}

QBTDataSheetLoadingProgressWindowController::~QBTDataSheetLoadingProgressWindowController()
{
    delete m_window;
}

void QBTDataSheetLoadingProgressWindowController::runWithParentWindow(QWidget* parent)
{
    if (!m_window)
        return;
    if (parent) {
        // setParent replaces the widget's window flags, so the current flags are passed back to
        // keep the title-only dialog look.
        m_window->setParent(parent->window(), m_window->windowFlags());
        m_window->setWindowModality(Qt::WindowModal);
        m_ownModalSession = false;
    } else {
        m_window->setWindowModality(Qt::ApplicationModal);
        m_ownModalSession = true;
    }
    // The window shows progress only: clicks pass through to nothing.
    m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_window->show();
}

void QBTDataSheetLoadingProgressWindowController::stop()
{
    if (!m_window)
        return;
    m_window->hide();
    m_ownModalSession = false;
}
