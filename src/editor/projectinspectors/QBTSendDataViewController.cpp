/*
 * Builds the "SendData" panel and keeps it in step with the owner's current send-data action.
 * loadView registers the interface file once and loads it, and the constructor picks up its
 * outlets by object name and groups the two radio buttons under ids 0 and 1. updateDisplay
 * rebuilds both pop-up menus from the owner's document and then sets checks and selections from
 * the action, with m_refreshing set so that handlers ignore its own changes. Each action handler
 * sends key/value pairs through edit to the owner, and the source handlers then re-read the action
 * with updateDisplay.
 */
#include "QBTSendDataViewController.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTSendDataEditorOwner.h"
#include "QBTSendDataReceiver.h"
#include "ZWPopUpButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <mutex>

namespace {

// Child widths are derived from this, e.g. the target pop-up spans 248 - 16 = 232 pixels.
constexpr int kViewWidth = 248;
constexpr int kViewHeight = 238;

// Whether the node is a data sheet whose run-time updates are on.
bool isRuntimeUpdating(const TBNNode* node)
{
    // Nodes that are not data sheets count as not updating, so targetsMenu lists them only under
    // the web-service filter.
    const auto* sheet = dynamic_cast<const QBTDataSheetNode*>(node);
    return sheet && sheet->runtimeUpdatesEnabled();
}

bool isHiddenFromUser(const TBNNode* node)
{
    // A node without the visibility interface counts as visible.
    const auto* visibility = dynamic_cast<const QBTProjectNodeVisibility*>(node);
    return visibility && visibility->hiddenFromUser();
}

// Whether the node takes data from `sender`, and why not.
bool canReceiveFrom(const TBNNode* node, const ZWObject* sender, QString* reason)
{
    // The sheet test runs first, so a node that is both a sheet and a receiver answers as a sheet.
    // The reason is filled in even when sending is allowed; callers use it only when it is not.
    if (const auto* sheet = dynamic_cast<const QBTDataSheetNode*>(node)) {
        *reason = sheet->reasonForInabilityToSendDataInActionFrom(sender);
        return sheet->canSendDataInActionFrom(sender);
    }
    if (const auto* receiver = dynamic_cast<const QBTSendDataReceiver*>(node)) {
        *reason = receiver->reasonForInabilityToSendDataInActionFrom(sender);
        return receiver->canSendDataInActionFrom(sender);
    }
    // Any other node refuses and leaves the reason untouched.
    return false;
}

// The "SendData" interface file: the target pop-up, the source matrix with its element pop-up, the
// clear box and the description line.
QWidget* buildView(QWidget* parent)
{
    using namespace QBTInterfaceFileBuilding;
    // Geometry is fixed: the radio rows sit at y 50 and 76, and the element pop-up lines up with
    // row 1 at x 128.
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("SendData"));
    root->resize(kViewWidth, kViewHeight);

    new QLabel(QStringLiteral("Target:"), root);
    make<ZWPopUpButton>(root, "targetSel", QRect(8, 18, kViewWidth - 16, 22));
    const char* rowTitles[] = {"All form elements", "Only from:"};
    for (int row = 0; row < 2; ++row) {
        auto* radio = new QRadioButton(QString::fromLatin1(rowTitles[row]), root);
        // These names must match the names registered in loadView and the outlets looked up in the
        // constructor.
        radio->setObjectName(QStringLiteral("sourceMatrixRow%1").arg(row));
        radio->setGeometry(8, 50 + row * 26, 120, 22);
    }
    make<ZWPopUpButton>(root, "sourceElementSel", QRect(128, 76, kViewWidth - 136, 22));
    make<QCheckBox>(root, "clearDynamicDataButton", QRect(8, 108, kViewWidth - 16, 22))
        ->setText(QStringLiteral("Clear form after sending"));
    auto* desc = make<QLabel>(root, "desc", QRect(8, 140, kViewWidth - 16, 48));
    desc->setWordWrap(true);
    desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return root;
}

QWidget* loadView()
{
    // Registration happens only on the first call; every later controller just loads the
    // registered file.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTSendDataViewController::kInterfaceFileName,
                                       {{QStringLiteral("targetSel"), QStringLiteral("sourceMatrixRow0"),
                                         QStringLiteral("sourceMatrixRow1"), QStringLiteral("sourceElementSel"),
                                         QStringLiteral("clearDynamicDataButton"), QStringLiteral("desc")},
                                        {}},
                                       buildView);
    });
    return QBTInterfaceFile::load(QBTSendDataViewController::kInterfaceFileName);
}

} // namespace

const QString QBTSendDataViewController::kInterfaceFileName = QStringLiteral("SendData");

QBTSendDataViewController::QBTSendDataViewController()
    : m_view(loadView())
{
    using QBTInterfaceFileBuilding::outlet;
    m_targetSel = outlet<ZWPopUpButton>(m_view, "targetSel");
    // The ids 0 and 1 match the row numbers that selectDataCollectionSourceAction and
    // updateDisplay use.
    m_sourceMatrix = new QButtonGroup(this);
    m_sourceMatrix->setExclusive(true);
    m_sourceMatrix->addButton(outlet<QRadioButton>(m_view, "sourceMatrixRow0"), 0);
    m_sourceMatrix->addButton(outlet<QRadioButton>(m_view, "sourceMatrixRow1"), 1);
    // idClicked follows user clicks, not setChecked, so the refresh in updateDisplay does not
    // re-enter this handler.
    connect(m_sourceMatrix, &QButtonGroup::idClicked, this, [this](int row) { selectDataCollectionSourceAction(row); });
    m_sourceElementSel = outlet<ZWPopUpButton>(m_view, "sourceElementSel");
    m_clearDynamicDataButton = outlet<QCheckBox>(m_view, "clearDynamicDataButton");
    connect(m_clearDynamicDataButton, &QCheckBox::clicked, this, [this](bool on) { setSendDataClearDynamicDataAction(on); });
    m_desc = outlet<QLabel>(m_view, "desc");
}

// m_view is a QPointer, so if the owner's view already freed it, data() is null and the delete
// does nothing.
QBTSendDataViewController::~QBTSendDataViewController()
{
    // The view may sit in the owner's view, which then frees it first.
    delete m_view.data();
}

QAbstractButton* QBTSendDataViewController::sourceMatrixRow(int row) const
{
    // Null for any id other than 0 or 1.
    return m_sourceMatrix->button(row);
}

int QBTSendDataViewController::selectedSourceRow() const
{
    // -1 while no row is checked.
    return m_sourceMatrix->checkedId();
}

QString QBTSendDataViewController::descriptionForKind(quint64 kind)
{
    if (kind == QBTSendDataTargetWebService)
        return QStringLiteral("Collects form data entered by the user and sends to a web service plugin.");
    if (kind == QBTSendDataTargetDataSheet)
        return QStringLiteral("Collects form data entered by the user and stores to a data sheet.");
    // An empty string clears the description label.
    return QString();
}

bool QBTSendDataViewController::isDataReceiver(const TBNNode* node)
{
    return dynamic_cast<const QBTDataSheetNode*>(node) || dynamic_cast<const QBTSendDataReceiver*>(node);
}

// Lists visible receivers that pass the kind filter. With webServices, only nodes without run-time
// updates qualify; with sheets, only updating sheets qualify. With neither flag set, nothing
// passes and only the placeholder appears.
ZWMenuModel QBTSendDataViewController::targetsMenu(bool webServices, bool sheets) const
{
    ZWMenuModel menu;
    QBTDocument* doc = m_owner ? m_owner->document() : nullptr;
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    const ZWObject* sender = m_owner ? m_owner->actionSource() : nullptr;
    int listed = 0;
    if (graph) {
        for (const TBNNodePtr& node : graph->allNodes()) {
            if (!node || !isDataReceiver(node.get()) || isHiddenFromUser(node.get()))
                continue;
            const bool updating = isRuntimeUpdating(node.get());
            // For example, an updating sheet under a web-service action fails both terms and is
            // skipped.
            if (!((webServices && !updating) || (sheets && updating)))
                continue;
            QString title = node->name().isEmpty() ? QStringLiteral("(untitled)") : node->name();
            QString reason;
            const bool enabled = canReceiveFrom(node.get(), sender, &reason);
            // A node that refuses this sender stays listed, but disabled, titled "name: reason".
            if (!enabled)
                title = QStringLiteral("%1: %2").arg(title, reason);
            // Tags count only the listed items, so the third listed target gets 6502.
            ZWMenuItem& item = menu.addItem(title, kTargetItemBaseTag + listed++);
            item.setRepresentedObject(ZWVariant(node));
            item.setEnabled(enabled);
            item.setAction([this](const ZWMenuItem& chosen) {
                // The menu is built in a const method but the chosen item must edit the action.
                // The lambda captures this, so the menu must not outlive the controller.
                const_cast<QBTSendDataViewController*>(this)->selectSendDataTargetAction(chosen);
            });
        }
    }
    if (listed == 0)
        menu.addItem(QStringLiteral("(No targets in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel QBTSendDataViewController::sourceElementsMenu() const
{
    ZWMenuModel menu;
    QBTDocument* doc = m_owner ? m_owner->document() : nullptr;
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    int added = 0;
    if (screen) {
        for (const QBTClipBaseElementPtr& element : screen->allDataSourceClips()) {
            // Unnamed elements are left out, and tags count only the listed ones starting at 7500.
            if (!element || element->name().isEmpty())
                continue;
            ZWMenuItem& item = menu.addItem(element->name(), kSourceItemBaseTag + added++);
            item.setRepresentedObject(ZWVariant(element));
            item.setAction([this](const ZWMenuItem& chosen) {
                const_cast<QBTSendDataViewController*>(this)->selectDataCollectionSourceElementAction(chosen);
            });
        }
    }
    if (added == 0)
        menu.addItem(QStringLiteral("(No targets in this block)")).setEnabled(false);
    return menu;
}

void QBTSendDataViewController::updateDisplay()
{
    // With no owner or no action, the widgets keep whatever they last showed.
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    if (!action)
        return;
    // Both menus are rebuilt on every refresh, so they follow renamed or removed nodes and
    // elements.
    m_refreshing = true;
    const quint64 kind = action->sendDataTarget();
    m_targetSel->setMenuModel(targetsMenu(kind == QBTSendDataTargetWebService, kind == QBTSendDataTargetDataSheet));
    m_targetSel->setEnabled(true);
    m_sourceElementSel->setMenuModel(sourceElementsMenu());
    m_desc->setText(descriptionForKind(kind));
    m_clearDynamicDataButton->setChecked(action->clearDynamicDataOnCollection());
    // Cleared first, so a stored element that is no longer listed leaves nothing selected.
    m_sourceElementSel->setCurrentIndex(-1);
    if (action->hasDataCollectionSources()) {
        m_sourceMatrix->button(1)->setChecked(true);
        m_sourceElementSel->setEnabled(true);
        const QList<ZWObjectPtr> sources = action->dataCollectionSources();
        if (!sources.isEmpty())
            m_sourceElementSel->selectItemWithRepresentedObject(ZWVariant(sources.last()));
    } else {
        m_sourceMatrix->button(0)->setChecked(true);
        m_sourceElementSel->setEnabled(false);
    }
    // Cleared first for the same reason: a target that has left the menu shows no selection.
    m_targetSel->setCurrentIndex(-1);
    if (const ZWObjectPtr target = action->targetInProject())
        m_targetSel->selectItemWithRepresentedObject(ZWVariant(target));
    m_refreshing = false;
}

void QBTSendDataViewController::edit(const QList<std::pair<QString, QVariant>>& values, const QString& actionName)
{
    // Without an owner or an action the change is dropped silently.
    if (m_owner && m_owner->interactEvent())
        m_owner->editInteractEvent(values, actionName);
}

void QBTSendDataViewController::selectSendDataTargetAction(const ZWMenuItem& item)
{
    if (m_refreshing)
        return;
    // The edit path rebuilds the map's connections and posts the graph's change once.
    edit({{QStringLiteral("targetInProject"), ZWVariant(ZWObjectFromVariant(item.representedObject()))}},
         QStringLiteral("Set Data Target"));
}

void QBTSendDataViewController::selectDataCollectionSourceAction(int row)
{
    // A row of -1, meaning no button, is ignored.
    if (m_refreshing || row < 0)
        return;
    if (row == 0) {
        // An empty list stands for collecting every form element.
        edit({{QStringLiteral("dataCollectionSources"), QVariantList()}}, QStringLiteral("Set Data Source"));
    } else {
        // The chosen element, else the first listed one; with none listed every element stays collected.
        const ZWMenuItem* selected = m_sourceElementSel->selectedItem();
        ZWObjectPtr element = selected ? ZWObjectFromVariant(selected->representedObject()) : nullptr;
        if (!element) {
            const ZWMenuModel& menu = m_sourceElementSel->menuModel();
            for (const ZWMenuItem& item : menu.items())
                if ((element = ZWObjectFromVariant(item.representedObject())))
                    break;
        }
        if (element)
            edit({{QStringLiteral("dataCollectionSources"), QVariantList{ZWVariant(element)}}},
                 QStringLiteral("Set Data Source"));
    }
    // The refresh re-reads the action. If row 1 found no element to store, the check moves back to
    // row 0.
    updateDisplay();
}

void QBTSendDataViewController::selectDataCollectionSourceElementAction(const ZWMenuItem& item)
{
    if (m_refreshing)
        return;
    const ZWObjectPtr element = ZWObjectFromVariant(item.representedObject());
    // An item with no element stores an empty list, which updateDisplay then shows as row 0.
    edit({{QStringLiteral("dataCollectionSources"), element ? QVariantList{ZWVariant(element)} : QVariantList()}},
         QStringLiteral("Set Data Source"));
    updateDisplay();
}

void QBTSendDataViewController::setSendDataClearDynamicDataAction(bool on)
{
    if (!m_refreshing)
        edit({{QStringLiteral("clearDynamicDataOnCollection"), on}}, QStringLiteral("Set Clear After Sending"));
}
