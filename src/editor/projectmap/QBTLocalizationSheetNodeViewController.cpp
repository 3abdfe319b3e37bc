/*
 * Drives a localization sheet block's embedded panel: a row-count label and two pop-up menus, one
 * for the language being edited and one for the data slot that picks the language at run time.
 * setNode fills the label once, and updateDisplay rebuilds both menus from the sheet and its graph
 * with their signals blocked. Menu choices go through setNodeValueWithUndo with a callback that
 * refreshes the block showing the changed node. The block also observes every graph-modified
 * notification and redraws when the modified node is its own, so changes made elsewhere, including
 * its own posts, reach it.
 */
#include "QBTLocalizationSheetNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNodeViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"

#include <QLabel>

const QString QBTLocalizationSheetNodeViewController::kInterfaceFileName = QStringLiteral("LocalizationSheetNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

// Width of the panel; each pop-up starts at x 52 and is 150 - 52 = 98 wide.
constexpr int kWidth = 150;
const QString kModifiedNodeKey = QStringLiteral("modifiedNode");

QWidget* buildLocalizationEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kWidth, 76);
    QLabel* info = label(root, QString(), QRect(0, 0, kWidth, 16), "info");
    QFont font = info->font();
    font.setPixelSize(10);
    info->setFont(font);
    label(root, QStringLiteral("Editing:"), QRect(0, 22, 50, 20))->setFont(font);
    make<ZWPopUpButton>(root, "languageSel", QRect(52, 22, kWidth - 52, 22))->setFont(font);
    label(root, QStringLiteral("Run time:"), QRect(0, 50, 50, 20))->setFont(font);
    make<ZWPopUpButton>(root, "runtimeLanguageSel", QRect(52, 50, kWidth - 52, 22))->setFont(font);
    return root;
}

// Used as the undo and redo callback: it refreshes only a localization controller that still shows
// the changed sheet, and ignores any other controller.
void refreshLocalizationBlock(const TBNNodePtr& sheet, QBTProjectNodeViewController* controller)
{
    if (auto* shown = dynamic_cast<QBTLocalizationSheetNodeViewController*>(controller); shown && shown->node() == sheet)
        shown->updateDisplay();
}

} // namespace

void QBTLocalizationSheetNodeViewController::registerInterfaceFile()
{
    // Registration happens once; the three names are the outlets the constructor looks up.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("info"), QStringLiteral("languageSel"), QStringLiteral("runtimeLanguageSel")}, {}},
            buildLocalizationEmbedded);
}

QBTLocalizationSheetNodeViewController::QBTLocalizationSheetNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    m_info = outlet<QLabel>(view(), "info");
    m_languageSel = outlet<ZWPopUpButton>(view(), "languageSel");
    m_runtimeLanguageSel = outlet<ZWPopUpButton>(view(), "runtimeLanguageSel");
    if (m_languageSel)
        connect(m_languageSel, &ZWPopUpButton::action, this, [this] { selectLanguageAction(); });
    if (m_runtimeLanguageSel)
        connect(m_runtimeLanguageSel, &ZWPopUpButton::action, this, [this] { selectRuntimeLanguageAction(); });
    // Changes of the sheet made anywhere refill the block, from the start.
    m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { appPatchWasModified(notification.userInfo()); });
}

void QBTLocalizationSheetNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    const auto sheet = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(node);
    if (!sheet)
        return;
    if (m_info)
        m_info->setText(QBTDataSheetNodeViewController::rowCountText(sheet->numberOfRows()));
    updateDisplay();
}

ZWMenuModel QBTLocalizationSheetNodeViewController::languageMenu(const QBTLocalizationSheetNode& sheet)
{
    ZWMenuModel menu;
    // Every user-ordered column except the key column is a language.
    for (const QString& name : sheet.userOrderedColumnNames()) {
        if (name != sheet.keyColumnName())
            menu.addItem(name);
    }
    // A sheet with no language column, for example only its key column, still offers "en" so the
    // menu is never empty.
    if (menu.count() == 0)
        menu.addItem(QStringLiteral("en"));
    return menu;
}

ZWMenuModel QBTLocalizationSheetNodeViewController::runtimeLanguageMenu(const QList<TBNNodePtr>& graphNodes)
{
    ZWMenuModel slotItems;
    int index = 0;
    for (const TBNNodePtr& node : graphNodes) {
        const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node);
        if (!slot)
            continue;
        const QString name = slot->name().isEmpty() ? QStringLiteral("(untitled)") : slot->name();
        // Slots get consecutive tags from kFirstSlotTag in graph order, and each item carries its
        // slot as its represented object so a choice maps back to the node.
        ZWMenuItem item(name, kFirstSlotTag + index++);
        item.setRuns({ZWMenuItemRun{name, 9, false, QColor(Qt::black)},
                      ZWMenuItemRun{QStringLiteral("  Data slot"), 9, true, QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)}});
        item.setRepresentedObject(ZWVariant(std::static_pointer_cast<ZWObject>(slot)));
        slotItems.addItem(item);
    }
    ZWMenuModel menu;
    // "Automatic" always comes first with kAutomaticTag and no represented object; the separator
    // appears only when at least one slot exists.
    menu.addItem(QStringLiteral("Automatic"), kAutomaticTag);
    if (slotItems.count() > 0) {
        menu.addSeparator();
        for (const ZWMenuItem& item : slotItems.items())
            menu.addItem(item);
    }
    return menu;
}

void QBTLocalizationSheetNodeViewController::updateDisplay()
{
    const auto sheet = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(node());
    if (!sheet)
        return;
    if (m_languageSel) {
        // Signals are blocked while the menu is rebuilt and selected, so refilling it does not
        // fire selectLanguageAction and record an undo step.
        const QSignalBlocker blocker(m_languageSel);
        m_languageSel->setMenuModel(languageMenu(*sheet));
        m_languageSel->selectItemWithTitle(sheet->editableLanguage());
    }
    if (m_runtimeLanguageSel) {
        const QSignalBlocker blocker(m_runtimeLanguageSel);
        auto* graph = dynamic_cast<QBTAppPatch*>(sheet->owner());
        const ZWMenuModel menu = runtimeLanguageMenu(graph ? graph->allNodes() : QList<TBNNodePtr>());
        m_runtimeLanguageSel->setMenuModel(menu);
        const QBTDataSlotNodePtr chosen = sheet->runtimeLanguageDataSlot();
        // No slot is "Automatic", the item that stands for none.
        if (!chosen)
            m_runtimeLanguageSel->selectItemWithTag(kAutomaticTag);
        // Matched by object identity; a chosen slot that is no longer in the graph matches no
        // item.
        for (const ZWMenuItem& item : menu.items()) {
            const auto object = ZWObjectFromVariant<ZWObject>(item.representedObject());
            if (chosen && object && object.get() == chosen.get()) {
                m_runtimeLanguageSel->selectItemWithTag(item.tag());
                break;
            }
        }
    }
}

void QBTLocalizationSheetNodeViewController::postLocalizationNotification(const TBNNodePtr& sheet)
{
    auto* graph = dynamic_cast<QBTAppPatch*>(sheet->owner());
    if (!graph)
        return;
    // The sheet is sent as modifiedNode, so every block showing it, this one included through
    // appPatchWasModified, redraws.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                               {{kModifiedNodeKey, ZWVariant(std::static_pointer_cast<ZWObject>(sheet))},
                                                {QStringLiteral("modifiedOutsideEditor"), true}});
}

void QBTLocalizationSheetNodeViewController::openSheetEditorAction()
{
    QBTDataSheetNodeViewController::openSheetEditorForNode(node());
}

void QBTLocalizationSheetNodeViewController::selectLanguageAction()
{
    const auto sheet = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(node());
    const ZWMenuItem* item = m_languageSel ? m_languageSel->selectedItem() : nullptr;
    // Choosing the language already being edited records nothing.
    if (!sheet || !item || item->title() == sheet->editableLanguage())
        return;
    // The callback refreshes the block and then notifies the rest of the editor on the first
    // change, on undo and on redo alike.
    setNodeValueWithUndo(QStringLiteral("editableLanguage"), item->title(), QStringLiteral("Set Language"),
                         [](const TBNNodePtr& changed, QBTProjectNodeViewController* controller) {
                             refreshLocalizationBlock(changed, controller);
                             postLocalizationNotification(changed);
                         });
}

void QBTLocalizationSheetNodeViewController::selectRuntimeLanguageAction()
{
    const auto sheet = std::dynamic_pointer_cast<QBTLocalizationSheetNode>(node());
    const ZWMenuItem* item = m_runtimeLanguageSel ? m_runtimeLanguageSel->selectedItem() : nullptr;
    if (!sheet || !item)
        return;
    // "Automatic" has no represented object, so it yields a null slot here.
    const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(ZWObjectFromVariant<ZWObject>(item->representedObject()));
    // Re-choosing the current slot, or "Automatic" when none is set, records nothing.
    if (slot == sheet->runtimeLanguageDataSlot())
        return;
    // A null QVariant clears the sheet's runtime language slot.
    setNodeValueWithUndo(QStringLiteral("runtimeLanguageDataSlot"),
                         slot ? ZWVariant(std::static_pointer_cast<ZWObject>(slot)) : QVariant(),
                         QStringLiteral("Set Runtime Language"), refreshLocalizationBlock);
}

void QBTLocalizationSheetNodeViewController::appPatchWasModified(const QVariantMap& userInfo)
{
    const TBNNodePtr sheet = node();
    // Compares the notification's modified node with the shown node; notifications about other
    // nodes or other graphs are ignored.
    if (sheet && ZWObjectFromVariant<TBNNode>(userInfo.value(kModifiedNodeKey)) == sheet)
        updateDisplay();
}
