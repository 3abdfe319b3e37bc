/*
 * Builds the element effects panel and connects it to the shared effect inspector base. The panel
 * is registered once, loaded by name and handed to the base, which binds the filter check box,
 * edit button, info field and parameters box. This constructor binds the two browser buttons,
 * routes the check box to the filter toggle and then places the sliders list in the parameters
 * box. Refreshes come from updateDisplay, from the patch's node reports for this element and from
 * trees the effect-graph editor returns. A tree reaches the element's filter node only through
 * applyNewTree.
 */
#include "VivuElementEffectInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuElement.h"
#include "VivuTorvixFilterNode.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// One count for every panel of this class, so the alert limit holds across panels.
// notSelectedAlertCount hands it to the base, and resetNotSelectedAlertCount sets it back to 0.
int g_notSelectedAlerts = 0;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 138));
    root->setObjectName(VivuElementEffectInspector::kInterfaceFileName);
    make<QCheckBox>(root, "_filterCheckBox", QRect(8, 8, 180, 18))->setText(QStringLiteral("Apply effect filter"));
    make<QPushButton>(root, "_editFilterButton", QRect(198, 6, 54, 22))->setText(QStringLiteral("Edit…"));
    make<QLabel>(root, "_filterInfoField", QRect(8, 32, 244, 17));
    label(root, QStringLiteral("If the browser can't run WebGL:"), QRect(8, 54, 244, 17));
    make<QPushButton>(root, "_webGLWarningButton", QRect(8, 74, 118, 22))->setText(QStringLiteral("Show a warning"));
    make<QPushButton>(root, "_webGLFallbackButton", QRect(130, 74, 122, 22))
        ->setText(QStringLiteral("Show without effect"));
    // The box starts 34 high; placeSlidersList grows it and the panel by the list's height less
    // 25.
    auto* parameters = make<QFrame>(root, "_parametersBox", QRect(4, 102, 252, 34));
    parameters->setFrameShape(QFrame::StyledPanel);
    return root;
}

QWidget* loadPanel()
{
    VivuElementEffectInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuElementEffectInspector::kInterfaceFileName);
}

} // namespace

const QString VivuElementEffectInspector::kInterfaceFileName = QStringLiteral("ElementEffectProperties");

void VivuElementEffectInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("_filterCheckBox"), QStringLiteral("_editFilterButton"),
                                         QStringLiteral("_filterInfoField"), QStringLiteral("_webGLWarningButton"),
                                         QStringLiteral("_webGLFallbackButton"), QStringLiteral("_parametersBox")},
                                        {}},
                                       buildPanel);
    });
}

void VivuElementEffectInspector::resetNotSelectedAlertCount()
{
    g_notSelectedAlerts = 0;
}

int& VivuElementEffectInspector::notSelectedAlertCount() const
{
    return g_notSelectedAlerts;
}

VivuElementEffectInspector::VivuElementEffectInspector(QObject* parent) : VivuEffectInspectorBase(loadPanel(), parent)
{
    QWidget* root = view();
    m_webGLWarning = outlet<QAbstractButton>(root, "_webGLWarningButton");
    m_webGLFallback = outlet<QAbstractButton>(root, "_webGLFallbackButton");
    for (QAbstractButton* button : {m_webGLWarning, m_webGLFallback}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, button] { toggleWebGLUnsupportedAction(button); });
    }
    if (QCheckBox* box = filterCheckBox())
        connect(box, &QAbstractButton::clicked, this, [this, box] { toggleTorvixFilterAction(box); });
    // Runs after the outlets are bound, since the list goes into the parameters box. With x 7 and
    // inset 12, the list is 252 − 12 = 240 wide inside the 252-wide box.
    placeSlidersList(7, 12);
}

VivuElementEffectInspector::~VivuElementEffectInspector() = default;

VivuElement* VivuElementEffectInspector::inspectedElement() const
{
    return dynamic_cast<VivuElement*>(inspectedObject());
}

QString VivuElementEffectInspector::sliderActionName() const
{
    return QStringLiteral("Torvix Filter Slider Value Change");
}

void VivuElementEffectInspector::updateDisplay()
{
    // Only the filter controls are refreshed here; keyframe marks come from
    // updateKeyframeDisplayForCurrentTime.
    if (inspectedObject())
        showFilterControls();
}

void VivuElementEffectInspector::updateKeyframeDisplayForCurrentTime()
{
    showSliderKeyframes();
}

void VivuElementEffectInspector::nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch*,
                                                   const QVariantMap& contextInfo)
{
    VivuElement* element = inspectedElement();
    // Reports are ignored for a hidden panel, when there is no element, or when they come from
    // another layer's patch (the "layer" entry of contextInfo).
    if (!isVisible() || !element || ZWObjectFromVariant(contextInfo.value(QStringLiteral("layer"))).get() != element)
        return;
    const std::shared_ptr<VivuTorvixFilterNode> filter = inspectedFilterNode();
    if (filter && nodes.contains(filter))
        updateDisplay();
}

void VivuElementEffectInspector::toggleTorvixFilterAction(QObject*)
{
    setFilterEnabledFromCheckBox();
}

void VivuElementEffectInspector::torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree,
                                                        const std::shared_ptr<TBNNode>& node,
                                                        const std::shared_ptr<GlyvexTree>& previousTree)
{
    const std::shared_ptr<VivuTorvixFilterNode> filter = inspectedFilterNode();
    if (!filter) {
        // Without a filter node there is nothing the tree could go to, so the user is told
        // instead, at most as often as the class's alert count allows.
        alertLayerNotSelected();
        return;
    }
    // A tree for any other node is dropped without an alert.
    if (node != filter)
        return;
    applyNewTree(filter.get(), QStringLiteral("renderTree"), tree, node, previousTree,
                 QStringLiteral("Modify Filter in Torvix Editor"));
}
