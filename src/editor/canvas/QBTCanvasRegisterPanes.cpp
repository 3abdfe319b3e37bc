/*
 * Registers a factory for the canvas slot. Each call makes a new canvas controller and leaves the
 * error argument untouched.
 */
#include "QBTCanvasRegisterPanes.h"

#include "QBTCanvasViewController.h"
#include "QBTDocumentPaneRegistry.h"

void QBTCanvasRegisterPanes()
{
    QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Canvas, [](ZWError*) {
        return std::make_unique<QBTCanvasViewController>();
    });
}
