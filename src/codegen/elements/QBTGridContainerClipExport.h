#pragma once

#include "QBTNestingContainerClipExport.h"

#include <QStringList>

class QBTGridContainerClip;

// The list/grid's export. On iOS a UITableView (a list with row actions) or a UICollectionView (a list
// without, a grid, a horizontal list) whose data source is the screen's controller: the element writes the
// creation code and a data-source description (names and code fragments) from which the iOS screen writer
// composes the data-source methods. The rows of the element's sheet are section 1, the head block section
// 0 and the tail block section 2. It keeps the nested block's interaction code.
class QBTGridContainerClipExport : public QBTNestingContainerClipExport,
                                   public QBTIOSSaveValuesToDataSheetHook,
                                   public QBTIOSTakeValuesFromDataSheetHook,
                                   public QBTIOSContentFilteringHook {
public:
    using Model = QBTGridContainerClip;
    explicit QBTGridContainerClipExport(QBTGridContainerClip& clip);

    // --- iOS
    // The creation code for the view kind; sets the view class (unless no content block is set) and
    // always stores the data-source description.
    std::optional<QString> writeIOSInitWithVarName(const QString& varName, const QString& fragmentClassName,
                                                   QBTAppExporter* exporter, QString* viewClassName,
                                                   QVariantMap* collectionViewDataSourceDesc) override;
    // A list without row actions: its item width follows the element's width in the screen format.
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

    // --- Android: not written by this element yet (the base element's path).
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*, const QString&,
                                                                         ZWError*) override
    {
        return std::nullopt;
    }

private:
    bool isList() const;
    bool writesTable() const;
    // "table" or "collection".
    QString viewKind() const;
    // The sheet the element starts on, when it takes a sheet's rows; none otherwise.
    std::shared_ptr<class QBTDataSheetNode> contentSheet() const;
    QString cellUpdateCode(const QString& varName, bool hasHead, bool hasTail) const;
    QString reloadDataCode(const QString& varName, bool hasContent, QBTAppExporter* exporter) const;

    QBTGridContainerClip& m_clip;
};
