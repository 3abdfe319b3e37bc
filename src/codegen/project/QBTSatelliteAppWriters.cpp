/*
 * Keeps the two installed writer makers in one function-local static, which exists from its first
 * use whatever the start-up order. Setting a maker replaces any earlier one. Each make call runs
 * the installed maker, or answers null when none has been installed.
 */
#include "QBTSatelliteAppWriters.h"

namespace {

struct WriterMakers {
    QBTSatelliteAppWriters::WatchKitWriterMaker watchKit;
    QBTSatelliteAppWriters::EdgePanelWriterMaker edgePanel;
};

WriterMakers& writerMakers()
{
    static WriterMakers makers;
    return makers;
}

} // namespace

void QBTSatelliteAppWriters::setWatchKitWriterMaker(WatchKitWriterMaker maker)
{
    writerMakers().watchKit = std::move(maker);
}

void QBTSatelliteAppWriters::setEdgePanelWriterMaker(EdgePanelWriterMaker maker)
{
    writerMakers().edgePanel = std::move(maker);
}

std::unique_ptr<QBTWatchKitAppWriting> QBTSatelliteAppWriters::makeWatchKitWriter()
{
    return writerMakers().watchKit ? writerMakers().watchKit() : nullptr;
}

std::unique_ptr<QBTEdgePanelProviderWriting> QBTSatelliteAppWriters::makeEdgePanelWriter()
{
    return writerMakers().edgePanel ? writerMakers().edgePanel() : nullptr;
}
