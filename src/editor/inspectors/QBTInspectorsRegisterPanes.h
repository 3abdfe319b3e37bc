#pragma once

// Registers the inspector host (QBTInspectorViewController) as the project window's inspector pane, and
// the inspectors of its sections that have one.
void QBTInspectorsRegisterPanes();
