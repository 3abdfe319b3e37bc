#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
struct ZWError;

// The optional hooks the Tizen wearable screen writer asks of an element (see QBTElementExportHooks.h for
// the form). Variable names are the C variables of the generated screen code.

// The element as EFL code: a view description with "CVarDecls" (C variable → C type, declared by the
// writer) and "initString" (statements that create the view into the element's variable, inside the
// container's variable), or nothing when the element cannot be written; `error` (when given) then tells
// why where the element knows it.
class QBTTizenEFLElementHook {
public:
    virtual ~QBTTizenEFLElementHook() = default;
    virtual std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                     const QString& containerVarName,
                                                                     ZWError* error) = 0;
};
