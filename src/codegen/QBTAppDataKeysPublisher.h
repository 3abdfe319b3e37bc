#pragma once

#include <QVariantMap>

class QBTAppExporter;

// A project node whose plug-in publishes app-data keys for the exported app (web-service nodes). The
// exporter asks every node of the graph for it with dynamic_cast at the start of a run.
class QBTAppDataKeysPublisher {
public:
    virtual ~QBTAppDataKeysPublisher() = default;

    // The keys the exported app's data holds for this node (key name → value as the plug-in gives it);
    // empty when it publishes none for this exporter.
    virtual QVariantMap appDataKeysForExporter(QBTAppExporter& exporter) const = 0;
};
