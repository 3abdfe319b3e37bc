#pragma once

// The export layer's registration: every writer of the model (QBTExportRegisterWriters, which registers
// the layers below first), then the makers of the satellite apps' screen writers that the exporters
// provide (the WatchKit app writer, the edge-panel provider writer). Called at start-up after the
// screens' registration and by the export tests; calling it again changes nothing.
void QBTExportersRegisterTypes();
