#pragma once

// Registers the creatable classes of styled shapes (the shapes and their gradient style), after the
// layer engine's. Safe to call more than once.
void VivuShapesRegisterTypes();
