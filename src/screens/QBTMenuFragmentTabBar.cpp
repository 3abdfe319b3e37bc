// The tab bar of single-page screens: the button queries and the layout that lines the buttons up as
// tabs over the bar's background.

#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "ZWFont.h"

#include <QSet>

namespace {

// Returns the object only when it is a data slot value of text type; any other object, or a null
// one, gives null.
const QBTDataSlotValue* textSlot(const ZWObjectPtr& object)
{
    const auto* slot = dynamic_cast<const QBTDataSlotValue*>(object.get());
    return slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText ? slot : nullptr;
}

// Parses the slot's value as a colour string; text that is not a colour gives an invalid colour,
// which callers test with isValid.
ZWColor parsedSlotColor(const QBTDataSlotValue& slot)
{
    return QBTColorUtils::colorFromString(slot.objectValue().toString());
}

// Checks tap and then long press, each only when its bit is set in the enabled interactions; a
// null sequence or null step is skipped, and any go-to step whose target is in the project counts.
bool hasGoToLink(const QBTClipBaseElement& button)
{
    for (const quint64 kind : {quint64(QBTTouchInteractionTap), quint64(QBTTouchInteractionLongPress)}) {
        if (!(button.enabledInteractions() & kind))
            continue;
        const QBTInteractEventSequencePtr sequence = button.interactEventsForTouchInteraction(qint64(kind));
        if (!sequence)
            continue;
        for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
            if (step && step->eventAction() == QBTInteractEventActionGoToTarget && step->targetInProject())
                return true;
        }
    }
    return false;
}

// Phones divide the bar into at most five tabs; the large Android tablet and the iPad take every button.
bool isTabletFormat(QBTMobileScreenFormat format)
{
    return format >= 13 && format <= 16;
}

} // namespace

// Tests every container in the flat list, the status bar included; an element that is null or is
// not a tab bar button layout fails the cast and is left out.
QList<QBTClipBaseElementPtr> QBTMenuFragment::allButtonClips() const
{
    QList<QBTClipBaseElementPtr> buttons;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        if (dynamic_cast<QBTTabBarButtonLayout*>(element.get()))
            buttons.append(std::move(element));
    }
    return buttons;
}

QList<QBTClipBaseElementPtr> QBTMenuFragment::buttonsWithGoToLinks() const
{
    QList<QBTClipBaseElementPtr> linked;
    for (const QBTClipBaseElementPtr& button : allButtonClips()) {
        // The contains check keeps an element that appears in two containers from being listed
        // twice.
        if (hasGoToLink(*button) && !linked.contains(button))
            linked.append(button);
    }
    return linked;
}

// Both outputs are reset first, so a caller gets none when no branch applies. The custom colour
// wins only when it is valid: with the custom flag set but an invalid colour, the data slot branch
// or the background branch is tried instead.
void QBTMenuFragment::tabBarColorChoice(const QBTClipBaseElementPtr& background, ZWColor* color, ZWObjectPtr* slot) const
{
    *color = ZWColor();
    *slot = nullptr;
    if (m_useCustomTabBarColor && m_customTabBarColor.isValid()) {
        *color = m_customTabBarColor;
    } else if (m_useDataSlotTabBarColor) {
        *slot = tabBarColorSourceDataSlot();
        // The slot is reported even when it is not a text slot; only a text slot also gives a
        // colour.
        if (const QBTDataSlotValue* text = textSlot(*slot))
            *color = parsedSlotColor(*text);
    } else if (background) {
        // For the primary colour type no colour is taken, so resolvedTabBarColor falls back to the
        // root node's primary colour.
        if (m_tabBarColorType != QBTClipColorTypePrimary)
            *color = background->appColorForClipColorType(qint64(m_tabBarColorType));
        *slot = background->appColorDataSlotForClipColorType(qint64(m_tabBarColorType));
    }
}

ZWColor QBTMenuFragment::resolvedTabBarColor(const QBTClipBaseElementPtr& background) const
{
    ZWColor color;
    ZWObjectPtr slot;
    tabBarColorChoice(background, &color, &slot);
    // A text slot decides alone, also when its value is no colour.
    if (const QBTDataSlotValue* text = textSlot(slot))
        color = parsedSlotColor(*text);
    // The fallback order is: chosen colour, the root's primary colour slot when it holds a valid
    // colour string, then the root's primary colour.
    if (color.isValid())
        return color;

    // The override root node is preferred over the patch's root node; with neither, the result is
    // an invalid colour.
    QBTAppRootNodeTraits* root = overrideAppPatchRootNode();
    if (!root && appPatch())
        root = appPatch()->rootNode();
    if (!root)
        return ZWColor();
    if (const QBTDataSlotValue* primarySlot = textSlot(root->primaryColorDataSlot())) {
        const ZWColor parsed = parsedSlotColor(*primarySlot);
        if (parsed.isValid())
            return parsed;
    }
    return root->primaryColor();
}

void QBTMenuFragment::_performTabBarLayoutForFormat(QBTMobileScreenFormat format)
{
    // The bar of the format laid out, also when another format was applied last.
    const QSizeF bar = renderSizeForFormat(format).value_or(QSizeF());
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // The bar background is the element of the last container; an empty list leaves no background,
    // so only buttons are shown.
    const QBTClipBaseElementPtr background = m_clipContainers.isEmpty() ? nullptr : QBTElementOfClipContainer(m_clipContainers.last());

    if (background) {
        background->applySuggestedLayoutSize(bar, format);
        background->applyLayoutFrame(QRectF(QPointF(0, 0), bar));
        const ZWColor color = resolvedTabBarColor(background);
        const auto shapeLayer = background->sublayerNamed(QStringLiteral("Shape layer"));
        const auto shapes = shapeLayer ? std::dynamic_pointer_cast<VivuShapesNode>(shapeLayer->sourceNode()) : nullptr;
        if (shapes && !shapes->shapes().isEmpty()) {
            shapes->shapes().first()->setFillColor(color);
            shapes->shapesWereUpdated();
        }
    }

    const QList<QBTClipBaseElementPtr> buttons = allButtonClips();
    qint64 tabs = buttons.size();
    // Example: on a phone, 7 buttons give 5 tabs, and a 750-pixel bar at 2 pixels per point gives
    // a tab width of 75 points.
    if (!isTabletFormat(format))
        tabs = std::min<qint64>(tabs, 5);

    // Every element not in this set, the status bar included, is hidden in render.
    QSet<const QBTClipBaseElement*> shown;
    for (const QBTClipBaseElementPtr& button : buttons)
        shown.insert(button.get());
    if (background)
        shown.insert(background.get());
    bool changed = false;
    for (const QBTClipContainerPtr& container : std::as_const(m_clipContainers)) {
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        if (!element)
            continue;
        const bool hidden = !shown.contains(element.get());
        if (element->hiddenInRenderByContainer() != hidden) {
            element->setHiddenInRenderByContainer(hidden);
            changed = true;
        }
    }
    if (changed)
        tellPatchCompositingChanged();
    // The visibility pass runs before this return, and the return also keeps tabs at zero from
    // dividing the width.
    if (buttons.isEmpty())
        return;

    const double tabWidth = bar.width() / double(tabs) / ppp;
    // The tab is one point shorter than the bar, and it is placed ppp pixels (one point) down from
    // the top.
    const double tabHeight = bar.height() / ppp - 1;
    const ZWFontPtr tabFont = ZWFont::fontWithName(QBTClipBaseElement::availableAppleSystemFontName(), kTabFontSizeInPoints);

    double x = 0;
    for (const QBTClipBaseElementPtr& button : buttons) {
        auto* tab = dynamic_cast<QBTTabBarButtonLayout*>(button.get());
        // The icon position and base font size are saved and then restored after layout; the
        // content size, font, text and custom text style flag set below stay in place.
        const quint64 iconPosition = tab->iconPosition();
        const double baseFontSize = tab->baseFontSizeInPoints();
        tab->setIconPosition(2);
        button->setContentSizeInPoints(QSizeF(tabWidth, tabHeight));
        tab->setBaseFontSizeInPoints(kTabFontSizeInPoints);
        if (const auto label = tab->textLayer()) {
            if (auto* text = dynamic_cast<VivuTextNode*>(label->sourceNode().get())) {
                text->setFont(tabFont);
                if (text->text().isEmpty())
                    text->setText(QStringLiteral(" "));
            }
        }
        tab->setUseCustomTextStyle(true);
        // The suggested size is in pixels: the tab size in points times pixels per point.
        button->applySuggestedLayoutSize(QSizeF(tabWidth * ppp, tabHeight * ppp), format);
        const QSizeF size = button->sizeAfterLayout();
        button->applyLayoutFrame(QRectF(QPointF(x, ppp), size));
        // The next tab starts where this one's laid-out width ends, not at a multiple of the tab
        // width.
        x += size.width();
        tab->setIconPosition(iconPosition);
        tab->setBaseFontSizeInPoints(baseFontSize);
    }
}
