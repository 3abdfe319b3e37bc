#pragma once

// Registers the screen classes (after the project layer's) and installs the start-screen maker that
// new projects use.
void QBTScreensRegisterTypes();
