#pragma once

// Registers the element palette for the project window's ElementBox slot.
void QBTPaletteRegisterPanes();
