#pragma once

// Registers the project inspectors with the inspector host: the screen inspector (QBTFragmentInspector)
// fills the host's screen section, the app inspector its App section, the switch inspector its Switch
// section and the preset inspector its "Selected Blocks" section.
void QBTProjectInspectorsRegister();
