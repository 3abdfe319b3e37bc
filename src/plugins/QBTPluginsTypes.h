#pragma once

// Registers the plug-in system's model classes (the scripted element, image effect, shape painter and
// animation), after the project's, and installs the maker of the elements' plug-in objects.
void QBTPluginsRegisterTypes();
