#pragma once

#include "QBTDocumentPane.h"

#include <functional>
#include <memory>

struct ZWError;

// Which pane each project window makes for each slot. Each editor folder registers its panes in an
// explicit function (QBT<Folder>RegisterPanes()), which QBTEditorRegisterPanes() calls at start-up;
// tests register doubles. A slot nobody registered gets a stand-in pane (QBTStandInPanes.h).
//
// A factory answers a new pane that implements its slot's interface (QBTCanvasPane for the canvas,
// and so on), or null with the error filled when the pane cannot be made. Main thread only.
class QBTDocumentPaneRegistry {
public:
    using Factory = std::function<std::unique_ptr<QBTDocumentPane>(ZWError* error)>;

    // Registers the factory for the slot, replacing the one before; a null factory unregisters.
    static void registerPane(QBTDocumentPaneSlot slot, Factory factory);
    // The slot's factory, or a null one.
    static Factory factoryForSlot(QBTDocumentPaneSlot slot);
    // Unregisters every factory (tests).
    static void unregisterAllPanes();
};

// Registers the panes of every editor folder. Called once at start-up, before the first project
// window opens.
void QBTEditorRegisterPanes();
