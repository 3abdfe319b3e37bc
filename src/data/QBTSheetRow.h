#pragma once

#include "ZWObject.h"

#include <QStringList>
#include <QVariantMap>

// One row of a data sheet: an unchanging dictionary from column name to cell value (a text, or a
// picture as a QImage). Rows are values in use but objects in identity: a sheet finds, replaces and
// removes rows as objects, and every change makes a new row from a changed copy of the old one's cells.
//
// Key-value lookups on a row read cells: every key is a column name.
class QBTSheetRow : public ZWObject {
    ZW_OBJECT(QBTSheetRow, ZWObject)
public:
    QBTSheetRow() = default;
    // Keeps its own copy of the cells.
    explicit QBTSheetRow(const QVariantMap& dictionary);

    // The cells; an empty dictionary for a row that has none.
    QVariantMap dictionary() const { return m_dict; }
    bool hasDictionary() const { return m_hasDictionary; }
    QStringList allKeys() const { return m_dict.keys(); }
    // The value under exactly `columnName`, or none.
    QVariant valueForExactKey(const QString& columnName) const { return m_dict.value(columnName); }
    // The value of the first column (in key order) whose name equals `columnName` without regard to
    // case, or none.
    QVariant valueForColumnNamed(const QString& columnName) const;

    // A back reference users of the row may set; not retained, archived or copied.
    ZWObjectPtr owner() const { return m_owner.lock(); }
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }

    // A new row with the same cells (the values themselves are shared).
    ZWObjectPtr copyObject() const override;
    // The cells that are not pictures under "QBT::sheetRow" (the sheet keeps pictures in side files);
    // nothing for a row without cells.
    void encodeWithCoder(ZWCoder& coder) const override;
    // The cells from "dict" (older archives) when present, else from "QBT::sheetRow".
    bool initWithCoder(ZWCoder& coder) override;

protected:
    QVariant valueForUndefinedKey(const QString& key, ZWError* error) const override;

private:
    QVariantMap m_dict;
    bool m_hasDictionary = false;
    std::weak_ptr<ZWObject> m_owner;
};

using QBTSheetRowPtr = std::shared_ptr<QBTSheetRow>;
