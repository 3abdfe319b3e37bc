#pragma once

// Registers the project map as the project window's map pane.
void QBTProjectMapRegisterPanes();
