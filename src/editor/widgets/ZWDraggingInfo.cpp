/*
 * Reads a drag's types and bytes from the referenced QMimeData, which must outlive the
 * ZWDraggingInfo.
 */
#include "ZWDraggingInfo.h"

#include <QMimeData>

const QString kZWURLPboardType = QStringLiteral("text/uri-list");

QStringList ZWDraggingInfo::types() const
{
    return m_data.formats();
}

QByteArray ZWDraggingInfo::dataForType(const QString& type) const
{
    return m_data.data(type);
}
