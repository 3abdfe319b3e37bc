#pragma once

#include "QBTInteractionSendDataEditor.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The send-data editor used until the real editors are registered: an empty view of the interface
// file's name that remembers its owner and counts its refreshes.
class QBTInteractionSendDataEditorStandIn : public QBTInteractionSendDataEditor {
public:
    explicit QBTInteractionSendDataEditorStandIn(const QString& interfaceFileName);
    ~QBTInteractionSendDataEditorStandIn() override;

    QWidget* view() override { return m_view; }
    QBTSendDataEditorOwner* owner() const override { return m_owner; }
    void setOwner(QBTSendDataEditorOwner* owner) override { m_owner = owner; }
    void updateDisplay() override { ++m_updateDisplayCount; }

    QString interfaceFileName() const { return m_interfaceFileName; }
    int updateDisplayCount() const { return m_updateDisplayCount; }

private:
    QString m_interfaceFileName;
    QPointer<QWidget> m_view;
    QBTSendDataEditorOwner* m_owner = nullptr;
    int m_updateDisplayCount = 0;
};
