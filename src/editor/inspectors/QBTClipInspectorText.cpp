// The element pane's text panel: the text style, the alignment, the font with its size, line spacing and
// kerning (each with its per-format override) and the text shadow.

#include "QBTClipInspector.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipTextAccess.h"
#include "QBTDocument.h"
#include "QBTFontStyleViewController.h"
#include "QBTFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTShadow.h"
#include "QBTTextClipPropertiesViewController.h"
#include "VivuLayer.h"
#include "VivuTextNode.h"
#include "ZWClassInfo.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWFontConfiguration.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"

#include <QAbstractButton>
#include <QWidget>
#include <tuple>

namespace {

using Panel = QBTTextClipPropertiesViewController;

// Guard used before reading optional properties: it is true only for a non-null element whose
// class info lists the key. Every valueForKey on an optional property below is preceded by this
// check.
bool answers(const ZWObject* element, const QString& key)
{
    return element && element->classInfo().findProperty(key);
}

// Goes element → text layer access → layer → source node cast to VivuTextNode. It returns null at
// the first step that fails, e.g. an element that is not a QBTClipTextLayerAccess or a layer whose
// source is not a text node.
std::shared_ptr<VivuTextNode> textNodeOf(const ZWObject* element)
{
    const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(element);
    const std::shared_ptr<VivuLayer> layer = access ? access->textLayer() : nullptr;
    return layer ? std::dynamic_pointer_cast<VivuTextNode>(layer->sourceNode()) : nullptr;
}

// Reads the sibling property named key + "Override", e.g. "kerningInPoints" →
// "kerningInPointsOverride"; a null element gives null.
QBTScreenFormatPropertyOverridePtr overrideOf(const ZWObject* element, const QString& key)
{
    return element ? ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(element->valueForKey(key + QStringLiteral("Override")))
                   : nullptr;
}

// Stored textShadowType for a custom shadow. fillTextPanel shows it as segment 4 and
// setTextShadowPropertiesAction maps segment 4 back to it; types 0–3 map one to one.
constexpr quint64 kCustomShadowType = 4096;

} // namespace

// Texts of the warning shown by checkForCustomTextStyle when a font control is used on an element
// without a custom text style.
const QString QBTClipInspector::kCustomTextStyleAlertMessage =
    QStringLiteral("To modify the font, change this element's text style to Custom.");
const QString QBTClipInspector::kCustomTextStyleAlertInformativeText = QStringLiteral(
    "\nThis element is using an app-wide style. You can either set this element to a custom style, or edit the "
    "app-wide style in the App Settings block.\n");

// --- value mappings

int QBTClipInspector::textStyleTagForElement(const ZWObject* element)
{
    // useCustomTextStyle takes priority over clipTextStyle, and a null element reads as Custom.
    if (!element || element->valueForKey(QStringLiteral("useCustomTextStyle")).toBool())
        return Panel::kCustomStyleTag;
    // Values 0–2 match what selectTextStyleAction stores (tag − kBodyStyleTag), so they round-trip
    // only while the body, headline and action tags are consecutive; any other value shows as
    // Custom.
    switch (element->valueForKey(QStringLiteral("clipTextStyle")).toLongLong()) {
    case 0:
        return Panel::kBodyStyleTag;
    case 1:
        return Panel::kHeadlineStyleTag;
    case 2:
        return Panel::kActionStyleTag;
    default:
        return Panel::kCustomStyleTag;
    }
}

int QBTClipInspector::alignmentSegmentForNodeAlignment(qint64 alignment)
{
    // Node alignment 1 and 2 swap places with segments 2 and 1, 3 stays 3, and anything else shows
    // segment 0.
    switch (alignment) {
    case 2:
        return 1;
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

qint64 QBTClipInspector::nodeAlignmentForSegment(int segment)
{
    // Inverse of alignmentSegmentForNodeAlignment over segments 0–3, e.g. segment 1 → node 2 →
    // segment 1 again; unknown segments give 0.
    switch (segment) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// --- wiring

void QBTClipInspector::connectTextActions()
{
    Panel* panel = m_textProps.get();
    // Each style button captures its own tag by value, so all four share selectTextStyleAction.
    for (int tag : {Panel::kBodyStyleTag, Panel::kHeadlineStyleTag, Panel::kActionStyleTag, Panel::kCustomStyleTag}) {
        if (QAbstractButton* button = panel->styleButton(tag))
            connect(button, &QAbstractButton::clicked, this, [this, tag] { selectTextStyleAction(tag); });
    }
    // The control passes itself as sender because setTextLayoutPropertiesAction ignores any other
    // sender.
    if (ZWSegmentedControl* align = panel->alignSeg())
        connect(align, &ZWSegmentedControl::action, this, [this, align] { setTextLayoutPropertiesAction(align); });

    QBTFontStyleViewController* editor = panel->customFontStyle();
    editor->view();
    if (editor->fontTypeSeg())
        connect(editor->fontTypeSeg(), &ZWSegmentedControl::action, this, [this] { selectFontTypeAction(); });
    // The size field, the style segments and both pop-ups all go to selectFontAction. It treats
    // the style segments and the font pop-up specially, and for the others it re-reads the
    // controls.
    if (editor->sizeField())
        connect(editor->sizeField(), &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* field) { selectFontAction(field); });
    if (editor->styleSeg())
        connect(editor->styleSeg(), &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* seg) { selectFontAction(seg); });
    for (ZWPopUpButton* popUp : {editor->familyMemberPopup(), editor->fontPopup()}) {
        if (popUp)
            connect(popUp, &ZWPopUpButton::action, this, [this](ZWPopUpButton* button) { selectFontAction(button); });
    }
    if (editor->lineSpacingField())
        connect(editor->lineSpacingField(), &ZWNumberScrubField::action, this, [this] { setTextLineSpacingAction(); });
    if (editor->kerningField())
        connect(editor->kerningField(), &ZWNumberScrubField::action, this, [this] { setTextKerningAction(); });
    if (editor->shadowSeg())
        connect(editor->shadowSeg(), &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* seg) { setTextShadowPropertiesAction(seg); });
    // The shadow segments and detail fields go to one handler that decides by sender what to
    // change.
    for (ZWNumberScrubField* field : {editor->shadowSizeField(), editor->shadowDistanceXField(), editor->shadowDistanceYField()}) {
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* sender) { setTextShadowPropertiesAction(sender); });
    }
    // colorChanged carries no sender, so the well is captured and passed explicitly.
    if (ZWColorWell* well = editor->shadowColor())
        connect(well, &ZWColorWell::colorChanged, this, [this, well] { setTextShadowPropertiesAction(well); });
    // All three override buttons share showOverrideMenuAction, which maps the pressed button back
    // to its property key.
    for (ZWSegmentedControl* button :
         {editor->sizeOverrideButton(), editor->lineSpacingOverrideButton(), editor->kerningOverrideButton()}) {
        if (button)
            connect(button, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* pressed) { showOverrideMenuAction(pressed); });
    }
}

// --- display

void QBTClipInspector::fillTextPanel(ZWObject* element, QBTFragment* screen)
{
    // Elements without a clipTextStyle property leave the panel as it was.
    if (!answers(element, QStringLiteral("clipTextStyle")))
        return;
    Panel* panel = m_textProps.get();
    QBTFontStyleViewController* editor = panel->customFontStyle();
    QBTDocument* doc = document();
    // The style display gets the app patch's root node, or null when there is no document or app
    // patch.
    panel->updateFontStyleDisplay(doc && doc->appPatch() ? doc->appPatch()->rootNode() : nullptr);
    panel->showCustomFontStyle(true);

    const int chosen = textStyleTagForElement(element);
    for (int tag : {Panel::kBodyStyleTag, Panel::kHeadlineStyleTag, Panel::kActionStyleTag, Panel::kCustomStyleTag}) {
        // Only the button whose tag matches gets setChecked(true); the loop leaves the other
        // buttons as they are.
        if (QAbstractButton* button = panel->styleButton(tag); button && tag == chosen)
            button->setChecked(true);
    }

    const std::shared_ptr<VivuTextNode> node = textNodeOf(element);
    // Without a text node the alignment shows segment 0.
    if (ZWSegmentedControl* align = panel->alignSeg())
        align->setSelectedSegment(alignmentSegmentForNodeAlignment(node ? node->textAlignment() : 0));

    const bool custom = element->valueForKey(QStringLiteral("useCustomTextStyle")).toBool();
    editor->setUseSystemFont(element->valueForKey(QStringLiteral("useSystemFont")).toBool());
    editor->setSupportedFontNames(m_supportedFonts);
    // The editor receives the node's font only for a custom style with a node; otherwise it gets
    // null.
    editor->takeValuesFromFont(custom && node ? node->font() : nullptr);

    // Size, line spacing and kerning: the value of the format in editing, with its override button on
    // when the format has its own value.
    const QBTMobileScreenFormat format = screen ? screen->screenFormatInEditing() : 0;
    // Each row pairs a property key with its value field and its override button, so all three
    // lengths share the loop below.
    const std::tuple<QString, ZWNumberScrubField*, ZWSegmentedControl*> lengths[] = {
        {QStringLiteral("baseFontSizeInPoints"), editor->sizeField(), editor->sizeOverrideButton()},
        {QStringLiteral("lineSpacingInPoints"), editor->lineSpacingField(), editor->lineSpacingOverrideButton()},
        {QStringLiteral("kerningInPoints"), editor->kerningField(), editor->kerningOverrideButton()},
    };
    for (const auto& [key, field, button] : lengths) {
        if (!field)
            continue;
        const bool has = answers(element, key);
        field->setEnabled(has);
        double formatValue = 0;
        const QBTScreenFormatPropertyOverridePtr override = has ? overrideOf(element, key) : nullptr;
        // The override counts only with a screen and a value for the format in editing. Example:
        // base size 17 with an override of 20 for the format → the field shows 20 and the button
        // is selected.
        const bool overridden = override && screen && override->getDouble(&formatValue, format);
        // A missing property disables the field and leaves its value as it was.
        if (has)
            field->setDoubleValue(overridden ? formatValue : element->valueForKey(key).toDouble());
        if (button)
            button->setSelected(overridden, 0);
    }

    // The text shadow.
    const bool shadowed = answers(element, QStringLiteral("textShadowType"));
    // Without the property the type reads as 0 (no shadow).
    const quint64 type = shadowed ? quint64(element->valueForKey(QStringLiteral("textShadowType")).toLongLong()) : 0;
    if (ZWSegmentedControl* seg = editor->shadowSeg()) {
        seg->setVisible(shadowed);
        seg->setEnabled(shadowed);
        // Types 0–3 select the matching segment, 4096 selects segment 4, and any other value shows
        // segment 0, e.g. type 7 → segment 0.
        seg->setSelectedSegment(type <= 3 ? int(type) : (type == kCustomShadowType ? 4 : 0));
    }
    const bool nodeHasShadow = node && node->textShadow();
    // The detail controls accept input only for a custom type whose node already renders a shadow.
    const bool editable = type == kCustomShadowType && nodeHasShadow;
    QList<QWidget*> details{editor->shadowSizeField(), editor->shadowDistanceXField(), editor->shadowDistanceYField(),
                            editor->shadowColor()};
    for (QWidget* control : details) {
        if (!control)
            continue;
        // The details stay visible for any non-zero type, even where they are disabled.
        control->setVisible(shadowed && type != 0);
        control->setEnabled(editable);
    }
    // Pixels per point for the format in editing, used to turn the node's rendered shadow back
    // into points; without a screen it is 1.0.
    const double ppp = screen ? QBTMobileScreenFormatPixelsPerPoint(format) : 1.0;
    // An invalid colour leaves the colour well unchanged.
    const auto showShadow = [editor](double size, double x, double y, const ZWColor& color) {
        if (editor->shadowSizeField())
            editor->shadowSizeField()->setDoubleValue(size);
        if (editor->shadowDistanceXField())
            editor->shadowDistanceXField()->setDoubleValue(x);
        if (editor->shadowDistanceYField())
            editor->shadowDistanceYField()->setDoubleValue(y);
        if (editor->shadowColor() && color.isValid())
            editor->shadowColor()->setColor(ZWQColorFromColor(color));
    };
    // A custom shadow shows the stored QBTShadow, which is already in points.
    if (shadowed && type == kCustomShadowType) {
        if (const auto shadow = ZWObjectFromVariant<QBTShadow>(element->valueForKey(QStringLiteral("textShadow"))))
            showShadow(shadow->sizeInPoints(), shadow->distanceInPoints().x(), shadow->distanceInPoints().y(), shadow->color());
    } else if (shadowed && nodeHasShadow && ppp > 0) {
        const ZWShadowPtr& shadow = node->textShadow();
        showShadow(shadow->shadowBlurRadius() / ppp, shadow->shadowOffset().width() / ppp,
                   shadow->shadowOffset().height() / ppp, shadow->shadowColor());
    }

    // Heights: the box is short without shadow controls and grows while a shadow is chosen.
    const int boxHeight = !shadowed ? kFontStyleBoxHeight
                                    : (type != 0 ? kFontStyleBoxHeightWithShadow + kShadowDetailsHeight
                                                 : kFontStyleBoxHeightWithShadow);
    // The panel's height is the base height plus the box height, so the box placed at y =
    // kTextPanelBaseHeight fits fully.
    QWidget* panelView = panel->view();
    if (QWidget* box = panel->customFontStyleBox()) {
        box->setGeometry(0, kTextPanelBaseHeight, panelView->width(), boxHeight);
        editor->view()->setGeometry(0, 0, box->width(), boxHeight);
    }
    panelView->resize(panelView->width(), kTextPanelBaseHeight + boxHeight);
}

// --- edits

bool QBTClipInspector::checkForCustomTextStyle()
{
    ZWObject* element = inspectedObject();
    // Returns true only for an element with a custom text style; otherwise it warns and returns
    // false, and each font action stops there.
    if (element && element->valueForKey(QStringLiteral("useCustomTextStyle")).toBool())
        return true;
    ZWAlert alert;
    alert.style = ZWAlertStyle::Warning;
    alert.messageText = kCustomTextStyleAlertMessage;
    alert.informativeText = kCustomTextStyleAlertInformativeText;
    alert.buttons = {QStringLiteral("Ok")};
    // Without a view the alert gets a null window.
    alert.window = view() ? view()->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
    // The refresh redraws the panel from the element, because the rejected control change was
    // never stored.
    requestRefresh();
    return false;
}

// Returns false when the property is missing, when a format override already holds the same value,
// or when copying the override fails; otherwise it returns editElement's result.
bool QBTClipInspector::editOverridableLength(const QString& key, double value, VivuInspectorFollowUps followUps,
                                             const QString& actionName)
{
    ZWObject* element = inspectedObject();
    QBTDocument* doc = document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    // The format is looked up only when a screen is in editing; without one the edit goes to the
    // base property.
    if (!answers(element, key))
        return false;
    const QBTScreenFormatPropertyOverridePtr override = overrideOf(element, key);
    double current = 0;
    if (override && screen && override->getDouble(&current, screen->screenFormatInEditing())) {
        // The equality check applies only on the override path; the base property is written even
        // when the value is unchanged.
        if (current == value)
            return false;
        // The override is replaced by a changed copy, so the step can put the old one back.
        const auto changed = std::dynamic_pointer_cast<QBTScreenFormatPropertyOverride>(override->copyObject());
        if (!changed)
            return false;
        changed->setDouble(value, screen->screenFormatInEditing());
        return editElement(key + QStringLiteral("Override"), ZWVariant(changed), followUps, actionName);
    }
    // With no override value for the format, the base property changes and other formats that lack
    // their own value follow it.
    return editElement(key, value, followUps, actionName);
}

void QBTClipInspector::selectTextStyleAction(int tag)
{
    ZWObject* element = inspectedObject();
    if (!answers(element, QStringLiteral("clipTextStyle")))
        return;
    // A full refresh is asked for, since changing the style swaps which font controls apply.
    const VivuInspectorFollowUps followUps = VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh
                                             | VivuInspectorFollowUp::FullRefresh
                                             | VivuInspectorFollowUps::fromInt(kUpdatesContentInLayout);
    const QString actionName = QStringLiteral("Set Text Style");
    // Both writes are grouped into one undo step named "Set Text Style".
    beginGroup();
    // A preset stores clipTextStyle as its offset from kBodyStyleTag; Custom leaves clipTextStyle
    // as it is and only turns useCustomTextStyle on.
    if (tag >= Panel::kBodyStyleTag && tag <= Panel::kActionStyleTag)
        editElement(QStringLiteral("clipTextStyle"), qint64(tag - Panel::kBodyStyleTag), followUps, actionName);
    editElement(QStringLiteral("useCustomTextStyle"), tag == Panel::kCustomStyleTag, followUps, actionName);
    endGroup(actionName);
}

void QBTClipInspector::selectFontTypeAction()
{
    if (!checkForCustomTextStyle())
        return;
    const ZWSegmentedControl* seg = m_textProps->customFontStyle()->fontTypeSeg();
    // Segment 0 means the system font; a missing segment control stores false.
    editElement(QStringLiteral("useSystemFont"), seg && seg->selectedSegment() == 0,
                layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode), QStringLiteral("Set Font"));
}

void QBTClipInspector::selectFontAction(QObject* sender)
{
    if (!checkForCustomTextStyle())
        return;
    ZWObject* element = inspectedObject();
    QBTFontStyleViewController* editor = m_textProps->customFontStyle();
    QBTDocument* doc = document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    const bool sized = answers(element, QStringLiteral("baseFontSizeInPoints"));
    // An element without a size property uses 10.0 only to build the new font; no size is written
    // for it.
    double size = sized ? element->valueForKey(QStringLiteral("baseFontSizeInPoints")).toDouble() : 10.0;
    // A new face or family comes at the size the field shows: the format's own size where it has one.
    if (const QBTScreenFormatPropertyOverridePtr override = sized ? overrideOf(element, QStringLiteral("baseFontSizeInPoints")) : nullptr;
        override && screen) {
        double formatSize = 0;
        if (override->getDouble(&formatSize, screen->screenFormatInEditing()))
            size = formatSize;
    }

    if (sender && sender == editor->styleSeg()) {
        const ZWFontPtr shown = editor->fontWithUIValues();
        quint64 traits = 0;
        // Segment 0 adds the italic trait and segment 1 the bold trait, applied to the shown
        // font's family at the size worked out above; with no matching face the controls stay as
        // they were.
        if (editor->styleSeg()->isSelectedForSegment(0))
            traits |= ZWFontConfiguration::kItalicTrait;
        if (editor->styleSeg()->isSelectedForSegment(1))
            traits |= ZWFontConfiguration::kBoldTrait;
        if (const ZWFontPtr match = shown ? ZWFont::fontWithFamilyAndTraits(shown->familyName(), traits, size) : nullptr)
            editor->takeValuesFromFont(match);
    } else if (sender && sender == editor->fontPopup()) {
        // The chosen item's title is used as the font name; an unknown name passes null to the
        // editor.
        const ZWMenuItem* item = editor->fontPopup()->selectedItem();
        editor->takeValuesFromFont(item ? ZWFont::fontWithName(item->title(), size) : nullptr);
    }

    // This font is built after the branches above, so it reflects a face they just loaded into the
    // controls.
    const ZWFontPtr font = editor->fontWithUIValues();
    // Read before the font's follow-ups refresh the controls.
    const double typedSize = editor->sizeField() ? editor->sizeField()->doubleValue() : size;
    const std::shared_ptr<VivuTextNode> node = textNodeOf(element);
    // Without a text node neither the font nor the size is written.
    if (!node)
        return;
    const QString actionName = QStringLiteral("Set Font");
    const VivuInspectorFollowUps followUps = layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kUpdatesContentInLayout);
    // The font and the size form one undo step named "Set Font".
    beginGroup();
    // Without a font for the controls' values (no such face installed) the size still changes.
    if (font)
        applyEdit({node.get()}, QStringLiteral("font"), ZWVariant(font), followUps | VivuInspectorFollowUp::TextNodeChanged,
                  actionName);
    // The size goes through editOverridableLength, so a format with its own size gets the typed
    // value instead of the base size.
    if (sized)
        editOverridableLength(QStringLiteral("baseFontSizeInPoints"), typedSize,
                              followUps | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode), actionName);
    endGroup(actionName);
}

void QBTClipInspector::setTextLineSpacingAction()
{
    if (!checkForCustomTextStyle())
        return;
    // Like kerning, this goes through editOverridableLength, so a per-format override takes the
    // value when the format has one.
    if (const ZWNumberScrubField* field = m_textProps->customFontStyle()->lineSpacingField())
        editOverridableLength(QStringLiteral("lineSpacingInPoints"), field->doubleValue(),
                              layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode | kUpdatesContentInLayout),
                              QStringLiteral("Set Line Spacing"));
}

void QBTClipInspector::setTextKerningAction()
{
    if (!checkForCustomTextStyle())
        return;
    if (const ZWNumberScrubField* field = m_textProps->customFontStyle()->kerningField())
        editOverridableLength(QStringLiteral("kerningInPoints"), field->doubleValue(),
                              layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode | kUpdatesContentInLayout),
                              QStringLiteral("Set Kerning"));
}

void QBTClipInspector::setTextShadowPropertiesAction(QObject* sender)
{
    if (!checkForCustomTextStyle())
        return;
    ZWObject* element = inspectedObject();
    // Elements without textShadowType ignore every shadow control.
    if (!answers(element, QStringLiteral("textShadowType")))
        return;
    QBTFontStyleViewController* editor = m_textProps->customFontStyle();
    const QString actionName = QStringLiteral("Set Text Shadow");
    const VivuInspectorFollowUps followUps =
        layoutAndRefresh() | VivuInspectorFollowUps::fromInt(kAnnouncesTextNode | kUpdatesContentInLayout);
    if (sender && sender == editor->shadowSeg()) {
        const int segment = editor->shadowSeg()->selectedSegment();
        // Segments 1–3 store the same number, segment 4 stores kCustomShadowType, and 0 or any
        // other segment stores 0.
        const qint64 type = segment >= 1 && segment <= 3 ? segment : (segment == 4 ? qint64(kCustomShadowType) : 0);
        // A new type changes which controls the panel has: the host packs its panes again.
        editElement(QStringLiteral("textShadowType"), type, followUps | VivuInspectorFollowUp::FullRefresh, actionName);
        return;
    }
    // The custom shadow is replaced by a changed copy, so the step can put the old one back.
    const auto current = ZWObjectFromVariant<QBTShadow>(element->valueForKey(QStringLiteral("textShadow")));
    // With no stored shadow, a new default QBTShadow is edited instead, so the first detail edit
    // creates one.
    auto changed = current ? std::dynamic_pointer_cast<QBTShadow>(current->copyObject()) : std::make_shared<QBTShadow>();
    if (!changed)
        return;
    if (sender == editor->shadowSizeField())
        changed->setSizeInPoints(editor->shadowSizeField()->doubleValue());
    else if (sender == editor->shadowDistanceXField() || sender == editor->shadowDistanceYField())
        changed->setDistanceInPoints(QPointF(editor->shadowDistanceXField()->doubleValue(), editor->shadowDistanceYField()->doubleValue()));
    else if (sender == editor->shadowColor())
        changed->setColor(ZWColorFromQColor(editor->shadowColor()->color()));
    else
        return;
    editElement(QStringLiteral("textShadow"), ZWVariant(changed), followUps, actionName);
}

void QBTClipInspector::setTextLayoutPropertiesAction(QObject* sender)
{
    ZWSegmentedControl* align = m_textProps->alignSeg();
    // Only the alignment control may set alignment.
    if (!sender || sender != align)
        return;
    const std::shared_ptr<VivuTextNode> node = textNodeOf(inspectedObject());
    if (!node)
        return;
    // Undo and redo announce the node again, so the canvas draws the text again.
    applyEdit({node.get()}, QStringLiteral("textAlignment"), nodeAlignmentForSegment(align->selectedSegment()),
              layoutAndRefresh() | VivuInspectorFollowUp::TextNodeChanged | VivuInspectorFollowUps::fromInt(kUpdatesContentInLayout),
              QStringLiteral("Set Alignment"));
}

void QBTClipInspector::setAllowsHTMLContentAction(bool allowed)
{
    // Unlike the font edits, this edit is not gated by checkForCustomTextStyle.
    editElement(QStringLiteral("allowsHTMLContent"), allowed, VivuInspectorFollowUp::LayoutAndNotify);
}

void QBTClipInspector::showOverrideMenuAction(QObject* sender)
{
    QBTFontStyleViewController* editor = m_textProps->customFontStyle();
    QString key;
    if (sender && sender == editor->sizeOverrideButton())
        key = QStringLiteral("baseFontSizeInPoints");
    else if (sender && sender == editor->lineSpacingOverrideButton())
        key = QStringLiteral("lineSpacingInPoints");
    else if (sender && sender == editor->kerningOverrideButton())
        key = QStringLiteral("kerningInPoints");
    ZWObject* element = inspectedObject();
    // An unrecognised sender leaves the key empty, so the menu opens with a null override for the
    // element.
    showPopupMenuForOverride(key.isEmpty() ? nullptr : overrideOf(element, key), element, qobject_cast<QWidget*>(sender));
}
