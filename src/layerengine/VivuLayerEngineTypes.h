#pragma once

// Registers the layer engine's creatable classes (those an archive may name). Safe to call more than
// once; call it at start-up after the lower layers' registration.
void VivuLayerEngineRegisterTypes();
