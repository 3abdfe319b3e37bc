/*
 * Owns a small sheet window with a label for the plug-in's name and a busy progress bar.
 * beginModalSessionWithName sets the name and shows the window modal to its parent,
 * endModalSession hides it, and the destructor deletes it.
 */
#include "QBTPluginUpdateDialogWindowController.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

QBTPluginUpdateDialogWindowController::QBTPluginUpdateDialogWindowController(QWidget* parent)
{
    // Parented to `parent`, yet deleted in the destructor; as a QPointer it reads as null if the
    // parent already destroyed it.
    m_window = new QWidget(parent, Qt::Sheet | Qt::Dialog);
    m_window->setObjectName(QStringLiteral("PluginUpdateDialog"));
    m_window->setWindowTitle(QStringLiteral("Updating Plugin"));
    m_pluginName = new QLabel;
    m_progress = new QProgressBar;
    // A 0..0 range makes the bar show busy instead of a percentage.
    m_progress->setRange(0, 0);
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(new QLabel(QStringLiteral("Downloading the update of:")));
    layout->addWidget(m_pluginName);
    layout->addWidget(m_progress);
    m_window->resize(320, 110);
}

QBTPluginUpdateDialogWindowController::~QBTPluginUpdateDialogWindowController()
{
    delete m_window.data();
}

void QBTPluginUpdateDialogWindowController::beginModalSessionWithName(const QString& name)
{
    m_pluginName->setText(name);
    m_window->setWindowModality(Qt::WindowModal);
    m_window->show();
}

void QBTPluginUpdateDialogWindowController::endModalSession()
{
    // The window may already be gone with its parent.
    if (m_window)
        m_window->hide();
}
