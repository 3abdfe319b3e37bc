#pragma once

#include "QBTDataSlotNode.h"
#include "QBTProjectNode.h"
#include "QBTSheetRow.h"
#include "ZWNotificationToken.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class QBTDataSheetLoadDelegate;
class QImage;
class QBTDataSheetWebService;
class ZWNotification;

// A block that holds a table of data: ordered rows whose cells are keyed by column name, a type per
// column ("text", "image" or "json"; a column without one is "text"), the designer's column order and
// widths, run-time flags and the settings that tie the sheet to a web-service node. Screens that show
// the sheet's rows connect to its one output "link to this data".
//
// Column names are exact strings in the column data and the types; the lookups typeForColumnNamed and
// containsColumnNamed compare without regard to case. The column descriptions and names describe the
// columns found in the rows: rebuilt by inferColumnsFromData, extended by addSheetRow.
//
// In a project package, picture cells live in side files "dataSheet_<sheet>++row<n>++<column>.png"
// (names made safe, see sideFileNameForImage) and the archive holds a record per picture.
//
// At export the sheet becomes one generated class of the app, deriving from the data-sheet base class the
// platform exporter writes; its writer is QBTDataSheetNodeExport (src/codegen/data).
class QBTDataSheetNode : public QBTProjectNode {
    ZW_OBJECT(QBTDataSheetNode, QBTProjectNode)
public:
    explicit QBTDataSheetNode(const QString& name = QString());
    ~QBTDataSheetNode() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Data Sheet"); }

    // --- rows
    qint64 numberOfRows() const { return m_rows.size(); }
    const QList<QBTSheetRowPtr>& sheetRows() const { return m_rows; }
    // Appends a row (none is ignored) and adds the columns it brings.
    void addSheetRow(const QBTSheetRowPtr& row);
    // 0 … numberOfRows (which appends); none and other indexes are ignored. Columns are not inferred.
    void insertSheetRow(const QBTSheetRowPtr& row, qint64 index);
    // Rows are found by identity; a row the sheet does not hold is ignored.
    void removeSheetRow(const QBTSheetRowPtr& row);
    // Puts `replacement` in the place of `row`; a row the sheet does not hold, or no replacement, is ignored.
    virtual void replaceSheetRow(const QBTSheetRowPtr& row, const QBTSheetRowPtr& replacement);

    // --- columns
    qint64 numberOfColumns() const { return m_colDescsFromData.size(); }
    // The scene tag: a number that names this node within its document, so that scripts can choose it
    // by number; 0 means none yet. The project window gives a new one a tag from the document.
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // {"name", "type"} per column found in the rows, in the order found.
    QVariantList columnDescriptions() const { return m_colDescsFromData; }
    QStringList columnNames() const { return m_colNames; }
    QVariantMap columnTypes() const { return m_colTypes; }
    void setColumnTypes(const QVariantMap& types) { m_colTypes = types; }
    // The type of the first column (in key order) named so without regard to case; none for "text".
    QString typeForColumnNamed(const QString& columnName) const;
    // Sets (none: removes) a column's type and empties every value the column holds.
    void setTypeForColumnNamed(const QString& type, const QString& columnName);
    // Whether the designer's column order names the column (any case); true for every name while the
    // sheet has no order of its own.
    bool containsColumnNamed(const QString& columnName) const;
    // Finds the columns of every row again; the designer's order keeps its known names first.
    void inferColumnsFromData();
    // Replaces every row by one row per element (a map of column name to value; other elements give
    // empty rows) and finds the columns again; the types stay.
    void parseRowsFromJSONArray(const QVariantList& array);
    // The longest text (exact column name) of all rows, the earliest of equally long ones; " " when the
    // column holds no text.
    QString longestTextValueForColumnNamed(const QString& columnName) const;

    // --- settings
    // The designer's column order and widths; empty: none set.
    QStringList userOrderedColumnNames() const { return m_userOrderedColumnNames; }
    void setUserOrderedColumnNames(const QStringList& names) { m_userOrderedColumnNames = names; }
    QVariantList userColumnWidths() const { return m_userColumnWidths; }
    void setUserColumnWidths(const QVariantList& widths) { m_userColumnWidths = widths; }
    bool runtimeUpdatesEnabled() const { return m_runtimeUpdatesEnabled; }
    void setRuntimeUpdatesEnabled(bool enabled) { m_runtimeUpdatesEnabled = enabled; }
    bool runtimeLocalPersistenceEnabled() const { return m_runtimeLocalPersistenceEnabled; }
    void setRuntimeLocalPersistenceEnabled(bool enabled) { m_runtimeLocalPersistenceEnabled = enabled; }
    bool isRuntimeEditingScratch() const { return m_isRuntimeEditingScratch; }
    void setRuntimeEditingScratch(bool scratch) { m_isRuntimeEditingScratch = scratch; }
    bool updatesContentFromDataSlot() const { return m_updatesContentFromDataSlot; }
    void setUpdatesContentFromDataSlot(bool updates) { m_updatesContentFromDataSlot = updates; }
    QBTDataSlotNodePtr contentUpdateSourceDataSlot() const { return m_contentUpdateSourceDataSlot; }
    void setContentUpdateSourceDataSlot(const QBTDataSlotNodePtr& slot) { m_contentUpdateSourceDataSlot = slot; }
    bool dontExportPlaceholderData() const { return m_dontExportPlaceholderData; }
    void setDontExportPlaceholderData(bool dont) { m_dontExportPlaceholderData = dont; }
    // The web-service node that loads the sheet (a node of the graph), or none. A sheet with a service
    // path, picked key path or query but no node is attached, the first time this is asked, to the first
    // node of its graph that can read sheets (QBTDataSheetWebService).
    QBTProjectNodePtr webServiceNode();
    QBTProjectNodePtr storedWebServiceNode() const { return m_webServiceNode; }
    QBTDataSheetWebService* webService() { return webServiceOf(webServiceNode()); }
    void setWebServiceNode(const QBTProjectNodePtr& node) { m_webServiceNode = node; }
    QString webServicePath() const { return m_webServicePath; }
    void setWebServicePath(const QString& path) { m_webServicePath = path; }
    QString webServiceResultPickedKeyPath() const { return m_webServiceResultPickedKeyPath; }
    void setWebServiceResultPickedKeyPath(const QString& keyPath) { m_webServiceResultPickedKeyPath = keyPath; }
    QStringList webServiceResultKeyPaths() const { return m_webServiceResultKeyPaths; }
    void setWebServiceResultKeyPaths(const QStringList& keyPaths) { m_webServiceResultKeyPaths = keyPaths; }
    QString webServiceQuery() const { return m_webServiceQuery; }
    void setWebServiceQuery(const QString& query) { m_webServiceQuery = query; }
    QString webServiceValueTransformerScript() const { return m_webServiceValueTransformerScript; }
    void setWebServiceValueTransformerScript(const QString& script) { m_webServiceValueTransformerScript = script; }

    // The side-file name of a picture cell: "dataSheet_<sheet>++row<row>++<column>.png" with the sheet and
    // column names made safe: "%", "/", "+" and control characters percent-encoded, and names too long
    // for one path component shortened and told apart by a hash of the whole name. The result is one
    // path component of at most 255 bytes, different for every (sheet, row, column).
    static QString sideFileNameForImage(const QString& sheetName, qint64 row, const QString& columnName);

    // Forgets a deleted data slot or web-service node.
    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;

    // --- the project graph
    // Observes the graph's modifications (kQBTDocumentAppPatchWasModifiedNotification) from the new owner
    // and, when the sheet has a web service, the request to load metadata once a project is open.
    void setOwner(TBNMutablePatch* owner) override;
    // A web-service node that left the graph is forgotten.
    void appPatchWasModified(const ZWNotification& notification);
    // Starts loading the rows from the web service, with a delegate from the load-delegate factory, and
    // stops observing; without a web service nothing happens.
    void loadMetaData(const ZWNotification& notification);
    using LoadDelegateFactory = std::function<std::shared_ptr<QBTDataSheetLoadDelegate>(QBTDataSheetNode&)>;
    // The sheet editor installs the maker of the delegates of design-time loads; none: no delegate.
    static void setLoadDelegateFactory(LoadDelegateFactory factory);

    // --- send-data target: only while run-time updates are on
    bool canSendDataInActionFrom(const ZWObject* sender) const;
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject* sender) const;

    // The localization sheet's class looks texts up by key and language.
    virtual bool exportsAsLocalizationSheet() const { return false; }
    // The columns of a row in the generated class, in this order: the designer's columns in their
    // order, then the row's other columns in the row's key order.
    QStringList exportColumnsOfRow(const QBTSheetRow& row) const;

    // The table's properties, then the rows as new rows of the same cells (columns found again).
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Called after every change of the rows: `appended` is the row added at the end when appending one
    // was the change, else none (any other change). Subclasses keep indexes of the rows with it.
    virtual void sheetRowsDidChange(const QBTSheetRowPtr& appended) { Q_UNUSED(appended); }

private:
    qint64 m_tag = 0;
    static QBTDataSheetWebService* webServiceOf(const QBTProjectNodePtr& node);
    void inferNewColumnsFromRow(const QBTSheetRow& row);
    void encodeRows(ZWCoder& coder, const QString& key) const;
    void decodeRows(ZWCoder& coder, const QString& key);
    void decodeColumnTypes(ZWCoder& coder, const QString& key);
    void decodeRuntimeUpdatesEnabled(ZWCoder& coder, const QString& key);
    void decodeRuntimeLocalPersistenceEnabled(ZWCoder& coder, const QString& key);
    void restoreImagesFromRecords(ZWCoder& coder);

    QList<QBTSheetRowPtr> m_rows;
    QVariantList m_colDescsFromData;
    QStringList m_colNames;
    QVariantMap m_colTypes;
    bool m_runtimeUpdatesEnabled = true;
    bool m_runtimeLocalPersistenceEnabled = false;
    bool m_isRuntimeEditingScratch = false;
    bool m_updatesContentFromDataSlot = false;
    bool m_dontExportPlaceholderData = false;
    QStringList m_userOrderedColumnNames;
    QVariantList m_userColumnWidths;
    QBTDataSlotNodePtr m_contentUpdateSourceDataSlot;
    QBTProjectNodePtr m_webServiceNode;
    QString m_webServicePath = QStringLiteral("");
    QString m_webServiceResultPickedKeyPath;
    QStringList m_webServiceResultKeyPaths;
    QString m_webServiceQuery;
    QString m_webServiceValueTransformerScript;
    ZWNotificationToken m_appPatchObservation;
    ZWNotificationToken m_loadMetadataObservation;
};

using QBTDataSheetNodePtr = std::shared_ptr<QBTDataSheetNode>;
