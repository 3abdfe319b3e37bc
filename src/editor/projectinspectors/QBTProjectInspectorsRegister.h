#pragma once

// Registers the project inspectors with the inspector host: the screen inspector (QBTFragmentInspector)
// fills the host's screen section.
void QBTProjectInspectorsRegister();
