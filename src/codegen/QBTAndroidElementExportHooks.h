#pragma once

#include "QBTElementExportHooks.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
struct ZWError;

// The optional hooks the Android screen writer asks (see QBTElementExportHooks.h for the form), in the
// order it asks them for one element, after the hooks every element answers. Every hook receives the
// element's variable name bare ("m…", a field of the fragment class).

// Before anything is written: the element prepares with its frames and custom view class name.
class QBTAndroidPreflightHook {
public:
    virtual ~QBTAndroidPreflightHook() = default;
    virtual void preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                        const QString& className, QBTAppExporter* exporter) = 0;
};

// Asked when isExportableAsStandardAndroidWidget is true: a view description (className, initString,
// JavaImports, layoutXMLAttrs and the writer's further keys), or nothing to take the custom-class path.
class QBTAndroidStandardWidgetHook {
public:
    virtual ~QBTAndroidStandardWidgetHook() = default;
    virtual std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                 const QString& varName,
                                                                                 ZWError* error) = 0;
};

// Custom-class path: the init text, or nothing to keep the writer's.
class QBTAndroidCustomViewInitHook {
public:
    virtual ~QBTAndroidCustomViewInitHook() = default;
    virtual std::optional<QString> writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                          const QString& varName) = 0;
};

// Custom-class path: the layout attribute lines, or nothing to keep the writer's.
class QBTAndroidCustomViewLayoutXMLAttrsHook {
public:
    virtual ~QBTAndroidCustomViewLayoutXMLAttrsHook() = default;
    virtual std::optional<QString> writeCustomAndroidViewLayoutXMLAttrsWithExporter(QBTAppExporter* exporter) = 0;
};

// Code that shows a data-sheet row's value ("value", its type "type") in the element.
class QBTAndroidTakeValuesFromDataSheetHook {
public:
    virtual ~QBTAndroidTakeValuesFromDataSheetHook() = default;
    virtual std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                       const QString& clipVarName,
                                                                                       const QString& valueVarName,
                                                                                       const QString& typeVarName,
                                                                                       const QString& columnName) = 0;
};

// Nested blocks that save edits at once: code that puts the element's values into the row ("rowDesc").
class QBTAndroidSaveValuesToDataSheetHook {
public:
    virtual ~QBTAndroidSaveValuesToDataSheetHook() = default;
    virtual std::optional<QString> writeAndroidSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& clipVarName,
                                                                                     const QString& rowDescVarName,
                                                                                     const QString& columnName) = 0;
};

// Code that applies the colour in the local "color" when the element's colour slot changes.
class QBTAndroidColorUpdateHook {
public:
    virtual ~QBTAndroidColorUpdateHook() = default;
    virtual std::optional<QString> writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& sourceVarName) = 0;
};

// Code that shows the content slot's value (its access expression) in the element.
class QBTAndroidContentUpdateHook {
public:
    virtual ~QBTAndroidContentUpdateHook() = default;
    virtual std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                             const QString& clipVarName,
                                                                             const QString& sourceVarName) = 0;
};

// Asked instead of the content update hook by an element that does not answer it (and by the edge-panel
// writer): method name of the element's view class → data slot name.
class QBTAndroidLinkedDataSlotsHook {
public:
    virtual ~QBTAndroidLinkedDataSlotsHook() = default;
    virtual std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const = 0;
};

// Code that filters the element by the filter slot's value (its access expression).
class QBTAndroidContentFilteringHook {
public:
    virtual ~QBTAndroidContentFilteringHook() = default;
    virtual std::optional<QString> writeAndroidContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                                const QString& clipVarName,
                                                                                const QString& sourceVarName) = 0;
};

// Branches of the screen's data-slot change handler; the slots it reads join `usedDataSlotNames`.
class QBTAndroidDataSlotUpdateHook {
public:
    virtual ~QBTAndroidDataSlotUpdateHook() = default;
    virtual std::optional<QString> writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                              const QString& clipVarName,
                                                                              QStringList* usedDataSlotNames) = 0;
};

// Asked when savesContentToDataSlot is true: set-up code that saves the content; true when it wrote it.
class QBTAndroidSaveContentHook {
public:
    virtual ~QBTAndroidSaveContentHook() = default;
    virtual bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) = 0;
};

// Localized text: asked first with "" (a non-empty answer takes the element into updateLocalizedValues),
// then with the localized-string expression of its key.
class QBTAndroidTextUpdateHook {
public:
    virtual ~QBTAndroidTextUpdateHook() = default;
    virtual std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                          const QString& clipVarName,
                                                                          const QString& sourceVarName) = 0;
};

// --- asked outside the screen writer

// A Java expression whose value is the element's current content (send-data actions).
class QBTAndroidDataCollectionHook {
public:
    virtual ~QBTAndroidDataCollectionHook() = default;
    virtual std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                        const QString& varName) = 0;
};

// Statements that empty the element (the screen's "clearDataSourceClips" action).
class QBTAndroidDataClearingHook {
public:
    virtual ~QBTAndroidDataClearingHook() = default;
    virtual std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) = 0;
};

// Lists and grids: the class name of the element's adapter (send-data actions).
class QBTAndroidAdapterClassNameHook {
public:
    virtual ~QBTAndroidAdapterClassNameHook() = default;
    virtual std::optional<QString> androidAdapterClassNameWithExporter(QBTAppExporter* exporter) = 0;
};

// The edge-panel writer: statements that draw the element's contents into a remote view's canvas, with
// the data-sheet variable (null when none) and the row.
class QBTAndroidCanvasDrawHook {
public:
    virtual ~QBTAndroidCanvasDrawHook() = default;
    virtual std::optional<QString> writeAndroidCanvasDrawCodeForContentsWithClipVarName(const QString& clipVarName,
                                                                                         const QString& dataSheetVarName,
                                                                                         qint64 sheetRowIndex,
                                                                                         QBTAppExporter* exporter) = 0;
};
