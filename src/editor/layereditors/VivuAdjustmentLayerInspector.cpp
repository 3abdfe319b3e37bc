/*
 * Builds and drives the adjustment layer's panel on top of VivuEffectInspectorBase. buildPanel
 * describes the widgets, which are registered once under kInterfaceFileName, and each inspector
 * loads its own copy. The overrides point the base at the inspected layer's output node:
 * sliderNode for the sliders, observedNode for what it watches, and applyNewTree when the effect
 * graph editor hands back a tree. updateDisplay then copies that node's info text and slider
 * values into the panel.
 */
#include "VivuAdjustmentLayerInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuLayer.h"
#include "VivuSlidersListController.h"
#include "VivuTorvixFilterNode.h"
#include "ZWLog.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// One count for every instance of the class. It is handed to the base by reference through
// notSelectedAlertCount and cleared only by resetNotSelectedAlertCount.
int g_notSelectedAlerts = 0;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 90));
    root->setObjectName(VivuAdjustmentLayerInspector::kInterfaceFileName);
    // The child object names match the outlet list given in registerInterfaceFile.
    auto* box = make<QCheckBox>(root, "_filterCheckBox", QRect(8, 8, 180, 18));
    box->setText(QStringLiteral("Apply adjustment"));
    // The box starts checked, and since toggleTorvixAction does nothing, a click changes only the
    // box itself.
    box->setChecked(true);
    make<QPushButton>(root, "_editFilterButton", QRect(198, 6, 54, 22))->setText(QStringLiteral("Edit…"));
    make<QLabel>(root, "_filterInfoField", QRect(8, 32, 244, 17));
    auto* parameters = make<QFrame>(root, "_parametersBox", QRect(4, 54, 252, 34));
    parameters->setFrameShape(QFrame::StyledPanel);
    return root;
}

QWidget* loadPanel()
{
    // Registration must come before the load; after the first call it does nothing.
    VivuAdjustmentLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuAdjustmentLayerInspector::kInterfaceFileName);
}

} // namespace

const QString VivuAdjustmentLayerInspector::kInterfaceFileName = QStringLiteral("AdjustmentProperties");

void VivuAdjustmentLayerInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("_filterCheckBox"), QStringLiteral("_editFilterButton"),
                                         QStringLiteral("_filterInfoField"), QStringLiteral("_parametersBox")},
                                        {}},
                                       buildPanel);
    });
}

void VivuAdjustmentLayerInspector::resetNotSelectedAlertCount()
{
    g_notSelectedAlerts = 0;
}

int& VivuAdjustmentLayerInspector::notSelectedAlertCount() const
{
    return g_notSelectedAlerts;
}

VivuAdjustmentLayerInspector::VivuAdjustmentLayerInspector(QObject* parent)
    : VivuEffectInspectorBase(loadPanel(), parent)
{
    if (QCheckBox* box = filterCheckBox())
        connect(box, &QAbstractButton::clicked, this, [this, box] { toggleTorvixAction(box); });
    placeSlidersList(4, 10);
}

VivuAdjustmentLayerInspector::~VivuAdjustmentLayerInspector() = default;

std::shared_ptr<VivuTorvixFilterNode> VivuAdjustmentLayerInspector::sliderNode() const
{
    VivuLayer* layer = inspectedLayer();
    // Null when the output node is not a VivuTorvixFilterNode; updateDisplay passes that null on
    // to the sliders list.
    return layer ? std::dynamic_pointer_cast<VivuTorvixFilterNode>(layer->outputNode()) : nullptr;
}

QString VivuAdjustmentLayerInspector::sliderActionName() const
{
    return QStringLiteral("Adjustment Layer Slider Value Change");
}

std::shared_ptr<TBNNode> VivuAdjustmentLayerInspector::observedNode() const
{
    VivuLayer* layer = inspectedLayer();
    return layer ? layer->outputNode() : nullptr;
}

void VivuAdjustmentLayerInspector::updateDisplay()
{
    // Without a layer, the fields keep whatever they last showed.
    if (!inspectedLayer())
        return;
    const std::shared_ptr<VivuTorvixFilterNode> node = sliderNode();
    if (filterInfoField())
        filterInfoField()->setText(node ? node->treeInfoString() : QString());
    if (editFilterButton())
        editFilterButton()->setEnabled(true);
    if (slidersList())
        slidersList()->takeValuesFromNode(node.get());
}

void VivuAdjustmentLayerInspector::floatingEditorWillCloseForParameterNamed(const QString& parameter)
{
    const QString prefix = QStringLiteral("slider");
    bool ok = false;
    // Only "slider" followed by a number from 1 to kSliderCount passes. "slider3" gives 3 and
    // index 2, while "slider0", "opacity" or "sliderx" are logged and ignored.
    const qint64 number = parameter.startsWith(prefix) ? parameter.mid(prefix.size()).toLongLong(&ok) : 0;
    if (!ok || number < 1 || number > VivuSlidersListController::kSliderCount) {
        ZWLog(QStringLiteral("** %s: out of bounds"), ZW_METHOD_NAME);
        return;
    }
    ZWLog(QStringLiteral("%s -- %ld"), ZW_METHOD_NAME, number);
    if (slidersList())
        slidersList()->keyframeWindowWillCloseForSliderAtIndex(number - 1);
}

void VivuAdjustmentLayerInspector::listControllerShowKeyframeEditor(VivuSlidersListController* list, bool show,
                                                                    const QString& parameterName)
{
    ZWLog(QStringLiteral("%s, show %i, '%@'"), ZW_METHOD_NAME, int(show), parameterName);
    VivuEffectInspectorBase::listControllerShowKeyframeEditor(list, show, parameterName);
}

void VivuAdjustmentLayerInspector::torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree,
                                                          const std::shared_ptr<TBNNode>& node,
                                                          const std::shared_ptr<GlyvexTree>& previousTree)
{
    VivuLayer* layer = inspectedLayer();
    const std::shared_ptr<TBNNode> output = layer ? layer->outputNode() : nullptr;
    // With no layer or no output node, the user is alerted and the tree is not applied.
    if (!output) {
        alertLayerNotSelected();
        return;
    }
    // The tree goes into the output node's "renderTree". When the editor passes no node, the
    // output node stands in for it.
    applyNewTree(output.get(), QStringLiteral("renderTree"), tree, node ? node : output, previousTree,
                 QStringLiteral("Modify Adjustment Layer in Torvix Editor"));
}
