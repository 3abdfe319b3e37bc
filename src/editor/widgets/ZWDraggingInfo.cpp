#include "ZWDraggingInfo.h"

#include <QMimeData>

const QString kZWURLPboardType = QStringLiteral("text/uri-list");

QStringList ZWDraggingInfo::types() const
{
    return m_data.formats();
}

bool ZWDraggingInfo::hasType(const QString& type) const
{
    return m_data.hasFormat(type);
}

QByteArray ZWDraggingInfo::dataForType(const QString& type) const
{
    return m_data.data(type);
}
