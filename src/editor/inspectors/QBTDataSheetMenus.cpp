/*
 * Builds standalone menu models of the project's data sheets, of one sheet's columns and of the
 * project's data slots. Each builder takes a source that may be null, plus the action its live
 * items run. When there is nothing to list, it falls back to a disabled placeholder item.
 */
#include "QBTDataSheetMenus.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotDescriptor.h"
#include "TBNNode.h"

namespace QBTDataSheetMenus {

namespace {

// Empty names become "(untitled)", so no listed sheet or slot owner has a blank title.
QString titleOrUntitled(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(untitled)") : name;
}

} // namespace

ZWMenuModel sheets(const QBTAppPatch* graph, const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<sources>"));
    const QList<QBTDataSheetNodePtr> found = graph ? graph->dataSheets() : QList<QBTDataSheetNodePtr>();
    for (int i = 0; i < found.size(); ++i) {
        // The item carries the sheet itself as its represented object so the action can tell which
        // sheet was picked; for example, the third sheet is tagged 14502.
        ZWMenuItem& item = menu.addItem(titleOrUntitled(found[i]->name()), kFirstSheetTag + i);
        item.setRepresentedObject(ZWVariant(found[i]));
        item.setAction(action);
    }
    if (found.isEmpty())
        menu.addItem(QStringLiteral("(No data sheets in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel columns(const QBTDataSheetNode* sheet, const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<columns>"));
    const QStringList names = sheet ? sheet->userOrderedColumnNames() : QStringList();
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(names[i], kFirstColumnTag + i).setAction(action);
    if (names.isEmpty())
        menu.addItem(QString()).setEnabled(false);
    return menu;
}

ZWMenuModel dataSlots(const QBTAppPatch* graph, const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<sources>"));
    const QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors =
        graph ? graph->dataSlotDescriptors() : QList<std::shared_ptr<QBTDataSlotDescriptor>>();
    if (descriptors.isEmpty()) {
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
        return menu;
    }
    // This item has no represented object and is added only when at least one slot exists.
    menu.addItem(QString(), kNoDataSlotTag).setAction(action);
    for (int i = 0; i < descriptors.size(); ++i) {
        const ZWObjectPtr owner = descriptors[i]->owner();
        // An owner that is not a TBNNode gives an empty owner name, so an unnamed slot is titled
        // "(untitled)" and a named one ":slot". Example: owner Weather with slot temp gives
        // "Weather:temp".
        const auto* node = dynamic_cast<const TBNNode*>(owner.get());
        const QString ownerName = node ? node->name() : QString();
        const QString title = descriptors[i]->name().isEmpty()
                                  ? titleOrUntitled(ownerName)
                                  : QStringLiteral("%1:%2").arg(ownerName, descriptors[i]->name());
        ZWMenuItem& item = menu.addItem(title, kFirstDataSlotTag + i);
        item.setRepresentedObject(ZWVariant(owner));
        item.setAction(action);
    }
    return menu;
}

} // namespace QBTDataSheetMenus
