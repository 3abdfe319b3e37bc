#include "QBTScriptedInspectorPanel.h"

#include "QBTScriptedPluginObject.h"

#include <QGroupBox>
#include <QPointer>

namespace {

QBTScriptedInspectorPanel::Factory& installedFactory()
{
    static QBTScriptedInspectorPanel::Factory factory;
    return factory;
}

// A titled empty box where the plug-in's controls will be.
class StandInPanel : public QBTScriptedInspectorPanel {
public:
    StandInPanel() : m_box(new QGroupBox) { m_box->resize(200, 40); }
    ~StandInPanel() override { delete m_box.data(); }
    QWidget* view() override { return m_box; }
    void setDelegate(QBTScriptedInspectorDelegate*, VivuInspector*) override {}
    void inspectScriptForPluginInstanceOwner(ZWObject* owner) override
    {
        const auto* object = dynamic_cast<const QBTScriptedPluginObject*>(owner);
        m_box->setTitle(object ? object->displayName() : QString());
    }

private:
    QPointer<QGroupBox> m_box;
};

} // namespace

QBTScriptedInspectorPanel::~QBTScriptedInspectorPanel() = default;

void QBTScriptedInspectorPanel::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<QBTScriptedInspectorPanel> QBTScriptedInspectorPanel::make()
{
    if (const Factory& factory = installedFactory()) {
        if (std::unique_ptr<QBTScriptedInspectorPanel> panel = factory())
            return panel;
    }
    return std::make_unique<StandInPanel>();
}
