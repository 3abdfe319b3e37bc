/*
 * Builds the name-prompt dialog once and lets it be shown and closed again. begin reparents the
 * dialog to the given window and sets its modality. It also replaces the one finished connection,
 * so only the latest ending callback runs. end closes the dialog as accepted, which fires that
 * callback. The destructor cuts the connection first, then hides the dialog and schedules its
 * deletion.
 */
#include "QBTPromptSheet.h"

#include "ZWLog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QBTPromptSheet::QBTPromptSheet(const QString& label, const QString& confirmTitle)
{
    // The dialog starts without a parent and begin gives it one; the field and buttons below are
    // its children and go with it.
    m_window = new QDialog();
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(new QLabel(label, m_window));
    m_nameField = new QLineEdit(m_window);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(m_nameField);
    m_extraControls = new QVBoxLayout();
    layout->addLayout(m_extraControls);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_window);
    m_confirmButton = new QPushButton(confirmTitle, m_window);
    m_confirmButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmButton);
    layout->addLayout(buttons);
}

QBTPromptSheet::~QBTPromptSheet()
{
    // The callback is cut before anything else, so nothing reaches the owner once the prompt is
    // being dropped.
    QObject::disconnect(m_finished);
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

void QBTPromptSheet::begin(QWidget* parentWindow, const QString& method, std::function<void()> ended)
{
    if (!m_window)
        return;
    if (!parentWindow)
        ZWLog(QStringLiteral("** %s: no parent window"), method);
    // A dialog keeps the window flags of its kind when it is given a parent.
    m_window->setParent(parentWindow, m_window->windowFlags());
    m_window->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    // A second begin replaces the first one's callback instead of adding to it.
    QObject::disconnect(m_finished);
    m_finished = QObject::connect(m_window, &QDialog::finished, m_window, [ended = std::move(ended)](int) {
        if (ended)
            ended();
    });
    m_nameField->setFocus();
    m_window->show();
}

void QBTPromptSheet::end()
{
    if (m_window)
        m_window->done(QDialog::Accepted);
}
