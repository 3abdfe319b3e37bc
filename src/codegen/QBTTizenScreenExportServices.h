#pragma once

#include "TBNNode.h"
#include "ZWError.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class QBTAppExporter;
class QBTClipBaseElement;
using QBTClipBaseElementPtr = std::shared_ptr<QBTClipBaseElement>;

// What the Tizen wearable screens ask of the Tizen exporter and of its page writer. The screen finds the
// services with dynamic_cast on the exporter it is handed; an exporter without them fails the screen's
// export with kQBTAppExportScreenServiceError (QBTScreenExportServices.h).

// What one page's code is made of, as the page writer fills it.
class QBTTizenEFLMultipageDescriptor {
public:
    // C variable name → C type; the type "__text_buffer_1k" stands for a text buffer of 1024 characters.
    QMap<QString, QString> outElementVarDecls;
    // The C statements that build the page's elements (empty for none).
    QString outElementSetupCode;
};

// Writes the elements of one page of a wearable screen as EFL C code.
class QBTTizenEFLPageWriting {
public:
    virtual ~QBTTizenEFLPageWriting() = default;
    // The screen whose elements are written; not owned.
    virtual void setFragment(TBNNode* fragment) = 0;
    // Fills `descriptor` with the page's declarations and setup code; the code refers to the names the
    // screen's function provides (`ad`, `box`, `windowW`, `windowH`, `pageIdx`, `screenBg`,
    // `screenScrollFlow`, `screenFg`). False with `error` (when given) filled on failure.
    virtual bool exportClipsAsTizenEFLMultipageSubscreen(const QList<QBTClipBaseElementPtr>& clips,
                                                         const QString& screenName,
                                                         QBTTizenEFLMultipageDescriptor& descriptor,
                                                         QBTAppExporter* exporter, ZWError* error) = 0;
};

// What wearable screens ask of the Tizen exporter (its classNameForFragment and writeSourceCode are the
// exporter's own).
class QBTTizenScreenExportServices {
public:
    virtual ~QBTTizenScreenExportServices() = default;
    // The prefix of every generated C name.
    virtual QString functionNamePrefix() const = 0;
    // The satellite app's main widget screen, or none.
    virtual const TBNNode* mainScreenFragment() const = 0;
    virtual std::unique_ptr<QBTTizenEFLPageWriting> makeTizenEFLPageWriter() = 0;
};
