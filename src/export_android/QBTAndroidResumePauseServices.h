#pragma once

#include "QBTAndroidFragmentWriterNeighbours.h"

#include <QList>
#include <memory>

class QBTAppExporter;
class QBTAppPatch;

using QBTAndroidResumePauseWriters = QList<std::shared_ptr<QBTAndroidResumePauseCodeWriting>>;

// The writers of the project's nodes whose services start and stop with every screen, in the project's
// order of nodes (each node's writer in `exporter`'s run). Every call asks every node of the project.
QBTAndroidResumePauseWriters QBTAndroidResumePauseWritersOfProject(QBTAppPatch& graph, QBTAppExporter& exporter);

// An exporter that knows those writers for the whole of a run: the Android fragment writer asks it once per
// screen, and it asks the project's nodes once per run.
class QBTAndroidResumePauseServices {
public:
    virtual ~QBTAndroidResumePauseServices() = default;
    virtual QBTAndroidResumePauseWriters resumeAndPauseWritersOfProject(QBTAppPatch& graph) = 0;
};
