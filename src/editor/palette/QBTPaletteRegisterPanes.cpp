#include "QBTPaletteRegisterPanes.h"

#include "QBTDocumentPaneRegistry.h"
#include "QBTElementBoxViewController.h"

void QBTPaletteRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::ElementBox, [](ZWError*) {
        return std::make_unique<QBTElementBoxViewController>();
    });
}
