#pragma once

// Registers the rendering wrappers that archives may name (ZWKMPixelBuffer). Safe to call more than once.
void ZWRenderingRegisterTypes();
