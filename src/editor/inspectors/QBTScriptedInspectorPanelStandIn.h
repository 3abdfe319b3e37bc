#pragma once

#include "QBTScriptedInspectorPanel.h"

#include <QGroupBox>
#include <QPointer>

// The parameter panel used until the scripted inspector is installed: an empty box of the interface
// file's size, titled with the display name of the plug-in it was last told to show, that remembers its
// delegate and that owner.
class QBTScriptedInspectorPanelStandIn : public QBTScriptedInspectorPanel {
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 170;

    QBTScriptedInspectorPanelStandIn();
    ~QBTScriptedInspectorPanelStandIn() override;

    QWidget* view() override { return m_view; }
    void setDelegate(QBTScriptedInspectorDelegate* delegate, VivuInspector*) override { m_delegate = delegate; }
    void inspectScriptForPluginInstanceOwner(ZWObject* owner) override;

    QBTScriptedInspectorDelegate* delegate() const { return m_delegate; }
    ZWObject* inspectedOwner() const { return m_owner; }

private:
    QPointer<QGroupBox> m_view;
    QBTScriptedInspectorDelegate* m_delegate = nullptr;
    ZWObject* m_owner = nullptr;
};
