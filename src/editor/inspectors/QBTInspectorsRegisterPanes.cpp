#include "QBTInspectorsRegisterPanes.h"

#include "QBTClipInspector.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTInspectorViewController.h"

void QBTInspectorsRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Inspector, [](ZWError*) {
        return std::make_unique<QBTInspectorViewController>();
    });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Clip,
                                                     [] { return std::make_unique<QBTClipInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipInteract, [] {
        return std::make_unique<QBTClipInteractionListInspector>();
    });
}
