/*
 * Builds and drives the layer effect panel: blending mode and an optional effect filter.
 * updateDisplay reads the inspected layer and its parent chain from the delegate's patch, sets the
 * pop-up and info text, and shows a warning button when the filter or blending mode can't render
 * inside a canvas element. Blending choices and trees coming back from the editor are applied
 * through base-class methods given an undo action name; the warning buttons only explain the
 * problem in an alert. The not-selected alert count is one counter shared by every instance.
 */
#include "VivuLayerEffectInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuCanvasElement.h"
#include "VivuContentLayer.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuTorvixFilterNode.h"
#include "ZWPopUpButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Shared by all instances and reset only by resetNotSelectedAlertCount; notSelectedAlertCount
// hands out a reference to it.
int g_notSelectedAlerts = 0;

const QString kBlendModeKey = QStringLiteral("blendMode");

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 140));
    root->setObjectName(VivuLayerEffectInspector::kInterfaceFileName);
    label(root, QStringLiteral("Blending"), QRect(8, 9, 58, 17));
    auto* blending = make<ZWPopUpButton>(root, "_blendingPopUp", QRect(68, 6, 126, 22));
    // Item order follows the mode numbers: item i stands for mode i, and the last item, Custom
    // Blending, stands for the custom tree mode.
    ZWMenuModel modes;
    for (const char* title : {"Normal", "Multiply", "Lighten", "Custom Blending"})
        modes.addItem(QString::fromLatin1(title));
    blending->setMenuModel(modes);
    make<QPushButton>(root, "_editBlendButton", QRect(198, 6, 54, 22))->setText(QStringLiteral("Edit…"));
    make<QLabel>(root, "_blendingInfoField", QRect(8, 32, 218, 17));
    make<QPushButton>(root, "_blendingWarningButton", QRect(230, 30, 22, 20))->setText(QStringLiteral("!"));
    make<QCheckBox>(root, "_filterCheckBox", QRect(8, 58, 180, 18))->setText(QStringLiteral("Apply effect filter"));
    make<QPushButton>(root, "_editFilterButton", QRect(198, 56, 54, 22))->setText(QStringLiteral("Edit…"));
    make<QLabel>(root, "_filterInfoField", QRect(8, 82, 218, 17));
    make<QPushButton>(root, "_filterWarningButton", QRect(230, 80, 22, 20))->setText(QStringLiteral("!"));
    auto* box = make<QFrame>(root, "_parametersBox", QRect(4, 104, 252, 34));
    box->setFrameShape(QFrame::StyledPanel);
    return root;
}

QWidget* loadPanel()
{
    VivuLayerEffectInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuLayerEffectInspector::kInterfaceFileName);
}

} // namespace

const QString VivuLayerEffectInspector::kInterfaceFileName = QStringLiteral("LayerEffectProperties");

// call_once registers the panel only the first time, however many inspectors are built.
void VivuLayerEffectInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_blendingPopUp"), QStringLiteral("_editBlendButton"), QStringLiteral("_blendingInfoField"),
              QStringLiteral("_blendingWarningButton"), QStringLiteral("_filterCheckBox"),
              QStringLiteral("_editFilterButton"), QStringLiteral("_filterInfoField"),
              QStringLiteral("_filterWarningButton"), QStringLiteral("_parametersBox")},
             {}},
            buildPanel);
    });
}

void VivuLayerEffectInspector::resetNotSelectedAlertCount()
{
    g_notSelectedAlerts = 0;
}

int& VivuLayerEffectInspector::notSelectedAlertCount() const
{
    return g_notSelectedAlerts;
}

VivuLayerEffectInspector::VivuLayerEffectInspector(QObject* parent) : VivuEffectInspectorBase(loadPanel(), parent)
{
    QWidget* root = view();
    m_blendingPopUp = outlet<ZWPopUpButton>(root, "_blendingPopUp");
    m_editBlendButton = outlet<QAbstractButton>(root, "_editBlendButton");
    m_blendingInfo = outlet<QLabel>(root, "_blendingInfoField");
    m_blendingWarning = outlet<QAbstractButton>(root, "_blendingWarningButton");
    m_filterWarning = outlet<QAbstractButton>(root, "_filterWarningButton");
    if (m_blendingPopUp)
        connect(m_blendingPopUp, &ZWPopUpButton::action, this, [this] { selectBlendingModeAction(m_blendingPopUp); });
    if (m_editBlendButton)
        connect(m_editBlendButton, &QAbstractButton::clicked, this, [this] { showTorvixEditorAction(m_editBlendButton); });
    // Both warning buttons start hidden; updateDisplay shows them when needed.
    for (QAbstractButton* warning : {m_blendingWarning, m_filterWarning}) {
        if (warning) {
            warning->hide();
            connect(warning, &QAbstractButton::clicked, this, [this, warning] { warningInfoAction(warning); });
        }
    }
    // The check box comes from the base class and may be missing, so it is connected only when
    // found.
    if (QCheckBox* box = filterCheckBox())
        connect(box, &QAbstractButton::clicked, this, [this, box] { toggleTorvixFilterAction(box); });
    placeSlidersList(7, 12);
}

VivuLayerEffectInspector::~VivuLayerEffectInspector() = default;

QString VivuLayerEffectInspector::sliderActionName() const
{
    return QStringLiteral("Torvix Filter Slider Value Change");
}

std::shared_ptr<TBNNode> VivuLayerEffectInspector::observedNode() const
{
    return inspectedFilterNode();
}

// --- showing

void VivuLayerEffectInspector::updateDisplay()
{
    if (delegate() && delegate()->updatesAreDisabledForInspector(this))
        return;
    VivuLayer* layer = inspectedLayer();
    if (!layer)
        return;
    // The filter warning is hidden first so it stays hidden unless the check below shows it again.
    if (m_filterWarning)
        m_filterWarning->hide();
    VivuPatch* patch = delegate() ? delegate()->patchInEditingForInspector(this) : nullptr;
    // Without a delegate or patch, or with no chain for the layer, the chain is empty, and the
    // layer then counts as outside any canvas element below.
    const VivuParentChain chain = patch ? patch->parentsForLayer(layer).value_or(VivuParentChain()) : VivuParentChain();

    // Only a content layer can show the filter warning; any other layer keeps it hidden.
    if (showFilterControls() && layer->valueForKey(QStringLiteral("torvixFilterEnabled")).toBool()) {
        // A shape layer drawn straight into a canvas element cannot show a filter.
        auto* content = dynamic_cast<VivuContentLayer*>(layer);
        if (m_filterWarning)
            m_filterWarning->setVisible(content && !content->canRenderCorrectlyWithParents(chain));
    }

    if (!m_blendingPopUp)
        return;
    // The last pop-up item is Custom Blending; with the four items built in buildPanel its index
    // is 3.
    const int customItem = m_blendingPopUp->count() - 1;
    // Clipping layers get no blending: the pop-up shows its first item, disabled, and the method
    // returns before the mode is read.
    if (layer->isClipLayer()) {
        if (m_blendingInfo)
            m_blendingInfo->setText(QStringLiteral("Blending can't be applied to clipping layers."));
        m_blendingPopUp->setEnabled(false);
        if (m_editBlendButton)
            m_editBlendButton->setEnabled(false);
        if (m_blendingWarning)
            m_blendingWarning->hide();
        m_blendingPopUp->setCurrentIndex(0);
        return;
    }
    bool insideCanvas = false;
    // Walks the chain from its end toward its start and stops at the first canvas element, so any
    // canvas element anywhere in the chain sets insideCanvas.
    for (auto it = chain.crbegin(); it != chain.crend() && !insideCanvas; ++it)
        insideCanvas = dynamic_cast<VivuCanvasElement*>(*it) != nullptr;
    const quint64 mode = layer->blendMode();
    // Inside a canvas element only normal and screen show no warning; e.g. multiply, item 1 of the
    // pop-up, shows it there.
    if (m_blendingWarning)
        m_blendingWarning->setVisible(insideCanvas && mode != VivuLayer::BlendNormal && mode != VivuLayer::BlendScreen);
    if (mode == VivuLayer::BlendCustomTree) {
        m_blendingPopUp->setCurrentIndex(customItem);
        if (m_editBlendButton)
            m_editBlendButton->setEnabled(true);
        if (m_blendingInfo)
            m_blendingInfo->setText(QStringLiteral("Create fully custom layer blending with Torvix."));
    } else {
        // A mode the pop-up has no item for (it renders as normal) chooses none.
        m_blendingPopUp->setCurrentIndex(mode < quint64(customItem) ? int(mode) : -1);
        if (m_editBlendButton)
            m_editBlendButton->setEnabled(false);
        if (m_blendingInfo)
            m_blendingInfo->clear();
    }
    m_blendingPopUp->setEnabled(true);
}

void VivuLayerEffectInspector::updateKeyframeDisplayForCurrentTime()
{
    showSliderKeyframes();
}

// --- actions

void VivuLayerEffectInspector::selectBlendingModeAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    VivuLayer* layer = inspectedLayer();
    // A pop-up with nothing chosen changes nothing.
    if (!popUp || !layer || popUp->currentIndex() < 0)
        return;
    const int index = popUp->currentIndex();
    // The last item maps to the custom tree mode and any other index to the mode with that number,
    // e.g. index 1 to mode 1.
    const quint64 mode = index == popUp->count() - 1 ? quint64(VivuLayer::BlendCustomTree) : quint64(index);
    // Choosing the current mode records no undo step, but the display is refreshed either way.
    if (mode != layer->blendMode())
        setLayerProperty(layer, kBlendModeKey, mode, layer->outputNode(), QStringLiteral("Change Layer Blending Mode"));
    updateDisplay();
}

void VivuLayerEffectInspector::toggleTorvixFilterAction(QObject*)
{
    setFilterEnabledFromCheckBox();
}

void VivuLayerEffectInspector::showTorvixEditorAction(QObject* sender)
{
    VivuLayer* layer = inspectedLayer();
    if (!layer || !delegate())
        return;
    // The blending Edit button opens the editor on the layer's output node; any other sender opens
    // it on the filter node, and nothing opens if that node is null.
    const std::shared_ptr<TBNNode> node =
        sender && sender == m_editBlendButton ? std::shared_ptr<TBNNode>(layer->outputNode()) : inspectedFilterNode();
    if (node)
        delegate()->inspectorShowTorvixEditor(this, true, node);
}

void VivuLayerEffectInspector::torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree,
                                                      const std::shared_ptr<TBNNode>& node,
                                                      const std::shared_ptr<GlyvexTree>& previousTree)
{
    VivuLayer* layer = inspectedLayer();
    if (!layer) {
        // Without an inspected layer the tree is not applied and alertLayerNotSelected is called
        // instead.
        alertLayerNotSelected();
        return;
    }
    const std::shared_ptr<VivuTorvixFilterNode> filter = inspectedFilterNode();
    // A tree for the inspected filter node becomes its render tree; a tree for any other node,
    // including a null one, becomes the layer's custom blend tree.
    if (node && node == filter)
        applyNewTree(filter.get(), QStringLiteral("renderTree"), tree, node, previousTree,
                     QStringLiteral("Modify Filter in Torvix Editor"));
    else
        applyNewTree(layer, QStringLiteral("customBlendTorvix"), tree, node, previousTree,
                     QStringLiteral("Modify Filter in Torvix Editor"));
}

void VivuLayerEffectInspector::warningInfoAction(QObject* sender)
{
    QString message;
    QString informative;
    // The message depends on which warning was clicked; for the filter warning the word "Shape" is
    // added when the layer is a shape layer.
    if (sender && sender == m_filterWarning) {
        message = QStringLiteral("The filter that you have selected cannot be rendered for this type of layer.");
        informative =
            QStringLiteral("This filter has been applied to a %1layer that's contained in a Canvas element. \n"
                           "Because this kind of layer is rendered directly as vector graphics within the Canvas, "
                           "it's not possible to apply custom filters at this stage.\n\n"
                           "You should disable the filter for correct rendering. If you want to apply this filter, "
                           "you can move this layer into a Video element. Because the Video element is always "
                           "pre-rendered, the filter can be applied at that point.")
                .arg(dynamic_cast<VivuShapeLayer*>(inspectedLayer()) ? QStringLiteral("Shape ") : QString());
    } else if (sender && sender == m_blendingWarning) {
        message = QStringLiteral("The blending mode you have selected cannot be rendered inside this element.");
        informative = QStringLiteral("This layer is contained within a Canvas element. This type of element is rendered "
                                     "by the web browser directly, and it can't support this chosen blending mode.\n\n"
                                     "The only blending modes supported in Canvas are \"Normal\" and \"Lighten\".");
    }
    // Any other sender leaves both strings empty, and the alert is still shown.
    showInformationalAlert(message, informative);
}
