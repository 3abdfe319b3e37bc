#pragma once

// Registers the inspector host (QBTInspectorViewController) as the project window's inspector pane.
void QBTInspectorsRegisterPanes();
