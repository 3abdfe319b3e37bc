#include "QBTPaletteRegisterPanes.h"

#include "QBTDevicePreviewViewController.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTElementBoxViewController.h"

// Registers factories for two project-window slots, ElementBox and DevicePreview. Each factory
// makes a new view controller per call and ignores its error argument.
void QBTPaletteRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::ElementBox, [](ZWError*) {
        return std::make_unique<QBTElementBoxViewController>();
    });
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::DevicePreview, [](ZWError*) {
        return std::make_unique<QBTDevicePreviewViewController>();
    });
}
