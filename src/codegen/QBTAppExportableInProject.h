#pragma once

#include "ZWError.h"

#include <QString>
#include <QStringList>

class QBTAppExporter;

// Export targets a project object is asked about.
enum : qint64 {
    kQBTExportTargetIOS = 1,
    kQBTExportTargetAndroid = 2,
};

// A project node that the platform exporters ask to check its settings and to write a class of its own
// into the exported project (data sheets). Exporters add the messages of validateSettingsWithExporter to
// their warnings whatever it answers, and go on.
class QBTAppExportableInProject {
public:
    virtual ~QBTAppExportableInProject() = default;

    virtual bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const = 0;
    // True when the settings are consistent; otherwise `messages` (when given) receives what is wrong.
    virtual bool validateSettingsWithExporter(QBTAppExporter* exporter, QStringList* messages) = 0;
    virtual bool isExportableAsStandardIOS7Control() const = 0;
    virtual bool isExportableAsStandardAndroidWidget() const = 0;
    // The class name several objects share in the iOS export, or a null text.
    virtual QString coalescedExportIOSClassNameWithPrefix(const QString& prefix) const = 0;
    // Write the object's class (`className`) through the exporter's services.
    virtual bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) = 0;
    virtual bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) = 0;
};
