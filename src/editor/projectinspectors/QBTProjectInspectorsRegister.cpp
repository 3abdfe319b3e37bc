/*
 * Installs the project inspectors into the inspector host: one factory per inspector section, the
 * colour-panel factory and the maker of scripted animations. Each factory returns a new object per
 * call, so each request gets its own inspector. The colour controller's interface file is
 * registered first, so any SharedColorPanel made later can load it.
 */
#include "QBTProjectInspectorsRegister.h"

#include "QBTAppInspector.h"
#include "QBTClipColorPropertiesViewController.h"
#include "QBTClipTriggersInspector.h"
#include "QBTFragmentColorPanel.h"
#include "QBTFragmentInspector.h"
#include "QBTInspectorViewController.h"
#include "QBTMapSectionInspector.h"
#include "QBTPresetInspector.h"
#include "QBTScriptedAnimation.h"
#include "QBTSwitchInspector.h"

namespace {

// The shared colour-source panel as the screen inspector's tab-bar colour section.
class SharedColorPanel : public QBTFragmentColorPanel {
public:
    // The view belongs to the owned controller and lives as long as this panel.
    QWidget* view() const override { return m_panel.view(); }

private:
    QBTClipColorPropertiesViewController m_panel;
};

} // namespace

void QBTProjectInspectorsRegister()
{
    // Registered before the colour factory is set, so the first SharedColorPanel built can load
    // its controller's interface file.
    QBTClipColorPropertiesViewController::registerInterfaceFile();
    QBTFragmentColorPanel::setFactory([] { return std::make_unique<SharedColorPanel>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Fragment,
                                                     [] { return std::make_unique<QBTFragmentInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::App,
                                                     [] { return std::make_unique<QBTAppInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipTriggers,
                                                     [] { return std::make_unique<QBTClipTriggersInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Switch,
                                                     [] { return std::make_unique<QBTSwitchInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Preset,
                                                     [] { return std::make_unique<QBTPresetInspector>(); });
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::MapSection,
                                                     [] { return std::make_unique<QBTMapSectionInspector>(); });
    // Returns null when initWithNameAndPlugin fails, so callers never receive an animation whose
    // initialization failed.
    QBTClipTriggersInspector::setScriptedAnimationMaker([](const QString& name, const ZWObjectPtr& plugin) -> ZWObjectPtr {
        auto animation = std::make_shared<QBTScriptedAnimation>();
        return animation->initWithNameAndPlugin(name, plugin) ? animation : nullptr;
    });
}
