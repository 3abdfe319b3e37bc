#pragma once

// Registers the canvas controller (QBTCanvasViewController) as the project window's canvas pane.
void QBTCanvasRegisterPanes();
