#pragma once

#include "ZWMenuModel.h"

class QBTAppPatch;
class QBTDataSheetNode;

// The menus of data sheets, their columns and the project's data slots that the data panes offer. Each
// item with an action runs `action`; every menu stands alone, so what it offers is tested without widgets.
namespace QBTDataSheetMenus {

inline constexpr int kFirstSheetTag = 14500;
inline constexpr int kFirstColumnTag = 15500;
inline constexpr int kNoDataSlotTag = 8499;
inline constexpr int kFirstDataSlotTag = 8500;

// "<sources>": one item per data sheet of the project graph, in the graph's order, titled with its name or
// "(untitled)", tagged 14500 + its position, standing for the sheet; a project without sheets (or no graph)
// gets the one disabled item "(No data sheets in this project)".
ZWMenuModel sheets(const QBTAppPatch* graph, const ZWMenuItem::Action& action);

// "<columns>": one item per user-ordered column name of `sheet`, tagged 15500 + its position; no sheet, or
// a sheet without columns, gives one disabled item with an empty title.
ZWMenuModel columns(const QBTDataSheetNode* sheet, const ZWMenuItem::Action& action);

// "<sources>": an untitled first item (tag 8499, standing for nothing), then one item per data slot the
// project's nodes offer (the graph's slot descriptors, in order), tagged 8500 + its position and standing
// for the offering node: titled "owner:slot" for a named slot, else the owner's name or "(untitled)". A
// project without slots gets the one disabled item "(No data slots in this project)".
ZWMenuModel dataSlots(const QBTAppPatch* graph, const ZWMenuItem::Action& action);

} // namespace QBTDataSheetMenus
