/*
 * Owns the row's view, deleting one replaced by setView and the one left at destruction.
 */
#include "ZWGCommonUIController.h"

ZWGCommonUIController::ZWGCommonUIController(Type type) : m_type(type) {}

ZWGCommonUIController::~ZWGCommonUIController()
{
    delete m_view.data();
}

void ZWGCommonUIController::setView(QWidget* view)
{
    // Setting the same view again must not delete it.
    if (m_view == view)
        return;
    delete m_view.data();
    m_view = view;
}
