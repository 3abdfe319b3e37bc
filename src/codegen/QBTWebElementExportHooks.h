#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
class ZWError;

// Optional element export hooks of the web target (export target 0x2000), in the form of
// QBTElementExportHooks.h: each is an interface that the writer of an element kind implements and a web
// writer asks for with QBTExportWriterFor<Hook>(element, exporter). The base element answers none of them.
// Texts are JavaScript (or JSX) as the web component's code uses them.

// The element's description as a JSX element of the screen's component: "jsxRootElement",
// "takesPointerEvents", "jsxRootElementAttributes", "contentNeedsExplicitHeight", "jsxLocalVarDecls",
// "jsMethods", "jsxRootElementStyleObj", "globalStyleDefinitionPairs". Nothing when the element has none.
class QBTWebDescriptionHook {
public:
    virtual ~QBTWebDescriptionHook() = default;
    virtual std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) = 0;
};

// A JavaScript expression whose value is the element's current content (send-data actions).
class QBTWebDataCollectionHook {
public:
    virtual ~QBTWebDataCollectionHook() = default;
    virtual std::optional<QString> dataCollectionExpressionForReactWebWithExporter(QBTAppExporter* exporter) = 0;
};

// An entry of the object handed to setState that empties the element ("name: \"\",\n").
class QBTWebDataClearingHook {
public:
    virtual ~QBTWebDataClearingHook() = default;
    virtual std::optional<QString> dataClearingReactWebJSStateSetterWithExporter(QBTAppExporter* exporter) = 0;
};

// The web UI framework's element types the element's JSX uses (codes, in order, each once); nothing when
// it uses none.
class QBTWebUIFrameworkHook {
public:
    virtual ~QBTWebUIFrameworkHook() = default;
    virtual std::optional<QList<qint64>> importedReactWebUIFrameworkElementTypes() const = 0;
};
