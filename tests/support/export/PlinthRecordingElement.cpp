#include "PlinthRecordingElement.h"

#include "QBTCustomInteractEventAction.h"

namespace {

QString hookName(const char* name)
{
    return QString::fromLatin1(name);
}

// Layout frames as a recorded argument: screen format (as text) → rectangle.
QVariant framesArgument(const QBTLayoutFramesByScreenFormat& frames)
{
    QVariantMap recorded;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        recorded.insert(QString::number(it.key()), it.value());
    return recorded;
}

} // namespace

// --- hooks of the base element

bool PlinthRecordingElementBase::boolHook(const QString& hook, const QBTAppExporter* exporter,
                                          const QVariantList& arguments, bool base) const
{
    const QVariant answer = record(hook, exporter, arguments);
    return hasAnswer(hook) ? answer.toBool() : base;
}

QString PlinthRecordingElementBase::textHook(const QString& hook, const QBTAppExporter* exporter,
                                             const QVariantList& arguments, const QString& base) const
{
    const QVariant answer = record(hook, exporter, arguments);
    return hasAnswer(hook) ? (answer.isValid() ? answer.toString() : QString()) : base;
}

bool PlinthRecordingElementBase::isNonVisualElement() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::isNonVisualElement());
}

bool PlinthRecordingElementBase::isDataCollectionSource() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::isDataCollectionSource());
}

QString PlinthRecordingElementBase::dataCollectionTypeId() const
{
    return textHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::dataCollectionTypeId());
}

bool PlinthRecordingElementBase::supportsLocalization() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::supportsLocalization());
}

QString PlinthRecordingElementBase::coalescedExportIOSClassNameWithPrefix(const QString& prefix) const
{
    return textHook(hookName(__func__), nullptr, {prefix}, QBTClipBaseElement::coalescedExportIOSClassNameWithPrefix(prefix));
}

QString PlinthRecordingElementBase::coalescedExportAndroidClassName() const
{
    return textHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::coalescedExportAndroidClassName());
}

bool PlinthRecordingElementBase::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    return boolHook(hookName(__func__), exporter, {className, given(error)},
                    QBTClipBaseElement::exportAsIOSClassNamed(className, exporter, error));
}

bool PlinthRecordingElementBase::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                           ZWError* error)
{
    return boolHook(hookName(__func__), exporter, {className, given(error)},
                    QBTClipBaseElement::exportAsAndroidClassNamed(className, exporter, error));
}

bool PlinthRecordingElementBase::isExportableAsStandardIOS7Control() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::isExportableAsStandardIOS7Control());
}

bool PlinthRecordingElementBase::isExportableAsStandardAndroidWidget() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::isExportableAsStandardAndroidWidget());
}

bool PlinthRecordingElementBase::implementsCustomTouchInteractions() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::implementsCustomTouchInteractions());
}

bool PlinthRecordingElementBase::fitHeightToContentInExportedApp() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::fitHeightToContentInExportedApp());
}

bool PlinthRecordingElementBase::allowLayoutToModifyWidthOnAndroid() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::allowLayoutToModifyWidthOnAndroid());
}

bool PlinthRecordingElementBase::allowLayoutToModifyHeightOnAndroid() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::allowLayoutToModifyHeightOnAndroid());
}

bool PlinthRecordingElementBase::canExportToTarget(qint64 target, QBTAppExporter* exporter) const
{
    return boolHook(hookName(__func__), exporter, {target}, QBTClipBaseElement::canExportToTarget(target, exporter));
}

bool PlinthRecordingElementBase::shouldExportWithExporter(QBTAppExporter* exporter) const
{
    return boolHook(hookName(__func__), exporter, {}, QBTClipBaseElement::shouldExportWithExporter(exporter));
}

void PlinthRecordingElementBase::enterLayoutFramePassForExporter(QBTAppExporter* exporter)
{
    record(hookName(__func__), exporter, {});
}

void PlinthRecordingElementBase::exitLayoutFramePassForExporter(QBTAppExporter* exporter)
{
    record(hookName(__func__), exporter, {});
}

QRectF PlinthRecordingElementBase::layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(associatedData)});
    if (!hasAnswer(hook))
        return QBTClipBaseElement::layoutFrameForExporter(exporter, associatedData);
    writeOut(script, QStringLiteral("associatedData"), associatedData);
    return returned(script).toRectF();
}

std::optional<QVariantList> PlinthRecordingElementBase::propertyDescriptionsForLinkedClips() const
{
    const QString hook = hookName(__func__);
    const QVariant answer = record(hook, nullptr, {});
    if (!hasAnswer(hook))
        return QBTClipBaseElement::propertyDescriptionsForLinkedClips();
    return answer.isValid() ? std::optional<QVariantList>(answer.toList()) : std::nullopt;
}

bool PlinthRecordingElementBase::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                                    QBTAppExporter* exporter, const QString& varName)
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(methods), given(actionInitializers), varName});
    if (!hasAnswer(hook))
        return QBTClipBaseElement::writeIOSTouchInteractionMethodsPtr(methods, actionInitializers, exporter, varName);
    writeOut(script, QStringLiteral("methods"), methods);
    writeOut(script, QStringLiteral("actionInitializers"), actionInitializers);
    return returned(script).toBool();
}

bool PlinthRecordingElementBase::writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll,
                                                                  QString* initializer, const QBTFragment* fragment,
                                                                  QBTAppExporter* exporter, const QString& varName)
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(didAppear), given(onScroll), given(initializer), varName});
    if (!hasAnswer(hook))
        return QBTClipBaseElement::writeIOSTriggersWithDidAppearPtr(didAppear, onScroll, initializer, fragment, exporter,
                                                                    varName);
    writeOut(script, QStringLiteral("didAppear"), didAppear);
    writeOut(script, QStringLiteral("onScroll"), onScroll);
    writeOut(script, QStringLiteral("initializer"), initializer);
    return returned(script).toBool();
}

QString PlinthRecordingElementBase::writeIOSViewControllerMethodCodeForMethodName(const QString& methodName,
                                                                                  QBTAppExporter* exporter,
                                                                                  const QString& varName)
{
    return textHook(hookName(__func__), exporter, {methodName, varName},
                    QBTClipBaseElement::writeIOSViewControllerMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementBase::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
    const QString& callerVarName)
{
    return textHook(hookName(__func__), exporter,
                    {ZWVariant(action), argumentObject, ZWVariant(callerClip), varName, callerVarName},
                    QBTClipBaseElement::writeIOSActionMethodForPublishedCustomInteractEventAction(
                        action, argumentObject, callerClip, exporter, varName, callerVarName));
}

bool PlinthRecordingElementBase::canProvideSelectionExpressionForActionMethods() const
{
    return boolHook(hookName(__func__), nullptr, {}, QBTClipBaseElement::canProvideSelectionExpressionForActionMethods());
}

QString PlinthRecordingElementBase::selectionExpressionForIOSAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const std::shared_ptr<QBTClipBaseElement>& clip,
    const QString& varName, const QString& targetVarName)
{
    return textHook(hookName(__func__), nullptr, {ZWVariant(action), ZWVariant(clip), varName, targetVarName},
                    QBTClipBaseElement::selectionExpressionForIOSAction(action, clip, varName, targetVarName));
}

bool PlinthRecordingElementBase::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                          const QString& varName,
                                                                          const QString& fragmentVarName)
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(listeners), varName, fragmentVarName});
    if (!hasAnswer(hook))
        return QBTClipBaseElement::writeAndroidTouchInteractionListenersPtr(listeners, exporter, varName,
                                                                            fragmentVarName);
    writeOut(script, QStringLiteral("listeners"), listeners);
    return returned(script).toBool();
}

QString PlinthRecordingElementBase::writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName,
                                                                                 QBTAppExporter* exporter,
                                                                                 const QString& varName)
{
    return textHook(hookName(__func__), exporter, {methodName, varName},
                    QBTClipBaseElement::writeAndroidLifecycleMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementBase::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName,
                                                                                QBTAppExporter* exporter,
                                                                                const QString& varName)
{
    return textHook(hookName(__func__), exporter, {methodName, varName},
                    QBTClipBaseElement::writeAndroidFragmentMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementBase::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    QBTAppExporter* exporter, const QString& varName)
{
    return textHook(hookName(__func__), exporter, {ZWVariant(action), argumentObject, varName},
                    QBTClipBaseElement::writeAndroidActionMethodForPublishedCustomInteractEventAction(
                        action, argumentObject, exporter, varName));
}

// --- optional hooks with out-parameters or structured arguments

void PlinthRecordingHook<QBTIOSPreflightHook>::preflightIOSExportWithLayoutFrames(
    const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className, QBTAppExporter* exporter,
    std::set<QString>* imports)
{
    const QVariant script = record(hookName(__func__), exporter, {framesArgument(layoutFrames), className, given(imports)});
    QStringList added;
    writeOut(script, QStringLiteral("imports"), &added);
    if (imports)
        imports->insert(added.cbegin(), added.cend());
}

bool PlinthRecordingHook<QBTIOSDynamicLoadHook>::writeIOSDynamicLoadMethodPtr(QString* methods, QString* initializer,
                                                                              QBTAppExporter* exporter,
                                                                              const QString& varName)
{
    const QVariant script = record(hookName(__func__), exporter, {given(methods), given(initializer), varName});
    writeOut(script, QStringLiteral("methods"), methods);
    writeOut(script, QStringLiteral("initializer"), initializer);
    return returned(script).toBool();
}

std::optional<QString> PlinthRecordingHook<QBTIOSDataSlotUpdateHook>::writeIOSDataSlotUpdateCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, QStringList* usedDataSlotNames)
{
    const QVariant script = record(hookName(__func__), exporter, {clipVarName, given(usedDataSlotNames)});
    writeOut(script, QStringLiteral("usedDataSlotNames"), usedDataSlotNames);
    return textAnswer(returned(script));
}

bool PlinthRecordingHook<QBTIOSSaveContentHook>::writeIOSSaveContentMethodPtr(QString* methods, QString* initializer,
                                                                              QBTAppExporter* exporter,
                                                                              const QString& varName)
{
    const QVariant script = record(hookName(__func__), exporter, {given(methods), given(initializer), varName});
    writeOut(script, QStringLiteral("methods"), methods);
    writeOut(script, QStringLiteral("initializer"), initializer);
    return returned(script).toBool();
}

std::optional<QString> PlinthRecordingHook<QBTIOSNestedViewInitHook>::writeIOSInitWithVarName(
    const QString& varName, const QString& fragmentClassName, QBTAppExporter* exporter, QString* viewClassName,
    QVariantMap* collectionViewDataSourceDesc)
{
    const QVariant script = record(hookName(__func__), exporter,
                                   {varName, fragmentClassName, given(viewClassName), given(collectionViewDataSourceDesc)});
    writeOut(script, QStringLiteral("viewClassName"), viewClassName);
    writeOut(script, QStringLiteral("collectionViewDataSourceDesc"), collectionViewDataSourceDesc);
    return textAnswer(returned(script));
}

std::optional<QString> PlinthRecordingHook<QBTIOSLayoutRepositionHook>::writeIOSLayoutRepositionCodeWithVarName(
    const QString& varName, const QString& nestedLayoutUpdateCode, const QBTLayoutFramesByScreenFormat& layoutFrames,
    QBTAppExporter* exporter)
{
    return textAnswer(
        record(hookName(__func__), exporter, {varName, nestedLayoutUpdateCode, framesArgument(layoutFrames)}));
}

void PlinthRecordingHook<QBTAndroidPreflightHook>::preflightAndroidExportWithLayoutFrames(
    const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className, QBTAppExporter* exporter)
{
    record(hookName(__func__), exporter, {framesArgument(layoutFrames), className});
}

std::optional<QString> PlinthRecordingHook<QBTAndroidDataSlotUpdateHook>::writeAndroidDataSlotUpdateCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, QStringList* usedDataSlotNames)
{
    const QVariant script = record(hookName(__func__), exporter, {clipVarName, given(usedDataSlotNames)});
    writeOut(script, QStringLiteral("usedDataSlotNames"), usedDataSlotNames);
    return textAnswer(returned(script));
}

bool PlinthRecordingHook<QBTAndroidSaveContentHook>::writeAndroidSaveContentCodePtr(QString* code,
                                                                                    QBTAppExporter* exporter,
                                                                                    const QString& varName)
{
    const QVariant script = record(hookName(__func__), exporter, {given(code), varName});
    writeOut(script, QStringLiteral("code"), code);
    return returned(script).toBool();
}
