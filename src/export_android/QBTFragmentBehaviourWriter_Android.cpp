/*
 * Generates the Java pieces of an Android screen class (a fragment, or a stencil's view) that
 * react to data: the localization-sheet listener, the data-slot listener and its dispatch method,
 * the start-up from a data sheet, the data-sheet binding methods and the action bar's menu, back
 * handling and colour updates. Most methods append text to the shared QBTAndroidFragmentClassParts
 * (privateIvars, createViewBody, lifecycleCode, dataSlotUpdatedBody, usedDataSlotNames); the
 * others return the text of whole methods. writeLocalizationListener and
 * writeActionBarColorUpdates fill dataSlotUpdatedBody, which writeDataSlotListener,
 * writeDataSlotInitialValues and writeDataSlotUpdatedMethod test. Those three therefore write
 * their code only when they run after the two that fill it.
 */
#include "QBTFragmentBehaviourWriter_Android.h"

#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTDataSheetNode.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

namespace {

// The result goes between the quotes the callers write around it, as in name.equals("%@"), so a
// slot name with quotes or backslashes still gives valid Java.
QString javaLiteral(const QString& text)
{
    return QBTAppExporter::escapeStringForSourceCode(text);
}

// How the class reaches its activity: a fragment asks for it, a stencil's view takes its context.
QString activityExpression(const QBTAndroidFragmentClassParts& parts)
{
    // The returned expression is put wherever generated code needs the activity: in onUiThread, in
    // the intent read at start-up and in the navigation-bar title update.
    return parts.isStencil ? QStringLiteral("((android.app.Activity) getContext())") : QStringLiteral("getActivity()");
}

// Statements that run `code` on the UI thread.
QString onUiThread(const QBTAndroidFragmentClassParts& parts, const QString& code)
{
    // The given code is indented by 8 so that it sits inside run(). The whole block is text that
    // the callers indent again to fit where they insert it.
    return activityExpression(parts) + QStringLiteral(".runOnUiThread(new Runnable() {\n"
                                                      "    @Override\n"
                                                      "    public void run() {\n") +
           VivuIndentedString(code, 8) + QStringLiteral("    }\n});\n");
}

// The sheet is reached through the screen's graph. A missing screen or graph gives null, which the
// callers treat as nothing to localize.
QBTLocalizationSheetNode* localizationSheetOf(const QBTAndroidFragmentClassParts& parts)
{
    QBTAppPatch* graph = parts.screen ? parts.screen->appPatchNode() : nullptr;
    return graph ? graph->localizationSheet() : nullptr;
}

// Both writeLocalizationListener and writeUpdateLocalizedValuesMethod test this. So the listener's
// calls of updateLocalizedValues are written only when that method is written too.
bool writesLocalization(const QBTAndroidFragmentClassParts& parts)
{
    return !parts.localizedElementVarNames.isEmpty() && localizationSheetOf(parts);
}

// A root of another type gives null, and actionBarColorSlots then reports no colour slots.
QBTAppPatchRootNode* appRootNode(QBTAppExporter& exporter)
{
    return dynamic_cast<QBTAppPatchRootNode*>(exporter.rootNode().get());
}

// One action-bar colour update: the data slot's name, a comment line for the generated branch, and
// Java statements that use a local `color` the conversion code provides.
struct ActionBarColorSlot {
    QString name;
    QString comment;
    QString statement;
};

// The action bar's colour slots the exporter knows (background, then title); the others are logged.
QList<ActionBarColorSlot> actionBarColorSlots(const QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter,
                                              bool log)
{
    // An empty list comes back for a class without an action bar or with no app root node, so no
    // colour branch is written for it.
    QList<ActionBarColorSlot> found;
    const QBTAppPatchRootNode* root = appRootNode(exporter);
    if (!parts.hasActionBar || !root)
        return found;
    // The table's order sets the order of the result, background before title. An entry whose root
    // gives no slot node is skipped without a log.
    const struct {
        QBTDataSlotNodePtr slot;
        const char* what;
        const char* comment;
        const char* statement;
    } candidates[] = {
        {root->primaryColorDataSlotNode(), "background", "// action bar background color update",
         "ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();\n"
         "actionBar.setBackgroundDrawable(new android.graphics.drawable.ColorDrawable(color));\n"},
        {root->navBarTitleColorDataSlotNode(), "title", "// action bar title color update",
         "ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();\n"
         "CharSequence currentTitle = actionBar.getTitle();\n"
         "android.text.SpannableString title = new android.text.SpannableString(currentTitle != null ? currentTitle : \"\");\n"
         "title.setSpan(new android.text.style.ForegroundColorSpan(color), 0, title.length(),\n"
         "              android.text.Spannable.SPAN_INCLUSIVE_INCLUSIVE);\n"
         "actionBar.setTitle(title);\n"},
    };
    for (const auto& candidate : candidates) {
        if (!candidate.slot)
            continue;
        const QString name = candidate.slot->name();
        // A slot the exporter has no variable for is dropped, so no generated code reads an
        // undeclared value. Only writeActionBarColorUpdates passes log as true, so each missing
        // slot is logged once per class, not on every call.
        if (exporter._varNameForDataSlotNamed(name).isNull()) {
            if (log)
                ZWLog(QStringLiteral("** can't find data slot '%@' referenced by action bar %s"), name, candidate.what);
            continue;
        }
        found.append({name, QString::fromLatin1(candidate.comment), QString::fromLatin1(candidate.statement)});
    }
    return found;
}

// The drawable of a navigation-bar button: "ButtonIcon<tag>" of the last element of the track.
QString buttonIconName(const QBTClipContainerPtr& track, QBTAppExporter& exporter, QBTClipBaseElementPtr* element)
{
    // The button's look is the last element of its track. An empty track gives tag 0, so
    // "ButtonIcon0". The element is handed back so writeActionBarMethods can write the back
    // button's tap actions.
    const QBTClipBaseElementPtr last = QBTElementOfClipContainer(track);
    if (element)
        *element = last;
    return exporter.sanitizeAssetName(ZWFormat(QStringLiteral("ButtonIcon%ld"), last ? last->tag() : qint64(0)));
}

QString varNameOfClip(const QBTAndroidFragmentClassParts& parts, const QBTClipBaseElement* clip)
{
    // Finds a variable name by object identity, scanning every key, and returns the first key
    // whose value is this clip. A missing map, no clip or no match give a null text.
    if (!parts.clipsByVarName || !clip)
        return QString();
    for (const QString& key : parts.clipsByVarName->allKeys()) {
        if (parts.clipsByVarName->valueForKey(key).value<ZWObjectPtr>().get() == clip)
            return key;
    }
    return QString();
}

} // namespace

// A sequence with a custom back button is never a root. A screen that is not multi-page, or does
// not allow back navigation in the nav bar, always is. Otherwise the screen is a root only if no
// screen linking forward to it can be navigated back to or is nestable.
bool QBTFragmentBehaviourWriter_Android::isNavigationRoot(const QBTFragment& screen)
{
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(&screen);
    if (sequence && sequence->useCustomNavBarBackButton())
        return false;
    const auto* multiPage = dynamic_cast<const QBTMultiPageScreenExporting*>(&screen);
    if (!multiPage || !multiPage->allowsBackNavigationInNavBar())
        return true;
    for (const QBTFragmentPtr& from : screen.fragmentsWithForwardLinksHere()) {
        if (from && (from->canBeNavigatedBackTo() || dynamic_cast<const QBTNestableFragmentTraits*>(from.get())))
            return false;
    }
    return true;
}

// Installs a sheet listener in onCreateView and removes it in onDestroy, so sheet changes refresh
// the localized texts. A valid language slot also adds a dataSlotUpdated branch and a refresh in
// onResume.
void QBTFragmentBehaviourWriter_Android::writeLocalizationListener(QBTAndroidFragmentClassParts& parts,
                                                                   QBTAppExporter& exporter)
{
    if (!writesLocalization(parts))
        return;
    QBTLocalizationSheetNode* sheet = localizationSheetOf(parts);
    const QString sheetVar = exporter.varNameForDataSheet(sheet);
    parts.privateIvars += QStringLiteral("private DataSheet.OnChangeListener mLocalizationSheetChangeListener;\n");
    parts.createViewBody += QStringLiteral("        \n"
                                           "        mLocalizationSheetChangeListener = new DataSheet.OnChangeListener() {\n"
                                           "            @Override\n"
                                           "            public void dataSheetUpdated(DataSheet sheet) {\n"
                                           "                updateLocalizedValues();\n"
                                           "            }\n"
                                           "        };\n") +
                            ZWFormat(QStringLiteral("        AppData.%@.addListener(mLocalizationSheetChangeListener);\n"), sheetVar);
    // Removing the listener in onDestroy keeps the sheet from holding on to a destroyed screen and
    // calling into it.
    parts.lifecycleCode[QStringLiteral("onDestroy")] +=
        ZWFormat(QStringLiteral("\nAppData.%@.removeListener(mLocalizationSheetChangeListener);\n"), sheetVar);

    // When the slot name is set but has no exporter variable, the sheet listener stays installed.
    // Only the language-slot branch is left out, after a log.
    const QBTDataSlotNodePtr language = sheet->runtimeLanguageDataSlot();
    const QString slotName = language ? language->name() : QString();
    if (slotName.isEmpty() || exporter._varNameForDataSlotNamed(slotName).isNull()) {
        // A sheet without a language slot references none: its texts follow the device's language.
        if (language)
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by 'Localization sheet' block"), slotName);
        return;
    }
    parts.dataSlotUpdatedBody += ZWFormat(QStringLiteral("        if (name.equals(\"%@\")) {\n"
                                                         "            // update localized elements\n"
                                                         "            updateLocalizedValues();\n"
                                                         "        }\n"),
                                          javaLiteral(slotName));
    // Refreshing on resume picks up changes that came while the screen was not in front.
    parts.lifecycleCode[QStringLiteral("onResume")] += QStringLiteral("\nupdateLocalizedValues();\n");
    // Recording the slot makes writeDataSlotInitialValues call dataSlotUpdated for it when the
    // view is created.
    parts.usedDataSlotNames.insert(slotName);
}

void QBTFragmentBehaviourWriter_Android::writeDataSlotListener(QBTAndroidFragmentClassParts& parts,
                                                               QBTAppExporter& exporter)
{
    // With no branch to dispatch to and no colour slot, the class gets no listener at all.
    if (parts.dataSlotUpdatedBody.isEmpty() && actionBarColorSlots(parts, exporter, false).isEmpty())
        return;
    parts.privateIvars += QStringLiteral("private AppData.IDataSlotChangeListener mDataSlotChangeListener;\n"
                                         "private HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();\n");
    // The listener skips names held in mDeferredDataSlotUpdates. onStop replays those names once
    // and clears the set. "%@.this" names the outer class, because inside the nested anonymous
    // classes a plain `this` would be the Runnable.
    const QString update = ZWFormat(QStringLiteral("if (mDeferredDataSlotUpdates.contains(name)) {\n"
                                                   "    return;\n"
                                                   "}\n"
                                                   "%@.this.dataSlotUpdated(name, false);\n"),
                                    parts.className);
    const QString listener = QStringLiteral("mDataSlotChangeListener = new AppData.IDataSlotChangeListener() {\n"
                                            "    @Override\n"
                                            "    public void dataSlotUpdated(final String name) {\n"
                                            "        // needs to be run on UI thread\n") +
                             VivuIndentedString(onUiThread(parts, update), 8) +
                             QStringLiteral("    }\n"
                                            "};\n"
                                            "AppData.addListener(mDataSlotChangeListener);\n");
    // The extra 8 spaces put the listener at the indentation of the other onCreateView statements.
    parts.createViewBody += VivuIndentedString(QStringLiteral("\n") + listener, 8);
    parts.lifecycleCode[QStringLiteral("onStop")] += QStringLiteral("\nif (mDeferredDataSlotUpdates.size() > 0) {\n"
                                                                    "    for (String name : mDeferredDataSlotUpdates) {\n"
                                                                    "        dataSlotUpdated(name, false);\n"
                                                                    "    }\n"
                                                                    "    mDeferredDataSlotUpdates.clear();\n"
                                                                    "}\n");
    parts.lifecycleCode[QStringLiteral("onDestroy")] += QStringLiteral("\nAppData.removeListener(mDataSlotChangeListener);\n");
}

// The screen's own source sheet is used only while mDataSheet is still null, and only when the
// screen takes its contents from a sheet. For example, a sequence with source row 3 writes
// takeValuesFromDataSheet(AppData.<sheet variable>, 3); any other screen uses row 0.
void QBTFragmentBehaviourWriter_Android::writeDataSheetStartUp(QBTAndroidFragmentClassParts& parts, QBTAppExporter& exporter)
{
    if (!parts.screen || !parts.screen->generatesDataSheetMethods())
        return;
    const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(parts.screen);
    const QBTDataSheetNodePtr sheet = sourcing ? sourcing->sourceDataSheet() : nullptr;
    if (sourcing && sourcing->takeContentsFromDataSheet() && sheet) {
        const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(parts.screen);
        parts.createViewBody += ZWFormat(QStringLiteral("        \n"
                                                        "        if (mDataSheet == null) {\n"
                                                        "            takeValuesFromDataSheet(AppData.%@, %ld);\n"
                                                        "        }\n"),
                                         exporter.varNameForDataSheet(sheet.get()),
                                         sequence ? sequence->sourceDataRow() : qint64(0));
    }
    // This block follows the one above, so a sheet named in the intent's "dataSheetName" extra
    // replaces the screen's own. Its row comes from "dataSheetRowIndex" and defaults to 0.
    // Exceptions are swallowed, so a missing intent leaves the view as it is.
    parts.createViewBody += VivuIndentedString(
        QStringLiteral("\ntry {\n"
                       "    Intent intent = %1.getIntent();\n"
                       "    String dataSheetName = intent.getStringExtra(\"dataSheetName\");\n"
                       "    if (dataSheetName != null) {\n"
                       "        DataSheet dataSheet = AppData.getDataSheetByName(dataSheetName);\n"
                       "        int dataSheetRowIndex = intent.getIntExtra(\"dataSheetRowIndex\", 0);\n"
                       "        takeValuesFromDataSheet(dataSheet, dataSheetRowIndex);\n"
                       "    }\n"
                       "} catch (Exception e) {\n"
                       "}\n")
            .arg(activityExpression(parts)),
        8);
}

void QBTFragmentBehaviourWriter_Android::writeDataSlotInitialValues(QBTAndroidFragmentClassParts& parts,
                                                                    QBTAppExporter& exporter)
{
    // Each view description may list the slots its code reads under "dataSlotNames". All of them,
    // plus the colour slots, get an initial call.
    for (const QVariantMap& desc : parts.viewDescs) {
        for (const QString& name : desc.value(QStringLiteral("dataSlotNames")).toStringList())
            parts.usedDataSlotNames.insert(name);
    }
    const QList<ActionBarColorSlot> colorSlots = actionBarColorSlots(parts, exporter, false);
    for (const ActionBarColorSlot& slot : colorSlots)
        parts.usedDataSlotNames.insert(slot.name);
    // Calls into a method the class does not have would not compile.
    if (parts.usedDataSlotNames.empty() || (parts.dataSlotUpdatedBody.isEmpty() && colorSlots.isEmpty()))
        return;
    // The calls pass true as isInitialSetup, so the generated branches can tell the first fill
    // from later updates.
    parts.createViewBody += QStringLiteral("        \n        // init values from data slots\n");
    for (const QString& name : parts.usedDataSlotNames)
        parts.createViewBody += ZWFormat(QStringLiteral("        dataSlotUpdated(\"%@\", true);\n"), javaLiteral(name));
    parts.createViewBody += QStringLiteral("        \n");
}

QString QBTFragmentBehaviourWriter_Android::writeActionBarMethods(QBTAndroidFragmentClassParts& parts,
                                                                  QBTAppExporter& exporter)
{
    // Without a screen nothing is written, not even onCreateOptionsMenu.
    if (!parts.screen)
        return QString();
    const QBTFragment& screen = *parts.screen;
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(&screen);
    const auto* multiPage = dynamic_cast<const QBTMultiPageScreenExporting*>(&screen);
    const bool root = isNavigationRoot(screen);
    const bool allowsBack = multiPage && multiPage->allowsBackNavigationInNavBar();
    const bool customBack = sequence && sequence->useCustomNavBarBackButton();

    QString code = QStringLiteral("@Override\n"
                                  "public void onCreateOptionsMenu(Menu menu, MenuInflater inflater) {\n"
                                  "    super.onCreateOptionsMenu(menu, inflater);\n"
                                  "    ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();\n");
    // The title is shown only for a sequence with a title in its nav bar. Every other screen hides
    // it.
    code += ZWFormat(QStringLiteral("    actionBar.setDisplayShowTitleEnabled(%@);\n"),
                     sequence && sequence->hasTitleInNavBar() ? QStringLiteral("true") : QStringLiteral("false"));
    code += QStringLiteral("    actionBar.setDisplayShowHomeEnabled(true);\n");
    QBTClipBaseElementPtr backButton;
    // For example, a multi-page screen that allows back navigation and is reached from a screen
    // that can be navigated back to is not a root. It gets the up arrow, and its
    // onOptionsItemSelected finishes the activity. A root, or a screen not allowing back, gets
    // neither the home button nor the up arrow.
    if (root || !allowsBack) {
        code += QStringLiteral("    actionBar.setHomeButtonEnabled(false);\n    actionBar.setDisplayHomeAsUpEnabled(false);\n");
    } else {
        code += QStringLiteral("    actionBar.setDisplayHomeAsUpEnabled(true);\n");
        if (customBack)
            code += ZWFormat(QStringLiteral("    actionBar.setHomeAsUpIndicator(R.drawable.%@);\n"),
                             buttonIconName(sequence->navBarBackButtonTrack(), exporter, &backButton));
    }
    // The item's listener is a field the generated menu code reads when the menu is created.
    if (sequence && sequence->hasNavBarButton()) {
        parts.privateIvars += QStringLiteral("\nprivate MenuItem.OnMenuItemClickListener mNavBarButtonClickListener;\n");
        code += QStringLiteral("    // Nav bar button.\n"
                               "    MenuItem item = menu.add(Menu.NONE, Menu.NONE, Menu.NONE, \"\");\n"
                               "    item.setShowAsAction(MenuItem.SHOW_AS_ACTION_ALWAYS);\n") +
                ZWFormat(QStringLiteral("    item.setIcon(R.drawable.%@);\n"),
                         buttonIconName(sequence->navBarButtonTrack(), exporter, nullptr)) +
                QStringLiteral("    item.setOnMenuItemClickListener(mNavBarButtonClickListener);\n");
    }
    code += QStringLiteral("}\n");
    // Roots handle no home press, so only onCreateOptionsMenu is returned for them.
    if (root)
        return code;

    // Without a custom button, home finishes the activity. A custom button with tap interactions
    // runs the code of those interactions. A custom button without tap leaves `back` empty, so the
    // home press is consumed and does nothing else.
    QString back;
    if (!customBack) {
        back = QStringLiteral("getActivity().finish();\n");
    } else if (backButton && (backButton->enabledInteractions() & QBTTouchInteractionTap)) {
        back = QBTElementExportWriter(*backButton, &exporter)->writeAndroidActionMethodForInteractEvents(
            backButton->interactEventsForTouchInteraction(QBTTouchInteractionTap), &exporter,
            varNameOfClip(parts, backButton.get()), QStringLiteral("frag"));
    }
    code += QStringLiteral("\n@Override\n"
                           "public boolean onOptionsItemSelected(MenuItem item) {\n"
                           "    final View view = null;\n"
                           "    switch (item.getItemId()) {\n"
                           "        case android.R.id.home:\n") +
            VivuIndentedString(back, 12) +
            QStringLiteral("            return true;\n"
                           "    }\n"
                           "    return false;\n"
                           "}\n");
    return code;
}

void QBTFragmentBehaviourWriter_Android::writeActionBarColorUpdates(QBTAndroidFragmentClassParts& parts,
                                                                    QBTAppExporter& exporter)
{
    // This is the only caller that logs, once per missing slot. Each colour slot gets a branch
    // that converts the slot's string value to a colour and then runs the slot's statement.
    for (const ActionBarColorSlot& slot : actionBarColorSlots(parts, exporter, true)) {
        const QString update = QBTColorConversionCode::writeAndroidColorConversionCodeFromStringValue(
            exporter._writeDataAccessForDataSlotNamed(slot.name), slot.statement);
        parts.dataSlotUpdatedBody += ZWFormat(QStringLiteral("        if (name.equals(\"%@\")) {\n"
                                                             "            %@\n"
                                                             "%@"
                                                             "        }\n"),
                                              javaLiteral(slot.name), slot.comment, VivuIndentedString(update, 12));
    }
}

QString QBTFragmentBehaviourWriter_Android::writeDataSlotUpdatedMethod(QBTAndroidFragmentClassParts& parts,
                                                                       QBTAppExporter&)
{
    // An empty text here means the class declares no dataSlotUpdated. writeDataSlotInitialValues
    // checks the same condition, so it never calls a missing method.
    if (parts.dataSlotUpdatedBody.isEmpty())
        return QString();
    return ZWFormat(QStringLiteral("    public void dataSlotUpdated(String name, boolean isInitialSetup) {\n%@    }\n\n"),
                    parts.dataSlotUpdatedBody);
}

QString QBTFragmentBehaviourWriter_Android::writeUpdateLocalizedValuesMethod(QBTAndroidFragmentClassParts& parts,
                                                                             QBTAppExporter& exporter)
{
    if (!writesLocalization(parts))
        return QString();
    QString updates;
    // A localized variable is skipped when it has no clip, when the clip's writer offers no
    // text-update hook, or when the hook writes no code.
    for (const QString& varName : parts.localizedElementVarNames) {
        const auto clip = parts.clipsByVarName
                              ? std::dynamic_pointer_cast<QBTClipBaseElement>(
                                    parts.clipsByVarName->valueForKey(varName).value<ZWObjectPtr>())
                              : nullptr;
        const auto hook = (clip ? QBTExportWriterFor<QBTAndroidTextUpdateHook>(*clip, &exporter) : nullptr);
        if (!hook)
            continue;
        // An empty default makes a key with no text fall back to "".
        const std::optional<QString> code = hook->writeAndroidTextUpdateCodeWithExporter(
            &exporter, varName, exporter.localizedStringExpressionForKey(clip->localizationKey(), QString(QLatin1String(""))));
        if (!code || code->isEmpty())
            continue;
        // Elements in mDataSheetUpdatedElems are left alone, so texts filled from a data sheet are
        // not overwritten by the localized ones.
        updates += ZWFormat(QStringLiteral("if ( !mDataSheetUpdatedElems.contains(%@)) {\n%@}\n"), varName,
                            VivuIndentedString(*code, 4));
    }
    // The whole set of updates runs in one UI-thread block, because sheet listeners may call it
    // from other threads.
    return QStringLiteral("    public void updateLocalizedValues() {\n"
                          "        // needs to be run on UI thread\n") +
           VivuIndentedString(onUiThread(parts, updates), 8) + QStringLiteral("    }\n\n");
}

QString QBTFragmentBehaviourWriter_Android::writeDataSheetBindingMethods(QBTAndroidFragmentClassParts& parts,
                                                                         QBTAppExporter&)
{
    // Only classes with a data sheet get the two overloads and the fields they use.
    if (!parts.hasDataSheet)
        return QString();
    parts.privateIvars += QStringLiteral("private DataSheet mDataSheet;\n"
                                         "private int mDataSheetRowIndex;\n"
                                         "private ArrayList<AppData.OnLoadingDrawableFinishedListener> mPendingLoadImageListeners = new ArrayList<>();\n"
                                         "private DataSheet.OnChangeListener mDataSheetChangeListener;\n");
    // The pending image listeners are replaced, not cleared in place, so listeners for the old row
    // that are still running keep a list of their own.
    QString body = QStringLiteral("// A row past the end of the sheet (it may have shrunk) gives nothing to show.\n"
                                  "if (dataSheet == null || rowIndex < 0 || rowIndex >= dataSheet.getRows().size()) {\n"
                                  "    return;\n"
                                  "}\n"
                                  "HashMap<String, HashMap<String, Object>> row = dataSheet.getRows().get(rowIndex);\n"
                                  "HashMap<String, Object> val;\n"
                                  "// Clear pending listeners that were waiting data for the previous values.\n"
                                  "mPendingLoadImageListeners = new ArrayList<>();\n");
    for (const QVariantMap& desc : parts.viewDescs) {
        const QString code = desc.value(QStringLiteral("takeValuesFromDataSheetCode")).toString();
        if (!code.isEmpty())
            body += code.endsWith(QLatin1Char('\n')) ? code : code + QLatin1Char('\n');
    }
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(parts.screen);
    // The title update runs only when the sequence shows a title and links it to data. It sets the
    // title only when the linked value is text.
    if (sequence && sequence->hasTitleInNavBar() && !sequence->navBarTitleDataLinkagePath().isEmpty()) {
        body += QStringLiteral("{\n") +
                VivuIndentedString(QBTAndroidDataLinkageBoilerplate(sequence->navBarTitleDataLinkagePath()) +
                                       QStringLiteral("    if (value != null && \"text\".equals(type)) {\n"
                                                      "        %1.setTitle((String) value);\n"
                                                      "    }\n"
                                                      "}\n")
                                           .arg(activityExpression(parts)),
                                   4) +
                QStringLiteral("}\n");
    }
    // The listener is replaced only when a different sheet is bound. Binding another row of the
    // same sheet only moves mDataSheetRowIndex, which the existing listener reads. On a change it
    // re-reads that row on the UI thread, as long as the row still exists.
    body += QStringLiteral("mDataSheetRowIndex = rowIndex;\n"
                           "if (dataSheet != mDataSheet) {\n"
                           "    // remove previous listener\n"
                           "    if (mDataSheet != null && mDataSheetChangeListener != null) {\n"
                           "        mDataSheet.removeListener(mDataSheetChangeListener);\n"
                           "    }\n"
                           "    mDataSheet = dataSheet;\n"
                           "    mDataSheetChangeListener = new DataSheet.OnChangeListener() {\n"
                           "        @Override\n"
                           "        public void dataSheetUpdated(DataSheet sheet) {\n"
                           "            if (mDataSheetRowIndex < mDataSheet.getRows().size()) {\n") +
            VivuIndentedString(onUiThread(parts, QStringLiteral("takeValuesFromDataSheet(mDataSheet, mDataSheetRowIndex, true);\n")),
                               16) +
            QStringLiteral("            }\n"
                           "        }\n"
                           "    };\n"
                           "    mDataSheet.addListener(mDataSheetChangeListener);\n"
                           "}\n");
    // The two-argument overload passes isUpdated as false. The sheet's change listener passes
    // true.
    return QStringLiteral("    public void takeValuesFromDataSheet(DataSheet dataSheet, int rowIndex) {\n"
                          "        takeValuesFromDataSheet(dataSheet, rowIndex, false);\n"
                          "    }\n\n"
                          "    public void takeValuesFromDataSheet(DataSheet dataSheet, int rowIndex, boolean isUpdated) {\n") +
           VivuIndentedString(body, 8) + QStringLiteral("    }\n\n");
}

// Returns a new writer each time; the writer keeps no state between calls.
std::unique_ptr<QBTAndroidFragmentBehaviourWriting> QBTMakeAndroidFragmentBehaviourWriter()
{
    return std::make_unique<QBTFragmentBehaviourWriter_Android>();
}
