#pragma once

#include <QByteArray>
#include <QString>

// Where the sequence editor's copied tracks travel: data by type name. The editor uses the system
// clipboard (QBTSystemPasteboard); tests hand it an in-memory one (QBTMemoryPasteboard).
class QBTSequencePasteboard {
public:
    virtual ~QBTSequencePasteboard() = default;
    // Replaces the whole contents with one type and its data.
    virtual void declareAndSetData(const QString& type, const QByteArray& data) = 0;
    virtual bool hasType(const QString& type) const = 0;
    // The data of the type; empty when the type is not offered.
    virtual QByteArray dataForType(const QString& type) const = 0;
};
