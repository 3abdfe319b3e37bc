/*
 * Turns a list of clips into the EFL C setup code for one page of a wearable screen, plus the
 * variable declarations that code needs, and hands both back through the multipage descriptor. The
 * exported method first names the clips and enters the screen's export context on the Tizen
 * exporter. It then writes the fixed container preamble. For each clip it asks the clip's Tizen
 * element hook for init code, packs the result into the container chosen by containerForClip and
 * appends any tap wiring from tapCallbackCode. The fixed closing text packs the containers into
 * `box`, and the exporter context is exited last, after every element has been exported.
 */
#include "QBTFragmentWriter_TizenWearable.h"

#include "QBTAppExporter_Tizen.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainerGroup.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTScreenExportServices.h"
#include "QBTTizenElementExportHooks.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(QBTFragmentWriter_TizenWearable, QBTFragmentWriter)

namespace {

// These container names must match the variables created in kPreamble and packed in kClosing.
// containerForClip returns one of them, and the element loop compares against kBackgroundContainer
// to choose table packing over box packing.
const QString kBackgroundContainer = QStringLiteral("screenBg");
const QString kFlowContainer = QStringLiteral("screenScrollFlow");
const QString kForegroundContainer = QStringLiteral("screenFg");

// Emitted before any element code, so that element init code can refer to the containers by name.
// The generated code expects `box`, `windowW` and `windowH` to be in scope in the surrounding C
// function.
const QString kPreamble = QStringLiteral(
    "// Background elements are packed into a table container\n"
    "screenBg = elm_table_add(box);\n"
    "evas_object_size_hint_min_set(screenBg, windowW, windowH);\n"
    "evas_object_size_hint_max_set(screenBg, windowW, -1);\n"
    "elm_table_padding_set(screenBg, 0, 0);\n"
    "\n"
    "// Scroll flow elements are packed into a box container with flow layout\n"
    "screenScrollFlow = elm_box_add(screenBg);\n"
    "elm_box_layout_set(screenScrollFlow, evas_object_box_layout_flow_horizontal, NULL, NULL);\n"
    "evas_object_size_hint_min_set(screenScrollFlow, windowW, -1);\n"
    "evas_object_size_hint_max_set(screenScrollFlow, windowW, -1);\n"
    "evas_object_size_hint_align_set(screenScrollFlow, 0.0, 0.0);\n"
    "\n"
    "// Foreground elements are packed into a box container with stack layout\n"
    "screenFg = elm_box_add(screenBg);\n"
    "elm_box_layout_set(screenFg, evas_object_box_layout_stack, NULL, NULL);\n"
    "evas_object_size_hint_min_set(screenFg, windowW, windowH);\n"
    "evas_object_size_hint_align_set(screenFg, 0.0, 0.0);\n"
    "\n");

// Emitted after all elements. Both boxes go into the same table cell 0,0, so they are layered over
// the background elements packed there, and the table itself is appended to `box`.
const QString kClosing = QStringLiteral(
    "// done with page\n"
    "evas_object_show(screenScrollFlow);\n"
    "elm_table_pack(screenBg, screenScrollFlow, 0, 0, 1, 1);\n"
    "\n"
    "evas_object_show(screenFg);\n"
    "elm_table_pack(screenBg, screenFg, 0, 0, 1, 1);\n"
    "\n"
    "evas_object_show(screenBg);\n"
    "elm_box_pack_end(box, screenBg);\n"
    "\n");

// The container of an element: the layout-flow group's, a background group's, else the foreground's.
QString containerForClip(const QBTClipBaseElement& clip, const QBTFragment* screen)
{
    // The cast yields null when the clip has no container or its container is not a
    // QBTClipContainer. The clip then lands in the foreground box.
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(clip.clipContainer());
    const auto group = (screen && container) ? screen->groupForClipContainer(container) : nullptr;
    if (!group)
        return kForegroundContainer;
    // The layout-flow test runs before the name test, so a flow group named "Background…" still
    // goes to the flow box.
    if (group->placesClipsInLayoutFlow())
        return kFlowContainer;
    // This is a case-insensitive prefix match: "BackgroundLayer" and "background" both match, but
    // "myBackground" does not.
    if (group->name().toLower().startsWith(QStringLiteral("background")))
        return kBackgroundContainer;
    return kForegroundContainer;
}

// The callback a tap of the element is wired to, from the first step of its tap interaction; a null text
// for none.
QString tapCallbackCode(const QBTClipBaseElement& clip, const QString& reference, const TBNNode* screen,
                        QBTAppExporter_Tizen& exporter)
{
    // A clip gets a callback only if the tap interaction is enabled, even when tap events are
    // stored for it.
    if (!(clip.enabledInteractions() & QBTTouchInteractionTap))
        return QString();
    const QBTInteractEventSequencePtr sequence = clip.interactEventsForTouchInteraction(QBTTouchInteractionTap);
    // Only the first event of the tap sequence is used; any later steps never reach the generated
    // code.
    if (!sequence || sequence->interactEvents().isEmpty() || !sequence->interactEvents().first())
        return QString();
    const QBTInteractEventDescriptor& event = *sequence->interactEvents().first();
    if (event.eventAction() == QBTInteractEventActionGoToTarget) {
        const ZWObjectPtr target = event.targetInProject();
        // node may be null if the target is not a TBNNode. In that case it only feeds the log with
        // an empty name and the entry-function lookup below.
        const auto* node = dynamic_cast<const TBNNode*>(target.get());
        ZWLog(QStringLiteral("... widget goTo event target is %@, target name '%@'"), target.get(),
              node ? node->name() : QString());
        // A go-to whose target is anything but a wearable widget fragment produces no callback at
        // all.
        if (!dynamic_cast<const QBTTizenWearableWidgetFragment*>(target.get()))
            return QString();
        // An empty name means the exporter has no entry function for that screen, so nothing is
        // wired.
        const QString callback = exporter.enterScreenFunctionNameForFragment(node);
        if (callback.isEmpty())
            return QString();
        // For example, reference "ad->x" and callback "_enter_s" give:
        // evas_object_smart_callback_add(ad->x, "clicked", _enter_s, ad);
        return ZWFormat(QStringLiteral("evas_object_smart_callback_add(%@, \"clicked\", %@, ad);\n"), reference, callback);
    }
    if (event.eventAction() == QBTInteractEventActionGoBack) {
        // The main screen has nothing to go back to, so a go-back there is logged and dropped.
        if (screen && screen == exporter.mainScreenFragment()) {
            ZWLog(QStringLiteral("can't write go back action for widget main screen fragment"));
            return QString();
        }
        return ZWFormat(QStringLiteral("evas_object_smart_callback_add(%@, \"clicked\", _element_action_go_back_cb, ad);\n"),
                        reference);
    }
    return QString();
}

} // namespace

bool QBTFragmentWriter_TizenWearable::exportClipsAsTizenEFLScreenNamed(const QList<QBTClipBaseElementPtr>&,
                                                                       const QString&, QBTAppExporter*, ZWError*)
{
    return false;
}

bool QBTFragmentWriter_TizenWearable::exportClipsAsTizenEFLMultipageSubscreen(const QList<QBTClipBaseElementPtr>& clips,
                                                                              const QString& screenName,
                                                                              QBTTizenEFLMultipageDescriptor& descriptor,
                                                                              QBTAppExporter* exporter, ZWError* error)
{
    // Both casts must succeed before anything is emitted. The exporter's page services and the
    // screen's name and context are used throughout.
    auto* tizen = dynamic_cast<QBTAppExporter_Tizen*>(exporter);
    TBNNode* screen = fragment();
    if (!tizen || !screen)
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                            QStringLiteral("A Tizen page is written for a screen of the Tizen exporter only."));
    // Null when the fragment is not a QBTFragment. containerForClip then sends every clip to the
    // foreground box.
    const auto* fragmentScreen = dynamic_cast<const QBTFragment*>(screen);

    // 1. names of the page's elements
    tizen->setCurrentElemNamePrefix(ZWFormat(QStringLiteral("%@_elem"), screenName));
    // The naming helper takes generic object pointers, so the clip list is copied into one.
    QList<ZWObjectPtr> objects;
    for (const QBTClipBaseElementPtr& clip : clips)
        objects.append(clip);
    const std::shared_ptr<ZWOrderedMap> clipsByVarName = _assignVarNamesToClips(objects, screen, *tizen);
    // The name map is inverted so the element loop can look up names by clip pointer. A clip that
    // is missing from the map gets an empty name.
    QHash<const QBTClipBaseElement*, QString> varNames;
    for (const QString& varName : clipsByVarName->allKeys())
        if (const auto clip = ZWObjectFromVariant<QBTClipBaseElement>(clipsByVarName->valueForKey(varName)))
            varNames.insert(clip.get(), varName);

    // 2. the screen's context
    ZWLog(QStringLiteral("exporting Tizen multipage screen '%@', fragment '%@'"), screenName, screen->name());
    // shared_from_this requires the screen to already be owned by a std::shared_ptr.
    const ZWObjectPtr screenObject = screen->shared_from_this();
    // This must come before the element hooks run, so they export within this screen's context. It
    // is paired with the exit call after the closing code.
    tizen->enterContentsExportForProjectObject(screenObject, clipsByVarName);

    // 3. the containers
    QString code = kPreamble;
    // Keyed by declaration name, so a declaration repeated by two clips is kept once (the last
    // value wins) and the output is sorted by key.
    QMap<QString, QString> declarations;

    // 4. the elements
    for (const QBTClipBaseElementPtr& clip : clips) {
        if (!clip)
            continue;
        // A clip without an EFL element hook is skipped entirely: it emits no code and is not
        // registered.
        const auto hook = QBTExportWriterFor<QBTTizenEFLElementHook>(*clip, tizen);
        if (!hook)
            continue;
        const QString varName = varNames.value(clip.get());
        const QString container = containerForClip(*clip, fragmentScreen);
        // The preflight hook is optional and is given an empty layout-frame map.
        if (const auto preflight = QBTExportWriterFor<QBTTizenPreflightHook>(*clip, tizen))
            preflight->preflightTizenExportWithLayoutFrames(QBTLayoutFramesByScreenFormat(), varName, tizen);
        const QString reference = ZWFormat(QStringLiteral("ad->%@"), varName);
        // A nullopt description still registers the element. A description without an init string
        // adds only its declarations, with no packing and no tap wiring.
        const std::optional<QVariantMap> description =
            hook->exportForTizenEFLWithExporter(tizen, reference, container, nullptr);
        if (description) {
            const QVariantMap clipDeclarations = description->value(kQBTAppExportKey_ViewCVarDecls).toMap();
            for (auto it = clipDeclarations.cbegin(); it != clipDeclarations.cend(); ++it)
                declarations.insert(it.key(), it.value().toString());
            if (description->contains(kQBTAppExportKey_ViewInitString)) {
                code += description->value(kQBTAppExportKey_ViewInitString).toString();
                // Every background element goes into table cell 0,0, so they overlap. The boxes
                // append their elements in clip order.
                if (container == kBackgroundContainer)
                    code += ZWFormat(QStringLiteral("elm_table_pack(%@, %@, 0, 0, 1, 1);\n"), container, reference);
                else
                    code += ZWFormat(QStringLiteral("elm_box_pack_end(%@, %@);\n"), container, reference);
                code += tapCallbackCode(*clip, reference, screen, *tizen);
                code += QStringLiteral("\n");
            }
        }
        tizen->registerUIElementNamed(varName, screen);
    }

    // 5. the page into the screen's box; only the main screen's pages make its page table
    code += kClosing;
    // pageIdx is incremented for every page written, but only main-screen pages store their table
    // into mainScreenPages.
    if (screen == tizen->mainScreenFragment())
        code += QStringLiteral("ad->mainScreenPages[pageIdx] = screenBg;\n");
    code += QStringLiteral("pageIdx++;\n");

    // 6.
    tizen->exitContentsExportForProjectObject(screenObject);
    // The declarations and setup code are handed back to the caller, which assembles the screen
    // from them.
    descriptor.outElementVarDecls = declarations;
    descriptor.outElementSetupCode = code;
    return true;
}
