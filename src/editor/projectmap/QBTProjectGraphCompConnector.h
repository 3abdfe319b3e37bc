#pragma once

#include "EDUICompConnector.h"

#include <QString>

// A connector of the project map. It keeps the type key of the input it ends at ("outgoing link",
// "nested", …), from which the map's connector kinds take their look.
class QBTProjectGraphCompConnector : public EDUICompConnector {
public:
    QString typeKey() const { return m_typeKey; }
    void setTypeKey(const QString& key) { m_typeKey = key; }

private:
    QString m_typeKey;
};
