#pragma once

// Registers the layer editors with the inspector host: the layer properties inspector fills the host's
// "Selected Layer" section and the element properties inspector its "Selected Element" section.
void QBTLayerEditorsRegister();
