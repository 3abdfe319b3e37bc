#pragma once

// Registers the screen classes (after the project layer's), installs the start-screen maker that new
// projects use and, when none is installed, the document's preview renderer.
void QBTScreensRegisterTypes();
