#pragma once

#include "QBTElementExportHooks.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
struct ZWError;

// The optional hooks the Tizen wearable screen writer asks (see QBTElementExportHooks.h for the form).
// The element's variable is a C variable of the screen's creation function; the container variable is
// the layout object the element's object goes into.

// Before the code is written: the element prepares with its frames (pictures, assets).
class QBTTizenPreflightHook {
public:
    virtual ~QBTTizenPreflightHook() = default;
    virtual void preflightTizenExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                      const QString& varName, QBTAppExporter* exporter) = 0;
};

// The element as EFL C code: a view description with the creation code (kQBTAppExportKey_ViewInitString)
// and the local C variables it declares (kQBTAppExportKey_ViewCVarDecls: variable → C type), or nothing.
class QBTTizenEFLElementHook {
public:
    virtual ~QBTTizenEFLElementHook() = default;
    virtual std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                     const QString& containerVarName,
                                                                     ZWError* error) = 0;
};
