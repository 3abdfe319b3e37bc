#pragma once

// Registers the render graph's creatable classes (patches and render nodes an archive may name), after
// the layer engine's and the styled shapes' (VivuShapesRegisterTypes). Safe to call more than once.
void VivuRenderRegisterTypes();
