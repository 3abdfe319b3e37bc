/*
 * Builds a test element whose export writer logs every hook call to a PlinthHookRecorder and
 * answers from a script instead of writing real code. PlinthRecordingElementWith<Hooks...> fixes
 * the writer type at compile time: makeRecordingWriter creates a
 * PlinthRecordingWriterWith<Hooks...>, which combines the base writer hooks of
 * PlinthRecordingElementWriter with one PlinthRecordingHook specialization for each named optional
 * hook. Each inline hook method passes its own name, the exporter (nullptr when the hook has none)
 * and its arguments to record(), then converts the returned value to the hook's result type with
 * toBool, toString or an *Answer helper. The writer and every hook specialization derive virtually
 * from PlinthHookRecorder, so one writer object holds a single recorder that all of its hooks
 * share. The writer keeps a reference to its element, so the element must outlive every writer it
 * made.
 */
#pragma once

#include "PlinthHookRecorder.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTWebElementExportHooks.h"
#include "TBNNode.h"

// A fake element for the tests of screen writers and action writers: its writer answers every export hook
// from the element's script and records each call with its arguments in the element (PlinthHookRecorder),
// so a test can check which hooks a writer asks, in which order, with what, and what it does with each
// answer.
//
// The hooks every element's writer answers are recorded by PlinthRecordingElementWriter. Which optional
// hooks an element's writer answers is fixed by the element's type: PlinthRecordingElementWith<
// QBTIOSColorUpdateHook, …> answers those and does not answer the others; PlinthRecordingElement answers
// all of them. PlinthRegisterRecordingWriters() registers the writer (with every writer of the model).
//
//     auto element = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Title"));
//     element->setAnswer(QStringLiteral("writeIOSColorUpdateCodeWithExporter"), QStringLiteral("x = color;\n"));
//     …run the writer…
//     EXPECT_EQ(element->calledHooks(), QStringList({…}));

// The element: the model's answers it overrides are recorded too; each gives its scripted answer, or the
// base element's.
class PlinthRecordingElementBase : public QBTClipBaseElement, public PlinthHookRecorder {
    ZW_OBJECT(PlinthRecordingElementBase, QBTClipBaseElement)
public:
    // These model answers are virtual overrides, so code that asks the element itself, rather than
    // its writer, is recorded and can be scripted too.
    bool isNonVisualElement() const override;
    bool isDataCollectionSource() const override;
    QString dataCollectionTypeId() const override;
    bool supportsLocalization() const override;

    // The element's writer (PlinthRecordingElementWith makes one answering its hooks).
    virtual std::shared_ptr<QBTExportWriter> makeRecordingWriter();

    // The scripted answer as a bool or a text, or `base` without a script entry.
    bool boolHook(const QString& hook, const QBTAppExporter* exporter, const QVariantList& arguments, bool base) const;
    // This is the text form of boolHook. When hook has no script entry, the base text is handed
    // back unchanged, so textHook(h, nullptr, {}, QStringLiteral("A")) gives "A".
    QString textHook(const QString& hook, const QBTAppExporter* exporter, const QVariantList& arguments,
                     const QString& base) const;
};

// Registers the recording elements' writer, after every writer of the model (QBTExportRegisterWriters).
void PlinthRegisterRecordingWriters();

// The hooks of the base element's writer, recorded in the element; each gives its scripted answer, or the
// base writer's.
class PlinthRecordingElementWriter : public QBTClipBaseElementExport, public virtual PlinthHookRecorder {
public:
    // The writer stores a reference to element, not a copy. A test must therefore keep the element
    // alive for as long as it uses the writer.
    explicit PlinthRecordingElementWriter(PlinthRecordingElementBase& element);

    // Overriding the base writer's hooks means the recording covers calls to them as well as to
    // the optional hooks, so a test sees the complete sequence a screen or action writer produces.
    QString coalescedExportIOSClassNameWithPrefix(const QString& prefix) const override;
    QString coalescedExportAndroidClassName() const override;
    // The iOS and Android class exports take a ZWError out-parameter from the base interface. Each
    // returns a bool, which a test can script to drive a writer down its failure path.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool isExportableAsStandardIOS7Control() const override;
    bool isExportableAsStandardAndroidWidget() const override;
    bool implementsCustomTouchInteractions() const override;
    bool fitHeightToContentInExportedApp() const override;
    bool allowLayoutToModifyWidthOnAndroid() const override;
    bool allowLayoutToModifyHeightOnAndroid() const override;
    // target is a plain qint64, so each target number the writer asks about appears as its own
    // recorded call.
    bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const override;
    bool shouldExportWithExporter(QBTAppExporter* exporter) const override;
    // Enter and exit are recorded as separate calls. A test can then check that they bracket the
    // layoutFrameForExporter calls made during a layout pass.
    void enterLayoutFramePassForExporter(QBTAppExporter* exporter) override;
    void exitLayoutFramePassForExporter(QBTAppExporter* exporter) override;
    // Script: {"answer": rectangle, "associatedData": value}.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    std::optional<QVariantList> propertyDescriptionsForLinkedClips() const override;
    // Script: {"answer": bool, "methods": text, "actionInitializers": text}.
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    // Script: {"answer": bool, "didAppear": text, "onScroll": text, "initializer": text}.
    bool writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll, QString* initializer,
                                          const QBTFragment* fragment, QBTAppExporter* exporter,
                                          const QString& varName) override;
    // The method name is recorded as an argument. Several calls for different method names
    // therefore show up as separate entries in call order.
    QString writeIOSViewControllerMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                          const QString& varName) override;
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;
    // This is the bool a writer can check before asking selectionExpressionForIOSAction. Scripting
    // it false lets a test confirm that the expression is then never asked.
    bool canProvideSelectionExpressionForActionMethods() const override;
    QString selectionExpressionForIOSAction(const std::shared_ptr<QBTCustomInteractEventAction>& action,
                                            const std::shared_ptr<QBTClipBaseElement>& clip, const QString& varName,
                                            const QString& targetVarName) override;
    // Script: {"answer": bool, "listeners": text}.
    bool writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter, const QString& varName,
                                                  const QString& fragmentVarName) override;
    // The lifecycle and fragment method hooks below have the same shape: a method name in, code
    // text out, with varName recorded alongside.
    QString writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                         const QString& varName) override;
    QString writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                        const QString& varName) override;
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName) override;

private:
    // A reference member cannot be reseated, so the compiler deletes the writer's copy assignment.
    // Each writer stays bound for its whole life to the element it was built for.
    PlinthRecordingElementBase& m_element;
};

// One optional hook, recorded and answered from the script. Specialised for every hook interface.
template <class Hook> class PlinthRecordingHook;

// The macro opens an explicit specialization of the declared primary template, and the braces that
// follow form its body. Only the primary template's declaration exists, so naming a hook in
// PlinthRecordingWriterWith that has no specialization fails to compile as an incomplete base.
// Inheriting PlinthHookRecorder virtually lets many specializations combine in one writer and
// still share a single record().
#define PLINTH_RECORDING_HOOK(Hook) template <> class PlinthRecordingHook<Hook> : public Hook, public virtual PlinthHookRecorder

// --- both platforms

PLINTH_RECORDING_HOOK(QBTLayoutTextOverrideHook) {
public:
    // A void hook discards whatever record returns, so only the call and its text argument matter
    // to a test. The exporter is recorded as nullptr because this interface passes none.
    void setOverrideTextForLayout(const QString& text) override
    {
        record(QStringLiteral("setOverrideTextForLayout"), nullptr, {text});
    }
};

PLINTH_RECORDING_HOOK(QBTContentUpdateSourceHook) {
public:
    // This hook is const and takes no exporter, so it records nullptr with an empty argument list.
    bool updatesContentFromDataSlot() const override
    {
        // QVariant::toBool decides the answer. A scripted "true" reads as true, while "false",
        // "0", or a value with no bool conversion reads as false.
        return record(QStringLiteral("updatesContentFromDataSlot"), nullptr, {}).toBool();
    }
    QString contentUpdateSourceDataSlotName() const override
    {
        // QVariant::toString converts the recorded value. A value with no string conversion yields
        // an empty slot name.
        return record(QStringLiteral("contentUpdateSourceDataSlotName"), nullptr, {}).toString();
    }
};

// Script: the slot node as ZWVariant.
PLINTH_RECORDING_HOOK(QBTContentFilterSourceHook) {
public:
    std::shared_ptr<TBNNode> filterSourceDataSlot() const override
    {
        // The recorded value is passed to ZWObjectFromVariant<TBNNode>, so a test scripts the node
        // itself rather than a name.
        return ZWObjectFromVariant<TBNNode>(record(QStringLiteral("filterSourceDataSlot"), nullptr, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTContentSavingHook) {
public:
    // This is answered the same way as updatesContentFromDataSlot: no exporter or arguments, and
    // the bool comes from QVariant::toBool.
    bool savesContentToDataSlot() const override
    {
        return record(QStringLiteral("savesContentToDataSlot"), nullptr, {}).toBool();
    }
};

// --- iOS

// Script: {"imports": list of class names, added to the set}.
PLINTH_RECORDING_HOOK(QBTIOSPreflightHook) {
public:
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
};

PLINTH_RECORDING_HOOK(QBTIOSStandardControlHook) {
public:
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override
    {
        // The error out-parameter is recorded as given(error) after varName, so a test compares
        // two arguments for each call. mapAnswer turns the recorded value into the optional
        // dictionary the interface expects.
        return mapAnswer(
            record(QStringLiteral("exportAsStandardIOS7ControlWithExporter"), exporter, {varName, given(error)}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSCustomViewInitHook) {
public:
    std::optional<QString> writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter, const QString& varName) override
    {
        // The interface returns an optional, and textAnswer decides from the recorded value
        // whether there is code or none. The same helper serves every text-returning hook below.
        return textAnswer(record(QStringLiteral("writeCustomIOSViewInitWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSTakeValuesFromDataSheetHook) {
public:
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override
    {
        // The four names are recorded in parameter order. A test reads them by position: index 0
        // is clipVarName and index 3 is columnName.
        return textAnswer(record(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter"), exporter,
                                 {clipVarName, valueVarName, typeVarName, columnName}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSColorUpdateHook) {
public:
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override
    {
        // Both variable names are recorded, clip first and then source, so a test can check the
        // writer passed them the right way round.
        return textAnswer(
            record(QStringLiteral("writeIOSColorUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSContentUpdateHook) {
public:
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override
    {
        // The content, filtering and text update hooks follow the same shape: two names are
        // recorded and textAnswer converts the reply.
        return textAnswer(
            record(QStringLiteral("writeIOSContentUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSLinkedDataSlotsHook) {
public:
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const override
    {
        // textMapAnswer converts the recorded value to an optional text-to-text map. This hook is
        // const and has no exporter, so nullptr is recorded in that position.
        return textMapAnswer(record(QStringLiteral("linkedDataSlotsByIOSPropertyName"), nullptr, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSContentFilteringHook) {
public:
    std::optional<QString> writeIOSContentFilteringCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                    const QString& sourceVarName) override
    {
        // Recorded under its own hook name, so a test can tell it apart from the content update
        // call that takes the same two arguments.
        return textAnswer(
            record(QStringLiteral("writeIOSContentFilteringCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

// Script: {"answer": bool, "methods": text, "initializer": text}.
PLINTH_RECORDING_HOOK(QBTIOSDynamicLoadHook) {
public:
    // The script's bool becomes the return value. A test can script false and check whether the
    // writer then ignores the methods and initializer texts.
    bool writeIOSDynamicLoadMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
};

// Script: {"answer": text, "usedDataSlotNames": list, appended}.
PLINTH_RECORDING_HOOK(QBTIOSDataSlotUpdateHook) {
public:
    std::optional<QString> writeIOSDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  QStringList* usedDataSlotNames) override;
};

// Script: {"answer": bool, "methods": text, "initializer": text}.
PLINTH_RECORDING_HOOK(QBTIOSSaveContentHook) {
public:
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
};

PLINTH_RECORDING_HOOK(QBTIOSModuleImportsHook) {
public:
    // Only the exporter is recorded, with no arguments. listAnswer turns the recorded value into
    // the optional list of module names.
    std::optional<QStringList> getIOSModuleImportsWithExporter(QBTAppExporter* exporter) override
    {
        return listAnswer(record(QStringLiteral("getIOSModuleImportsWithExporter"), exporter, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSTextUpdateHook) {
public:
    std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                              const QString& sourceVarName) override
    {
        // This iOS text update hook is recorded with the same argument order as its Android
        // counterpart, so a test can reuse one expectation for both targets.
        return textAnswer(
            record(QStringLiteral("writeIOSTextUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

// Script: {"answer": text, "viewClassName": text, "collectionViewDataSourceDesc": dictionary}.
PLINTH_RECORDING_HOOK(QBTIOSNestedViewInitHook) {
public:
    std::optional<QString> writeIOSInitWithVarName(const QString& varName, const QString& fragmentClassName,
                                                   QBTAppExporter* exporter, QString* viewClassName,
                                                   QVariantMap* collectionViewDataSourceDesc) override;
};

// Recorded arguments: the variable, the nested layout code and the frames (format → rectangle).
PLINTH_RECORDING_HOOK(QBTIOSLayoutRepositionHook) {
public:
    std::optional<QString> writeIOSLayoutRepositionCodeWithVarName(const QString& varName,
                                                                   const QString& nestedLayoutUpdateCode,
                                                                   const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                                   QBTAppExporter* exporter) override;
};

PLINTH_RECORDING_HOOK(QBTIOSSaveValuesToDataSheetHook) {
public:
    std::optional<QString> writeIOSSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                         const QString& clipVarName,
                                                                         const QString& rowDescVarName,
                                                                         const QString& columnName) override
    {
        // The three names are recorded in parameter order: clipVarName, rowDescVarName, then
        // columnName.
        return textAnswer(record(QStringLiteral("writeIOSSaveValuesToDataSheetCodeWithExporter"), exporter,
                                 {clipVarName, rowDescVarName, columnName}));
    }
};

PLINTH_RECORDING_HOOK(QBTWatchKitElementHook) {
public:
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override
    {
        // appPath is the only recorded argument. mapAnswer converts the reply into the optional
        // WatchKit description map.
        return mapAnswer(record(QStringLiteral("exportForWatchKitWithExporter"), exporter, {appPath}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSDataCollectionHook) {
public:
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override
    {
        // This hook and the data clearing hook below each record just varName, so a test tells
        // them apart by hook name alone.
        return textAnswer(record(QStringLiteral("dataCollectionExpressionForIOSControlWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTIOSDataClearingHook) {
public:
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override
    {
        // textAnswer yields the optional clearing code. The exporter is recorded alongside
        // varName.
        return textAnswer(record(QStringLiteral("dataClearingCodeForIOSControlWithExporter"), exporter, {varName}));
    }
};

// --- Android

// Recorded arguments: the frames (format → rectangle) and the class name.
PLINTH_RECORDING_HOOK(QBTAndroidPreflightHook) {
public:
    void preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                const QString& className, QBTAppExporter* exporter) override;
};

PLINTH_RECORDING_HOOK(QBTAndroidStandardWidgetHook) {
public:
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                         ZWError* error) override
    {
        // This mirrors the iOS standard control hook: varName and given(error) are recorded, and
        // mapAnswer converts the reply.
        return mapAnswer(
            record(QStringLiteral("exportAsStandardAndroidWidgetWithExporter"), exporter, {varName, given(error)}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidCustomViewInitHook) {
public:
    std::optional<QString> writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                  const QString& varName) override
    {
        // Only varName is recorded besides the exporter, the same as the iOS custom view init
        // hook.
        return textAnswer(record(QStringLiteral("writeCustomAndroidViewInitWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidCustomViewLayoutXMLAttrsHook) {
public:
    std::optional<QString> writeCustomAndroidViewLayoutXMLAttrsWithExporter(QBTAppExporter* exporter) override
    {
        // The argument list is empty, so a test of this hook checks only that it was asked and
        // what the writer did with the reply.
        return textAnswer(record(QStringLiteral("writeCustomAndroidViewLayoutXMLAttrsWithExporter"), exporter, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidTakeValuesFromDataSheetHook) {
public:
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override
    {
        // The four names are recorded in parameter order, matching the iOS data sheet hook, so
        // index 3 is columnName here too.
        return textAnswer(record(QStringLiteral("writeAndroidTakeValuesFromDataSheetCodeWithExporter"), exporter,
                                 {clipVarName, valueVarName, typeVarName, columnName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidSaveValuesToDataSheetHook) {
public:
    std::optional<QString> writeAndroidSaveValuesToDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                             const QString& clipVarName,
                                                                             const QString& rowDescVarName,
                                                                             const QString& columnName) override
    {
        // Recorded in parameter order: clipVarName, rowDescVarName, columnName.
        return textAnswer(record(QStringLiteral("writeAndroidSaveValuesToDataSheetCodeWithExporter"), exporter,
                                 {clipVarName, rowDescVarName, columnName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidColorUpdateHook) {
public:
    std::optional<QString> writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                   const QString& sourceVarName) override
    {
        // The clip name is recorded first and the source name second, as in every two-name update
        // hook in this file.
        return textAnswer(
            record(QStringLiteral("writeAndroidColorUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidContentUpdateHook) {
public:
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override
    {
        // This has the same recording shape as writeAndroidColorUpdateCodeWithExporter, under its
        // own hook name.
        return textAnswer(
            record(QStringLiteral("writeAndroidContentUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidLinkedDataSlotsHook) {
public:
    std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const override
    {
        // This hook is keyed by Android method name, where the iOS hook is keyed by property name.
        // Both are converted with textMapAnswer, and both record no exporter.
        return textMapAnswer(record(QStringLiteral("linkedDataSlotsByAndroidMethodName"), nullptr, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidContentFilteringHook) {
public:
    std::optional<QString> writeAndroidContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                        const QString& clipVarName,
                                                                        const QString& sourceVarName) override
    {
        // This records the clip and source names. textAnswer yields the optional filtering code.
        return textAnswer(record(QStringLiteral("writeAndroidContentFilteringCodeWithExporter"), exporter,
                                 {clipVarName, sourceVarName}));
    }
};

// Script: {"answer": text, "usedDataSlotNames": list, appended}.
PLINTH_RECORDING_HOOK(QBTAndroidDataSlotUpdateHook) {
public:
    std::optional<QString> writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                      const QString& clipVarName,
                                                                      QStringList* usedDataSlotNames) override;
};

// Script: {"answer": bool, "code": text}.
PLINTH_RECORDING_HOOK(QBTAndroidSaveContentHook) {
public:
    // The script's bool is the return value, and the code text goes to the out-parameter, as the
    // script comment above describes.
    bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) override;
};

PLINTH_RECORDING_HOOK(QBTAndroidTextUpdateHook) {
public:
    std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  const QString& sourceVarName) override
    {
        // This records the clip and source names in that order. textAnswer converts the reply.
        return textAnswer(
            record(QStringLiteral("writeAndroidTextUpdateCodeWithExporter"), exporter, {clipVarName, sourceVarName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidDataCollectionHook) {
public:
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override
    {
        // Only varName is recorded, so a test distinguishes this from the clearing hook by hook
        // name.
        return textAnswer(
            record(QStringLiteral("dataCollectionExpressionForAndroidWidgetWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidDataClearingHook) {
public:
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                        const QString& varName) override
    {
        // The exporter and varName are recorded. textAnswer gives the optional clearing code.
        return textAnswer(record(QStringLiteral("dataClearingCodeForAndroidWidgetWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidAdapterClassNameHook) {
public:
    std::optional<QString> androidAdapterClassNameWithExporter(QBTAppExporter* exporter) override
    {
        // This takes no arguments besides the exporter. textAnswer gives the optional adapter
        // class name.
        return textAnswer(record(QStringLiteral("androidAdapterClassNameWithExporter"), exporter, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTAndroidCanvasDrawHook) {
public:
    std::optional<QString> writeAndroidCanvasDrawCodeForContentsWithClipVarName(const QString& clipVarName,
                                                                                 const QString& dataSheetVarName,
                                                                                 qint64 sheetRowIndex,
                                                                                 QBTAppExporter* exporter) override
    {
        // sheetRowIndex enters the argument list as a qint64 QVariant. For example, row 2 is
        // recorded as the number 2, not as text, so a test should compare it with a number.
        return textAnswer(record(QStringLiteral("writeAndroidCanvasDrawCodeForContentsWithClipVarName"), exporter,
                                 {clipVarName, dataSheetVarName, sheetRowIndex}));
    }
};

// --- web

// Script: the description as a dictionary.
PLINTH_RECORDING_HOOK(QBTWebDescriptionHook) {
public:
    std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                               ZWError*) override
    {
        // The ZWError parameter is unnamed and not recorded. Unlike the iOS and Android standard
        // hooks, the argument list holds varName alone.
        return mapAnswer(record(QStringLiteral("exportAsReactWebJSXWithExporter"), exporter, {varName}));
    }
};

PLINTH_RECORDING_HOOK(QBTWebDataCollectionHook) {
public:
    // This takes no arguments besides the exporter, and textAnswer converts the reply.
    std::optional<QString> dataCollectionExpressionForReactWebWithExporter(QBTAppExporter* exporter) override
    {
        return textAnswer(record(QStringLiteral("dataCollectionExpressionForReactWebWithExporter"), exporter, {}));
    }
};

PLINTH_RECORDING_HOOK(QBTWebDataClearingHook) {
public:
    // Recorded in the same way as the web data collection hook, under its own name.
    std::optional<QString> dataClearingReactWebJSStateSetterWithExporter(QBTAppExporter* exporter) override
    {
        return textAnswer(record(QStringLiteral("dataClearingReactWebJSStateSetterWithExporter"), exporter, {}));
    }
};

// Script: a list of numbers.
PLINTH_RECORDING_HOOK(QBTWebUIFrameworkHook) {
public:
    std::optional<QList<qint64>> importedReactWebUIFrameworkElementTypes() const override
    {
        // The script is read as a list of texts, and each entry is then parsed as a number.
        const std::optional<QStringList> list =
            listAnswer(record(QStringLiteral("importedReactWebUIFrameworkElementTypes"), nullptr, {}));
        // With no list answer the hook answers nullopt, not an empty list. A writer can therefore
        // tell "no answer" from "no types".
        if (!list)
            return std::nullopt;
        QList<qint64> types;
        for (const QString& type : *list)
            types.append(type.toLongLong());
        return types;
    }
};

#undef PLINTH_RECORDING_HOOK

// A recording element whose writer answers the optional hooks named, and no other.
template <class... Hooks> class PlinthRecordingWriterWith : public PlinthRecordingElementWriter,
                                                            public PlinthRecordingHook<Hooks>... {
public:
    // Only PlinthRecordingElementWriter receives the element. Each PlinthRecordingHook<Hooks> base
    // is default-constructed, and none takes an argument. With an empty pack, the writer is just
    // PlinthRecordingElementWriter.
    explicit PlinthRecordingWriterWith(PlinthRecordingElementBase& element) : PlinthRecordingElementWriter(element) {}
};
// This template changes nothing but the writer type. Each hook may appear at most once in Hooks,
// because a repeat would make the same class a direct base twice, and that does not compile.
template <class... Hooks> class PlinthRecordingElementWith : public PlinthRecordingElementBase {
public:
    std::shared_ptr<QBTExportWriter> makeRecordingWriter() override
    {
        // Each call builds a new writer over *this by reference. Several writers made from one
        // element all point back to it.
        return std::make_shared<PlinthRecordingWriterWith<Hooks...>>(*this);
    }
};

// Every optional hook of every target, in the order of the hook headers.
using PlinthRecordingElement = PlinthRecordingElementWith<
    QBTLayoutTextOverrideHook, QBTContentUpdateSourceHook, QBTContentFilterSourceHook, QBTContentSavingHook,
    QBTIOSPreflightHook, QBTIOSStandardControlHook, QBTIOSCustomViewInitHook, QBTIOSTakeValuesFromDataSheetHook,
    QBTIOSColorUpdateHook, QBTIOSContentUpdateHook, QBTIOSLinkedDataSlotsHook, QBTIOSContentFilteringHook,
    QBTIOSDynamicLoadHook, QBTIOSDataSlotUpdateHook, QBTIOSSaveContentHook, QBTIOSModuleImportsHook,
    QBTIOSTextUpdateHook, QBTIOSNestedViewInitHook, QBTIOSLayoutRepositionHook, QBTIOSSaveValuesToDataSheetHook,
    QBTWatchKitElementHook, QBTIOSDataCollectionHook, QBTIOSDataClearingHook, QBTAndroidPreflightHook, QBTAndroidStandardWidgetHook,
    QBTAndroidCustomViewInitHook, QBTAndroidCustomViewLayoutXMLAttrsHook, QBTAndroidTakeValuesFromDataSheetHook,
    QBTAndroidSaveValuesToDataSheetHook, QBTAndroidColorUpdateHook, QBTAndroidContentUpdateHook,
    QBTAndroidLinkedDataSlotsHook, QBTAndroidContentFilteringHook, QBTAndroidDataSlotUpdateHook,
    QBTAndroidSaveContentHook, QBTAndroidTextUpdateHook, QBTAndroidDataCollectionHook, QBTAndroidDataClearingHook,
    QBTAndroidAdapterClassNameHook, QBTAndroidCanvasDrawHook, QBTWebDescriptionHook, QBTWebDataCollectionHook,
    QBTWebDataClearingHook, QBTWebUIFrameworkHook>;

// A recording element that answers none of the optional hooks.
using PlinthPlainRecordingElement = PlinthRecordingElementWith<>;
