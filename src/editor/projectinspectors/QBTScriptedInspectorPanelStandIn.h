#pragma once

#include "QBTScriptedInspectorPanel.h"

#include <QPointer>
#include <QWidget>

// The scripted inspector used until the real one is installed: an empty view of the interface file's
// size that remembers its delegate and the owner it was last told to show.
class QBTScriptedInspectorPanelStandIn : public QBTScriptedInspectorPanel {
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 170;

    QBTScriptedInspectorPanelStandIn();
    ~QBTScriptedInspectorPanelStandIn() override;

    QWidget* view() override { return m_view; }
    void setDelegate(QBTScriptedInspectorDelegate* delegate) override { m_delegate = delegate; }
    void inspectScriptForPluginInstanceOwner(ZWObject* owner) override { m_owner = owner; }

    QBTScriptedInspectorDelegate* delegate() const { return m_delegate; }
    ZWObject* inspectedOwner() const { return m_owner; }

private:
    QPointer<QWidget> m_view;
    QBTScriptedInspectorDelegate* m_delegate = nullptr;
    ZWObject* m_owner = nullptr;
};
