/*
 * Builds a name-and-checkbox prompt on a QBTPromptSheet and routes its buttons. Confirm copies the
 * field and the check box into the results and then ends the sheet; cancel ends it with the
 * results left as they were. Either way, the sheet's end callback hides the dialog and hands the
 * results to the delegate. runWithDelegate shows the prompt, and the results are only reported
 * from sheetDidEnd.
 */
#include "QBTCreatePropertyPromptWindowController.h"

#include "ZWLog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QBTCreatePropertyPromptWindowController::QBTCreatePropertyPromptWindowController()
    : m_sheet(QStringLiteral("Name of the new property:"), QStringLiteral("Create"))
{
    QDialog* window = m_sheet.window();
    window->setWindowTitle(QStringLiteral("New Property"));
    m_createDataSlotCheckbox = new QCheckBox(QStringLiteral("Create a data slot"), window);
    m_sheet.extraControls()->addWidget(m_createDataSlotCheckbox);
    // The window is the context object, so these connections drop when the dialog is destroyed.
    QObject::connect(m_sheet.confirmButton(), &QPushButton::clicked, window, [this] { createPropertyAction(); });
    QObject::connect(m_sheet.cancelButton(), &QPushButton::clicked, window, [this] { cancelAction(); });
}

QBTCreatePropertyPromptWindowController::~QBTCreatePropertyPromptWindowController() = default;

void QBTCreatePropertyPromptWindowController::runWithDelegate(QBTCreatePropertyPromptDelegate* delegate,
                                                              QWidget* parentWindow)
{
    m_delegate = delegate;
    m_sheet.begin(parentWindow, ZW_METHOD_NAME, [this] { sheetDidEnd(); });
}

void QBTCreatePropertyPromptWindowController::createPropertyAction()
{
    m_propertyName = m_sheet.nameField()->text();
    // Only the fully checked state counts; a partially checked box gives false.
    m_createDataSlot = m_createDataSlotCheckbox->checkState() == Qt::Checked;
    m_sheet.end();
}

void QBTCreatePropertyPromptWindowController::cancelAction()
{
    m_sheet.end();
}

void QBTCreatePropertyPromptWindowController::sheetDidEnd()
{
    if (QDialog* window = m_sheet.window())
        window->hide();
    // Last, with copies: the delegate may release the prompt.
    const std::optional<QString> propertyName = m_propertyName;
    const bool createDataSlot = m_createDataSlot;
    if (QBTCreatePropertyPromptDelegate* delegate = m_delegate)
        delegate->createPropertyPromptEndedWithPropertyName(propertyName, createDataSlot);
}
