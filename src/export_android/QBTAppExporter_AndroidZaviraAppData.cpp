// The generated AppData class (screens by name, data sheets, data slotTable, app-data keys, drawables, fonts
// and localized strings) and the application class (sheets created, slotTable restored and saved, periodic
// web-service loads, service plug-ins' code).

#include "QBTAndroidExportHooks.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDataSlotValue.h"
#include "QBTExportWriter.h"
#include "QBTLocalizationSheetNode.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <algorithm>
#include <set>

namespace {

// Generates the Java sources of an Android app's AppData class and its Application subclass.
// writeAppDataClass builds AppData as one string: a screen lookup, data-sheet fields with a name
// switch, a drawable loader, data-slot and plug-in key fields, web-service load methods and
// localized-string access. The {{IMPORTS}} placeholder is filled last, once the loaders have
// reported their imports. It also removes from m_webServiceLoadMethods each service in
// m_webServiceLoadOrder that got no method, and webServiceLoadStatementForDataSheet then returns a
// null string for it. Writing the application class afterwards therefore keeps its load calls and
// timers to methods that AppData has.
QString javaLiteral(const QString& text)
{
    return QBTJavaStringLiteralText(text);
}

const char* const kLoadDrawableCode = R"(    public interface OnLoadingDrawableFinishedListener {
        void onLoadingDrawableFinished(Drawable d, boolean isAsync);
    }

    public static void loadDrawableFromUrl(final Context context, String url, final OnLoadingDrawableFinishedListener listener) {
        if (url == null) {
            listener.onLoadingDrawableFinished(null, false);
            return;
        }
        if (url.startsWith("asset://")) {
            // assume extension is dot + three letters
            String name = url.substring(8);
            name = (name.length() > 4) ? name.substring(0, name.length() - 4) : name;
            Resources res = context.getResources();
            int id = res.getIdentifier("drawable/" + name, null, context.getPackageName());
            listener.onLoadingDrawableFinished((id != 0) ? res.getDrawable(id) : null, false);
            return;
        }
        if (url.startsWith("documents://")) {
            java.io.File dir = context.getExternalFilesDir(null);
            Drawable d = null;
            if (dir != null) {
                Bitmap bitmap = BitmapFactory.decodeFile(dir.getPath() + java.io.File.separator + url.substring(12));
                d = (bitmap != null) ? new BitmapDrawable(context.getResources(), bitmap) : null;
            }
            listener.onLoadingDrawableFinished(d, false);
            return;
        }
        if ( !url.startsWith("http")) {
            listener.onLoadingDrawableFinished(null, false);
            return;
        }
        final String address = url;
        new AsyncTask<Void, Void, Void>() {
            @Override
            protected Void doInBackground(Void... params) {
                Drawable d = null;
                try {
                    HttpURLConnection connection = (HttpURLConnection) new URL(address).openConnection();
                    if (connection.getResponseCode() == 200) {
                        Bitmap bitmap = BitmapFactory.decodeStream(connection.getInputStream());
                        d = (bitmap != null) ? new BitmapDrawable(context.getResources(), bitmap) : null;
                    }
                    connection.disconnect();
                } catch (Exception e) {
                    Log.e("", "could not load " + address, e);
                    d = null;
                }
                final Drawable result = d;
                new Handler(Looper.getMainLooper()).post(new Runnable() {
                    @Override
                    public void run() {
                        listener.onLoadingDrawableFinished(result, true);
                    }
                });
                return null;
            }
        }.execute();
    }
)";

} // namespace

// Sheets are kept only when a class was written for them and they have an AppData key. The same
// rule is applied in writeApplicationClass, so every field declared here is assigned in onCreate.
void QBTAppExporter_AndroidZavira::writeAppDataClass(QBTAppPatch& graph)
{
    QString code = ZWFormat(QStringLiteral("package %@;\n\n"), m_packageId);
    // {{IMPORTS}} marks where the loaders' extra imports go; it is replaced near the end, after
    // every sheet has been visited.
    code += QStringLiteral(
        "import java.net.HttpURLConnection;\nimport java.net.URL;\nimport java.util.ArrayList;\n"
        "import java.util.HashMap;\nimport java.util.HashSet;\nimport java.util.Set;\n"
        "import android.content.Context;\nimport android.content.res.Resources;\nimport android.graphics.Bitmap;\n"
        "import android.graphics.BitmapFactory;\nimport android.graphics.Typeface;\n"
        "import android.graphics.drawable.BitmapDrawable;\nimport android.graphics.drawable.Drawable;\n"
        "import android.os.AsyncTask;\nimport android.os.Handler;\nimport android.os.Looper;\nimport android.util.Log;\n"
        "{{IMPORTS}}\npublic class AppData {\n    \n");

    // screens by name, without regard to case
    code += QStringLiteral("    public static Class activityClassByScreenName(String name) {\n"
                           "        HashMap<String, Class> screens = new HashMap<>();\n");
    // Screen names are stored lowercased, and the generated lookup lowercases its argument, so
    // "Home" and "HOME" both match. Two screens that differ only in case share one key, and the
    // later put wins.
    for (const auto& [screen, activityClass] : m_activityClassNames)
        code += ZWFormat(QStringLiteral("        screens.put(\"%@\", %@.class);\n"), javaLiteral(screen->name().toLower()),
                         activityClass);
    // A null name is not lowercased; the lookup returns null and logs the miss.
    code += QStringLiteral("        Class cls = (name != null) ? screens.get(name.toLowerCase()) : null;\n"
                           "        if (cls == null) {\n"
                           "            Log.e(\"\", \"** AppData.activityClassByScreenName(): no match for '\" + name + \"'\");\n"
                           "        }\n        return cls;\n    }\n\n");

    // data sheets
    QString cases;
    // Java rejects duplicate case labels at compile time, so only the first sheet with a given
    // name gets a case in getDataSheetByName.
    std::set<QString> caseNames;
    QStringList importLines;
    // The map is keyed by service node. When several sheets share a service, each later sheet's
    // text replaces the earlier one, so AppData gets exactly one load method per service.
    QMap<const TBNNode*, QString> loadMethods;
    for (const QBTDataSheetNodePtr& sheet : graph.dataSheets()) {
        const QString key = dataSheetAppDataKeysMap().value(sheet.get());
        if (classNameForWrittenFragment(sheet.get()).isNull() || key.isEmpty())
            continue;
        // The field starts out null; the application class's onCreate assigns the sheet instance.
        code += ZWFormat(QStringLiteral("    public static DataSheet %@;\n\n"), key);
        if (caseNames.insert(sheet->name()).second) {
            cases += ZWFormat(QStringLiteral("case \"%@\": return %@;\n"), javaLiteral(sheet->name()), key);
        } else {
            warnings().append(ZWFormat(QStringLiteral("Two data sheets are named '%@'; the app finds only the first "
                                                      "by that name."),
                                       sheet->name()));
        }
        const QBTProjectNodePtr service = sheet->webServiceNode();
        // A loader exists only when the sheet names a service and that service's export writer
        // supports Android data-sheet loading.
        const auto loading = (service ? QBTExportWriterFor<QBTAndroidDataSheetLoading>(*service, this) : nullptr);
        // An empty name means no load method was planned for this service; the sheet still gets
        // its field and case.
        const QString method = m_webServiceLoadMethods.value(service.get());
        if (!loading || method.isEmpty())
            continue;
        QString imports;
        // The loader writes the whole method under the given signature, filling "dataSheet" and
        // finishing with notifyRowsModified so that views bound to the sheet refresh.
        const QString text = loading->writeAndroidCodeForDataSheetLoad(
            ZWFormat(QStringLiteral("%@(String servicePath, final DataSheet dataSheet)"), method), *this,
            QStringLiteral("dataSheet"), sheet->webServiceQuery(), QStringLiteral("dataSheet.notifyRowsModified();"),
            &imports);
        // A null result means the loader declined. If no other sheet of the service yields text,
        // the service is dropped from m_webServiceLoadMethods in the loop further down.
        if (text.isNull())
            continue;
        loadMethods.insert(service.get(), text);
        // Imports are deduplicated across all loaders while keeping the order in which they were
        // first seen.
        for (const QString& line : imports.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!importLines.contains(line))
                importLines.append(line);
        }
    }
    // Unlike the screen lookup, this switch matches names case-sensitively, and an unknown name
    // throws rather than returning null. The cases are indented 12 so they sit inside the switch.
    code += QStringLiteral("    public static DataSheet getDataSheetByName(String name) throws Exception {\n"
                           "        switch (name) {\n")
            + VivuIndentedString(cases, 12)
            + QStringLiteral("            default:\n"
                             "                throw new Exception(String.format(\"No data sheet found with name '%s'.\", name));\n"
                             "        }\n    }\n\n");

    code += QString::fromUtf8(kLoadDrawableCode) + QStringLiteral("\n");

    // data slotTable
    const auto& slotTable = dataSlotsByVarName();
    // Fields and the update template are emitted only when there are slots. getDataSlotValues is
    // always emitted and returns an empty map in that case.
    if (!slotTable.isEmpty()) {
        for (auto it = slotTable.cbegin(); it != slotTable.cend(); ++it) {
            const auto* value = dynamic_cast<const QBTDataSlotValue*>(it.value().get());
            // Only image-typed slot values become Bitmap. Every other slot, including entries that
            // are not QBTDataSlotValue, becomes a String.
            const bool image = value && value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage;
            code += ZWFormat(QStringLiteral("    public static %@ %@;\n"), image ? QStringLiteral("Bitmap") : QStringLiteral("String"),
                             it.key());
        }
        code += QStringLiteral("\n") + templateText(QStringLiteral("android_appdata_dataslot_update_java")) + QStringLiteral("\n");
    }
    code += QStringLiteral("    public static HashMap<String, Object> getDataSlotValues() {\n"
                           "        HashMap<String, Object> values = new HashMap<>();\n");
    // The map is keyed by the slot's display name, not its Java variable. Only image and text
    // slots are added; other types and non-value entries are left out. A null text slot is
    // reported as "".
    for (auto it = slotTable.cbegin(); it != slotTable.cend(); ++it) {
        const auto* value = dynamic_cast<const QBTDataSlotValue*>(it.value().get());
        if (!value)
            continue;
        const QString name = javaLiteral(it.value()->name());
        if (value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage)
            code += ZWFormat(QStringLiteral("        values.put(\"%@\", %@);\n"), name, it.key());
        else if (value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText)
            code += ZWFormat(QStringLiteral("        values.put(\"%@\", (%@ != null) ? %@ : \"\");\n"), name, it.key(), it.key());
    }
    code += QStringLiteral("        return values;\n    }\n\n");

    // app-data keys of service plug-ins
    const QVariantMap& keys = appDataKeysByVarName();
    // Each key becomes a static field named by its cleaned identifier. A type of "image" gives a
    // Bitmap; any other type gives a String, initialized from defaultValue when the description
    // has one.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QVariantMap description = it.value().toMap();
        const bool image = description.value(QStringLiteral("type")).toString() == QLatin1String("image");
        code += ZWFormat(QStringLiteral("    public static %@ %@"), image ? QStringLiteral("Bitmap") : QStringLiteral("String"),
                         QBTCleanStringForID(it.key(), QStringLiteral("_")));
        if (!image && description.contains(QStringLiteral("defaultValue")))
            code += ZWFormat(QStringLiteral(" = \"%@\""), javaLiteral(description.value(QStringLiteral("defaultValue")).toString()));
        code += QStringLiteral(";\n");
    }

    code += templateText(QStringLiteral("android_appdata_typeface_utils")) + QStringLiteral("\n");
    // Load methods are emitted in m_webServiceLoadOrder rather than sheet order.
    for (const TBNNode* service : m_webServiceLoadOrder) {
        if (loadMethods.contains(service))
            code += QStringLiteral("\n") + VivuIndentedString(loadMethods.value(service), 4) + QStringLiteral("\n");
        else // no method was written: the application class must not call it
            m_webServiceLoadMethods.remove(service);
    }

    // localized strings through the localization sheet's own class
    const QBTLocalizationSheetNode* localization = graph.localizationSheet();
    // The localization sheet is used only if a class was written for it; otherwise
    // getLocalizedString simply echoes its fallback.
    const QString localizationClass = localization ? classNameForWrittenFragment(localization) : QString();
    if (!localizationClass.isNull()) {
        // The generated method reads the localization sheet's AppData field. It returns the passed
        // value when that field is still null or the key has no entry, so a lookup made before
        // onCreate has created the sheet still yields the text.
        code += ZWFormat(QStringLiteral("    public static String getLocalizedString(String key, String value) {\n"
                                        "        String str = (%@ != null) ? ((%@) %@).getLocalizedStringForKey(key) : null;\n"
                                        "        return (str != null) ? str : value;\n"
                                        "    }\n    \n"),
                         dataSheetAppDataKeysMap().value(localization), localizationClass,
                         dataSheetAppDataKeysMap().value(localization));
    } else {
        // Screens ask for localized texts whenever the project has a sheet; without its class the text stays.
        code += QStringLiteral("    public static String getLocalizedString(String key, String value) {\n"
                               "        return value;\n    }\n    \n");
    }
    code += QStringLiteral("}\n");
    // With no collected imports the placeholder vanishes. Otherwise the lines are joined with a
    // trailing newline before the class declaration.
    code.replace(QStringLiteral("{{IMPORTS}}"), importLines.isEmpty() ? QString() : importLines.join(QLatin1Char('\n')) + QStringLiteral("\n"));
    writeSourceCode(code, javaSourcesExportPath() + QStringLiteral("/AppData.java"), this);
}

void QBTAppExporter_AndroidZavira::writeApplicationClass(QBTAppPatch& graph)
{
    // Participants are the nodes whose export writer implements QBTAndroidApplicationParticipant.
    // They are gathered in graph.allNodes() order, and that order fixes where their imports,
    // variables and methods appear.
    QList<std::shared_ptr<QBTAndroidApplicationParticipant>> services;
    for (const TBNNodePtr& node : graph.allNodes()) {
        if (const auto participant =
                (node ? QBTExportWriterFor<QBTAndroidApplicationParticipant>(*node, this) : nullptr))
            services.append(participant);
    }
    QString code = ZWFormat(QStringLiteral("package %@;\n\n"), m_packageId);
    code += QStringLiteral("import android.app.Application;\nimport android.content.SharedPreferences;\n"
                           "import android.graphics.Bitmap;\nimport android.graphics.BitmapFactory;\n\n"
                           "import java.io.File;\nimport java.io.FileOutputStream;\nimport java.util.Timer;\n"
                           "import java.util.TimerTask;\n\n");
    // A std::set both deduplicates interface names declared by several participants and sorts
    // them, so the implements clause is stable from run to run.
    std::set<QString> interfaces;
    for (const auto& service : services) {
        const QString imports = service->getAndroidApplicationImportsWithExporter(*this);
        if (!imports.isNull())
            code += imports + QStringLiteral("\n");
        for (const QString& name : service->getAndroidApplicationInterfacesWithExporter(*this))
            interfaces.insert(name);
    }
    code += ZWFormat(QStringLiteral("public class %@ extends Application"), applicationClassName());
    if (!interfaces.empty())
        code += QStringLiteral(" implements ") + QStringList(interfaces.begin(), interfaces.end()).join(QStringLiteral(", "));
    code += QStringLiteral(" {\n\n");
    for (const auto& service : services) {
        const QString variables = service->writeAndroidCustomApplicationVariablesWithExporter(*this);
        if (!variables.isEmpty())
            code += VivuIndentedString(variables, 4) + QStringLiteral("\n");
    }
    code += QStringLiteral("    @Override\n    public void onCreate() {\n        super.onCreate();\n");

    // data slotTable: initial values, values kept on the device, and saving on change
    QString initCode;
    QString listenerCode;
    bool persistedImage = false;
    const auto& slotTable = dataSlotsByVarName();
    for (auto it = slotTable.cbegin(); it != slotTable.cend(); ++it) {
        const auto* value = dynamic_cast<const QBTDataSlotValue*>(it.value().get());
        const auto* slotNode = dynamic_cast<const QBTDataSlotNode*>(it.value().get());
        // Only QBTDataSlotNode entries with runtime local persistence read from or write to
        // SharedPreferences; other slots just get their initial value.
        const bool persisted = slotNode && slotNode->runtimeLocalPersistenceEnabled();
        const QString variable = it.key();
        const QString name = javaLiteral(it.value()->name());
        if (!value)
            continue;
        // Example: a persisted text slot with variable userName and initial "Ann" yields
        // "AppData.userName = prefs.getString("userName", "Ann");". An unset initial value becomes
        // "".
        if (value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText) {
            const QVariant initial = value->objectValue();
            QString initialCode = initial.isValid() && !initial.isNull()
                                      ? ZWFormat(QStringLiteral("\"%@\""), javaLiteral(initial.toString()))
                                      : QStringLiteral("\"\"");
            if (persisted)
                initialCode = ZWFormat(QStringLiteral("prefs.getString(\"%@\", %@)"), variable, initialCode);
            initCode += ZWFormat(QStringLiteral("AppData.%@ = %@;\n"), variable, initialCode);
            // The listener matches on the slot's display name, while the preference key is the
            // Java variable name.
            if (persisted)
                listenerCode += ZWFormat(QStringLiteral("if (name.equals(\"%@\")) {\n"
                                                        "    SharedPreferences.Editor prefsEditor = prefs.edit();\n"
                                                        "    prefsEditor.putString(\"%@\", AppData.%@);\n"
                                                        "    prefsEditor.apply();\n}\n"),
                                         name, variable, variable);
        } else if (value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage && persisted) {
            persistedImage = true;
            // Only values this app saved ("documents://<file>") are read back.
            initCode += ZWFormat(QStringLiteral("if (prefs.contains(\"%@\") && externalFilesPath != null) {\n"
                                                "    String saved = prefs.getString(\"%@\", \"\");\n"
                                                "    if (saved.startsWith(\"documents://\")) {\n"
                                                "        AppData.%@ = BitmapFactory.decodeFile(externalFilesPath + java.io.File.separator + saved.substring(12));\n"
                                                "    }\n}\n"),
                                 variable, variable, variable);
            listenerCode += ZWFormat(QStringLiteral("if (name.equals(\"%@\")) {\n"
                                                    "    if (AppData.%@ != null && externalFilesPath != null) {\n"
                                                    "        try {\n"
                                                    "            FileOutputStream out = new FileOutputStream(externalFilesPath + File.separator + \"%@.png\");\n"
                                                    "            AppData.%@.compress(Bitmap.CompressFormat.PNG, 100, out);\n"
                                                    "            out.close();\n"
                                                    "            SharedPreferences.Editor prefsEditor = prefs.edit();\n"
                                                    "            prefsEditor.putString(\"%@\", \"documents://%@.png\");\n"
                                                    "            prefsEditor.apply();\n"
                                                    "        } catch (Exception e) {\n"
                                                    "            e.printStackTrace();\n"
                                                    "        }\n"
                                                    "    }\n}\n"),
                                     name, variable, variable, variable, variable, variable);
        }
    }
    // externalFilesPath must be declared before initCode and the listener refer to it. It is final
    // so the anonymous listener can capture it, and it stays null if the directory is unavailable.
    if (persistedImage)
        code += QStringLiteral("        \n        String path = null;\n        try {\n"
                               "            File dir = getExternalFilesDir(null);\n"
                               "            path = (dir != null) ? dir.getPath() : null;\n"
                               "        } catch (Exception e) {\n            e.printStackTrace();\n        }\n"
                               "        final String externalFilesPath = path;\n");
    // Any text slot produces initCode, so prefs is declared whenever there is text init code, even
    // if nothing is persisted.
    if (!initCode.isEmpty() || !listenerCode.isEmpty())
        code += QStringLiteral("        \n        final SharedPreferences prefs = getSharedPreferences(\"AppPrefs\", 0);\n");
    code += VivuIndentedString(initCode, 8);
    // One listener handles every persisted slot through a chain of name checks.
    if (!listenerCode.isEmpty())
        code += QStringLiteral("        AppData.addListener(new AppData.IDataSlotChangeListener() {\n"
                               "            @Override\n            public void dataSlotUpdated(String name) {\n")
                + VivuIndentedString(listenerCode, 16) + QStringLiteral("            }\n        });\n");

    // data sheets
    QStringList sheetKeys;
    for (const QBTDataSheetNodePtr& sheet : graph.dataSheets()) {
        const QString key = dataSheetAppDataKeysMap().value(sheet.get());
        const QString className = classNameForWrittenFragment(sheet.get());
        if (className.isNull() || key.isEmpty())
            continue;
        // Each sheet is constructed with the Application as its context before any load statement
        // below refers to it.
        code += ZWFormat(QStringLiteral("        AppData.%@ = new %@(this);\n"), key, className);
        if (!sheet->webServiceQuery().isEmpty())
            code += ZWFormat(QStringLiteral("        AppData.%@.setQuery(\"%@\");\n"), key, javaLiteral(sheet->webServiceQuery()));
        // The keys are kept so that onTrimMemory can release the caches of exactly the sheets
        // created here.
        sheetKeys.append(key);
    }
    code += QStringLiteral("\n");

    // periodic loads: the first one period after start, as the load at start already ran
    for (const QBTDataSheetNodePtr& sheet : graph.dataSheets()) {
        // A null statement means the sheet has no usable load method, so it gets neither an
        // initial load nor a timer.
        const QString load = webServiceLoadStatementForDataSheet(*sheet);
        if (load.isNull())
            continue;
        const QBTProjectNodePtr service = sheet->webServiceNode();
        // The interval is clamped to at least one second. For example, 1.5 becomes
        // "(long)(1.5*1000)", which is 1500 ms, and 0.2 becomes 1000 ms.
        const double interval =
            std::max(QBTExportWriterFor<QBTAndroidDataSheetLoading>(*service, this)->dataSheetUpdateInterval_Android(), 1.0);
        const QString period = VivuCodeFormat(QStringLiteral("(long)(%.1f*1000)"), interval);
        // The load runs once in onCreate. The timer's initial delay equals the period, so the
        // first repeat does not duplicate it. Each sheet gets its own java.util.Timer, whose tasks
        // run on that timer's thread.
        code += ZWFormat(QStringLiteral("        %@\n\n"), load);
        code += ZWFormat(QStringLiteral("        new Timer().scheduleAtFixedRate(new TimerTask() {\n"
                                        "            @Override\n            public void run() {\n"
                                        "                %@\n            }\n"
                                        "        }, %@, %@);\n\n"),
                         load, period, period);
    }
    // Participants' onCreate code comes after sheet creation, so it can already use the AppData
    // sheet fields.
    for (const auto& service : services) {
        const QString onCreate = service->writeAndroidCodeForApplicationMethod(QStringLiteral("onCreate"), *this);
        if (!onCreate.isEmpty())
            code += QStringLiteral("\n") + VivuIndentedString(onCreate, 8);
    }
    code += QStringLiteral("    }\n");

    // At TRIM_MEMORY_RUNNING_LOW and above, each created sheet releases its cache first, then
    // participants run their own onTrimMemory code.
    code += QStringLiteral("    \n    @Override\n    public void onTrimMemory(int level) {\n"
                           "        super.onTrimMemory(level);\n        \n"
                           "        if (level >= TRIM_MEMORY_RUNNING_LOW) {\n");
    for (const QString& key : sheetKeys)
        code += ZWFormat(QStringLiteral("            AppData.%@.releaseCachedData();\n"), key);
    for (const auto& service : services) {
        const QString onTrim = service->writeAndroidCodeForApplicationMethod(QStringLiteral("onTrimMemory"), *this);
        if (!onTrim.isEmpty())
            code += QStringLiteral("\n") + VivuIndentedString(onTrim, 12);
    }
    code += QStringLiteral("        }\n    }\n");
    for (const auto& service : services) {
        const QString methods = service->writeAndroidCustomApplicationMethodsWithExporter(*this);
        if (!methods.isEmpty())
            code += QStringLiteral("\n") + VivuIndentedString(methods, 4);
    }
    code += QStringLiteral("\n}\n");
    writeSourceCode(code, javaSourcesExportPath() + QStringLiteral("/") + applicationClassName() + QStringLiteral(".java"),
                    this);
}

// Builds "AppData.<method>(<argument>, AppData.<key>);". For example, method loadFeed, key
// newsSheet and path "/items" give "AppData.loadFeed("/items", AppData.newsSheet);". A null string
// is returned when the loader, the method name, the key or the sheet class is missing.
QString QBTAppExporter_AndroidZavira::webServiceLoadStatementForDataSheet(QBTDataSheetNode& sheet)
{
    const QString key = dataSheetAppDataKeysMap().value(&sheet);
    const QBTProjectNodePtr service = sheet.webServiceNode();
    const auto loading = (service ? QBTExportWriterFor<QBTAndroidDataSheetLoading>(*service, this) : nullptr);
    const QString method = m_webServiceLoadMethods.value(service.get());
    if (!loading || method.isEmpty() || key.isEmpty() || classNameForWrittenFragment(&sheet).isNull())
        return QString();
    const QBTDataSlotNodePtr source = sheet.contentUpdateSourceDataSlot();
    // The slot variable is used only when the sheet updates from a slot and that slot resolves to
    // a variable. Otherwise the quoted web-service path is passed.
    const QString sourceVariable = source ? _varNameForDataSlotNamed(source->name()) : QString();
    const QString argument = sheet.updatesContentFromDataSlot() && !sourceVariable.isNull()
                                 ? QStringLiteral("AppData.") + sourceVariable
                                 : ZWFormat(QStringLiteral("\"%@\""), javaLiteral(sheet.webServicePath()));
    return ZWFormat(QStringLiteral("AppData.%@(%@, AppData.%@);"), method, argument, key);
}
