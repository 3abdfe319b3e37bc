#pragma once

#include "QBTSequencePasteboard.h"

#include <QMap>

// A pasteboard held in memory, for tests and for a session without a system clipboard.
class QBTMemoryPasteboard : public QBTSequencePasteboard {
public:
    void declareAndSetData(const QString& type, const QByteArray& data) override { m_items = {{type, data}}; }
    bool hasType(const QString& type) const override { return m_items.contains(type); }
    QByteArray dataForType(const QString& type) const override { return m_items.value(type); }
    // Any contents, as another program may leave them.
    void setItems(const QMap<QString, QByteArray>& items) { m_items = items; }
    const QMap<QString, QByteArray>& items() const { return m_items; }

private:
    QMap<QString, QByteArray> m_items;
};
