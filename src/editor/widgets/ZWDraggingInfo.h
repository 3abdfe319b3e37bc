#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

class QMimeData;

// The operation a drag destination offers: none refuses the drag, copy takes it.
enum class ZWDragOperation : unsigned { None = 0, Copy = 1 };

// The pasteboard type of dragged URLs and files.
extern const QString kZWURLPboardType; // "text/uri-list"

// A drag over a view, as its drag delegate sees it: what the drag carries (its pasteboard: one entry
// per type, the types being Qt's MIME formats) and where it is. Valid while the delegate call runs.
class ZWDraggingInfo {
public:
    ZWDraggingInfo(const QMimeData& data, const QPointF& location, quint64 modifierFlags = 0)
        : m_data(data), m_location(location), m_modifierFlags(modifierFlags)
    {
    }

    // Every type the drag carries.
    QStringList types() const;
    // The bytes of one type; empty when the drag does not carry it.
    QByteArray dataForType(const QString& type) const;

    // The mouse location in the view's points.
    QPointF draggingLocation() const { return m_location; }
    // The modifier keys held with the drag (ZWEvent's modifier flags).
    quint64 modifierFlags() const { return m_modifierFlags; }

private:
    const QMimeData& m_data;
    QPointF m_location;
    quint64 m_modifierFlags = 0;
};
