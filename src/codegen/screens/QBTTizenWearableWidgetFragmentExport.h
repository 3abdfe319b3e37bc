#pragma once

#include "QBTTizenScreenExportServices.h"
#include "QBTWidgetFragmentExport.h"

class QBTTizenWearableWidgetFragment;

// The Tizen wearable screen's export, the only widget kind an ordinary export target (0x1002) writes: one
// C source file per screen, built from a template ("tizen_mainscreen_functions" for the app's main screen,
// "tizen_subscreen_functions" for the others) and the code of every page written by the exporter's page
// writer.
class QBTTizenWearableWidgetFragmentExport : public QBTWidgetFragmentExport {
public:
    using Model = QBTTizenWearableWidgetFragment;
    explicit QBTTizenWearableWidgetFragmentExport(QBTTizenWearableWidgetFragment& screen);

    bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const override;
    // Writes "<prefix>_screen_<name>.c": the template with the prefix, the name, the screen variable
    // ("screen" + the name with its first letter upper-cased) and the pages' code. False with `error`
    // filled when the exporter lacks the Tizen services, the template cannot be read or a page fails.
    bool exportAsTizenEFLSourceFileNamed(const QString& screenName, QBTAppExporter* exporter, ZWError* error);
    // One page: shown, laid out for the round format, its exported elements handed to a new page writer.
    bool _exportStorypoint(qint64 page, const QString& pageName, QBTTizenEFLMultipageDescriptor& descriptor,
                           QBTTizenScreenExportServices& services, QBTAppExporter* exporter, ZWError* error);

private:
    QBTTizenWearableWidgetFragment& m_screen;
};
