/*
 * Builds a vertical form of pop-ups, fields, a button and a check box, and keeps it in step with
 * the controller's current sheet. refresh rebuilds every pop-up from the sheet and the project
 * under signal blockers and the m_refreshing flag, so that rebuilding is not taken for a user
 * choice. Each user action calls the controller and then refreshes again. Block and slot items
 * carry a tag, a base plus an index into a weak-pointer list, and the handlers turn that tag back
 * into the node, ignoring items whose node no longer exists.
 */
#include "QBTSheetEditorSettingsPanel.h"

#include "QBTScriptedWebServiceNode.h"
#include "QBTSheetEditorController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace sheeteditorsettings {
QString titleOfNode(const QBTProjectNodePtr& node)
{
    // A nameless node still gets a visible title in the pop-ups.
    return node->name().isEmpty() ? QStringLiteral("(untitled)") : node->name();
}

// A disabled item standing in for an empty list.
void addPlaceholder(QComboBox* popup, const QString& title)
{
    popup->addItem(title);
    // Disabling needs a QStandardItemModel, the combo box's default model. The placeholder carries
    // no tag either way, so choosing it does nothing.
    if (auto* model = qobject_cast<QStandardItemModel*>(popup->model()))
        model->item(popup->count() - 1)->setEnabled(false);
}

int indexOfTag(const QComboBox* popup, int tag)
{
    // Returns -1 when no item carries the tag.
    return popup->findData(tag, QBTSheetEditorSettingsPanel::kTagRole);
}
} // namespace sheeteditorsettings

QBTSheetEditorSettingsPanel::QBTSheetEditorSettingsPanel(QBTSheetEditorController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Web service:"), this));
    m_webServicePopup = new QComboBox(this);
    layout->addWidget(m_webServicePopup);
    m_pathHeader = new QLabel(this);
    layout->addWidget(m_pathHeader);
    m_webServicePath = new QLineEdit(this);
    layout->addWidget(m_webServicePath);
    m_webServicePathPopup = new QComboBox(this);
    layout->addWidget(m_webServicePathPopup);
    m_pathInfo = new QLabel(this);
    m_pathInfo->setWordWrap(true);
    layout->addWidget(m_pathInfo);
    layout->addWidget(new QLabel(QStringLiteral("Query:"), this));
    m_webServiceQuery = new QLineEdit(this);
    layout->addWidget(m_webServiceQuery);
    m_reloadButton = new QPushButton(QStringLiteral("Reload"), this);
    layout->addWidget(m_reloadButton);
    m_slotEnabled = new QCheckBox(QStringLiteral("Update content from data slot"), this);
    layout->addWidget(m_slotEnabled);
    m_slotPopup = new QComboBox(this);
    layout->addWidget(m_slotPopup);
    layout->addStretch(1);

    // activated fires only for user choices, never for refresh's setCurrentIndex calls.
    connect(m_webServicePopup, &QComboBox::activated, this, &QBTSheetEditorSettingsPanel::webServiceChosen);
    connect(m_webServicePathPopup, &QComboBox::activated, this, &QBTSheetEditorSettingsPanel::pathChosen);
    connect(m_slotPopup, &QComboBox::activated, this, &QBTSheetEditorSettingsPanel::dataSlotChosen);
    // Path and query are sent only when the user changed the text. The modified flag is cleared
    // first, so a second editingFinished (after Return, then on losing focus) sends nothing more.
    connect(m_webServicePath, &QLineEdit::editingFinished, this, [this] {
        if (!m_refreshing && m_webServicePath->isModified()) {
            m_webServicePath->setModified(false);
            m_controller.setWebServicePath(m_webServicePath->text());
        }
    });
    connect(m_webServiceQuery, &QLineEdit::editingFinished, this, [this] {
        if (!m_refreshing && m_webServiceQuery->isModified()) {
            m_webServiceQuery->setModified(false);
            m_controller.setWebServiceQuery(m_webServiceQuery->text());
        }
    });
    connect(m_reloadButton, &QPushButton::clicked, this, [this] {
        // Taking focus ends an edit in progress, so a changed path or query is sent before the
        // reload.
        setFocus();
        m_controller.reloadFromWebService();
    });
    // clicked comes only from the user, so refresh's setChecked does not call back into the
    // controller.
    connect(m_slotEnabled, &QCheckBox::clicked, this,
            [this](bool checked) { m_controller.setUpdatesContentFromDataSlot(checked); });
    // Fills the form with the current sheet's settings at once.
    refresh();
}

void QBTSheetEditorSettingsPanel::populateWebServicePopup()
{
    m_webServicePopup->clear();
    m_webServiceItems.clear();
    // "None" is index 0 and the separator index 1, so the first block, or the placeholder, sits at
    // index 2.
    m_webServicePopup->addItem(QStringLiteral("None"));
    m_webServicePopup->insertSeparator(1);
    const QBTDataSheetNodePtr sheet = m_controller.dataSheet();
    const QList<QBTProjectNodePtr> blocks = sheet ? QBTSheetEditorController::eligibleWebServices(*sheet)
                                                  : QList<QBTProjectNodePtr>();
    if (blocks.isEmpty())
        sheeteditorsettings::addPlaceholder(m_webServicePopup, QStringLiteral("(No web service blocks in project)"));
    for (const QBTProjectNodePtr& block : blocks) {
        m_webServicePopup->addItem(sheeteditorsettings::titleOfNode(block));
        // The tag is the base plus the block's position in m_webServiceItems: the third block gets
        // 25002.
        m_webServicePopup->setItemData(m_webServicePopup->count() - 1, kWebServiceTag + int(m_webServiceItems.size()),
                                       kTagRole);
        // Held weakly: if a block is later removed from the project, choosing its item does
        // nothing.
        m_webServiceItems.append(block);
    }
}

void QBTSheetEditorSettingsPanel::populateSourceDataSlotPopup()
{
    m_slotPopup->clear();
    // The pop-up and the list are cleared together, so tags and list positions stay in step.
    m_slotItems.clear();
    const QBTDataSheetNodePtr sheet = m_controller.dataSheet();
    const QList<QBTDataSlotNodePtr> dataSlots = sheet ? QBTSheetEditorController::dataSlotsOf(*sheet)
                                                  : QList<QBTDataSlotNodePtr>();
    if (dataSlots.isEmpty())
        sheeteditorsettings::addPlaceholder(m_slotPopup, QStringLiteral("(No data slots in this project)"));
    for (const QBTDataSlotNodePtr& slot : dataSlots) {
        m_slotPopup->addItem(sheeteditorsettings::titleOfNode(slot));
        m_slotPopup->setItemData(m_slotPopup->count() - 1, kDataSlotTag + int(m_slotItems.size()), kTagRole);
        m_slotItems.append(slot);
    }
}

void QBTSheetEditorSettingsPanel::refresh()
{
    // Tells the field handlers to ignore editingFinished caused by the setText calls below.
    m_refreshing = true;
    const QSignalBlocker blockServices(m_webServicePopup);
    const QSignalBlocker blockPaths(m_webServicePathPopup);
    const QSignalBlocker blockSlots(m_slotPopup);
    const QBTDataSheetNodePtr sheet = m_controller.dataSheet();
    // Without a sheet the whole panel is disabled, showing "None" and empty fields.
    setEnabled(bool(sheet));

    populateWebServicePopup();
    const QBTProjectNodePtr block = sheet ? sheet->storedWebServiceNode() : nullptr;
    // Stays on "None" when there is no stored block or it is not among the listed ones.
    int selected = 0;
    for (int i = 0; block && i < m_webServiceItems.size(); ++i) {
        if (m_webServiceItems.at(i).lock() == block)
            selected = sheeteditorsettings::indexOfTag(m_webServicePopup, kWebServiceTag + i);
    }
    m_webServicePopup->setCurrentIndex(selected);

    QString header = QStringLiteral("Service path:");
    QString info = QStringLiteral("This depends on the web service.\nTypically a URL path, e.g. \"/api/feeds\"");
    // A scripted service block may replace the header and info with its own texts; a missing key
    // keeps the default.
    if (auto service = std::dynamic_pointer_cast<QBTScriptedServiceBaseNode>(block)) {
        const QVariantMap texts = service->localizedUITexts();
        const QVariant customHeader = texts.value(QStringLiteral("label:sheetEditor:servicePathHeader"));
        const QVariant customInfo = texts.value(QStringLiteral("label:sheetEditor:servicePathInfo"));
        if (customHeader.isValid())
            header = customHeader.toString();
        if (customInfo.isValid())
            info = customInfo.toString();
    }
    m_pathHeader->setText(header);
    m_pathInfo->setText(info);

    const QStringList pathValues = QBTSheetEditorController::servicePathValues(block);
    const QString path = sheet ? sheet->webServicePath() : QString();
    // Only one of the two is shown: the pop-up when the block offers path values, otherwise the
    // free text field.
    m_webServicePath->setHidden(!pathValues.isEmpty());
    m_webServicePathPopup->setHidden(pathValues.isEmpty());
    m_webServicePathPopup->clear();
    for (int i = 0; i < pathValues.size(); ++i) {
        m_webServicePathPopup->addItem(pathValues.at(i));
        m_webServicePathPopup->setItemData(i, kServicePathTag + i, kTagRole);
    }
    // A stored path that is not among the values gives index -1, which leaves nothing selected.
    m_webServicePathPopup->setCurrentIndex(int(pathValues.indexOf(path)));
    // A focused field holding unsent typing keeps it; otherwise the field shows the sheet's stored
    // value.
    if (!m_webServicePath->hasFocus() || !m_webServicePath->isModified())
        m_webServicePath->setText(path);
    if (!m_webServiceQuery->hasFocus() || !m_webServiceQuery->isModified())
        m_webServiceQuery->setText(sheet ? sheet->webServiceQuery() : QString());

    const bool updates = sheet && sheet->updatesContentFromDataSlot();
    m_slotEnabled->setChecked(updates);
    m_slotPopup->setEnabled(updates);
    // The slot pop-up is filled only while updating from a slot is on; otherwise it is emptied and
    // disabled.
    if (updates) {
        populateSourceDataSlotPopup();
        // Stays at -1, no selection, when the stored slot is missing from the list.
        int slotIndex = -1;
        const QBTDataSlotNodePtr slot = sheet->contentUpdateSourceDataSlot();
        for (int i = 0; slot && i < m_slotItems.size(); ++i) {
            if (m_slotItems.at(i).lock() == slot)
                slotIndex = sheeteditorsettings::indexOfTag(m_slotPopup, kDataSlotTag + i);
        }
        m_slotPopup->setCurrentIndex(slotIndex);
    } else {
        m_slotPopup->clear();
        m_slotItems.clear();
    }
    m_refreshing = false;
}

void QBTSheetEditorSettingsPanel::webServiceChosen(int index)
{
    // "None" has no tag and is index 0, so it selects a null block. Other untagged items
    // (separator, placeholder) and tags whose block is gone change nothing.
    const QVariant tag = m_webServicePopup->itemData(index, kTagRole);
    QBTProjectNodePtr block;
    if (tag.isValid()) {
        const int item = tag.toInt() - kWebServiceTag;
        if (item < 0 || item >= m_webServiceItems.size() || !(block = m_webServiceItems.at(item).lock()))
            return;
    } else if (index != 0) {
        return;
    }
    setFocus();
    m_controller.selectWebService(block);
    // Refreshes after the controller has changed, so the path field, labels and pop-ups match the
    // new block.
    refresh();
}

void QBTSheetEditorSettingsPanel::pathChosen(int index)
{
    // Index -1 comes from an emptied pop-up and is ignored.
    if (index < 0)
        return;
    setFocus();
    m_controller.setWebServicePath(m_webServicePathPopup->itemText(index));
    refresh();
}

void QBTSheetEditorSettingsPanel::dataSlotChosen(int index)
{
    // The placeholder has no tag, so choosing it does nothing.
    const QVariant tag = m_slotPopup->itemData(index, kTagRole);
    if (!tag.isValid())
        return;
    const int item = tag.toInt() - kDataSlotTag;
    if (item < 0 || item >= m_slotItems.size())
        return;
    // If the slot is gone, the controller is not called, but the panel still refreshes.
    if (const QBTDataSlotNodePtr slot = m_slotItems.at(item).lock())
        m_controller.setContentUpdateSourceDataSlot(slot);
    refresh();
}
