/*
 * Links an element picker to the layers of the screen being edited, taken from the fragment given
 * by setFragmentInEditing. Reading finds the first layer named as the chosen title and answers its
 * tag as decimal text. Writing finds the first layer with the parsed tag and chooses its name.
 */
#include "ZWJSBridge_ElementPickerPresenter.h"

#include "QBTFragment.h"
#include "VivuLayer.h"
#include "VivuTiledPatch.h"
#include "ZWGSelectorButtonController_cocoa.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ElementPickerPresenter, ZWJSBridge_ScriptedUIPresenter)

namespace elementpickerpresenter {

// The list is empty when no fragment or tiled patch is set, so reads answer none and any tag write
// logs.
QList<VivuLayerPtr> layersOf(QBTFragment* fragment)
{
    if (!fragment || !fragment->tiledPatch())
        return {};
    return fragment->tiledPatch()->layers();
}

} // namespace elementpickerpresenter

void ZWJSBridge_ElementPickerPresenter::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("elementId"), &ZWJSBridge_ElementPickerPresenter::elementId,
                     &ZWJSBridge_ElementPickerPresenter::setElementId);
}

ZWJSBridge_ElementPickerPresenter::ZWJSBridge_ElementPickerPresenter(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridge_ScriptedUIPresenter(context, owner)
{
}

QVariant ZWJSBridge_ElementPickerPresenter::elementId() const
{
    const QVariant title = selectedTitle();
    if (!title.isValid())
        return {};
    for (const VivuLayerPtr& layer : elementpickerpresenter::layersOf(fragmentInEditing())) {
        if (layer && layer->name() == title.toString())
            return QString::number(layer->tag());
    }
    return {};
}

void ZWJSBridge_ElementPickerPresenter::setElementId(const QVariant& value)
{
    ZWGSelectorButtonController_cocoa* picker = selector();
    if (!picker)
        return;
    const std::optional<qint64> tag = tagFromIdValue(value);
    VivuLayerPtr found;
    if (tag) {
        for (const VivuLayerPtr& layer : elementpickerpresenter::layersOf(fragmentInEditing())) {
            // Tag 0 can match here, unlike in the data sheet and slot pickers.
            if (layer && layer->tag() == *tag) {
                found = layer;
                break;
            }
        }
        if (!found)
            ZWLog(QStringLiteral("** %s: can't choose element id '%@', no such tag"), ZW_METHOD_NAME,
                  value.toString());
    }
    // A name missing from the titles gives -1 and, like index 0, chooses the first entry. With
    // titles "None" and "Logo" and a layer "Logo" of tag 7, writing "7" chooses index 1.
    const int index = found ? picker->itemTitles().indexOf(found->name()) : -1;
    picker->setIndexOfSelectedItem(index > 0 ? index : 0);
}
