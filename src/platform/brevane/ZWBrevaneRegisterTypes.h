#pragma once

// Registers the creatable classes of the application-framework layer (node graph, stream patches and
// nodes, curves, gradients) with ZWClassRegistry. Safe to call more than once.
void ZWBrevaneRegisterTypes();
