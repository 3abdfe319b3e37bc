// The element pane's colour, button, multipart button and element shadow edits.

#include "QBTClipInspector.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipPropertiesViewController.h"
#include "QBTClipBaseElement.h"
#include "QBTClipColorPropertiesViewController.h"
#include "QBTClipShadowPropertiesViewController.h"
#include "QBTClipTextAccess.h"
#include "QBTColorSource.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTIconTemplateProviding.h"
#include "QBTMobileScreenFormat.h"
#include "QBTMultipartButtonClipPropertiesViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTShadow.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "VivuDocumentServices.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWClassInfo.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWSVGToShapesTranslator.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

namespace {

using ButtonPanel = QBTButtonClipPropertiesViewController;

// Drives the inspector's colour, button, multipart-button and shadow panels. connectButtonActions
// routes each control's signal to an action method; the fill methods copy an element's properties
// into the controls, blocking signals where setting a control would fire it; the action methods
// write control values back through editElement, setElementTitle or editWithSnapshot.
// editWithSnapshot records the current values of named keys, runs a change, and registers
// replaySnapshot as the undo step for only the keys that moved; replaySnapshot swaps them back and
// registers itself again, so undo and redo alternate through one method. Both end in runFollowUps,
// which maps text nodes to the elements showing them before layout, notification and icon
// rendering.
const QString kRecordsKey = QStringLiteral("records");
// The undo step registered by editWithSnapshot and replaySnapshot is a map holding the changed
// records under kRecordsKey and the follow-up flags, as an int, under kFollowUpsKey.
const QString kFollowUpsKey = QStringLiteral("followUps");
// Each record built by undoRecordForCurrentValue is read back through these two keys: the property
// name to look up on the target, and the value it held before the change.
const QString kValueKey = QStringLiteral("value");
const QString kPropertyKey = QStringLiteral("property");

// The colour-style value under which an element's own stored colour is used: only then is the
// colour well shown and filled. The shadow segment 5 stores this same value as its type.
constexpr quint64 kCustomColorStyle = 4096;
// The colour-style value whose popup item and stored edit also carry a data slot; for every other
// style the slot is matched loosely and stored as null.
constexpr quint64 kDataSlotColorStyle = 2;

// True only for a non-null element whose class info lists the key; each panel checks one key this
// way to decide whether the element is one it handles.
bool answers(const ZWObject* element, const QString& key)
{
    return element && element->classInfo().findProperty(key);
}

// Stricter than answers: the property must also be writable, so code that calls setValueForKey or
// records an undo value checks this first.
bool answersWritable(const ZWObject* element, const QString& key)
{
    const ZWPropertyAccessor* property = element ? element->classInfo().findProperty(key) : nullptr;
    return property && property->isWritable();
}

// Two invalid variants count as equal, an invalid and a valid one never do, and otherwise QVariant
// equality decides; editWithSnapshot uses this to keep only records whose value moved.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

// The cross-cast yields null for a null element or one that gives no text-layer access, and the
// result is then null too.
std::shared_ptr<VivuLayer> textLayerOf(const ZWObject* element)
{
    // Each caller then reads the text from the layer's source node, which is a VivuTextNode when
    // there is a title.
    const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(element);
    return access ? access->textLayer() : nullptr;
}

// Gathers the five colour keys into one value, used both for display and as the starting point
// that colorSourceForAction changes; callers check clipColorType first.
QBTColorSource colorSourceOf(const ZWObject& element)
{
    QBTColorSource source;
    source.clipColorType = element.valueForKey(QStringLiteral("clipColorType")).toLongLong();
    source.useCustomColor = element.valueForKey(QStringLiteral("useCustomColor")).toBool();
    source.customColor = element.valueForKey(QStringLiteral("customColor")).value<ZWColor>();
    source.useDataSlotColor = element.valueForKey(QStringLiteral("useDataSlotColor")).toBool();
    source.colorSourceDataSlot = ZWObjectFromVariant(element.valueForKey(QStringLiteral("colorSourceDataSlot")));
    return source;
}

void setHelpColor(QLabel* label)
{
    // Half-transparent black, so the help text reads lighter than the labels around it.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 128));
    label->setPalette(palette);
}

// Selects the first colour-style item of `style` (and, for the data-slot style, of `slot`); none when no
// item matches.
void selectColorStyleItem(ZWPopUpButton* popUp, const QString& styleKey, quint64 style, const ZWObjectPtr& slot)
{
    if (!popUp)
        return;
    // -1 stays when nothing matches, and setCurrentIndex(-1) then shows no selection.
    int found = -1;
    const QList<ZWMenuItem>& items = popUp->menuModel().items();
    // The loop stops at the first item that passes both tests, so earlier menu items win over
    // later duplicates.
    for (int i = 0; i < items.size() && found < 0; ++i) {
        const QVariantMap map = items[i].representedObject().toMap();
        // Items without the style key are headings or other entries and are passed over.
        if (!map.contains(styleKey) || map.value(styleKey).toULongLong() != style)
            continue;
        // Several data-slot items share one style value and differ only by slot, so for that style
        // the slot must match as well.
        if (style == kDataSlotColorStyle && ZWObjectFromVariant(map.value(ButtonPanel::kDataSlotKey)) != slot)
            continue;
        found = i;
    }
    // Blocked so the selection made for display emits no action back into
    // setButtonPropertiesAction.
    const QSignalBlocker block(popUp);
    popUp->setCurrentIndex(found);
}

// The height change of a button whose icon sits above its title (position 2): 12 points more when that
// layout starts, 12 less when it ends and the button is tall enough.
QSizeF sizeForIconLayoutChange(QSizeF size, bool above, bool wasAbove)
{
    // When both flags are true the height grows; when neither is, the size comes back unchanged. A
    // shrink happens only above kIconAboveTitleShrinkThreshold, so a small button never loses that
    // height.
    if (above)
        size.setHeight(size.height() + QBTClipInspector::kIconAboveTitleHeight);
    else if (wasAbove && size.height() > QBTClipInspector::kIconAboveTitleShrinkThreshold)
        size.setHeight(size.height() - QBTClipInspector::kIconAboveTitleHeight);
    return size;
}

} // namespace

const QString QBTClipInspector::kImportFailedAlertMessage = QStringLiteral("The file could not be imported.");
const QString QBTClipInspector::kImportFailedAlertInformativeText =
    QStringLiteral("It may be in an unsupported format. The error was:\n\n%1");
// Indexed by button style 0 to 3; every other style, such as 255, reads entry 4. Entry 3 is empty,
// so style 3 shows no help text.
const QString QBTClipInspector::kButtonStyleHelpTexts[5] = {
    QStringLiteral("Shows a text label. Highlights when touched."),
    QStringLiteral("Shows a vector graphics icon. The icon is tinted using the button's color. Highlights when touched."),
    QStringLiteral("Shows a label and a vector icon. The icon is tinted using the button's color. Highlights when touched."),
    QString(),
    QStringLiteral("Transparent button. Place this on top of other elements to create a \"hot spot\"."),
};

// Styles 0 to 3 sit on segments 1 to 4, and every other style on segment 0; for example style 2
// gives segment 3 and style 255 gives segment 0.
int QBTClipInspector::buttonStyleSegmentForStyle(quint64 style)
{
    return style <= 3 ? int(style) + 1 : 0;
}

quint64 QBTClipInspector::buttonStyleForSegment(int segment)
{
    // The inverse of buttonStyleSegmentForStyle: segment 3 gives style 2, and segment 0 or any
    // segment past 4 gives 255, which maps back to segment 0.
    return segment >= 1 && segment <= 4 ? quint64(segment - 1) : 255;
}

// --- wiring

void QBTClipInspector::connectButtonActions()
{
    // Colour.
    connect(m_colorProps.get(), &QBTClipColorPropertiesViewController::colorAction, this,
            [this](QObject* sender) { setClipColorAction(sender); });
    // The data-slot item reaches the handler as a reference, so it is copied first, as the popup
    // items below are.
    connect(m_colorProps.get(), &QBTClipColorPropertiesViewController::dataSlotAction, this,
            [this](const ZWMenuItem& item) {
                const ZWMenuItem chosen = item;
                setColorSourceDataSlotAction(chosen);
            });

    // Button.
    ButtonPanel* panel = m_buttonProps.get();
    // The template popup is filled once here with an empty argument; fillButtonPanel then only
    // selects in it.
    panel->populateIconTemplatePopup({});
    // A panel may lack any control, so each connection is made only for the ones it has.
    if (panel->editImageButton())
        connect(panel->editImageButton(), &QPushButton::clicked, this, [this] { editButtonImageAction(); });
    if (panel->importImageButton())
        connect(panel->importImageButton(), &QPushButton::clicked, this, [this] { importButtonImageAction(); });
    // These three popups share one handler, which gets the chosen item; a popup action with no
    // selected item is ignored.
    for (ZWPopUpButton* popUp : {panel->iconTemplatePopup(), panel->borderStylePopup(), panel->backgroundStylePopup()}) {
        if (!popUp)
            continue;
        connect(popUp, &ZWPopUpButton::action, this, [this](ZWPopUpButton* button) {
            if (const ZWMenuItem* selected = button->selectedItem()) {
                const ZWMenuItem item = *selected; // a refresh replaces the popup's menu
                setButtonPropertiesAction(button, &item);
            }
        });
    }
    // The scrub fields and segmented controls pass no item; setButtonPropertiesAction tells them
    // apart by comparing the sender with each panel control.
    for (ZWNumberScrubField* field : {panel->paddingField(), panel->iconPaddingField(), panel->borderWidthField(),
                                      panel->cornerRadiusField(), panel->yOffsetField()}) {
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* sender) { setButtonPropertiesAction(sender); });
    }
    for (ZWSegmentedControl* seg : {panel->iconPositionSeg(), panel->buttonStyleSeg()}) {
        if (seg)
            connect(seg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* sender) { setButtonPropertiesAction(sender); });
    }
    // colorChanged carries no sender, so each lambda captures its own well to pass along.
    for (ZWColorWell* well : {panel->borderColorWell(), panel->backgroundColorWell()}) {
        if (well)
            connect(well, &ZWColorWell::colorChanged, this, [this, well] { setButtonPropertiesAction(well); });
    }
    // The title is written only when editing finishes, not on each keystroke.
    if (QLineEdit* label = panel->buttonLabelField())
        connect(label, &QLineEdit::editingFinished, this, [this, label] { setButtonPropertiesAction(label); });
    if (QCheckBox* bezel = panel->useThemeBezelOnAndroidCheckbox())
        connect(bezel, &QCheckBox::clicked, this, [this, bezel] { setButtonPropertiesAction(bezel); });

    // Multipart button.
    QBTMultipartButtonClipPropertiesViewController* parts = m_multipartProps.get();
    // The multipart handler tells these two controls apart by sender, and the part fields by their
    // view tags.
    for (ZWSegmentedControl* seg : {parts->numPartsSeg(), parts->dataFormatSeg()}) {
        if (seg)
            connect(seg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* sender) { setMultipartButtonPropertiesAction(sender); });
    }
    // One connection per part field up to kPartCount; setMultipartButtonPropertiesAction turns the
    // field back into its index.
    for (int i = 0; i < QBTMultipartButtonClipPropertiesViewController::kPartCount; ++i) {
        if (QLineEdit* field = parts->partLabel(i))
            connect(field, &QLineEdit::editingFinished, this, [this, field] { setMultipartButtonPropertiesAction(field); });
    }
}

// --- display

void QBTClipInspector::fillColorPanel(ZWObject* element)
{
    // Only elements with a colour type get this panel filled; others leave it as it was.
    if (!answers(element, QStringLiteral("clipColorType")))
        return;
    QBTDocument* doc = document();
    // Without a document or app patch the style display is given a null root node.
    m_colorProps->updateColorStyleDisplay(doc && doc->appPatch() ? doc->appPatch()->rootNode() : nullptr);
    // The colour source is shown together with the data-slot menu from sourceDataSlotMenu, from
    // which a slot item can be chosen.
    m_colorProps->displayColorSource(colorSourceOf(*element), sourceDataSlotMenu({}, false));
}

void QBTClipInspector::fillButtonPanel(ZWObject* element)
{
    // Elements without iconPosition are not buttons here and leave the panel untouched.
    if (!answers(element, QStringLiteral("iconPosition")))
        return;
    ButtonPanel* panel = m_buttonProps.get();
    const quint64 style = quint64(element->valueForKey(QStringLiteral("buttonStyle")).toLongLong());
    const bool editable = elementIsEditable(element);
    // Reads one element property by a Latin-1 key, used for the many keys below.
    const auto value = [element](const char* key) { return element->valueForKey(QString::fromLatin1(key)); };

    if (ZWSegmentedControl* seg = panel->buttonStyleSeg())
        seg->setSelectedSegment(buttonStyleSegmentForStyle(style));
    if (QLabel* info = panel->infoField()) {
        // For example style 255, the transparent hot-spot button, reads entry 4.
        info->setText(kButtonStyleHelpTexts[style <= 3 ? style : 4]);
        setHelpColor(info);
    }
    // The template popup is enabled only while the element can be edited.
    if (ZWPopUpButton* templates = panel->iconTemplatePopup()) {
        templates->setEnabled(editable);
        const auto* plugin = dynamic_cast<const QBTIconTemplateProviding*>(ZWObjectFromVariant(value("iconTemplatePlugin")).get());
        // A plugin whose name matches an item selects that item; with no plugin, item 0 is
        // selected; with a plugin but no matching title, nothing is.
        if (!plugin || !templates->selectItemWithTitle(plugin->pluginName())) {
            const QSignalBlocker block(templates);
            templates->setCurrentIndex(plugin ? -1 : 0);
        }
    }
    // Style 3 is the only style whose image is called a picture; every other style calls it an SVG
    // icon.
    const bool picture = style == 3;
    if (QPushButton* import = panel->importImageButton()) {
        import->setVisible(editable);
        import->setText(picture ? QStringLiteral("Import picture...") : QStringLiteral("Import icon (SVG)..."));
    }
    if (QPushButton* edit = panel->editImageButton()) {
        edit->setVisible(editable);
        edit->setText(picture ? QStringLiteral("Edit picture") : QStringLiteral("Edit icon"));
    }
    // The field shows the text of the text layer's VivuTextNode, or stays blank when there is
    // none.
    if (QLineEdit* label = panel->buttonLabelField()) {
        const QSignalBlocker block(label);
        const std::shared_ptr<VivuLayer> layer = textLayerOf(element);
        const auto* holder = layer ? dynamic_cast<const VivuTextNode*>(layer->sourceNode().get()) : nullptr;
        label->setText(holder ? holder->text() : QString());
        // Only styles 0 and 2 let the title be typed, the two whose help texts mention a label.
        label->setEnabled(style == 0 || style == 2);
    }
    // Each scrub field shows the property named beside it; a missing property reads as 0.
    const std::pair<ZWNumberScrubField*, const char*> fields[] = {
        {panel->yOffsetField(), "contentYOffsetInPoints"}, {panel->paddingField(), "paddingInPoints"},
        {panel->iconPaddingField(), "iconPaddingInPoints"}, {panel->borderWidthField(), "borderWidthInPoints"},
        {panel->cornerRadiusField(), "cornerRadiusInPoints"}};
    for (const auto& [field, key] : fields) {
        if (field)
            field->setDoubleValue(value(key).toDouble());
    }
    // Icon padding is editable only for styles 1 to 3.
    if (panel->iconPaddingField())
        panel->iconPaddingField()->setEnabled(style >= 1 && style <= 3);
    if (ZWSegmentedControl* position = panel->iconPositionSeg()) {
        position->setSelectedSegment(int(value("iconPosition").toLongLong()));
        // Disabled for styles 0, 1, 3 and 255, so among the styles the segment mapping knows, only
        // style 2 can move its icon.
        position->setEnabled(style != 0 && style != 1 && style != 3 && style != 255);
    }

    QBTDocument* doc = document();
    const TBNMutablePatch* graph = doc ? doc->appPatch() : nullptr;
    struct ColorStyle {
        ZWPopUpButton* popUp;
        ZWColorWell* well;
        QString styleKey;
        const char* style;
        const char* slot;
        const char* color;
    };
    // Both popups are refilled before the selection below, since selectColorStyleItem searches
    // their current items.
    panel->populateBorderStylePopup({}, graph);
    panel->populateBackgroundStylePopup({}, graph);
    // One row per colour popup: the popup, its well, the item map key, then the element's style,
    // slot and colour keys.
    const ColorStyle styles[] = {
        {panel->borderStylePopup(), panel->borderColorWell(), ButtonPanel::kBorderColorStyleKey, "borderColorStyle",
         "borderColorDataSlot", "customBorderColor"},
        {panel->backgroundStylePopup(), panel->backgroundColorWell(), ButtonPanel::kBackgroundColorStyleKey,
         "backgroundColorStyle", "backgroundColorDataSlot", "customBackgroundColor"},
    };
    for (const ColorStyle& colorStyle : styles) {
        const quint64 current = quint64(value(colorStyle.style).toLongLong());
        selectColorStyleItem(colorStyle.popUp, colorStyle.styleKey, current, ZWObjectFromVariant(value(colorStyle.slot)));
        if (!colorStyle.well)
            continue;
        const ZWColor color = value(colorStyle.color).value<ZWColor>();
        // The well shows the stored colour only for the custom style with a valid colour,
        // otherwise transparent white; it is visible only for the custom style.
        colorStyle.well->setColor(current == kCustomColorStyle && color.isValid() ? ZWQColorFromColor(color) : QColor(255, 255, 255, 0));
        colorStyle.well->setVisible(current == kCustomColorStyle);
    }
    if (QCheckBox* bezel = panel->useThemeBezelOnAndroidCheckbox())
        bezel->setChecked(value("useThemeBezelOnAndroid").toBool());
}

void QBTClipInspector::fillMultipartPanel(ZWObject* element)
{
    // Only elements with writable buttonTitles are treated as multipart buttons.
    if (!answersWritable(element, QStringLiteral("buttonTitles")))
        return;
    QBTMultipartButtonClipPropertiesViewController* panel = m_multipartProps.get();
    const QStringList titles = element->valueForKey(QStringLiteral("buttonTitles")).toStringList();
    // Segment n stands for n+1 parts; an empty list shows segment 0, the same as one part.
    if (ZWSegmentedControl* seg = panel->numPartsSeg())
        seg->setSelectedSegment(titles.isEmpty() ? 0 : int(titles.size()) - 1);
    // Fields past the title count are cleared, and each is blocked while its text is set.
    for (int i = 0; i < QBTMultipartButtonClipPropertiesViewController::kPartCount; ++i) {
        if (QLineEdit* field = panel->partLabel(i)) {
            const QSignalBlocker block(field);
            field->setText(i < titles.size() ? titles[i] : QString());
        }
    }
    // The data format is shown as its segment index, the same number
    // setMultipartButtonPropertiesAction stores.
    if (ZWSegmentedControl* format = panel->dataFormatSeg())
        format->setSelectedSegment(int(element->valueForKey(QStringLiteral("dataFormat")).toLongLong()));
}

// --- colour

void QBTClipInspector::setClipColorAction(QObject* sender)
{
    // Acts on the whole multiple selection, and falls back to the single inspected object when
    // there is none.
    QList<ZWObject*> elements = inspectedObjects().value_or(QList<ZWObject*>());
    if (elements.isEmpty() && inspectedObject())
        elements.append(inspectedObject());
    const QString actionName = QStringLiteral("Set Color");
    // kAnnouncesTextNode makes runFollowUps tell each element's text layer that its node changed.
    const VivuInspectorFollowUps followUps = layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode);
    // Each element's edits go between beginGroup and endGroup, which names them once as Set Color.
    beginGroup();
    for (ZWObject* element : elements) {
        // An element that cannot take a colour is logged and skipped; the other elements are still
        // edited.
        if (!answersWritable(element, QStringLiteral("clipColorType"))) {
            ZWLog(QStringLiteral("** %s: can't set color for element %@"), ZW_METHOD_NAME,
                  element ? element->description() : QStringLiteral("(null)"));
            continue;
        }
        const QBTColorSource current = colorSourceOf(*element);
        // The colour panel works out the new source from the control that fired and the element's
        // current source.
        const QBTColorSource next = m_colorProps->colorSourceForAction(sender, current);
        applyEdit({element}, QStringLiteral("clipColorType"), next.clipColorType, followUps, actionName);
        applyEdit({element}, QStringLiteral("useCustomColor"), next.useCustomColor, followUps, actionName);
        applyEdit({element}, QStringLiteral("useDataSlotColor"), next.useDataSlotColor, followUps, actionName);
        // The custom colour is written only when it is used and valid, so an invalid one leaves
        // the stored colour in place; the data slot is set by its own action below.
        if (next.useCustomColor && next.customColor.isValid())
            applyEdit({element}, QStringLiteral("customColor"), QVariant::fromValue(next.customColor), followUps, actionName);
    }
    endGroup(actionName);
}

void QBTClipInspector::setColorSourceDataSlotAction(const ZWMenuItem& item)
{
    // The chosen menu item's represented object is stored as the slot as it is.
    editElement(QStringLiteral("colorSourceDataSlot"), item.representedObject(),
                layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode), QStringLiteral("Set Color Data Slot"));
}

// --- button

void QBTClipInspector::setButtonPropertiesAction(QObject* sender, const ZWMenuItem* item)
{
    ZWObject* element = inspectedObject();
    // Only button elements with a sender are handled; anything else returns before any edit.
    if (!sender || !answers(element, QStringLiteral("iconPosition")))
        return;
    ButtonPanel* panel = m_buttonProps.get();
    const VivuInspectorFollowUps followUps = layoutAndRefresh();
    const QString actionName = QStringLiteral("Set Button Property");
    // A missing field reads as 0.0 rather than failing.
    const auto number = [](ZWNumberScrubField* field) { return field ? field->doubleValue() : 0.0; };

    // The title.
    if (sender == panel->buttonLabelField())
        setElementTitle(element, panel->buttonLabelField()->text());

    // The style and the icon position, with the height an icon above the title needs.
    const QList<std::pair<ZWObject*, QString>> layoutKeys{{element, QStringLiteral("buttonStyle")},
                                                        {element, QStringLiteral("iconPosition")},
                                                        {element, QStringLiteral("contentSizeInPoints")}};
    // Picking the style already stored makes no undo step.
    if (sender == panel->buttonStyleSeg()) {
        const quint64 style = buttonStyleForSegment(panel->buttonStyleSeg()->selectedSegment());
        const quint64 old = quint64(element->valueForKey(QStringLiteral("buttonStyle")).toLongLong());
        if (style != old) {
            // The size is in the snapshot keys, so undo puts back the height this change made
            // along with the style.
            editWithSnapshot(layoutKeys, [element, style, old] {
                element->setValueForKey(style, QStringLiteral("buttonStyle"));
                // The height changes only when the icon sits above the title, position 2.
                if (element->valueForKey(QStringLiteral("iconPosition")).toLongLong() != 2)
                    return;
                const QSizeF size = element->valueForKey(QStringLiteral("contentSizeInPoints")).toSizeF();
                // Here the flags compare button styles with 2: with the icon above, a new style 2
                // adds kIconAboveTitleHeight and leaving style 2 removes it when the button is
                // tall enough.
                element->setValueForKey(sizeForIconLayoutChange(size, style == 2, old == 2), QStringLiteral("contentSizeInPoints"));
            }, followUps, QStringLiteral("Set Button Style"));
        }
    }
    // Moving into position 2 adds kIconAboveTitleHeight to the height; moving out of it removes
    // that much when the height is above kIconAboveTitleShrinkThreshold.
    if (sender == panel->iconPositionSeg()) {
        const qint64 position = panel->iconPositionSeg()->selectedSegment();
        const qint64 old = element->valueForKey(QStringLiteral("iconPosition")).toLongLong();
        if (position != old) {
            editWithSnapshot(layoutKeys, [element, position, old] {
                element->setValueForKey(position, QStringLiteral("iconPosition"));
                const QSizeF size = element->valueForKey(QStringLiteral("contentSizeInPoints")).toSizeF();
                element->setValueForKey(sizeForIconLayoutChange(size, position == 2, old == 2), QStringLiteral("contentSizeInPoints"));
            }, followUps, QStringLiteral("Set Icon Position"));
        }
    }

    // Spacing.
    if (sender == panel->paddingField())
        editElement(QStringLiteral("paddingInPoints"), number(panel->paddingField()), followUps, actionName);
    // Padding and vertical offset are separate edits under the shared action name.
    if (sender == panel->yOffsetField())
        editElement(QStringLiteral("contentYOffsetInPoints"), number(panel->yOffsetField()), followUps, actionName);

    // Icon spacing, colours, border and the Android bezel.
    if (sender == panel->iconPaddingField()) {
        editElement(QStringLiteral("iconPaddingInPoints"), number(panel->iconPaddingField()), followUps, actionName);
    } else if (sender == panel->borderColorWell()) {
        editElement(QStringLiteral("customBorderColor"), QVariant::fromValue(ZWColorFromQColor(panel->borderColorWell()->color())),
                    followUps, QStringLiteral("Set Border Color"));
    } else if (sender == panel->backgroundColorWell()) {
        editElement(QStringLiteral("customBackgroundColor"),
                    QVariant::fromValue(ZWColorFromQColor(panel->backgroundColorWell()->color())), followUps,
                    QStringLiteral("Set Background Color"));
    } else if (sender == panel->borderWidthField() || sender == panel->cornerRadiusField()) {
        // Whichever of the two fields fired, both values are written, grouped as one Set Border
        // step.
        const QString borderAction = QStringLiteral("Set Border");
        beginGroup();
        editElement(QStringLiteral("borderWidthInPoints"), number(panel->borderWidthField()), followUps, borderAction);
        editElement(QStringLiteral("cornerRadiusInPoints"), number(panel->cornerRadiusField()), followUps, borderAction);
        endGroup(borderAction);
    } else if (sender == panel->useThemeBezelOnAndroidCheckbox()) {
        // The bezel edit stores the box's checked state as it is after the click.
        editElement(QStringLiteral("useThemeBezelOnAndroid"), panel->useThemeBezelOnAndroidCheckbox()->isChecked(), followUps,
                    actionName);
    }

    // The popups' items.
    if (!item)
        return;
    // Only the popups pass an item; everything below reads what that item represents.
    const QVariant represented = item->representedObject();
    if (sender == panel->iconTemplatePopup()) {
        // An item representing an icon template plugin becomes the element's template.
        if (dynamic_cast<const QBTIconTemplateProviding*>(ZWObjectFromVariant(represented).get())) {
            editWithSnapshot({{element, QStringLiteral("iconTemplatePlugin")}},
                             [element, represented] { element->setValueForKey(represented, QStringLiteral("iconTemplatePlugin")); },
                             followUps, QStringLiteral("Set Icon Template"));
        } else if (!represented.isValid()) {
            // "Not from template": the icon keeps its shapes, which are the user's own from now on.
            editWithSnapshot({{element, QStringLiteral("iconTemplatePlugin")}},
                             [element] { element->setValueForKey(QVariant::fromValue(ZWObjectPtr()), QStringLiteral("iconTemplatePlugin")); },
                             followUps, QStringLiteral("Set Icon Template"));
        }
        // Returns for every item from the template popup, so it never falls through to the
        // colour-style items.
        return;
    }
    // Colour-style items carry a map whose key tells border from background; an item with neither
    // key changes nothing.
    const QVariantMap map = represented.toMap();
    const std::tuple<QString, QString, QString, QString> colorStyles[] = {
        {ButtonPanel::kBorderColorStyleKey, QStringLiteral("borderColorStyle"), QStringLiteral("borderColorDataSlot"),
         QStringLiteral("Set Border Style")},
        {ButtonPanel::kBackgroundColorStyleKey, QStringLiteral("backgroundColorStyle"),
         QStringLiteral("backgroundColorDataSlot"), QStringLiteral("Set Background Style")},
    };
    for (const auto& colorStyle : colorStyles) {
        const QString& mapKey = std::get<0>(colorStyle);
        const QString styleKey = std::get<1>(colorStyle);
        const QString slotKey = std::get<2>(colorStyle);
        // The first row whose key is in the map is applied and the method returns, so one item
        // edits at most one style.
        if (!map.contains(mapKey))
            continue;
        const quint64 style = map.value(mapKey).toULongLong();
        // A slot is kept only for the data-slot style; any other style stores a null slot,
        // clearing one set before.
        const ZWObjectPtr slot = style == kDataSlotColorStyle ? ZWObjectFromVariant(map.value(ButtonPanel::kDataSlotKey)) : nullptr;
        // Style and slot are recorded together, so one undo step restores both.
        editWithSnapshot({{element, styleKey}, {element, slotKey}}, [element, style, slot, styleKey, slotKey] {
            element->setValueForKey(style, styleKey);
            element->setValueForKey(QVariant::fromValue(slot), slotKey);
        }, followUps, std::get<3>(colorStyle));
        return;
    }
}

bool QBTClipInspector::setElementTitle(ZWObject* element, const QString& text)
{
    // The title lives on the text layer's VivuTextNode; an element without one gets no title.
    const std::shared_ptr<VivuLayer> layer = textLayerOf(element);
    auto* node = layer ? dynamic_cast<VivuTextNode*>(layer->sourceNode().get()) : nullptr;
    // Returns false with no undo step or follow-ups when there is no text node or the text is
    // unchanged.
    if (!node || node->text() == text)
        return false;
    const QString old = node->text();
    node->setText(text);
    // cachedText is kept equal to the node's text when the element has a writable property for it.
    if (answersWritable(element, QStringLiteral("cachedText")))
        element->setValueForKey(text, QStringLiteral("cachedText"));
    // The step names the element, not the node: a rebuild of the button's layers makes a new node.
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        // The undo holds the element weakly: if it is gone by then, undo does nothing. Undo calls
        // setElementTitle again, which registers the opposite step, so redo works the same way.
        const std::weak_ptr<ZWObject> weak = element->weak_from_this();
        doc->undoManager()->registerUndo(ZWObjectRef(this), [this, weak, old](const QVariant&) {
            if (const std::shared_ptr<ZWObject> strong = weak.lock())
                setElementTitle(strong.get(), old);
        });
        doc->undoManager()->setActionName(QStringLiteral("Set Title"));
    }
    VivuInspectorFollowUps followUps = layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode);
    auto* clip = dynamic_cast<QBTClipBaseElement*>(element);
    // Elements that support localization also get the localization sheet told of the change.
    if (clip && clip->supportsLocalization())
        followUps |= VivuInspectorFollowUp::LocalizationSheetChanged;
    runFollowUps({element}, followUps);
    return true;
}

void QBTClipInspector::setNavPropertiesAction(QObject* sender)
{
    // Only the navigation panel's type segment is handled; every other sender returns.
    auto* type = control<ZWSegmentedControl>(QBTClipInspectorPanel::Navigation, "navTypeSeg");
    if (!sender || sender != type)
        return;
    const int segment = type->selectedSegment();
    // Segment 1 stores 2, segment 2 stores 3, and segment 0 or any other stores 0.
    editElement(QStringLiteral("navType"), qint64(segment == 1 ? 2 : (segment == 2 ? 3 : 0)), layoutAndRefresh(),
                QStringLiteral("Set Page Markers"));
}

void QBTClipInspector::editButtonImageAction()
{
    // Editing a button's image is the same as editing the element's contents.
    editContentsAction();
}

void QBTClipInspector::importButtonImageAction()
{
    // Only a button element with a document can import.
    auto* button = dynamic_cast<QBTButtonClip*>(inspectedObject());
    QBTDocument* doc = document();
    if (!button || !doc)
        return;
    // One file may be picked, and only SVG files are offered.
    ZWOpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowedFileTypes = {QStringLiteral("svg")};
    options.window = view() ? view()->window() : nullptr;
    const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options);
    // A cancelled panel or an empty path leaves everything unchanged.
    if (!path || path->isEmpty())
        return;

    const QBTFragment* screen = doc->fragmentInEditing();
    ZWSVGToShapesTranslator translator;
    // The SVG is scaled by the editing screen format's pixels per point, or 1.0 when no fragment
    // is being edited.
    translator.setScaleFactor(screen ? QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing()) : 1.0);
    ZWError error;
    const QList<ZWStyledShapePtr> shapes = translator.styledShapesFromSVGFileAtPath(*path, &error);
    // On any translator error the alert shows its description and nothing is changed.
    if (!error.isNull()) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Warning;
        alert.messageText = kImportFailedAlertMessage;
        alert.informativeText = kImportFailedAlertInformativeText.arg(error.description);
        alert.buttons = {QStringLiteral("Ok")};
        alert.window = options.window;
        ZWPrompter::current()->runAlert(alert);
        return;
    }

    ZWLog(QStringLiteral("---starting button import---"));
    const std::shared_ptr<QBTSubimageLayer> icon = button->iconLayer();
    const std::shared_ptr<VivuShapeLayer> inner = button->innerIconShapeLayer();
    // Without an inner shape layer or shapes node no shapes are replaced, but template,
    // proportions and layout still go through the snapshot.
    const std::shared_ptr<VivuShapesNode> shapesNode = inner ? inner->shapesNode() : nullptr;
    // One step puts back the icon's shapes, its template and its proportions.
    QList<std::pair<ZWObject*, QString>> keys{{button, QStringLiteral("iconTemplatePlugin")},
                                              {button, QStringLiteral("iconAspectRatio")}};
    // The shapes record comes first, so replaySnapshot, walking backwards, puts the shapes back
    // last.
    if (shapesNode)
        keys.prepend({shapesNode.get(), QStringLiteral("shapes")});
    // Capturing by reference holds because editWithSnapshot runs the change before it returns.
    editWithSnapshot(keys, [&] {
        if (shapesNode) {
            shapesNode->setShapes(shapes);
            // The inner layer and then the icon layer are told their nodes changed, and the
            // editing screen's patch is announced as modified.
            inner->ownedNodeWasModified(shapesNode);
            if (icon)
                icon->ownedNodeWasModified(icon->sourceNode());
            if (screen && screen->tiledPatch())
                ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                                           ZWObjectRef(screen->tiledPatch().get()));
        }
        // The button takes the new shapes as its own.
        button->clipWillEnterFocus();
        // Focus is entered and left at once, in that order.
        button->clipWillExitFocus();
        button->setNeedsLayout(true);
    }, layoutAndRefresh() | VivuInspectorFollowUp::TextNodeChanged | VivuInspectorFollowUps::fromInt(kRendersIconAgain),
                     QStringLiteral("Import Icon"));
}

void QBTClipInspector::reactUIButtonClipPropertiesHasNewButtonStyle(quint64 style)
{
    ZWObject* element = inspectedObject();
    // Only an element with a writable style can change it.
    if (!answersWritable(element, QStringLiteral("buttonStyle")))
        return;
    QList<std::pair<ZWObject*, QString>> keys{{element, QStringLiteral("buttonStyle")}};
    // An icon button starts plain: no border or background, square, the icon above.
    const std::pair<QString, QVariant> iconDefaults[] = {
        {QStringLiteral("backgroundColorStyle"), qint64(0)}, {QStringLiteral("borderColorStyle"), qint64(0)},
        {QStringLiteral("cornerRadiusInPoints"), 0.0},      {QStringLiteral("iconPosition"), qint64(2)},
        {QStringLiteral("iconPaddingInPoints"), 2.0},       {QStringLiteral("shadowFilterEnabled"), false}};
    // For style 1 every default key joins the snapshot, so one undo puts back the border, corner,
    // padding and shadow that the defaults overwrite.
    if (style == 1)
        for (const auto& [key, value] : iconDefaults)
            keys.append({element, key});
    // The style itself is always written; the defaults only for style 1, and each only where
    // writable.
    editWithSnapshot(keys, [&] {
        element->setValueForKey(style, QStringLiteral("buttonStyle"));
        if (style != 1)
            return;
        for (const auto& [key, value] : iconDefaults)
            if (answersWritable(element, key))
                element->setValueForKey(value, key);
    }, layoutAndRefresh(), QStringLiteral("Set Button Style"));
}

// --- multipart button

void QBTClipInspector::setMultipartButtonPropertiesAction(QObject* sender)
{
    ZWObject* element = inspectedObject();
    // Only elements with writable buttonTitles are multipart buttons here.
    if (!sender || !answersWritable(element, QStringLiteral("buttonTitles")))
        return;
    QBTMultipartButtonClipPropertiesViewController* panel = m_multipartProps.get();
    const VivuInspectorFollowUps followUps = layoutAndRefresh();
    QStringList titles = element->valueForKey(QStringLiteral("buttonTitles")).toStringList();
    if (sender == panel->numPartsSeg()) {
        // Segment n asks for n+1 parts.
        const qsizetype wanted = panel->numPartsSeg()->selectedSegment() + 1;
        // Missing parts are named by their number: with two titles and segment 3, wanted is 4 and
        // Part 3 and Part 4 are appended.
        for (qsizetype n = titles.size() + 1; n <= wanted; ++n)
            titles.append(QStringLiteral("Part %1").arg(n));
        // Extra titles are dropped from the end: with three titles and segment 0 only the first
        // remains.
        if (titles.size() > wanted)
            titles = titles.mid(0, wanted);
        editElement(QStringLiteral("buttonTitles"), titles, followUps, QStringLiteral("Set Parts"));
        return;
    }
    if (sender == panel->dataFormatSeg()) {
        editElement(QStringLiteral("dataFormat"), qint64(panel->dataFormatSeg()->selectedSegment()), followUps,
                    QStringLiteral("Set Data Format"));
        return;
    }
    auto* field = qobject_cast<QLineEdit*>(sender);
    // The field's view tag minus kFirstPartLabelTag gives its part; a non-line-edit sender or a
    // negative index is ignored.
    const int index = field ? ZWViewTag(field) - QBTMultipartButtonClipPropertiesViewController::kFirstPartLabelTag : -1;
    if (!field || index < 0)
        return;
    // A field past the current title count leaves the list as it is, though the edit is still
    // sent.
    if (index < titles.size())
        titles[index] = field->text();
    editElement(QStringLiteral("buttonTitles"), titles, followUps, QStringLiteral("Set Part Title"));
}

// --- element shadow

void QBTClipInspector::setClipShadowPropertiesAction(QBTClipShadowPropertiesViewController* panel, QObject* sender)
{
    ZWObject* element = inspectedObject();
    // Needs the panel, a sender and an element with a writable shadow type.
    if (!panel || !sender || !answersWritable(element, QStringLiteral("elementShadowType")))
        return;
    const QString actionName = QStringLiteral("Set Shadow");
    const VivuInspectorFollowUps followUps = layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kRendersIconAgain);
    if (sender == panel->shadowSeg()) {
        const int segment = panel->shadowSeg()->selectedSegment();
        // Segments 1 to 4 are stored as is, segment 5 as kCustomColorStyle, and any other segment
        // as 0.
        const qint64 type = segment >= 1 && segment <= 4 ? segment : (segment == 5 ? qint64(kCustomColorStyle) : 0);
        editElement(QStringLiteral("elementShadowType"), type, followUps, actionName);
        return;
    }
    const auto current = ZWObjectFromVariant<QBTShadow>(element->valueForKey(QStringLiteral("elementShadow")));
    // The stored shadow is copied, or a new default one made when there is none, so the change is
    // set back as a new object and the current one is not modified.
    auto changed = current ? std::dynamic_pointer_cast<QBTShadow>(current->copyObject()) : std::make_shared<QBTShadow>();
    // A copy that is not a QBTShadow stops the edit.
    if (!changed)
        return;
    // The size field sets the size; either distance field sets both offsets, read together from
    // the two fields.
    if (sender == panel->shadowSizeField())
        changed->setSizeInPoints(panel->shadowSizeField()->doubleValue());
    else if (sender == panel->shadowDistanceXField() || sender == panel->shadowDistanceYField())
        changed->setDistanceInPoints(QPointF(panel->shadowDistanceXField()->doubleValue(), panel->shadowDistanceYField()->doubleValue()));
    else if (sender == panel->shadowColor())
        changed->setColor(ZWColorFromQColor(panel->shadowColor()->color()));
    else
        return;
    editElement(QStringLiteral("elementShadow"), ZWVariant(changed), followUps, actionName);
}

// --- the pane's own undo steps and follow-ups

bool QBTClipInspector::editWithSnapshot(const QList<std::pair<ZWObject*, QString>>& keys, const std::function<void()>& change,
                                        VivuInspectorFollowUps followUps, const QString& actionName)
{
    // Only writable keys are recorded; others are still free to change inside change() but cannot
    // be undone by this step.
    QVariantList records;
    for (const auto& [object, key] : keys) {
        if (answersWritable(object, key))
            records.append(undoRecordForCurrentValue(object, key));
    }
    // The change runs between recording and comparing, so the records hold the values from before
    // it.
    change();
    QVariantList changed;
    QList<ZWObject*> targets;
    // A record is kept only where the property now differs by sameValue; each target is listed
    // once.
    for (const QVariant& entry : std::as_const(records)) {
        const QVariantMap record = entry.toMap();
        ZWObject* target = undoRecordTarget(record);
        if (!target || sameValue(target->valueForKey(record.value(kPropertyKey).toString()), record.value(kValueKey)))
            continue;
        changed.append(record);
        if (!targets.contains(target))
            targets.append(target);
    }
    // When nothing moved, no undo step is registered and no follow-ups run.
    if (changed.isEmpty())
        return false;
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        // The step holds only the changed records plus the flags, so replaySnapshot can rerun the
        // same follow-ups.
        doc->undoManager()->registerUndo(this, &QBTClipInspector::replaySnapshot,
                                         QVariantMap{{kRecordsKey, changed}, {kFollowUpsKey, int(followUps.toInt())}});
        doc->undoManager()->setActionName(actionName);
    }
    runFollowUps(targets, followUps);
    return true;
}

void QBTClipInspector::replaySnapshot(const QVariantMap& step)
{
    QVariantList reverse;
    QList<ZWObject*> targets;
    // Put back in reverse order of recording: what the first key's setter did to the later ones is
    // undone by the later records first.
    const QVariantList records = step.value(kRecordsKey).toList();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantMap record = it->toMap();
        ZWObject* target = undoRecordTarget(record);
        // swapUndoRecord gives the record for the opposite step; an empty one is skipped and its
        // target left out.
        const QVariantMap back = swapUndoRecord(record);
        if (back.isEmpty())
            continue;
        // Prepending while walking backwards keeps the original order: records r1, r2, r3 are
        // swapped as r3, r2, r1 but stored as b1, b2, b3, so the next replay walks backwards too.
        reverse.prepend(back);
        if (!targets.contains(target))
            targets.prepend(target);
    }
    // Registering the step again from inside the replay makes undo and redo alternate through this
    // method.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &QBTClipInspector::replaySnapshot,
                                         QVariantMap{{kRecordsKey, reverse}, {kFollowUpsKey, step.value(kFollowUpsKey)}});
    // Refresh is always added, so the panel shows the restored values even if the original flags
    // lacked it.
    runFollowUps(targets, VivuInspectorFollowUps::fromInt(step.value(kFollowUpsKey).toInt()) | VivuInspectorFollowUp::Refresh);
}

ZWObject* QBTClipInspector::elementShowingNode(const ZWObject* node) const
{
    // A null node is shown by no element.
    if (!node)
        return nullptr;
    // Candidates are searched in order: the multiple selection, the inspected object, then every
    // layer of the editing screen's tiled patch; the first whose text layer's source node is this
    // node wins.
    QList<ZWObject*> candidates = inspectedObjects().value_or(QList<ZWObject*>());
    if (ZWObject* inspected = inspectedObject())
        candidates.append(inspected);
    // document() is not const, hence the cast.
    QBTDocument* doc = const_cast<QBTClipInspector*>(this)->document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    if (screen && screen->tiledPatch()) {
        for (const VivuLayerPtr& layer : screen->tiledPatch()->layers())
            candidates.append(layer.get());
    }
    for (ZWObject* candidate : std::as_const(candidates)) {
        const std::shared_ptr<VivuLayer> layer = textLayerOf(candidate);
        if (layer && layer->sourceNode().get() == node)
            return candidate;
    }
    return nullptr;
}

void QBTClipInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    const int own = followUps.toInt();
    // This flag only tells the delegate, which then learns the clip positions in the sequence
    // changed.
    if ((own & kTellsHostOfPositionsFollowUp) && delegate())
        delegate()->inspectorDidChangeClipPositionsInSequence(this);

    // Nodes of an element's text stand for their element where elements are laid out or told.
    QList<ZWObject*> elements;
    for (ZWObject* target : targets) {
        // Base elements stand for themselves; any other target is looked up as a text node;
        // targets with no element are dropped, and duplicates kept once.
        ZWObject* element = dynamic_cast<QBTClipBaseElement*>(target) ? target : elementShowingNode(target);
        if (element && !elements.contains(element))
            elements.append(element);
    }
    // Marks each element, where the property is writable, so its content updates in the next
    // layout.
    if (own & kUpdatesContentInLayout) {
        for (ZWObject* element : std::as_const(elements)) {
            if (answersWritable(element, QStringLiteral("contentNeedsUpdateInLayout")))
                element->setValueForKey(true, QStringLiteral("contentNeedsUpdateInLayout"));
        }
    }
    // Layout and the localization sheet concern the elements.
    const VivuInspectorFollowUps elementFollowUps =
        followUps & (VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::LocalizationSheetChanged);
    if (elementFollowUps.toInt())
        QBTClipInspectorBase::runFollowUps(elements.isEmpty() ? targets : elements, elementFollowUps);
    // Each element's text layer is told its source node changed, and its owner is posted as a
    // modified patch.
    if (own & kAnnouncesTextNode) {
        for (ZWObject* element : std::as_const(elements)) {
            const std::shared_ptr<VivuLayer> layer = textLayerOf(element);
            const VivuLayerOwnedBaseNodePtr node = layer ? layer->sourceNode() : nullptr;
            if (!node)
                continue;
            layer->ownedNodeWasModified(node);
            ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(layer->owner()));
        }
    }
    // A button's icon subimage node is marked to render again and its layer told; every base
    // element also has its layer composition rendered again.
    if (own & kRendersIconAgain) {
        for (ZWObject* element : std::as_const(elements)) {
            auto* button = dynamic_cast<QBTButtonClip*>(element);
            const std::shared_ptr<QBTSubimageLayer> icon = button ? button->iconLayer() : nullptr;
            if (const std::shared_ptr<QBTSubimagePatchContainerNode> node = icon ? icon->subimageNode() : nullptr) {
                node->setNeedsRender();
                icon->ownedNodeWasModified(node);
            }
            if (auto* clip = dynamic_cast<QBTClipBaseElement*>(element))
                clip->setLayerCompNeedsRender();
        }
    }
    // The remaining follow-ups run once on the original targets: Refresh with LayoutAndNotify lays
    // out the elements above and refreshes the targets here.
    QBTClipInspectorBase::runFollowUps(targets, followUps & ~elementFollowUps);
}
