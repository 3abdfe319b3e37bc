#pragma once

#include "QBTDataSlotValue.h"
#include "QBTProjectNode.h"

#include <QVariant>

// A block that holds one app-wide value of the generated app, a text or an image. Screens, elements,
// switches and plug-ins read and write it at run time; the designer gives a text slot its starting
// value and may have the app keep the value between launches.
class QBTDataSlotNode : public QBTProjectNode, public QBTDataSlotValue {
    ZW_OBJECT(QBTDataSlotNode, QBTProjectNode)
public:
    explicit QBTDataSlotNode(const QString& name = QString());
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Data Slot"); }

    // kQBTDataSlotTypeText or kQBTDataSlotTypeImage.
    qint64 slotType() const override { return m_slotType; }
    void setSlotType(qint64 type) { m_slotType = type; }
    bool runtimeLocalPersistenceEnabled() const { return m_runtimeLocalPersistenceEnabled; }
    void setRuntimeLocalPersistenceEnabled(bool enabled) { m_runtimeLocalPersistenceEnabled = enabled; }
    // The starting value; a new slot holds the empty text, one read from an archive without a value none.
    QVariant objectValue() const override { return m_objectValue; }
    void setObjectValue(const QVariant& value) { m_objectValue = value; }
    QString userComment() const { return m_userComment; }
    void setUserComment(const QString& comment) { m_userComment = comment; }
    // The scene tag: a number that names this node within its document, so that scripts can choose it
    // by number; 0 means none yet. The project window gives a new one a tag from the document.
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // One descriptor with an empty name: the slot offers exactly one value, itself.
    QList<std::shared_ptr<QBTDataSlotDescriptor>> dataSlotDescriptors() const override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    qint64 m_slotType = kQBTDataSlotTypeText;
    bool m_runtimeLocalPersistenceEnabled = false;
    QVariant m_objectValue = QString(QLatin1String(""));
    QString m_userComment;
    qint64 m_tag = 0;
};

using QBTDataSlotNodePtr = std::shared_ptr<QBTDataSlotNode>;
