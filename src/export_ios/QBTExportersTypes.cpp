/*
 * Registers the export layer: first every model writer through QBTExportRegisterWriters, then the
 * makers that build the WatchKit and edge-panel screen writers for the satellite apps.
 */
#include "QBTExportersTypes.h"

#include "QBTExportRegistration.h"
#include "QBTFragmentWriter_AndroidSamsungEdge.h"
#include "QBTFragmentWriter_AppleWatchKit.h"
#include "QBTSatelliteAppWriters.h"

void QBTExportersRegisterTypes()
{
    QBTExportRegisterWriters();
    QBTSatelliteAppWriters::setWatchKitWriterMaker([] { return std::make_unique<QBTFragmentWriter_AppleWatchKit>(); });
    QBTSatelliteAppWriters::setEdgePanelWriterMaker([] { return std::make_unique<QBTFragmentWriter_AndroidSamsungEdge>(); });
}
