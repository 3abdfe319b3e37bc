#pragma once

// Registers the project graph, its nodes and the data sheets with the class registry (and, first, the
// classes of the layers below). Idempotent.
void QBTProjectRegisterTypes();
