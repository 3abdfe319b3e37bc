#include "QBTInspectorsRegisterPanes.h"

#include "QBTDocumentPaneRegistry.h"
#include "QBTInspectorViewController.h"

void QBTInspectorsRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Inspector, [](ZWError*) {
        return std::make_unique<QBTInspectorViewController>();
    });
}
