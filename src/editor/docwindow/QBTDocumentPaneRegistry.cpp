#include "QBTDocumentPaneRegistry.h"

#include "QBTCanvasRegisterPanes.h"
#include "QBTInspectorsRegisterPanes.h"
#include "QBTLayerEditorsRegister.h"
#include "QBTPaletteRegisterPanes.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTProjectMapRegisterPanes.h"
#include "QBTSequenceRegisterPanes.h"

#include <QMap>

namespace {

QMap<QBTDocumentPaneSlot, QBTDocumentPaneRegistry::Factory>& factories()
{
    static QMap<QBTDocumentPaneSlot, QBTDocumentPaneRegistry::Factory> registered;
    return registered;
}

} // namespace

void QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot slot, Factory factory)
{
    if (factory)
        factories().insert(slot, std::move(factory));
    else
        factories().remove(slot);
}

QBTDocumentPaneRegistry::Factory QBTDocumentPaneRegistry::factoryForSlot(QBTDocumentPaneSlot slot)
{
    return factories().value(slot);
}

void QBTDocumentPaneRegistry::unregisterAllPanes()
{
    factories().clear();
}

void QBTEditorRegisterPanes()
{
    // Each editor folder's registration goes here as its panes land; a slot without one shows its stand-in.
    // The canvas's stand-in stays as the fallback of a canvas that cannot be made.
    QBTCanvasRegisterPanes();
    QBTProjectMapRegisterPanes();
    QBTSequenceRegisterPanes();
    QBTPaletteRegisterPanes();
    QBTInspectorsRegisterPanes();
    QBTProjectInspectorsRegister();
    QBTLayerEditorsRegister();
}
