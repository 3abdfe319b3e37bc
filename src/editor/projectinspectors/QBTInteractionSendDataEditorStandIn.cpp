#include "QBTInteractionSendDataEditorStandIn.h"

QBTInteractionSendDataEditorStandIn::QBTInteractionSendDataEditorStandIn(const QString& interfaceFileName)
    : m_interfaceFileName(interfaceFileName)
    , m_view(new QWidget)
{
    m_view->setObjectName(interfaceFileName);
    m_view->resize(248, 238);
}

QBTInteractionSendDataEditorStandIn::~QBTInteractionSendDataEditorStandIn()
{
    // The view may sit in the owner's view, which then frees it first.
    delete m_view.data();
}
