#pragma once

#include "QBTSequencePasteboard.h"

// The system clipboard; a type is the MIME data format of that name. Without a GUI application it
// holds nothing and takes nothing.
class QBTSystemPasteboard : public QBTSequencePasteboard {
public:
    void declareAndSetData(const QString& type, const QByteArray& data) override;
    bool hasType(const QString& type) const override;
    QByteArray dataForType(const QString& type) const override;
};
