/*
 * Registers a factory making a fresh QBTSequenceViewController for the Sequence pane slot,
 * ignoring its error argument.
 */
#include "QBTSequenceRegisterPanes.h"

#include "QBTDocumentPaneRegistry.h"
#include "QBTSequenceViewController.h"

void QBTSequenceRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Sequence, [](ZWError*) {
        return std::make_unique<QBTSequenceViewController>();
    });
}
