#pragma once

#include "QBTNestingContainerClipExport.h"

#include <QStringList>

class QBTGridContainerClip;

// The list/grid's export. On iOS a UITableView (a list with row actions) or a UICollectionView (a list
// without, a grid, a horizontal list) whose data source is the screen's controller: the element writes the
// creation code and a data-source description (names and code fragments) from which the iOS screen writer
// composes the data-source methods. The rows of the element's sheet are section 1, the head block section
// 0 and the tail block section 2. On Android a ListView (a list) or a GridView (a grid, a horizontal list)
// filled by an adapter class written for the element from the template "android_adapter_java": one view
// of a stencil's view class per item, the head block's first, the tail block's last. It keeps the nested
// block's interaction code.
class QBTGridContainerClipExport : public QBTNestingContainerClipExport,
                                   public QBTIOSSaveValuesToDataSheetHook,
                                   public QBTIOSTakeValuesFromDataSheetHook,
                                   public QBTIOSContentFilteringHook,
                                   public QBTAndroidPreflightHook,
                                   public QBTAndroidSaveValuesToDataSheetHook,
                                   public QBTAndroidTakeValuesFromDataSheetHook,
                                   public QBTAndroidContentFilteringHook,
                                   public QBTAndroidAdapterClassNameHook {
public:
    using Model = QBTGridContainerClip;
    explicit QBTGridContainerClipExport(QBTGridContainerClip& clip);

    // --- iOS
    // The creation code for the view kind; sets the view class (unless no content block is set) and
    // always stores the data-source description.
    std::optional<QString> writeIOSInitWithVarName(const QString& varName, const QString& fragmentClassName,
                                                   QBTAppExporter* exporter, QString* viewClassName,
                                                   QVariantMap* collectionViewDataSourceDesc) override;
    // A list without row actions: its item width follows the element's width in the screen format (the
    // frame the screen's layout gave it).
    std::optional<QString> writeIOSLayoutRepositionCodeWithVarName(const QString& varName,
                                                                   const QString& nestedLayoutUpdateCode,
                                                                   const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                                   QBTAppExporter* exporter) override;
    // The element's whole sheet saved as JSON into one column of the screen's row.
    std::optional<QString> writeIOSSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                         const QString& clipVarName,
                                                                         const QString& rowDescVarName,
                                                                         const QString& columnName) override;
    // A JSON array column becomes the element's sheet (and the app-wide sheet when that is an editing
    // scratch); any other value leaves both as they are. Empty unless the element takes a sheet's rows.
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // The rows whose text columns (the target columns, or every column) contain the filter text, ignoring
    // case; an empty text shows every row. Only the content section is reloaded.
    std::optional<QString> writeIOSContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                    const QString& clipVarName,
                                                                    const QString& sourceVarName) override;
    // The searched column names: filterTargetColumns split at commas, each escaped for a literal, trimmed
    // and lower-cased, empty parts and repeats left out; empty: every column.
    QStringList _parseFilterTargetColumnsWithExporter(QBTAppExporter* exporter) const;

    // --- Android (QBTGridContainerClipAndroidExport.cpp)
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // The layout descriptors of the content, head and tail blocks as the list shows them, from the Android
    // screen writer (none when the exporter does not write them).
    void preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                const QString& className, QBTAppExporter* exporter) override;
    // The ListView or GridView with its fields, set-up code and layout update; writes the adapter class
    // file. Never an error.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    // "onDestroy" with a source sheet: the sheet listener is removed. A null text otherwise.
    QString writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                        const QString& varName) override;
    // The adapter's whole sheet saved as JSON into one column of the row.
    std::optional<QString> writeAndroidSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                             const QString& clipVarName,
                                                                             const QString& rowDescVarName,
                                                                             const QString& columnName) override;
    // A JSON array column becomes the adapter's sheet (and the app-wide sheet when that is an editing
    // scratch); any other value leaves both. Empty unless the element takes a sheet's rows.
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    // The adapter shows the rows of its own sheet whose text columns (the target columns, or every column)
    // contain the filter text, ignoring case; an empty text shows every row.
    std::optional<QString> writeAndroidContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                        const QString& clipVarName,
                                                                        const QString& sourceVarName) override;
    // "<screen class without Fragment><element's code name>Adapter", unique per screen.
    std::optional<QString> androidAdapterClassNameWithExporter(QBTAppExporter* exporter) override;

private:
    bool isList() const;
    bool writesTable() const;
    // "table" or "collection".
    QString viewKind() const;
    // The sheet the element starts on, when it takes a sheet's rows; none otherwise.
    std::shared_ptr<class QBTDataSheetNode> contentSheet() const;
    QString cellUpdateCode(const QString& varName, bool hasHead, bool hasTail) const;
    QString reloadDataCode(const QString& varName, bool hasContent, QBTAppExporter* exporter) const;
    // The filter's test of a column (`test`, indented for the row walk) for every column, or wrapped in a
    // test of the target columns: `columnComparison` (with the column name) joined by `separator`.
    QString filterColumnTest(QBTAppExporter* exporter, const QString& test, const QString& columnComparison,
                             const QString& separator) const;

    // The adapter class text from the template, or a null text when the template cannot be read.
    QString androidAdapterSource(const QString& adapterClassName, QBTAppExporter* exporter) const;
    QString androidLayoutCode(QBTAppExporter* exporter) const;

    QBTGridContainerClip& m_clip;
    // Filled by the Android preflight: the layout descriptors of the content, head and tail blocks.
    QString m_nestedFragOverrideLayoutDescs;
    QString m_headFragOverrideLayoutDescs;
    QString m_tailFragOverrideLayoutDescs;
};
