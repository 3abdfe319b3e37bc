/*
 * A sheet row keeps its cells in one map keyed by column name. Lookup by column name ignores case,
 * while key-value access uses exact keys. Encoding writes only cells that are not pictures, under
 * one key. Decoding reads the legacy "dict" key when it is present and records whether a map was
 * found, so an encoded empty row stays distinct from a row that has no dictionary.
 */
#include "QBTSheetRow.h"

#include "ZWCoder.h"
#include "ZWVariantKinds.h"

ZW_DEFINE_CLASS(QBTSheetRow, ZWObject)

namespace {
const QString kSheetRowKey = QStringLiteral("QBT::sheetRow");
const QString kLegacyDictKey = QStringLiteral("dict");

bool isPicture(const QVariant& value)
{
    return ZWVariantKind(value) == ZWValueKind::Image;
}
} // namespace

QBTSheetRow::QBTSheetRow(const QVariantMap& dictionary) : m_dict(dictionary), m_hasDictionary(true) {}

QVariant QBTSheetRow::valueForColumnNamed(const QString& columnName) const
{
    // When two keys differ only in case, the first in the map's key order wins.
    for (auto it = m_dict.begin(); it != m_dict.end(); ++it) {
        if (it.key().compare(columnName, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

QVariant QBTSheetRow::valueForUndefinedKey(const QString& key, ZWError*) const
{
    return m_dict.value(key);
}

ZWObjectPtr QBTSheetRow::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<QBTSheetRow>(classInfo().create());
    if (copy) {
        copy->m_dict = m_dict;
        copy->m_hasDictionary = m_hasDictionary;
    }
    return copy;
}

void QBTSheetRow::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    // No cells key is written here, so decoding this row again leaves m_hasDictionary false.
    if (!m_hasDictionary)
        return;
    QVariantMap cells;
    for (auto it = m_dict.begin(); it != m_dict.end(); ++it) {
        // Picture cells are never encoded, so a decoded row lacks them.
        if (!isPicture(it.value()))
            cells.insert(it.key(), it.value());
    }
    coder.encodeValue(cells, kSheetRowKey);
}

bool QBTSheetRow::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    const QString key = coder.containsValueForKey(kLegacyDictKey) ? kLegacyDictKey : kSheetRowKey;
    ZWCoder::Outcome outcome = ZWCoder::Outcome::Missing;
    // Cells hold texts and other plain values; objects have no place in a row.
    const QVariantMap cells = coder.decodeCheckedMap(
        key, [](const QVariant& v) { return ZWVariantKind(v) != ZWValueKind::Object; }, QStringLiteral("cell value"),
        &outcome);
    // A missing or rejected map leaves the row without a dictionary, but decoding only fails when
    // the coder itself has failed.
    m_hasDictionary = outcome == ZWCoder::Outcome::Found;
    m_dict = cells;
    return !coder.hasFailed();
}
