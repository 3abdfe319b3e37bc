/*
 * Implements a clip element and its export writer that record every hook they override. Each hook
 * records its name, exporter and arguments, then answers from the script. The element's hooks and
 * most writer hooks fall back to the base class's answer when the hook has no entry. The writer
 * forwards to its element, so element calls and writer calls go into one record and are answered
 * from one script. Registration adds a writer factory for the recording base class after the
 * model's writers. The PlinthRecordingHook specialisations have no base to fall back on: they
 * answer from the script alone, and an unscripted call leaves their out-parameters untouched.
 */
#include "PlinthRecordingElement.h"

#include "QBTCustomInteractEventAction.h"
#include "QBTExportRegistration.h"

namespace {

QString hookName(const char* name)
{
    return QString::fromLatin1(name);
}

// Layout frames as a recorded argument: screen format (as text) → rectangle.
QVariant framesArgument(const QBTLayoutFramesByScreenFormat& frames)
{
    // Keys are the screen-format values as decimal text because QVariantMap keys are strings; for
    // example, format 2 → "2".
    QVariantMap recorded;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        recorded.insert(QString::number(it.key()), it.value());
    return recorded;
}

} // namespace

ZW_DEFINE_CLASS(PlinthRecordingElementBase, QBTClipBaseElement)

std::shared_ptr<QBTExportWriter> PlinthRecordingElementBase::makeRecordingWriter()
{
    // Each writer keeps a reference to this element, so it must not outlive it.
    return std::make_shared<PlinthRecordingElementWriter>(*this);
}

void PlinthRegisterRecordingWriters()
{
    // The model's writers are registered first and then this factory. The dynamic_cast to a
    // reference throws std::bad_cast for an object that is not a recording element.
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter(
        PlinthRecordingElementBase::staticClassInfo(),
        [](ZWObject& element) { return dynamic_cast<PlinthRecordingElementBase&>(element).makeRecordingWriter(); });
}

PlinthRecordingElementWriter::PlinthRecordingElementWriter(PlinthRecordingElementBase& element)
    : QBTClipBaseElementExport(element), m_element(element)
{
    // After this call, the writer's own record() and hasAnswer() calls, used by the hooks with
    // out-parameters, go to the element's record and script.
    forwardTo(&element);
}

// --- hooks of the element

bool PlinthRecordingElementBase::boolHook(const QString& hook, const QBTAppExporter* exporter,
                                          const QVariantList& arguments, bool base) const
{
    // The call is always recorded. A script entry wins even when its value is invalid, which gives
    // false, and with no entry the hook gives the base answer. The base answer is evaluated as an
    // argument, so the base implementation runs on every call, before the call is recorded.
    const QVariant answer = record(hook, exporter, arguments);
    return hasAnswer(hook) ? answer.toBool() : base;
}

QString PlinthRecordingElementBase::textHook(const QString& hook, const QBTAppExporter* exporter,
                                             const QVariantList& arguments, const QString& base) const
{
    const QVariant answer = record(hook, exporter, arguments);
    // An entry holding an invalid QVariant answers a null QString instead of the base answer; for
    // example, setAnswer(hook, QVariant()) makes the hook answer null text.
    return hasAnswer(hook) ? (answer.isValid() ? answer.toString() : QString()) : base;
}

bool PlinthRecordingElementBase::isNonVisualElement() const
{
    // Element hooks record no exporter and no arguments.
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

QString PlinthRecordingElementWriter::coalescedExportIOSClassNameWithPrefix(const QString& prefix) const
{
    // The prefix is recorded as the only argument, and the base class name is computed whether or
    // not the hook is scripted.
    return m_element.textHook(hookName(__func__), nullptr, {prefix},
                              QBTClipBaseElementExport::coalescedExportIOSClassNameWithPrefix(prefix));
}

QString PlinthRecordingElementWriter::coalescedExportAndroidClassName() const
{
    return m_element.textHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::coalescedExportAndroidClassName());
}

bool PlinthRecordingElementWriter::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter,
                                                         ZWError* error)
{
    // given(error) records only whether an error place was passed (true or false). A scripted
    // answer never writes the error, while the base call, evaluated as an argument, runs with it
    // on every call.
    return m_element.boolHook(hookName(__func__), exporter, {className, given(error)},
                              QBTClipBaseElementExport::exportAsIOSClassNamed(className, exporter, error));
}

bool PlinthRecordingElementWriter::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                             ZWError* error)
{
    return m_element.boolHook(hookName(__func__), exporter, {className, given(error)},
                              QBTClipBaseElementExport::exportAsAndroidClassNamed(className, exporter, error));
}

bool PlinthRecordingElementWriter::isExportableAsStandardIOS7Control() const
{
    // The base answer is computed even when the hook is scripted, because it is an argument of
    // boolHook.
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::isExportableAsStandardIOS7Control());
}

bool PlinthRecordingElementWriter::isExportableAsStandardAndroidWidget() const
{
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::isExportableAsStandardAndroidWidget());
}

bool PlinthRecordingElementWriter::implementsCustomTouchInteractions() const
{
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::implementsCustomTouchInteractions());
}

bool PlinthRecordingElementWriter::fitHeightToContentInExportedApp() const
{
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::fitHeightToContentInExportedApp());
}

bool PlinthRecordingElementWriter::allowLayoutToModifyWidthOnAndroid() const
{
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::allowLayoutToModifyWidthOnAndroid());
}

bool PlinthRecordingElementWriter::allowLayoutToModifyHeightOnAndroid() const
{
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::allowLayoutToModifyHeightOnAndroid());
}

bool PlinthRecordingElementWriter::canExportToTarget(qint64 target, QBTAppExporter* exporter) const
{
    // The target is recorded as a qint64 in the argument list, and the exporter is recorded
    // separately.
    return m_element.boolHook(hookName(__func__), exporter, {target},
                              QBTClipBaseElementExport::canExportToTarget(target, exporter));
}

bool PlinthRecordingElementWriter::shouldExportWithExporter(QBTAppExporter* exporter) const
{
    // The exporter is recorded separately, with an empty argument list.
    return m_element.boolHook(hookName(__func__), exporter, {},
                              QBTClipBaseElementExport::shouldExportWithExporter(exporter));
}

void PlinthRecordingElementWriter::enterLayoutFramePassForExporter(QBTAppExporter* exporter)
{
    // The enter and exit passes only record the call; they ignore any script entry and do not call
    // the base class.
    record(hookName(__func__), exporter, {});
}

void PlinthRecordingElementWriter::exitLayoutFramePassForExporter(QBTAppExporter* exporter)
{
    record(hookName(__func__), exporter, {});
}

QRectF PlinthRecordingElementWriter::layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(associatedData)});
    // Unlike the bool and text hooks, this hook calls the base only when the hook is unscripted,
    // and it calls the base after recording, leaving the out-parameter to the base.
    if (!hasAnswer(hook))
        return QBTClipBaseElementExport::layoutFrameForExporter(exporter, associatedData);
    // associatedData is written only when a place was passed and the script dictionary has that
    // entry.
    writeOut(script, QStringLiteral("associatedData"), associatedData);
    // The script must be a dictionary such as {"answer": QRectF(0, 0, 10, 20), "associatedData":
    // …}; any other value gives a null QRectF.
    return returned(script).toRectF();
}

std::optional<QVariantList> PlinthRecordingElementWriter::propertyDescriptionsForLinkedClips() const
{
    const QString hook = hookName(__func__);
    const QVariant answer = record(hook, nullptr, {});
    if (!hasAnswer(hook))
        return QBTClipBaseElementExport::propertyDescriptionsForLinkedClips();
    // An entry holding an invalid value answers nullopt, not the base list.
    return answer.isValid() ? std::optional<QVariantList>(answer.toList()) : std::nullopt;
}

bool PlinthRecordingElementWriter::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                                      QBTAppExporter* exporter, const QString& varName)
{
    const QString hook = hookName(__func__);
    // What is recorded is whether each out place was passed, plus the variable name; the exporter
    // is recorded separately.
    const QVariant script = record(hook, exporter, {given(methods), given(actionInitializers), varName});
    if (!hasAnswer(hook))
        return QBTClipBaseElementExport::writeIOSTouchInteractionMethodsPtr(methods, actionInitializers, exporter,
                                                                            varName);
    // QString out places are replaced by the script's text, not appended to.
    writeOut(script, QStringLiteral("methods"), methods);
    writeOut(script, QStringLiteral("actionInitializers"), actionInitializers);
    // A dictionary without "answer" makes the hook return false.
    return returned(script).toBool();
}

bool PlinthRecordingElementWriter::writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll,
                                                                    QString* initializer, const QBTFragment* fragment,
                                                                    QBTAppExporter* exporter, const QString& varName)
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(didAppear), given(onScroll), given(initializer), varName});
    // The fragment is not recorded; it reaches only the base call.
    if (!hasAnswer(hook))
        return QBTClipBaseElementExport::writeIOSTriggersWithDidAppearPtr(didAppear, onScroll, initializer, fragment,
                                                                          exporter, varName);
    writeOut(script, QStringLiteral("didAppear"), didAppear);
    writeOut(script, QStringLiteral("onScroll"), onScroll);
    writeOut(script, QStringLiteral("initializer"), initializer);
    return returned(script).toBool();
}

QString PlinthRecordingElementWriter::writeIOSViewControllerMethodCodeForMethodName(const QString& methodName,
                                                                                    QBTAppExporter* exporter,
                                                                                    const QString& varName)
{
    // The base code is generated on every call, because it is evaluated as an argument, and is
    // answered only when the hook is unscripted.
    return m_element.textHook(
        hookName(__func__), exporter, {methodName, varName},
        QBTClipBaseElementExport::writeIOSViewControllerMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementWriter::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
    const QString& callerVarName)
{
    // The two shared pointers are wrapped in ZWVariant so they can go into the recorded argument
    // list.
    return m_element.textHook(hookName(__func__), exporter,
                              {ZWVariant(action), argumentObject, ZWVariant(callerClip), varName, callerVarName},
                              QBTClipBaseElementExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
                                  action, argumentObject, callerClip, exporter, varName, callerVarName));
}

bool PlinthRecordingElementWriter::canProvideSelectionExpressionForActionMethods() const
{
    // This records no exporter, as the hook takes none.
    return m_element.boolHook(hookName(__func__), nullptr, {},
                              QBTClipBaseElementExport::canProvideSelectionExpressionForActionMethods());
}

QString PlinthRecordingElementWriter::selectionExpressionForIOSAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const std::shared_ptr<QBTClipBaseElement>& clip,
    const QString& varName, const QString& targetVarName)
{
    // The exporter is recorded as null because this hook receives none.
    return m_element.textHook(
        hookName(__func__), nullptr, {ZWVariant(action), ZWVariant(clip), varName, targetVarName},
        QBTClipBaseElementExport::selectionExpressionForIOSAction(action, clip, varName, targetVarName));
}

bool PlinthRecordingElementWriter::writeAndroidTouchInteractionListenersPtr(QString* listeners,
                                                                            QBTAppExporter* exporter,
                                                                            const QString& varName,
                                                                            const QString& fragmentVarName)
{
    const QString hook = hookName(__func__);
    const QVariant script = record(hook, exporter, {given(listeners), varName, fragmentVarName});
    if (!hasAnswer(hook))
        return QBTClipBaseElementExport::writeAndroidTouchInteractionListenersPtr(listeners, exporter, varName,
                                                                                  fragmentVarName);
    // The listeners text is replaced when the script has a "listeners" entry.
    writeOut(script, QStringLiteral("listeners"), listeners);
    return returned(script).toBool();
}

QString PlinthRecordingElementWriter::writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName,
                                                                                   QBTAppExporter* exporter,
                                                                                   const QString& varName)
{
    // Both method variants record the method name and then the variable name, so tests can tell
    // the lifecycle calls apart from the fragment calls by hook name.
    return m_element.textHook(
        hookName(__func__), exporter, {methodName, varName},
        QBTClipBaseElementExport::writeAndroidLifecycleMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementWriter::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName,
                                                                                  QBTAppExporter* exporter,
                                                                                  const QString& varName)
{
    return m_element.textHook(
        hookName(__func__), exporter, {methodName, varName},
        QBTClipBaseElementExport::writeAndroidFragmentMethodCodeForMethodName(methodName, exporter, varName));
}

QString PlinthRecordingElementWriter::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    QBTAppExporter* exporter, const QString& varName)
{
    return m_element.textHook(hookName(__func__), exporter, {ZWVariant(action), argumentObject, varName},
                              QBTClipBaseElementExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
                                  action, argumentObject, exporter, varName));
}

// --- optional hooks with out-parameters or structured arguments

void PlinthRecordingHook<QBTIOSPreflightHook>::preflightIOSExportWithLayoutFrames(
    const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className, QBTAppExporter* exporter,
    std::set<QString>* imports)
{
    // Frames are recorded as a dictionary keyed by screen format. Whether an imports set was
    // passed is recorded as a bool.
    const QVariant script = record(hookName(__func__), exporter, {framesArgument(layoutFrames), className, given(imports)});
    QStringList added;
    // Reading the list into a local QStringList means imports already in the set stay, and
    // duplicates collapse; for example, {"A"} with script ["A", "B"] gives {"A", "B"}.
    writeOut(script, QStringLiteral("imports"), &added);
    if (imports)
        imports->insert(added.cbegin(), added.cend());
}

bool PlinthRecordingHook<QBTIOSDynamicLoadHook>::writeIOSDynamicLoadMethodPtr(QString* methods, QString* initializer,
                                                                              QBTAppExporter* exporter,
                                                                              const QString& varName)
{
    // This hook has no base to fall back on: with no entry, the out places are left untouched and
    // it returns false.
    const QVariant script = record(hookName(__func__), exporter, {given(methods), given(initializer), varName});
    writeOut(script, QStringLiteral("methods"), methods);
    writeOut(script, QStringLiteral("initializer"), initializer);
    return returned(script).toBool();
}

std::optional<QString> PlinthRecordingHook<QBTIOSDataSlotUpdateHook>::writeIOSDataSlotUpdateCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, QStringList* usedDataSlotNames)
{
    const QVariant script = record(hookName(__func__), exporter, {clipVarName, given(usedDataSlotNames)});
    // The script's names are appended to usedDataSlotNames, so names the caller already gathered
    // are kept.
    writeOut(script, QStringLiteral("usedDataSlotNames"), usedDataSlotNames);
    // The result is nullopt when the dictionary has no "answer"; for example, {"answer": "code"}
    // gives "code".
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
    // This hook has no out-parameters, so its script entry is the text itself rather than a
    // dictionary.
    return textAnswer(
        record(hookName(__func__), exporter, {varName, nestedLayoutUpdateCode, framesArgument(layoutFrames)}));
}

void PlinthRecordingHook<QBTAndroidPreflightHook>::preflightAndroidExportWithLayoutFrames(
    const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className, QBTAppExporter* exporter)
{
    // The call is only recorded, and any script entry is ignored.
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
    // The code text is replaced, not appended to, when the script has a "code" entry.
    writeOut(script, QStringLiteral("code"), code);
    return returned(script).toBool();
}
