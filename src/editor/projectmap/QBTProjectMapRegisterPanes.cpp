/*
 * Registers, for the project map pane slot, a factory that builds a fresh
 * QBTProjectGraphViewController each time the pane is made.
 */
#include "QBTProjectMapRegisterPanes.h"

#include "QBTDocumentPaneRegistry.h"
#include "QBTProjectGraphViewController.h"

void QBTProjectMapRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::ProjectMap, [](ZWError*) {
        return std::make_unique<QBTProjectGraphViewController>();
    });
}
