/*
 * Holds a data sheet's rows as shared QBTSheetRow pointers. Edits swap a row for a new object
 * rather than change one in place, and each change calls sheetRowsDidChange. Column descriptions
 * and names are inferred from the rows' keys, typed from the explicit column types, and merged
 * with the designer's column order. Once the sheet has an owner patch, it watches the patch so
 * that it can drop a web service removed from the graph. When a service is linked, it waits for
 * the project-opened notification to read the sheet asynchronously. Archiving writes the rows and,
 * where the coder supports file contexts, a list of records for pictures saved as PNG side files;
 * decoding reads them back in the same pairing.
 */
#include "QBTDataSheetNode.h"

#include "QBTDataSheetWebService.h"
#include "QBTProjectNotifications.h"
#include "TBNMutablePatch.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDataSheetNode, QBTProjectNode)

namespace {
// The picture records are archived under this key next to the rows; decoding reads them only if it
// is present.
const QString kImagesKey = QStringLiteral("QBT::imagesForSheetRows");
// Only the presence of this key is checked: it marks a sheet saved from the legacy local data
// sheet.
const QString kWasDeprecatedLocalDataSheetKey = QStringLiteral("QBT::__wasDeprecatedLocalDataSheet");
const QString kLinkOutputName = QStringLiteral("link to this data");
const QString kImageType = QStringLiteral("image");
const QString kTextType = QStringLiteral("text");

// The longest UTF-8 name a path component may have on the file systems a package lives on.
constexpr qsizetype kMaxComponentBytes = 255;
// A name part longer than this is shortened in side-file names.
constexpr qsizetype kMaxPartBytes = 80;
// A cut name part is this prefix plus "~" and 16 hex digits, at most 57 bytes, so long names that
// start alike still get distinct file names.
constexpr qsizetype kShortenedPartBytes = 40;

bool isPicture(const QVariant& value)
{
    return ZWVariantKind(value) == ZWValueKind::Image;
}

// Returns an empty array when the PNG cannot be written, and the caller skips that picture.
QByteArray pngDataOfImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // One pixel format for every picture, so that a picture read back writes the same bytes.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        return {};
    return png;
}

// A name part with the characters that may not (or, for "+", the separator, should not) appear in the
// side-file name percent-encoded, at most `maxBytes` UTF-8 bytes long (cut between characters).
QString encodedNamePart(const QString& part, qsizetype maxBytes, bool* cut)
{
    // Each character becomes one piece, and the loop stops before the first piece that would pass
    // maxBytes, so an escape or a surrogate pair is never split. For example, "a/b" becomes
    // "a%2Fb" (5 bytes), and a surrogate pair counts as 4 bytes.
    QString out;
    qsizetype bytes = 0;
    *cut = false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        QString piece;
        const QChar c = part.at(i);
        if (c.isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate()) {
            piece = part.mid(i, 2);
            ++i;
        } else if (c.isSurrogate()) {
            piece = QStringLiteral("%EF%BF%BD"); // an unpaired half has no UTF-8 form
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'%' || c == u'/' || c == u'+') {
            piece = QString::asprintf("%%%02X", c.unicode());
        } else {
            piece = c;
        }
        // Byte counts come from the UTF-8 form of the piece: an escape counts 3 bytes, and the
        // unpaired-half replacement counts 9.
        const qsizetype pieceBytes = piece.toUtf8().size();
        if (bytes + pieceBytes > maxBytes) {
            *cut = true;
            break;
        }
        out += piece;
        bytes += pieceBytes;
    }
    return out;
}

QString safeNamePart(const QString& part)
{
    bool cut = false;
    // Names of up to 80 bytes after encoding are used whole.
    const QString whole = encodedNamePart(part, kMaxPartBytes, &cut);
    if (!cut)
        return whole;
    // The hash covers the whole original part, so two parts that share their first 40 bytes still
    // differ after the "~".
    const QByteArray hash = QCryptographicHash::hash(part.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return encodedNamePart(part, kShortenedPartBytes, &cut) + QLatin1Char('~') + QString::fromLatin1(hash);
}
} // namespace

QBTDataSheetNode::QBTDataSheetNode(const QString& name) : QBTProjectNode(name)
{
    // The sheet has a single output; initWithCoder re-creates it for archives that stored none.
    _setOutputs({TBNOutput::create(kLinkOutputName)});
}

QBTDataSheetNode::~QBTDataSheetNode() = default;

void QBTDataSheetNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTDataSheetNode;
    // The rows, then the records of their pictures (kept in side files); copies add the rows themselves.
    info.addProperty("sheetRows", &T::sheetRows).archived("QBT::rows", &T::encodeRows, &T::decodeRows);
    // decodeColumnTypes infers columns from m_rows, so it sees only the rows already decoded when
    // it runs.
    info.addProperty("columnTypes", &T::columnTypes, &T::setColumnTypes)
        .archived("QBT::colTypes", nullptr, &T::decodeColumnTypes);
    info.addProperty("userOrderedColumnNames", &T::userOrderedColumnNames, &T::setUserOrderedColumnNames)
        .archived("QBT::userOrderedColNames", ZWArchiveOption::WhenSet);
    info.addProperty("userColumnWidths", &T::userColumnWidths, &T::setUserColumnWidths)
        .archived("QBT::userColWidths", ZWArchiveOption::WhenSet)
        .accepting(kZWNumberKinds);
    // It is read through storedWebServiceNode, not webServiceNode(), whose search can set the link
    // as a side effect.
    info.addProperty("webServiceNode", &T::storedWebServiceNode, &T::setWebServiceNode)
        .archived("QBT::webServiceNode", ZWArchiveOptions(ZWArchiveOption::Conditional) | ZWArchiveOption::WhenSet);
    info.addProperty("webServicePath", &T::webServicePath, &T::setWebServicePath)
        .archived("QBT::webServicePath", ZWArchiveOption::WhenSet);
    info.addProperty("webServiceResultPickedKeyPath", &T::webServiceResultPickedKeyPath,
                     &T::setWebServiceResultPickedKeyPath)
        .archived("QBT::webServiceResultPickedKeyPath", ZWArchiveOption::WhenSet);
    info.addProperty("webServiceResultKeyPaths", &T::webServiceResultKeyPaths, &T::setWebServiceResultKeyPaths)
        .archived("QBT::webServiceResultKeyPaths", ZWArchiveOption::WhenSet);
    info.addProperty("webServiceQuery", &T::webServiceQuery, &T::setWebServiceQuery)
        .archived("QBT::webServiceQuery", ZWArchiveOption::WhenSet);
    info.addProperty("webServiceValueTransformerScript", &T::webServiceValueTransformerScript,
                     &T::setWebServiceValueTransformerScript)
        .archived("QBT::webServiceValueTransformerScript", ZWArchiveOption::WhenSet);
    // Read together by the first one's decoder (older archives and the legacy local data sheet).
    info.addProperty("runtimeUpdatesEnabled", &T::runtimeUpdatesEnabled, &T::setRuntimeUpdatesEnabled)
        .archived("QBT::runtimeUpdatesEnabled", nullptr, &T::decodeRuntimeUpdatesEnabled)
        .inspectable();
    // Its decoder does nothing, because decodeRuntimeUpdatesEnabled sets both flags.
    info.addProperty("runtimeLocalPersistenceEnabled", &T::runtimeLocalPersistenceEnabled,
                     &T::setRuntimeLocalPersistenceEnabled)
        .archived("QBT::runtimeLocalPersistenceEnabled", nullptr, &T::decodeRuntimeLocalPersistenceEnabled)
        .inspectable();
    info.addProperty("isRuntimeEditingScratch", &T::isRuntimeEditingScratch, &T::setRuntimeEditingScratch)
        .archived("QBT::isRuntimeEditingScratch")
        .inspectable();
    info.addProperty("updatesContentFromDataSlot", &T::updatesContentFromDataSlot, &T::setUpdatesContentFromDataSlot)
        .archived("QBT::updatesContentFromDataSlot")
        .inspectable();
    info.addProperty("contentUpdateSourceDataSlot", &T::contentUpdateSourceDataSlot,
                     &T::setContentUpdateSourceDataSlot)
        .archived("QBT::contentUpdateSourceDataSlot", ZWArchiveOption::Conditional);
    info.addProperty("dontExportPlaceholderData", &T::dontExportPlaceholderData, &T::setDontExportPlaceholderData)
        .archived("QBT::dontExportPlaceholderData")
        .inspectable();
    // Archived when set; not copied, so that two nodes of one document never share a tag.
    info.addProperty("tag", &T::tag, &T::setTag)
        .archived("QBT::tag", ZWArchiveOption::WhenSet)
        .notCopied()
        .readOnly();
}

// --- rows

void QBTDataSheetNode::addSheetRow(const QBTSheetRowPtr& row)
{
    // A null row is ignored. Only this row's keys are checked for new columns, and the row itself
    // is passed to the change notice.
    if (!row)
        return;
    m_rows.append(row);
    inferNewColumnsFromRow(*row);
    sheetRowsDidChange(row);
}

void QBTDataSheetNode::insertSheetRow(const QBTSheetRowPtr& row, qint64 index)
{
    // The index may equal the row count, which appends. Unlike addSheetRow, no columns are
    // inferred.
    if (!row || index < 0 || index > m_rows.size())
        return;
    m_rows.insert(index, row);
    sheetRowsDidChange(nullptr);
}

void QBTDataSheetNode::removeSheetRow(const QBTSheetRowPtr& row)
{
    // Rows are compared by pointer, and only the first match is removed; nothing is announced when
    // the row is absent.
    if (m_rows.removeOne(row))
        sheetRowsDidChange(nullptr);
}

void QBTDataSheetNode::replaceSheetRow(const QBTSheetRowPtr& row, const QBTSheetRowPtr& replacement)
{
    const qsizetype index = m_rows.indexOf(row);
    // Nothing happens if the row is not in the sheet or the replacement is null.
    if (index < 0 || !replacement)
        return;
    m_rows[index] = replacement;
    sheetRowsDidChange(nullptr);
}

// --- columns

QString QBTDataSheetNode::typeForColumnNamed(const QString& columnName) const
{
    for (auto it = m_colTypes.begin(); it != m_colTypes.end(); ++it) {
        // The name matches ignoring case, and the first matching key in the map's order wins; a
        // column without an explicit type gives a null string.
        if (it.key().compare(columnName, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

void QBTDataSheetNode::setTypeForColumnNamed(const QString& type, const QString& columnName)
{
    // A null name is ignored, but an empty non-null name is accepted.
    if (columnName.isNull())
        return;
    // A null type removes the explicit type, and the column's description then falls back to
    // "text".
    if (type.isNull())
        m_colTypes.remove(columnName);
    else
        m_colTypes.insert(columnName, type);
    // The column's data does not fit the new type: every value it holds becomes the empty text.
    for (QBTSheetRowPtr& row : m_rows) {
        if (!row->dictionary().contains(columnName))
            continue;
        QVariantMap cells = row->dictionary();
        cells.insert(columnName, QStringLiteral(""));
        // The row is rebuilt as a new object, so holders of the old pointer keep the old values.
        row = std::make_shared<QBTSheetRow>(cells);
    }
    // The change is announced before the column descriptions get the new type.
    sheetRowsDidChange(nullptr);
    // Only the first description with exactly this name is updated; case-insensitive matches are
    // not.
    for (QVariant& description : m_colDescsFromData) {
        QVariantMap map = description.toMap();
        if (map.value(QStringLiteral("name")).toString() != columnName)
            continue;
        map.insert(QStringLiteral("type"), type.isNull() ? kTextType : type);
        description = map;
        break;
    }
}

bool QBTDataSheetNode::containsColumnNamed(const QString& columnName) const
{
    // With no designer order, every name counts as a column; otherwise the name must appear in
    // that order, ignoring case.
    if (m_userOrderedColumnNames.isEmpty())
        return true;
    return m_userOrderedColumnNames.contains(columnName, Qt::CaseInsensitive);
}

void QBTDataSheetNode::inferNewColumnsFromRow(const QBTSheetRow& row)
{
    const QVariantMap cells = row.dictionary();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString& key = it.key();
        if (m_colNames.contains(key))
            continue;
        // A picture found in a column with no explicit type makes that column an image column in
        // m_colTypes. The type stays after the picture is gone, so a later row cannot change it.
        if (!m_colTypes.contains(key) && isPicture(it.value()))
            m_colTypes.insert(key, kImageType);
        const QString type = m_colTypes.contains(key) ? m_colTypes.value(key).toString() : kTextType;
        m_colDescsFromData.append(QVariantMap{{QStringLiteral("name"), key}, {QStringLiteral("type"), type}});
        m_colNames.append(key);
    }
}

// It rebuilds the descriptions from scratch, then keeps the designer's names that still exist,
// each once, and appends new columns after them. For example, the order ["b", "x", "a"] with data
// columns ["a", "b", "c"] becomes ["b", "a", "c"].
void QBTDataSheetNode::inferColumnsFromData()
{
    m_colDescsFromData.clear();
    m_colNames.clear();
    for (const QBTSheetRowPtr& row : std::as_const(m_rows))
        inferNewColumnsFromRow(*row);
    if (m_userOrderedColumnNames.isEmpty())
        return;
    QStringList order;
    for (const QString& name : std::as_const(m_userOrderedColumnNames)) {
        if (m_colNames.contains(name) && !order.contains(name))
            order.append(name);
    }
    for (const QString& name : std::as_const(m_colNames)) {
        if (!order.contains(name))
            order.append(name);
    }
    m_userOrderedColumnNames = order;
}

void QBTDataSheetNode::parseRowsFromJSONArray(const QVariantList& array)
{
    QList<QBTSheetRowPtr> rows;
    rows.reserve(array.size());
    for (const QVariant& element : array)
        rows.append(std::make_shared<QBTSheetRow>(element.toMap()));
    m_rows = rows;
    // The change is announced before the columns are inferred again.
    sheetRowsDidChange(nullptr);
    inferColumnsFromData();
}

QString QBTDataSheetNode::longestTextValueForColumnNamed(const QString& columnName) const
{
    // It starts from a single space, so a column with no text gives " ". Length is counted in
    // UTF-16 units, and on a tie the earlier row is kept.
    QString longest = QStringLiteral(" ");
    for (const QBTSheetRowPtr& row : m_rows) {
        const QVariant value = row->valueForExactKey(columnName);
        if (ZWVariantKind(value) == ZWValueKind::Text && value.toString().size() > longest.size())
            longest = value.toString();
    }
    return longest;
}

// --- the web service

namespace {
QBTDataSheetNode::LoadDelegateFactory& loadDelegateFactory()
{
    // One factory serves every sheet. It starts empty, and while it stays empty the read gets a
    // null delegate.
    static QBTDataSheetNode::LoadDelegateFactory factory;
    return factory;
}
} // namespace

QBTDataSheetWebService* QBTDataSheetNode::webServiceOf(const QBTProjectNodePtr& node)
{
    return dynamic_cast<QBTDataSheetWebService*>(node.get());
}

QBTProjectNodePtr QBTDataSheetNode::webServiceNode()
{
    // With no path, picked key path or query set, the stored link is returned without a search.
    if (m_webServicePath.isEmpty() && m_webServiceResultPickedKeyPath.isEmpty() && m_webServiceQuery.isEmpty())
        return m_webServiceNode;
    if (m_webServiceNode || !owner())
        return m_webServiceNode;
    // It searches the owner's nodes for the first read-capable web service that is not this sheet
    // and stores it as the link.
    for (const TBNNodePtr& node : owner()->allNodes()) {
        auto candidate = std::dynamic_pointer_cast<QBTProjectNode>(node);
        const QBTDataSheetWebService* service = webServiceOf(candidate);
        if (service && candidate.get() != this && service->hasReadDataSheetCapability()) {
            setWebServiceNode(candidate);
            break;
        }
    }
    return m_webServiceNode;
}

void QBTDataSheetNode::setLoadDelegateFactory(LoadDelegateFactory factory)
{
    loadDelegateFactory() = std::move(factory);
}

void QBTDataSheetNode::setOwner(TBNMutablePatch* newOwner)
{
    // Setting the same owner again does nothing, which keeps the observations from being
    // registered twice.
    if (newOwner == owner())
        return;
    // The old owner's modifications stop being watched before the owner changes.
    m_appPatchObservation.reset();
    QBTProjectNode::setOwner(newOwner);
    if (newOwner) {
        m_appPatchObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, newOwner,
            [this](const ZWNotification& notification) { QBTDataSheetNode::appPatchWasModified(notification); });
    }
    // webServiceNode() may search the new owner here. The load observation is added only once, for
    // any sender.
    if (webServiceNode() && !m_loadMetadataObservation.isActive()) {
        m_loadMetadataObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTLoadMetadataAfterOpenProjectNotification, nullptr,
            [this](const ZWNotification& notification) { loadMetaData(notification); });
    }
}

void QBTDataSheetNode::appPatchWasModified(const ZWNotification&)
{
    if (!m_webServiceNode || !owner())
        return;
    const QList<TBNNodePtr>& nodes = owner()->allNodes();
    // The linked node is looked up by address in the owner's current nodes; if it is gone, the
    // link is dropped.
    const bool inGraph = std::any_of(nodes.begin(), nodes.end(),
                                     [&](const TBNNodePtr& node) { return node.get() == m_webServiceNode.get(); });
    if (!inGraph)
        setWebServiceNode(nullptr);
}

void QBTDataSheetNode::loadMetaData(const ZWNotification&)
{
    QBTDataSheetWebService* service = webService();
    if (!service)
        return;
    const LoadDelegateFactory& factory = loadDelegateFactory();
    // The read is started with a delegate from the shared factory, or null if none is set.
    service->readDataSheetAsync(*this, factory ? factory(*this) : nullptr);
    // Both observations end after the first load, so later patch changes no longer drop the link
    // either.
    m_appPatchObservation.reset();
    m_loadMetadataObservation.reset();
}

// --- send-data target and export answers

bool QBTDataSheetNode::canSendDataInActionFrom(const ZWObject*) const
{
    // Only the runtime-updates flag decides, whoever the sender.
    return m_runtimeUpdatesEnabled;
}

QString QBTDataSheetNode::reasonForInabilityToSendDataInActionFrom(const ZWObject*) const
{
    return QStringLiteral("Runtime updates not enabled");
}

// --- references and copies

QList<QVariantMap> QBTDataSheetNode::referencesToProjectNode(const TBNNode& node) const
{
    // Only these two properties are searched for references.
    return QBTReferencesToProjectNodeUnderKeys(
        *this, {QStringLiteral("contentUpdateSourceDataSlot"), QStringLiteral("webServiceNode")}, node);
}

void QBTDataSheetNode::clearReferencesToProjectNode(const TBNNode& node)
{
    // Both links are matched by address and cleared independently.
    if (m_contentUpdateSourceDataSlot.get() == &node)
        m_contentUpdateSourceDataSlot.reset();
    if (m_webServiceNode.get() == &node)
        m_webServiceNode.reset();
}

ZWObjectPtr QBTDataSheetNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<QBTDataSheetNode>(QBTProjectNode::copyObject());
    if (!copy)
        return nullptr;
    // Each row is rebuilt from its cells, so the copy shares no row objects with this sheet.
    // Because addSheetRow is used, the copy's columns are inferred and each row is announced.
    for (const QBTSheetRowPtr& row : m_rows)
        copy->addSheetRow(std::make_shared<QBTSheetRow>(row->dictionary()));
    return copy;
}

// --- archive

QString QBTDataSheetNode::sideFileNameForImage(const QString& sheetName, qint64 row, const QString& columnName)
{
    // "+" is encoded in both parts, so "++" only ever appears as the separator. For example, sheet
    // "Cities", row 3 and column "photo" give "dataSheet_Cities++row3++photo.png".
    const QString fileName = ZWFormat(QStringLiteral("dataSheet_%@++row%ld++%@.png"), safeNamePart(sheetName), row,
                                      safeNamePart(columnName));
    // The worst case fits the limit: 10 + 80 + 5 + up to 20 digits + 2 + 80 + 4 comes to at most
    // 201 bytes.
    Q_ASSERT(fileName.toUtf8().size() <= kMaxComponentBytes);
    return fileName;
}

void QBTDataSheetNode::encodeRows(ZWCoder& coder, const QString& key) const
{
    QVariantList rows;
    rows.reserve(m_rows.size());
    for (const QBTSheetRowPtr& row : m_rows)
        rows.append(ZWVariant(row));
    coder.encodeValue(rows, key);
    // Coders without file contexts get the rows only, with no picture records.
    if (!coder.supportsFileContexts())
        return;

    auto* projectArchiver = dynamic_cast<VivuKeyedArchiver*>(&coder);
    QVariantList records;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        const QVariantMap cells = m_rows.at(index)->dictionary();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (!isPicture(it.value()))
                continue;
            const QImage image = it.value().value<QImage>();
            const QByteArray png = pngDataOfImage(image);
            // A picture that cannot become PNG is logged with its size and skipped; the save goes
            // on.
            if (png.isEmpty()) {
                ZWLog(QStringLiteral("** %s: failed to write image: %@"), ZW_METHOD_NAME,
                      ZWFormat(QStringLiteral("<image %ldx%ld>"), qint64(image.width()), qint64(image.height())));
                continue;
            }
            // Two sheets may share a name in a project that was never checked; the second one's files
            // take a suffix rather than fail the save.
            QString fileName = sideFileNameForImage(name(), index, it.key());
            // The suffix is tried only when the coder is a project archiver. For example, if
            // "dataSheet_Cities++row3++photo.png" is taken, "Cities 2", "Cities 3" and so on are
            // tried.
            for (int n = 2; projectArchiver && projectArchiver->isProjectFileNameTaken(fileName); ++n)
                fileName = sideFileNameForImage(ZWFormat(QStringLiteral("%@ %d"), name(), n), index, it.key());
            const QVariantMap descriptor = coder.encodeProjectFileDescriptorForData(png, fileName);
            // A picture whose descriptor comes back empty gets no record.
            if (descriptor.isEmpty())
                continue;
            records.append(QVariantMap{{QStringLiteral("projectFileDescriptor"), descriptor},
                                       {QStringLiteral("dataSize"), qint64(png.size())},
                                       {QStringLiteral("row"), qint64(index)},
                                       {QStringLiteral("columnName"), it.key()}});
        }
    }
    // When file contexts are supported, the records list is written even if it is empty.
    coder.encodeValue(records, kImagesKey);
}

void QBTDataSheetNode::decodeRows(ZWCoder& coder, const QString& key)
{
    m_rows = coder.decodeObjectList<QBTSheetRow>(key);
    // Pictures are put back before the change is announced, so observers see the complete rows.
    restoreImagesFromRecords(coder);
    sheetRowsDidChange(nullptr);
}

void QBTDataSheetNode::restoreImagesFromRecords(ZWCoder& coder)
{
    if (!coder.containsValueForKey(kImagesKey))
        return;
    const QList<QVariantMap> records = coder.decodeListOf<QVariantMap>(kImagesKey);
    for (const QVariantMap& record : records) {
        const QVariant rowValue = record.value(QStringLiteral("row"));
        const QVariant columnValue = record.value(QStringLiteral("columnName"));
        const QVariant descriptorValue = record.value(QStringLiteral("projectFileDescriptor"));
        // A record is skipped unless its row is a number, its column is text and its descriptor is
        // a map.
        if (!(kZWNumberKinds & ZWVariantKind(rowValue)) || ZWVariantKind(columnValue) != ZWValueKind::Text
            || ZWVariantKind(descriptorValue) != ZWValueKind::Map)
            continue;
        const qint64 index = rowValue.toLongLong();
        if (index < 0 || index >= m_rows.size())
            continue;
        // Cell pictures are PNG files: anything else is refused before it is read.
        auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder);
        const QByteArray data =
            unarchiver ? unarchiver->dataForProjectFileDescriptor(descriptorValue.toMap(), [](const QByteArray& head) {
                // The first bytes are checked for the PNG signature; any other file gets a limit
                // of 0.
                return head.startsWith("\x89PNG\r\n\x1a\n") ? VivuKeyedUnarchiver::kMaxProjectFileSize : 0;
            })
                       : coder.dataForProjectFileDescriptor(descriptorValue.toMap());
        // When no data comes back, the record is logged and that cell keeps its archived value.
        if (data.isNull()) {
            ZWLog(QStringLiteral("** %s: no data for: %@"), ZW_METHOD_NAME, QVariant(record));
            continue;
        }
        QVariantMap cells = m_rows.at(index)->dictionary();
        QImage image;
        if (image.loadFromData(data, "PNG"))
            cells.insert(columnValue.toString(), image);
        // The row is replaced even when the data fails to load as a PNG, and then the cells are
        // unchanged.
        m_rows[index] = std::make_shared<QBTSheetRow>(cells);
    }
}

void QBTDataSheetNode::decodeColumnTypes(ZWCoder& coder, const QString& key)
{
    // Only text values are accepted as column types.
    m_colTypes = coder.decodeCheckedMap(
        key, [](const QVariant& v) { return ZWVariantKind(v) == ZWValueKind::Text; }, QStringLiteral("column type"));
    // The designer's order is not read yet, so this finds the columns without reordering it.
    inferColumnsFromData();
}

void QBTDataSheetNode::decodeRuntimeUpdatesEnabled(ZWCoder& coder, const QString& key)
{
    // The three cases: no flag archived means updates are on and nothing is kept; the legacy key
    // means both are on; otherwise both are read from the archive.
    m_runtimeUpdatesEnabled = true;
    if (!coder.containsValueForKey(key)) {
        // Sheets older than the flags: updates on, nothing kept on the device.
        m_runtimeLocalPersistenceEnabled = false;
    } else if (coder.containsValueForKey(kWasDeprecatedLocalDataSheetKey)) {
        // A local data sheet saved as a data sheet keeps its rows on the device.
        m_runtimeLocalPersistenceEnabled = true;
    } else {
        m_runtimeUpdatesEnabled = coder.decodeBool(key);
        m_runtimeLocalPersistenceEnabled = coder.decodeBool(QStringLiteral("QBT::runtimeLocalPersistenceEnabled"));
    }
}

void QBTDataSheetNode::decodeRuntimeLocalPersistenceEnabled(ZWCoder&, const QString&)
{
    // Read with runtimeUpdatesEnabled, whose archive decides how this one is read.
}

void QBTDataSheetNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTDataSheetNode::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder))
        return false;
    // The output is restored before the properties are decoded, for archives that stored none.
    if (outputs().isEmpty())
        _setOutputs({TBNOutput::create(kLinkOutputName)});
    if (!decodeProperties(coder, staticClassInfo()))
        return false;
    // A sheet is never its own web service (it would keep itself alive).
    if (m_webServiceNode.get() == this)
        m_webServiceNode.reset();
    return true;
}

QStringList QBTDataSheetNode::exportColumnsOfRow(const QBTSheetRow& row) const
{
    QStringList columns;
    // The designer's order comes first, each name once, even names this row lacks; the row's other
    // keys follow. For example, order ["b", "a"] and row keys ["a", "c"] give ["b", "a", "c"].
    for (const QString& name : m_userOrderedColumnNames) {
        if (!columns.contains(name))
            columns.append(name);
    }
    for (const QString& name : row.allKeys()) {
        if (!columns.contains(name))
            columns.append(name);
    }
    return columns;
}
