#pragma once

#include "ZWError.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;
class QBTInteractEventSequence;

// The screen writers of the satellite apps: the WatchKit app writer and the edge-panel provider writer.
// The satellite nodes make them through the makers installed here; without a maker the node's export
// answers NO with a log line.

// Writes the WatchKit app and extension of a watch screen (QBTFragmentWriter_AppleWatchKit of the iOS
// export).
class QBTWatchKitAppWriting {
public:
    virtual ~QBTWatchKitAppWriting() = default;
    virtual void setFragment(QBTFragment* fragment) = 0;
    virtual bool exportFlowClips(const QList<std::shared_ptr<QBTClipBaseElement>>& flowClips,
                                 const QList<std::shared_ptr<QBTClipBaseElement>>& backgroundClips,
                                 const QString& appName, QBTAppExporter& exporter, ZWError* error) = 0;
    // After the export: each watch action that must run in the phone app, by action name.
    virtual QMap<QString, std::shared_ptr<QBTInteractEventSequence>> remoteActions() const = 0;
};

// Writes the edge panel's provider class and its layouts (QBTFragmentWriter_AndroidSamsungEdge of the
// Android export).
class QBTEdgePanelProviderWriting {
public:
    virtual ~QBTEdgePanelProviderWriting() = default;
    virtual void setFragment(QBTFragment* fragment) = 0;
    virtual bool exportClips(const QList<std::shared_ptr<QBTClipBaseElement>>& clips, const QString& className,
                             QBTAppExporter& exporter, ZWError* error) = 0;
};

namespace QBTSatelliteAppWriters {
using WatchKitWriterMaker = std::function<std::unique_ptr<QBTWatchKitAppWriting>()>;
using EdgePanelWriterMaker = std::function<std::unique_ptr<QBTEdgePanelProviderWriting>()>;
// Installed once at start-up by the writers' own code (tests install doubles); none removes the maker.
void setWatchKitWriterMaker(WatchKitWriterMaker maker);
void setEdgePanelWriterMaker(EdgePanelWriterMaker maker);
std::unique_ptr<QBTWatchKitAppWriting> makeWatchKitWriter();
std::unique_ptr<QBTEdgePanelProviderWriting> makeEdgePanelWriter();
} // namespace QBTSatelliteAppWriters
