/*
 * Connects scripts to one view controller, held weakly. The property table maps name, value,
 * enabled and hidden to accessors, and the operation table exposes getControl. Each accessor casts
 * the controller to a single control or to a list and acts on whichever it turns out to be. It
 * answers an empty value or false when the controller is gone or is of neither kind. Scripts
 * cannot construct a presenter; the application supplies the controller through
 * initWithViewController.
 */
#include "ZWJSBridge_ZWGPresenter.h"

#include "ZWGCommonUIController.h"
#include "ZWGListController.h"
#include "ZWGPresenterOwner.h"
#include "ZWJSContext.h"

#include <QWidget>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ZWGPresenter, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_ZWGPresenter,
    {"getControl", &ZWJSBridge_ZWGPresenter::zwjsCallGetControl},
)

void ZWJSBridge_ZWGPresenter::defineProperties(ZWClassInfo& info)
{
    // Registered with a getter only, so scripts can read name but not assign it.
    info.addProperty(QStringLiteral("name"), &ZWJSBridge_ZWGPresenter::name);
    info.addProperty(QStringLiteral("value"), &ZWJSBridge_ZWGPresenter::value, &ZWJSBridge_ZWGPresenter::setValue);
    info.addProperty(QStringLiteral("enabled"), &ZWJSBridge_ZWGPresenter::enabled, &ZWJSBridge_ZWGPresenter::setEnabled);
    info.addProperty(QStringLiteral("hidden"), &ZWJSBridge_ZWGPresenter::hidden, &ZWJSBridge_ZWGPresenter::setHidden);
}

ZWJSBridge_ZWGPresenter::ZWJSBridge_ZWGPresenter(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

void ZWJSBridge_ZWGPresenter::initWithViewController(QObject* viewController)
{
    m_viewController = viewController;
}

bool ZWJSBridge_ZWGPresenter::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Construction from script always fails with a TypeError, and returning false tells the caller
    // that no object was made.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("presenters are made by the application"));
    return false;
}

ZWGCommonUIController* ZWJSBridge_ZWGPresenter::control() const
{
    // Null both for a destroyed controller (the QPointer reads null) and for a controller of
    // another class.
    return qobject_cast<ZWGCommonUIController*>(m_viewController.data());
}

ZWGListController* ZWJSBridge_ZWGPresenter::list() const
{
    return qobject_cast<ZWGListController*>(m_viewController.data());
}

QVariant ZWJSBridge_ZWGPresenter::name() const
{
    if (ZWGCommonUIController* item = control())
        return item->name();
    return {};
}

QVariant ZWJSBridge_ZWGPresenter::value() const
{
    if (ZWGCommonUIController* item = control())
        return item->value();
    return {};
}

void ZWJSBridge_ZWGPresenter::setValue(const QVariant& value)
{
    if (ZWGCommonUIController* item = control())
        item->setValue(value);
}

bool ZWJSBridge_ZWGPresenter::enabled() const
{
    if (ZWGCommonUIController* item = control())
        return item->isEnabled();
    // A list counts as enabled only when it has a view and that view is enabled.
    if (ZWGListController* items = list())
        return items->view() && items->view()->isEnabled();
    return false;
}

void ZWJSBridge_ZWGPresenter::setEnabled(bool enabled)
{
    if (ZWGCommonUIController* item = control())
        item->setEnabled(enabled);
    else if (ZWGListController* items = list(); items && items->view())
        items->view()->setEnabled(enabled);
}

bool ZWJSBridge_ZWGPresenter::hidden() const
{
    if (ZWGCommonUIController* item = control())
        return item->isHidden();
    // A list has no hidden state of its own here, so it always reads as shown.
    return false;
}

void ZWJSBridge_ZWGPresenter::setHidden(bool hidden)
{
    ZWGCommonUIController* item = control();
    // Setting the current state again does nothing, so no repeated repack or visibility change
    // happens.
    if (!item || item->isHidden() == hidden)
        return;
    item->setHidden(hidden);
    // A control inside a list is laid out by that list, so the list repacks to open or close the
    // control's space instead of the widget being shown or hidden directly.
    if (auto* items = qobject_cast<ZWGListController*>(item->parent()))
        items->repack();
    else if (QWidget* view = item->view())
        view->setVisible(!hidden);
}

QVariant ZWJSBridge_ZWGPresenter::zwjsCallGetControl(const ZWJSArguments& arguments, ZWJSContext&)
{
    ZWGListController* items = list();
    // The presenter handed back is the one the owner keeps for the control, so repeated lookups
    // give a script the owner's object for that control.
    auto* owner = dynamic_cast<ZWGPresenterOwner*>(this->owner());
    // Returns an empty value when this presenter is not a list, its owner is no ZWGPresenterOwner,
    // or no argument was passed; only the first argument is read, as text.
    if (!items || !owner || arguments.isEmpty())
        return {};
    ZWGCommonUIController* item = items->viewControllerNamed(arguments.textAt(0));
    return item ? owner->presenterForViewController(item) : QVariant();
}
