#pragma once

// Installs what the editor lends the model: the makers of the on-screen controls that layers and
// screen guides ask for by class name. Called at start-up (BrevaneInitialize) and by the tests. Safe to
// call more than once.
void QBTEditorRegisterTypes();
