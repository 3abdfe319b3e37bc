#pragma once

#include "QBTElementExportHooks.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <set>

class QBTAppExporter;
struct ZWError;

// The optional hooks the iOS screen writer asks (see QBTElementExportHooks.h for the form). In the order
// the writer asks them for one element, after the hooks every element answers; "bare" is the element's
// variable name as a local of the view-loading code, "property" the same name formatted "self.%@".

// Before any code is written: the element adds the classes the screen's implementation must import.
class QBTIOSPreflightHook {
public:
    virtual ~QBTIOSPreflightHook() = default;
    virtual void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                    const QString& className, QBTAppExporter* exporter,
                                                    std::set<QString>* imports) = 0;
};

// Asked when isExportableAsStandardIOS7Control is true: a view description (className, initString,
// ObjCImports and the writer's further keys) for the bare name, or nothing to take the custom-class path.
class QBTIOSStandardControlHook {
public:
    virtual ~QBTIOSStandardControlHook() = default;
    virtual std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                               const QString& varName, ZWError* error) = 0;
};

// Custom-class path: an expression that creates the view (bare name), or nothing for the default.
class QBTIOSCustomViewInitHook {
public:
    virtual ~QBTIOSCustomViewInitHook() = default;
    virtual std::optional<QString> writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter,
                                                                      const QString& varName) = 0;
};

// Code that shows a data-sheet row's value ("value", its type "type") in the element (property).
class QBTIOSTakeValuesFromDataSheetHook {
public:
    virtual ~QBTIOSTakeValuesFromDataSheetHook() = default;
    virtual std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                   const QString& clipVarName,
                                                                                   const QString& valueVarName,
                                                                                   const QString& typeVarName,
                                                                                   const QString& columnName) = 0;
};

// Code that applies the colour in the local "color" (bare name) when the element's colour slot changes.
class QBTIOSColorUpdateHook {
public:
    virtual ~QBTIOSColorUpdateHook() = default;
    virtual std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                       const QString& clipVarName,
                                                                       const QString& sourceVarName) = 0;
};

// Code that shows the content slot's value (its read expression) in the element (property).
class QBTIOSContentUpdateHook {
public:
    virtual ~QBTIOSContentUpdateHook() = default;
    virtual std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                         const QString& clipVarName,
                                                                         const QString& sourceVarName) = 0;
};

// Asked instead of the content update hook by an element that does not answer it: property name of the
// element's view → data slot name.
class QBTIOSLinkedDataSlotsHook {
public:
    virtual ~QBTIOSLinkedDataSlotsHook() = default;
    virtual std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const = 0;
};

// Code that filters the element by the filter slot's value (its read expression; property).
class QBTIOSContentFilteringHook {
public:
    virtual ~QBTIOSContentFilteringHook() = default;
    virtual std::optional<QString> writeIOSContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                            const QString& clipVarName,
                                                                            const QString& sourceVarName) = 0;
};

// Methods and creation code that load the element's content when the screen opens (bare name); true
// when it wrote them.
class QBTIOSDynamicLoadHook {
public:
    virtual ~QBTIOSDynamicLoadHook() = default;
    virtual bool writeIOSDynamicLoadMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                              const QString& varName) = 0;
};

// Branches of the screen's data-slot change handler (bare name); the slots it reads join `usedDataSlotNames`.
class QBTIOSDataSlotUpdateHook {
public:
    virtual ~QBTIOSDataSlotUpdateHook() = default;
    virtual std::optional<QString> writeIOSDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                          const QString& clipVarName,
                                                                          QStringList* usedDataSlotNames) = 0;
};

// Asked when savesContentToDataSlot is true: methods and creation code that save the content (bare
// name); true when it wrote them.
class QBTIOSSaveContentHook {
public:
    virtual ~QBTIOSSaveContentHook() = default;
    virtual bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                              const QString& varName) = 0;
};

// Modules the screen's source file imports, or nothing.
class QBTIOSModuleImportsHook {
public:
    virtual ~QBTIOSModuleImportsHook() = default;
    virtual std::optional<QStringList> getIOSModuleImportsWithExporter(QBTAppExporter* exporter) = 0;
};

// Localized text: asked first with the bare name and "" (a non-empty answer takes the element into
// updateLocalizedValues), then with the property and the localized-string expression of its key.
class QBTIOSTextUpdateHook {
public:
    virtual ~QBTIOSTextUpdateHook() = default;
    virtual std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                      const QString& clipVarName,
                                                                      const QString& sourceVarName) = 0;
};

// --- nested blocks and lists, in place of the standard-control and custom-class steps

// The view-creation code of a nested block: the nested screen's class name (null when none is set); the
// hook may set the view class name and the collection data-source description.
class QBTIOSNestedViewInitHook {
public:
    virtual ~QBTIOSNestedViewInitHook() = default;
    virtual std::optional<QString> writeIOSInitWithVarName(const QString& varName, const QString& fragmentClassName,
                                                           QBTAppExporter* exporter, QString* viewClassName,
                                                           QVariantMap* collectionViewDataSourceDesc) = 0;
};

// Layout code of a nested block, given the nested screen's own layout update code.
class QBTIOSLayoutRepositionHook {
public:
    virtual ~QBTIOSLayoutRepositionHook() = default;
    virtual std::optional<QString> writeIOSLayoutRepositionCodeWithVarName(
        const QString& varName, const QString& nestedLayoutUpdateCode,
        const QBTLayoutFramesByScreenFormat& layoutFramesByScreenFormat, QBTAppExporter* exporter) = 0;
};

// Code that puts the element's values into the row description (its variable) under the column.
class QBTIOSSaveValuesToDataSheetHook {
public:
    virtual ~QBTIOSSaveValuesToDataSheetHook() = default;
    virtual std::optional<QString> writeIOSSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                 const QString& clipVarName,
                                                                                 const QString& rowDescVarName,
                                                                                 const QString& columnName) = 0;
};

// The watch screen writer: the element as a WatchKit storyboard element ("storyboardElementType",
// "className", "storyboardElementAttributesString", "sizeInPt" as a QSizeF in canvas pixels, height 0 for
// the content's own, and "elementInnerXMLString" when it has inner XML), or nothing.
class QBTWatchKitElementHook {
public:
    virtual ~QBTWatchKitElementHook() = default;
    virtual std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) = 0;
};

// --- asked outside the screen writer

// An expression whose value is the element's current content (send-data actions, screen actions).
class QBTIOSDataCollectionHook {
public:
    virtual ~QBTIOSDataCollectionHook() = default;
    virtual std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& varName) = 0;
};

// Statements that empty the element (the screen's "clearDataSourceClips" action).
class QBTIOSDataClearingHook {
public:
    virtual ~QBTIOSDataClearingHook() = default;
    virtual std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) = 0;
};
