/*
 * Wraps a prompt sheet with one name field for the data-slot question. The constructor titles the
 * dialog and connects both buttons, runWithDelegate opens it, either button ends it, and
 * sheetDidEnd hides it and hands m_slotName to the delegate.
 */
#include "QBTCreateDataSlotPromptWindowController.h"

#include "ZWLog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

QBTCreateDataSlotPromptWindowController::QBTCreateDataSlotPromptWindowController()
    : m_sheet(QStringLiteral("Name of the new data slot:"), QStringLiteral("Create"))
{
    m_sheet.window()->setWindowTitle(QStringLiteral("New Data Slot"));
    // The dialog is the connections' context, so these slots stop firing once it is destroyed.
    QObject::connect(m_sheet.confirmButton(), &QPushButton::clicked, m_sheet.window(), [this] { createDataSlotAction(); });
    QObject::connect(m_sheet.cancelButton(), &QPushButton::clicked, m_sheet.window(), [this] { cancelAction(); });
}

QBTCreateDataSlotPromptWindowController::~QBTCreateDataSlotPromptWindowController() = default;

void QBTCreateDataSlotPromptWindowController::runWithDelegate(QBTCreateDataSlotPromptDelegate* delegate,
                                                              QWidget* parentWindow)
{
    m_delegate = delegate;
    m_sheet.begin(parentWindow, ZW_METHOD_NAME, [this] { sheetDidEnd(); });
}

void QBTCreateDataSlotPromptWindowController::createDataSlotAction()
{
    // Taken as typed, even when empty or only spaces.
    m_slotName = m_sheet.nameField()->text();
    m_sheet.end();
}

void QBTCreateDataSlotPromptWindowController::cancelAction()
{
    // m_slotName keeps whatever it held: none unless setSlotName or an earlier confirm set it.
    m_sheet.end();
}

void QBTCreateDataSlotPromptWindowController::sheetDidEnd()
{
    if (QDialog* window = m_sheet.window())
        window->hide();
    // Last, with copies: the delegate may release the prompt.
    const std::optional<QString> slotName = m_slotName;
    if (QBTCreateDataSlotPromptDelegate* delegate = m_delegate)
        delegate->createaDataSlotPromptEndedWithSlotName(slotName);
}
