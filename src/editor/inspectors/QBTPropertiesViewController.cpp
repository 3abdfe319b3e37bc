/*
 * Loads a panel's view from its registered interface file and deletes that view together with the
 * controller.
 */
#include "QBTPropertiesViewController.h"

QBTPropertiesViewController::QBTPropertiesViewController(const QString& interfaceFile, QObject* parent)
    : QObject(parent), m_view(QBTInterfaceFile::load(interfaceFile))
{
}

QBTPropertiesViewController::~QBTPropertiesViewController()
{
    delete m_view.data();
}
