#include "QBTElementContentsStandIn.h"

QBTElementContentsStandIn::QBTElementContentsStandIn() : m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("elementContents"));
}

QBTElementContentsStandIn::~QBTElementContentsStandIn()
{
    delete m_view.data();
}
