#pragma once

// Registers the layer editors with the inspector host: the layer and element properties inspectors fill
// the host's "Selected Layer" and "Selected Element" sections; the picture, movie, publishing, script
// and effect panels fill theirs (the adjustment panel shows for a selected adjustment layer).
void QBTLayerEditorsRegister();
