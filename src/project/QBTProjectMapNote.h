#pragma once

#include "TBNNode.h"

// A sticky note on the project map: a block without ports that holds a free text. The text is none until
// the designer writes one.
class QBTProjectMapNote : public TBNNode {
    ZW_OBJECT(QBTProjectMapNote, TBNNode)
public:
    explicit QBTProjectMapNote(const QString& name = QString()) : TBNNode(name) {}
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Sticky Note"); }

    QString userNote() const { return m_userNote; }
    void setUserNote(const QString& note) { m_userNote = note; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_userNote;
};

using QBTProjectMapNotePtr = std::shared_ptr<QBTProjectMapNote>;
