/*
 * Gives each pane slot its user-facing name and implements the pane's ownership of its single
 * view, which is deleted when replaced and when the pane is destroyed.
 */
#include "QBTDocumentPane.h"

QString QBTDocumentPaneSlotName(QBTDocumentPaneSlot slot)
{
    switch (slot) {
    case QBTDocumentPaneSlot::ProjectMap:
        return QStringLiteral("Project Map");
    case QBTDocumentPaneSlot::Canvas:
        return QStringLiteral("Canvas");
    case QBTDocumentPaneSlot::Sequence:
        return QStringLiteral("Sequence Editor");
    case QBTDocumentPaneSlot::ElementBox:
        return QStringLiteral("Element Palette");
    case QBTDocumentPaneSlot::DevicePreview:
        return QStringLiteral("Device Previews");
    case QBTDocumentPaneSlot::Inspector:
        return QStringLiteral("Inspector");
    }
    return QString();
}

QBTDocumentPane::~QBTDocumentPane()
{
    // QPointer reads null once the view was deleted elsewhere, so this never deletes twice;
    // deleting null does nothing.
    delete m_view.data();
}

bool QBTDocumentPane::handleAction(const QString&, QObject*, QWidget*)
{
    return false;
}

void QBTDocumentPane::setView(QWidget* view)
{
    if (view == m_view)
        return;
    delete m_view.data();
    m_view = view;
}
