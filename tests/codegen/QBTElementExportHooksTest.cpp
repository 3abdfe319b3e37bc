/*
 * Checks how optional export hooks on clip elements are reached and answered, using recording
 * elements whose answers are scripted by hook name. hookOf asks QBTExportWriterFor for the
 * element's writer as one hook interface and gets none when the writer does not provide it. The
 * said overloads turn each kind of answer into a short text, so one table, families(), can drive
 * every hook. The first test tells apart an element whose writer lacks the optional hooks, one
 * with no script, and one scripted with empty answers. The second checks that scripts fill
 * out-parameters, that base-element hooks fall back to the base answer, and that calls are
 * recorded in order.
 */
#include "CodegenTestDoubles.h"
#include "PlinthRecordingElement.h"
#include "QBTAppExporter.h"
#include "QBTExportWriter.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// What asking one optional hook gave: "does not answer", "nil", "NO", or the answer in brackets.
using Asking = std::function<QString(QBTClipBaseElement&, QBTAppExporter&)>;

// The element's writer as the hook, or none when it does not answer it.
template <class Hook> std::shared_ptr<Hook> hookOf(QBTClipBaseElement& element)
{
    // An empty pointer here means the element's writer does not implement Hook, which the ASKING
    // macros report as does not answer.
    return QBTExportWriterFor<Hook>(element, nullptr);
}

QString said(const std::optional<QString>& answer)
{
    // An empty optional is a hook that answered nil. A present one is shown in brackets even when
    // its text is empty, so "[]" and "nil" stay apart.
    return answer ? QStringLiteral("[%1]").arg(*answer) : QStringLiteral("nil");
}
QString said(const std::optional<QStringList>& answer)
{
    // Lists show their items joined by commas, so an empty list reads "[]".
    return answer ? QStringLiteral("[%1]").arg(answer->join(QLatin1Char(','))) : QStringLiteral("nil");
}
QString said(const std::optional<QVariantMap>& answer)
{
    // Maps are shown by their keys only, which is enough to tell an empty map from nil.
    return answer ? QStringLiteral("[%1]").arg(answer->keys().join(QLatin1Char(','))) : QStringLiteral("nil");
}
QString said(const std::optional<QMap<QString, QString>>& answer)
{
    return answer ? QStringLiteral("[%1]").arg(answer->keys().join(QLatin1Char(','))) : QStringLiteral("nil");
}
QString said(const std::optional<QList<qint64>>& answer)
{
    // Number lists show their decimal values joined by commas, or nil when absent.
    if (!answer)
        return QStringLiteral("nil");
    QStringList texts;
    for (const qint64 value : *answer)
        texts.append(QString::number(value));
    return QStringLiteral("[%1]").arg(texts.join(QLatin1Char(',')));
}
QString said(bool answer)
{
    // Plain bool hooks have no nil, so both the unscripted and the empty-scripted element read as
    // NO.
    return answer ? QStringLiteral("YES") : QStringLiteral("NO");
}
QString said(const std::shared_ptr<TBNNode>& answer)
{
    // A node answer is shown by its name; the filterSourceDataSlot row expects [search] this way.
    return answer ? QStringLiteral("[%1]").arg(answer->name()) : QStringLiteral("nil");
}
// Hooks that answer nothing: asked, or not.
template <class Call> QString saidAfter(Call call)
{
    // The call runs for its effect on the recording element; the returned text only says that the
    // hook was reached.
    call();
    return QStringLiteral("asked");
}

// Builds an Asking lambda that looks the hook up, makes the given call and renders its result. The
// lambda captures nothing, so the call text may use only element, exporter and static names such
// as v and empty. Exporter is cast to void because some calls never use it.
#define ASKING(Hook, call)                                                                                        \
    [](QBTClipBaseElement& element, QBTAppExporter& exporter) -> QString {                                        \
        (void)exporter;                                                                                           \
        const auto hook = hookOf<Hook>(element);                                                                  \
        return hook ? said(hook->call) : QStringLiteral("does not answer");                                       \
    }
// The same for hooks with no result: a writer that has the hook gives asked, whatever it was
// scripted with.
#define ASKING_VOID(Hook, call)                                                                                   \
    [](QBTClipBaseElement& element, QBTAppExporter& exporter) -> QString {                                        \
        (void)exporter;                                                                                           \
        const auto hook = hookOf<Hook>(element);                                                                  \
        return hook ? saidAfter([&] { hook->call; }) : QStringLiteral("does not answer");                         \
    }

// One row per hook: how to ask it, what to script for the empty case, and the text each of the
// scripted and unscripted elements must give.
struct HookFamily {
    const char* hook;   // the name the recording element scripts it by
    Asking ask;
    QVariant emptyAnswer; // an empty text, an empty list or dictionary, or NO
    // What the element scripted with emptyAnswer must give; rows that leave out silentSaid expect
    // nil without a script.
    QString emptySaid;
    QString silentSaid = QStringLiteral("nil"); // without a script
};

const QList<HookFamily>& families()
{
    // Static so the captureless lambdas in the table can use them; v is the variable name passed
    // to every hook that takes one.
    static const QString v = QStringLiteral("elemTitle");
    static const QString empty = QStringLiteral("");
    // Rows with a QVariant() answer are void hooks. Hooks with out-parameters are scripted with a
    // map whose answer key holds the return value, and the dynamic-load and save-content rows pass
    // null out-pointers. The filterSourceDataSlot row scripts a data slot node named search, so
    // its scripted answer is [search] rather than an empty one. Rows are asked in table order,
    // which the last-call check in the test relies on.
    static const QList<HookFamily> table = {
        {"setOverrideTextForLayout", ASKING_VOID(QBTLayoutTextOverrideHook, setOverrideTextForLayout(empty)), QVariant(),
         "asked", "asked"},
        {"updatesContentFromDataSlot", ASKING(QBTContentUpdateSourceHook, updatesContentFromDataSlot()), false, "NO", "NO"},
        {"filterSourceDataSlot", ASKING(QBTContentFilterSourceHook, filterSourceDataSlot()),
         ZWVariant(std::make_shared<TestDataSlotNode>(QStringLiteral("search"))), "[search]"},
        {"savesContentToDataSlot", ASKING(QBTContentSavingHook, savesContentToDataSlot()), false, "NO", "NO"},
        {"preflightIOSExportWithLayoutFrames",
         ASKING_VOID(QBTIOSPreflightHook, preflightIOSExportWithLayoutFrames({}, empty, &exporter, nullptr)), QVariant(),
         "asked", "asked"},
        {"exportAsStandardIOS7ControlWithExporter",
         ASKING(QBTIOSStandardControlHook, exportAsStandardIOS7ControlWithExporter(&exporter, v, nullptr)), QVariantMap(),
         "[]"},
        {"writeCustomIOSViewInitWithExporter", ASKING(QBTIOSCustomViewInitHook, writeCustomIOSViewInitWithExporter(&exporter, v)),
         empty, "[]"},
        {"writeIOSTakeValuesFromDataSheetCodeWithExporter",
         ASKING(QBTIOSTakeValuesFromDataSheetHook,
                writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, v, QStringLiteral("value"), QStringLiteral("type"),
                                                                QStringLiteral("title"))),
         empty, "[]"},
        {"writeIOSColorUpdateCodeWithExporter",
         ASKING(QBTIOSColorUpdateHook, writeIOSColorUpdateCodeWithExporter(&exporter, v, QStringLiteral("color"))), empty,
         "[]"},
        {"writeIOSContentUpdateCodeWithExporter",
         ASKING(QBTIOSContentUpdateHook, writeIOSContentUpdateCodeWithExporter(&exporter, v, QStringLiteral("src"))), empty,
         "[]"},
        {"linkedDataSlotsByIOSPropertyName", ASKING(QBTIOSLinkedDataSlotsHook, linkedDataSlotsByIOSPropertyName()),
         QVariantMap(), "[]"},
        {"writeIOSContentFilteringCodeWithExporter",
         ASKING(QBTIOSContentFilteringHook, writeIOSContentFilteringCodeWithExporter(&exporter, v, QStringLiteral("src"))),
         empty, "[]"},
        {"writeIOSDynamicLoadMethodPtr",
         ASKING(QBTIOSDynamicLoadHook, writeIOSDynamicLoadMethodPtr(nullptr, nullptr, &exporter, v)),
         QVariantMap{{QStringLiteral("answer"), false}}, "NO", "NO"},
        {"writeIOSDataSlotUpdateCodeWithExporter",
         ASKING(QBTIOSDataSlotUpdateHook, writeIOSDataSlotUpdateCodeWithExporter(&exporter, v, nullptr)),
         QVariantMap{{QStringLiteral("answer"), empty}}, "[]"},
        {"writeIOSSaveContentMethodPtr", ASKING(QBTIOSSaveContentHook, writeIOSSaveContentMethodPtr(nullptr, nullptr, &exporter, v)),
         QVariantMap{{QStringLiteral("answer"), false}}, "NO", "NO"},
        {"getIOSModuleImportsWithExporter", ASKING(QBTIOSModuleImportsHook, getIOSModuleImportsWithExporter(&exporter)),
         QStringList(), "[]"},
        {"writeIOSTextUpdateCodeWithExporter",
         ASKING(QBTIOSTextUpdateHook, writeIOSTextUpdateCodeWithExporter(&exporter, v, empty)), empty, "[]"},
        {"writeIOSInitWithVarName",
         ASKING(QBTIOSNestedViewInitHook, writeIOSInitWithVarName(v, QString(), &exporter, nullptr, nullptr)),
         QVariantMap{{QStringLiteral("answer"), empty}}, "[]"},
        {"writeIOSLayoutRepositionCodeWithVarName",
         ASKING(QBTIOSLayoutRepositionHook, writeIOSLayoutRepositionCodeWithVarName(v, empty, {}, &exporter)), empty, "[]"},
        {"writeIOSSaveValuesToDataSheetCodeWithExporter",
         ASKING(QBTIOSSaveValuesToDataSheetHook,
                writeIOSSaveValuesToDataSheetCodeWithExporter(&exporter, v, QStringLiteral("rowDesc"), QStringLiteral("title"))),
         empty, "[]"},
        {"exportForWatchKitWithExporter",
         ASKING(QBTWatchKitElementHook, exportForWatchKitWithExporter(&exporter, QStringLiteral("/app"))), QVariantMap(),
         "[]"},
        {"dataCollectionExpressionForIOSControlWithExporter",
         ASKING(QBTIOSDataCollectionHook, dataCollectionExpressionForIOSControlWithExporter(&exporter, v)), empty, "[]"},
        {"dataClearingCodeForIOSControlWithExporter",
         ASKING(QBTIOSDataClearingHook, dataClearingCodeForIOSControlWithExporter(&exporter, v)), empty, "[]"},
        {"preflightAndroidExportWithLayoutFrames",
         ASKING_VOID(QBTAndroidPreflightHook, preflightAndroidExportWithLayoutFrames({}, empty, &exporter)), QVariant(),
         "asked", "asked"},
        {"exportAsStandardAndroidWidgetWithExporter",
         ASKING(QBTAndroidStandardWidgetHook, exportAsStandardAndroidWidgetWithExporter(&exporter, v, nullptr)),
         QVariantMap(), "[]"},
        {"writeCustomAndroidViewInitWithExporter",
         ASKING(QBTAndroidCustomViewInitHook, writeCustomAndroidViewInitWithExporter(&exporter, v)), empty, "[]"},
        {"writeCustomAndroidViewLayoutXMLAttrsWithExporter",
         ASKING(QBTAndroidCustomViewLayoutXMLAttrsHook, writeCustomAndroidViewLayoutXMLAttrsWithExporter(&exporter)), empty,
         "[]"},
        {"writeAndroidTakeValuesFromDataSheetCodeWithExporter",
         ASKING(QBTAndroidTakeValuesFromDataSheetHook,
                writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, v, QStringLiteral("value"),
                                                                    QStringLiteral("type"), QStringLiteral("title"))),
         empty, "[]"},
        {"writeAndroidSaveValuesToDataSheetCodeWithExporter",
         ASKING(QBTAndroidSaveValuesToDataSheetHook,
                writeAndroidSaveValuesToDataSheetCodeWithExporter(&exporter, v, QStringLiteral("rowDesc"),
                                                                  QStringLiteral("title"))),
         empty, "[]"},
        {"writeAndroidColorUpdateCodeWithExporter",
         ASKING(QBTAndroidColorUpdateHook, writeAndroidColorUpdateCodeWithExporter(&exporter, v, QStringLiteral("color"))),
         empty, "[]"},
        {"writeAndroidContentUpdateCodeWithExporter",
         ASKING(QBTAndroidContentUpdateHook, writeAndroidContentUpdateCodeWithExporter(&exporter, v, QStringLiteral("src"))),
         empty, "[]"},
        {"linkedDataSlotsByAndroidMethodName", ASKING(QBTAndroidLinkedDataSlotsHook, linkedDataSlotsByAndroidMethodName()),
         QVariantMap(), "[]"},
        {"writeAndroidContentFilteringCodeWithExporter",
         ASKING(QBTAndroidContentFilteringHook,
                writeAndroidContentFilteringCodeWithExporter(&exporter, v, QStringLiteral("src"))),
         empty, "[]"},
        {"writeAndroidDataSlotUpdateCodeWithExporter",
         ASKING(QBTAndroidDataSlotUpdateHook, writeAndroidDataSlotUpdateCodeWithExporter(&exporter, v, nullptr)),
         QVariantMap{{QStringLiteral("answer"), empty}}, "[]"},
        {"writeAndroidSaveContentCodePtr", ASKING(QBTAndroidSaveContentHook, writeAndroidSaveContentCodePtr(nullptr, &exporter, v)),
         QVariantMap{{QStringLiteral("answer"), false}}, "NO", "NO"},
        {"writeAndroidTextUpdateCodeWithExporter",
         ASKING(QBTAndroidTextUpdateHook, writeAndroidTextUpdateCodeWithExporter(&exporter, v, empty)), empty, "[]"},
        {"dataCollectionExpressionForAndroidWidgetWithExporter",
         ASKING(QBTAndroidDataCollectionHook, dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, v)), empty,
         "[]"},
        {"dataClearingCodeForAndroidWidgetWithExporter",
         ASKING(QBTAndroidDataClearingHook, dataClearingCodeForAndroidWidgetWithExporter(&exporter, v)), empty, "[]"},
        {"androidAdapterClassNameWithExporter",
         ASKING(QBTAndroidAdapterClassNameHook, androidAdapterClassNameWithExporter(&exporter)), empty, "[]"},
        {"writeAndroidCanvasDrawCodeForContentsWithClipVarName",
         ASKING(QBTAndroidCanvasDrawHook, writeAndroidCanvasDrawCodeForContentsWithClipVarName(v, QString(), 0, &exporter)),
         empty, "[]"},
        {"exportAsReactWebJSXWithExporter",
         ASKING(QBTWebDescriptionHook, exportAsReactWebJSXWithExporter(&exporter, v, nullptr)), QVariantMap(), "[]"},
        {"dataCollectionExpressionForReactWebWithExporter",
         ASKING(QBTWebDataCollectionHook, dataCollectionExpressionForReactWebWithExporter(&exporter)), empty, "[]"},
        {"dataClearingReactWebJSStateSetterWithExporter",
         ASKING(QBTWebDataClearingHook, dataClearingReactWebJSStateSetterWithExporter(&exporter)), empty, "[]"},
        {"importedReactWebUIFrameworkElementTypes",
         ASKING(QBTWebUIFrameworkHook, importedReactWebUIFrameworkElementTypes()), QStringList(), "[]"},
    };
    return table;
}

} // namespace

TEST(QBTElementExportHooks, NotAnsweringIsToldApartFromEmptyNilAndNo)
{
    // Registers the recording writers before any element is made.
    PlinthRegisterRecordingWriters();
    QBTAppExporter exporter;
    // The plain recording element's writer lacks the optional hooks. The bare recording element
    // has them but no script. The empty element gets each row's emptyAnswer under the row's hook
    // name.
    const auto without = VivuLayer::create<PlinthPlainRecordingElement>(QStringLiteral("Plain"));
    const auto silent = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Silent"));
    const auto empty = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Empty"));
    for (const HookFamily& family : families())
        empty->setAnswer(QString::fromLatin1(family.hook), family.emptyAnswer);

    for (const HookFamily& family : families()) {
        // Every element is asked every hook in turn. The element lacking the hooks must give does
        // not answer for each, and the final check shows it records no call either.
        EXPECT_EQ(family.ask(*without, exporter), QStringLiteral("does not answer")) << family.hook;
        EXPECT_EQ(family.ask(*silent, exporter), family.silentSaid) << family.hook;
        EXPECT_EQ(family.ask(*empty, exporter), family.emptySaid) << family.hook;
        // After each ask, the scripted element's newest recorded call must be this row's hook, so
        // a row whose lambda asks the wrong hook fails here.
        ASSERT_FALSE(empty->calls().isEmpty());
        EXPECT_EQ(empty->calls().last().hook, QString::fromLatin1(family.hook));
    }
    EXPECT_TRUE(without->calls().isEmpty());
}

TEST(QBTElementExportHooks, TheRecordingElementAnswersFromItsScriptAndRecordsInOrder)
{
    PlinthRegisterRecordingWriters();
    QBTAppExporter exporter;
    // The journal is shared by both elements and keeps their calls in one sequence, while each
    // element's calls() holds only its own.
    const auto journal = std::make_shared<PlinthHookJournal>();
    const auto title = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Title"));
    const auto plain = VivuLayer::create<PlinthPlainRecordingElement>(QStringLiteral("Plain"));
    title->setJournal(journal);
    plain->setJournal(journal);

    // Keys beside answer fill the hook's out-parameters: methods and initializer here, and
    // usedDataSlotNames below.
    title->setAnswer(QStringLiteral("writeIOSDynamicLoadMethodPtr"),
                     QVariantMap{{QStringLiteral("answer"), true},
                                 {QStringLiteral("methods"), QStringLiteral("- (void)load {}\n")},
                                 {QStringLiteral("initializer"), QStringLiteral("[self load];\n")}});
    title->setAnswer(QStringLiteral("writeIOSDataSlotUpdateCodeWithExporter"),
                     QVariantMap{{QStringLiteral("answer"), QStringLiteral("if (changed) {}\n")},
                                 {QStringLiteral("usedDataSlotNames"), QStringList{QStringLiteral("user")}}});
    // shouldExportWithExporter and layoutFrameForExporter are base-element hooks, scripted the
    // same way as the optional ones; associatedData fills the second out-parameter.
    title->setAnswer(QStringLiteral("shouldExportWithExporter"), false);
    title->setAnswer(QStringLiteral("layoutFrameForExporter"),
                     QVariantMap{{QStringLiteral("answer"), QRectF(1, 2, 3, 4)},
                                 {QStringLiteral("associatedData"), QStringLiteral("row heights")}});

    QString methods;
    QString initializer;
    EXPECT_TRUE(hookOf<QBTIOSDynamicLoadHook>(*title)->writeIOSDynamicLoadMethodPtr(&methods, &initializer, &exporter,
                                                                                   QStringLiteral("elemTitle")));
    EXPECT_EQ(methods, QStringLiteral("- (void)load {}\n"));
    EXPECT_EQ(initializer, QStringLiteral("[self load];\n"));
    // used already holds a name, and the scripted names are appended after it rather than
    // replacing it.
    QStringList used{QStringLiteral("theme")};
    EXPECT_EQ(hookOf<QBTIOSDataSlotUpdateHook>(*title)->writeIOSDataSlotUpdateCodeWithExporter(
                  &exporter, QStringLiteral("elemTitle"), &used),
              QStringLiteral("if (changed) {}\n"));
    EXPECT_EQ(used, QStringList({QStringLiteral("theme"), QStringLiteral("user")}));

    // Hooks of the base element: the script where there is one, else the base element's answer.
    EXPECT_FALSE(QBTElementExportWriter(*title, &exporter)->shouldExportWithExporter(&exporter));
    EXPECT_TRUE(QBTElementExportWriter(*plain, &exporter)->shouldExportWithExporter(&exporter));
    QVariant associated;
    EXPECT_EQ(QBTElementExportWriter(*title, &exporter)->layoutFrameForExporter(&exporter, &associated),
              QRectF(1, 2, 3, 4));
    EXPECT_EQ(associated, QVariant(QStringLiteral("row heights")));
    // Base answers of the plain element: true here, and an empty text for the view-controller
    // method below. This writer was made with a null exporter and still answers.
    EXPECT_TRUE(QBTElementExportWriter(*plain, nullptr)->allowLayoutToModifyWidthOnAndroid());
    EXPECT_EQ(QBTElementExportWriter(*plain, &exporter)
                  ->writeIOSViewControllerMethodCodeForMethodName(QStringLiteral("viewDidAppear"), &exporter,
                                                                  QStringLiteral("elemPlain")),
              QString());

    // Only title's four calls are listed, in the order made; the plain element's calls are not
    // mixed in.
    EXPECT_EQ(title->calledHooks(),
              QStringList({QStringLiteral("writeIOSDynamicLoadMethodPtr"), QStringLiteral("writeIOSDataSlotUpdateCodeWithExporter"),
                           QStringLiteral("shouldExportWithExporter"), QStringLiteral("layoutFrameForExporter")}));
    const PlinthHookCall& load = title->calls().first();
    EXPECT_EQ(load.exporter, &exporter);
    // The two out-parameters that were given are recorded as true, followed by the variable name.
    // The exporter is kept apart in load.exporter, not among the arguments.
    EXPECT_EQ(load.arguments, QVariantList({true, true, QStringLiteral("elemTitle")}));
    // Seven entries: title's four calls and plain's three, interleaved in the order made. So entry
    // 3 is plain's shouldExportWithExporter right after title's, and entry 6 is plain's
    // view-controller call.
    ASSERT_EQ(journal->size(), 7);
    EXPECT_EQ(journal->at(3).element, static_cast<const void*>(plain.get()));
    EXPECT_EQ(journal->at(3).hook, QStringLiteral("shouldExportWithExporter"));
    // The method name and the variable name are recorded; the exporter passed between them is not
    // among the arguments.
    EXPECT_EQ(journal->at(6).arguments, QVariantList({QStringLiteral("viewDidAppear"), QStringLiteral("elemPlain")}));
}
