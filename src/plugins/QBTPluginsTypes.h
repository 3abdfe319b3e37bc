#pragma once

// Registers the plug-in system's model classes (the scripted element), after the project's.
void QBTPluginsRegisterTypes();
