/*
 * Writes the Android activity of an exported screen: a layout XML file under res/layout and a Java
 * class filled from a code template. exportAndroidActivityNamed writes a frame layout with a
 * single container. exportDrawerActivityNamed writes a drawer layout with one side pane per drawer
 * whose fragment class was already written, plus code that places each drawer fragment in its
 * pane. Both need the Android exporter, write the layout before the class, and stop at the first
 * failed write or template read. filledTemplate takes the activity's base class, title and
 * onCreate code from the topmost exporting screen.
 */
#include "QBTActivityWriter_Android.h"

#include "QBTAndroidSourceWriting.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTMenuFragment.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>

namespace {

QString androidNamespaces()
{
    return QStringLiteral("xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                          "    xmlns:tools=\"http://schemas.android.com/tools\"\n");
}

QBTAppExporter_AndroidZavira* androidExporter(QBTAppExporter* exporter, const QString& activityName, ZWError* error)
{
    // Sets the error when the exporter is not the Android one; callers return false on the null
    // result.
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter);
    if (!android)
        ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                     ZWFormat(QStringLiteral("The activity %@ can only be written by the Android exporter."),
                              activityName));
    return android;
}

QString layoutFileName(const QString& activityName)
{
    // The file name uses the underscored activity name with its trailing Activity dropped, so it
    // matches the ACTIVITY_NAME_UNDERSCORED placeholder in the class.
    return ZWFormat(QStringLiteral("res/layout/activity_%@.xml"),
                    QBTActivityWriter_Android::_classNameUnderscored(activityName));
}

QString classFileName(const QBTAppExporter_AndroidZavira& exporter, const QString& activityName)
{
    return exporter.javaSourcesExportPath() + ZWFormat(QStringLiteral("/%@.java"), activityName);
}

// The name of the screen the first linked tab of a tab bar opens: the first go-to step of its tap.
QString tabBarTitle(const QBTMenuFragment& tabBar)
{
    // Without linked buttons, a tap sequence, or a go-to step with a project target, the tab bar's
    // own name is used.
    const QList<QBTClipBaseElementPtr> buttons = tabBar.buttonsWithGoToLinks();
    if (buttons.isEmpty())
        return tabBar.name();
    const QBTInteractEventSequencePtr tap = buttons.first()->interactEventsForTouchInteraction(QBTTouchInteractionTap);
    if (!tap)
        return tabBar.name();
    for (const QBTInteractEventDescriptorPtr& step : tap->interactEvents()) {
        // Only the first go-to step that has a target counts. Later steps are ignored, and an
        // empty target name falls back to the tab bar's name.
        if (!step || step->eventAction() != QBTInteractEventActionGoToTarget)
            continue;
        const ZWObjectPtr target = step->targetInProject();
        if (!target)
            continue;
        const QString name = QBTProjectNodeName(target);
        return name.isEmpty() ? tabBar.name() : name;
    }
    return tabBar.name();
}

} // namespace

QString QBTActivityWriter_Android::_classNameUnderscored(const QString& activityName)
{
    // The last occurrence of Activity and everything after it are cut, so HomeActivity converts
    // from Home; a name without it is converted whole.
    const qsizetype at = activityName.lastIndexOf(QLatin1String("Activity"));
    return QBTConvertCamelCaseToUnderscores(at < 0 ? activityName : activityName.left(at));
}

QString QBTActivityWriter_Android::drawerIdentifier(const TBNNode& drawer)
{
    // Used as the drawer_ id suffix in both the layout and the Java code, so the two always agree.
    return QBTCleanStringForID(drawer.name(), QStringLiteral("_")).toLower();
}

QString QBTActivityWriter_Android::drawerWidth(const TBNNode& drawer)
{
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(&drawer);
    // A node that isn't a menu fragment gets a width of 0.
    const double points = menu ? menu->contentSizeInPoints().width() : 0.0;
    // std::round rounds halves away from zero.
    return VivuCodeFormat(QStringLiteral("%.1fdp"), std::round(points * 2.2222222222222223));
}

bool QBTActivityWriter_Android::filledTemplate(const QString& templateName, const QString& activityName,
                                               const QString& baseFragmentName, QBTAppExporter_AndroidZavira& exporter,
                                               QString* text, ZWError* error) const
{
    QString code;
    // A template that can't be read leaves text untouched and returns false with the reader's
    // error.
    if (!QBTReadAndroidCodeTemplate(exporter, templateName, &code, error))
        return false;
    const QString headComment = exporter.headCommentForSourceFiles();
    *text = QBTAppExporter::fillCodeTemplate(
        code, {{QStringLiteral("{{PACKAGE_ID}}"), exporter.packageId()},
               {QStringLiteral("{{ACTIVITY_NAME}}"), activityName},
               {QStringLiteral("{{FRAGMENT_NAME}}"), baseFragmentName},
               {QStringLiteral("{{ACTIVITY_NAME_UNDERSCORED}}"), _classNameUnderscored(activityName)},
               {QStringLiteral("{{HEAD_COMMENT}}"), headComment.isNull() ? QString(QLatin1String("")) : headComment},
               {QStringLiteral("{{ACTIVITY_CLASS}}"), _writeActivityClassName(exporter)},
               {QStringLiteral("{{TITLE}}"), _writeActivityTitleCode(exporter)},
               {QStringLiteral("{{ONCREATE_CODE}}"), _writeOnCreateCode(exporter)}});
    return true;
}

QString QBTActivityWriter_Android::_writeActivityClassName(QBTAppExporter_AndroidZavira& exporter) const
{
    const auto screen = exporter.topmostExportingProjectObjectOfClass<QBTFragment>();
    const auto* menu = dynamic_cast<const QBTMenuFormatting*>(screen.get());
    // Screens with a tab-bar menu format or a navigation bar get the AppCompat base class; other
    // screens, or none, get plain Activity.
    if (screen && ((menu && menu->menuFormat() == QBTMenuFormatTabBar) || screen->hasNavBar()))
        return QStringLiteral("android.support.v7.app.AppCompatActivity");
    return QStringLiteral("Activity");
}

QString QBTActivityWriter_Android::_writeActivityTitleCode(QBTAppExporter_AndroidZavira& exporter) const
{
    const auto screen = exporter.topmostExportingProjectObjectOfClass<QBTFragment>();
    QString title = screen ? screen->name() : QString();
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(screen.get());
    // Tab bars are titled after the screen that their first linked tab opens.
    if (menu && menu->menuFormat() == QBTMenuFormatTabBar)
        title = tabBarTitle(*menu);
    // The key is the sanitized title plus _title, and the generated Java reads it back through
    // R.string.
    const QString key = exporter.sanitizeAssetName(title) + QStringLiteral("_title");
    // The strings file escapes the text for its own format.
    exporter.addStringResource(title.isNull() ? QString(QLatin1String("")) : title, key);
    return ZWFormat(QStringLiteral("getString(R.string.%@)"), key);
}

QString QBTActivityWriter_Android::_writeOnCreateCode(QBTAppExporter_AndroidZavira& exporter) const
{
    const auto screen = exporter.topmostExportingProjectObjectOfClass<QBTFragment>();
    // Only a screen that hides the status bar gets code; otherwise the placeholder is filled with
    // an empty string.
    if (!screen || !screen->disablesStatusBar())
        return QString(QLatin1String(""));
    // Indented by 8 to line up inside the template code it replaces.
    return VivuIndentedString(QStringLiteral("\n// hide status bar\n"
                                             "getWindow().addFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN|\n"
                                             "                     WindowManager.LayoutParams.FLAG_LAYOUT_IN_SCREEN);\n"),
                              8);
}

bool QBTActivityWriter_Android::exportAndroidActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                                           QBTAppExporter* exporter, ZWError* error)
{
    QBTAppExporter_AndroidZavira* android = androidExporter(exporter, activityName, error);
    if (!android)
        return false;
    // tools:context joins the package id and the activity name with a dot.
    const QString layout =
        QStringLiteral("<FrameLayout ") + androidNamespaces() +
        ZWFormat(QStringLiteral("    android:id=\"@+id/container\"\n"
                                "    android:layout_width=\"match_parent\"\n"
                                "    android:layout_height=\"match_parent\"\n"
                                "    android:background=\"@color/app_background\"\n"
                                "    tools:context=\"%@.%@\"\n"
                                "    tools:ignore=\"MergeRootFrame\" />\n"),
                 android->packageId(), activityName);
    QString code;
    // The layout is written first. If it or the template fails, no class file is written and error
    // holds the cause.
    if (!QBTWriteAndroidSourceFile(*android, layout, layoutFileName(activityName), nullptr, error) ||
        !filledTemplate(QStringLiteral("android_activity_java"), activityName, baseFragmentName, *android, &code, error))
        return false;
    // ONSTART_CODE is filled in a second pass, after the shared placeholders, from
    // m_methodCode_onStart, or with an empty string when that is null.
    code = QBTAppExporter::fillCodeTemplate(
        code, {{QStringLiteral("{{ONSTART_CODE}}"),
                m_methodCode_onStart.isNull() ? QString(QLatin1String("")) : m_methodCode_onStart}});
    return QBTWriteAndroidSourceFile(*android, code, classFileName(*android, activityName), nullptr, error);
}

bool QBTActivityWriter_Android::exportDrawerActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                                          const QList<TBNNodePtr>& drawerFragments,
                                                          QBTAppExporter* exporter, ZWError* error)
{
    QBTAppExporter_AndroidZavira* android = androidExporter(exporter, activityName, error);
    if (!android)
        return false;
    QString layout = QStringLiteral("<android.support.v4.widget.DrawerLayout ") + androidNamespaces() +
                     ZWFormat(QStringLiteral("    android:id=\"@+id/drawer_layout\"\n"
                                             "    android:layout_width=\"match_parent\"\n"
                                             "    android:layout_height=\"match_parent\"\n"
                                             "    tools:context=\"%@.%@\"\n"
                                             "    tools:ignore=\"MergeRootFrame\">\n\n"
                                             "    <RelativeLayout\n"
                                             "        android:id=\"@+id/container\"\n"
                                             "        android:layout_width=\"match_parent\"\n"
                                             "        android:layout_height=\"match_parent\"\n"
                                             "    />\n\n"),
                              android->packageId(), activityName);
    QString drawerCode;
    // Null entries are skipped. Each drawer adds a pane to the layout and a fragment transaction
    // to the code, both under the same identifier.
    for (const TBNNodePtr& drawer : drawerFragments) {
        if (!drawer)
            continue;
        const QString drawerClass = android->classNameForWrittenFragment(drawer.get());
        if (drawerClass.isEmpty()) {
            // A drawer written later, or one that failed, would leave the activity without a class to make.
            ZWLog(QStringLiteral("** %s: drawer '%@' has no written class, left out of activity '%@'"), ZW_METHOD_NAME,
                  drawer->name(), activityName);
            android->warnings().append(ZWFormat(QStringLiteral("The drawer '%@' is left out of the activity %@: its "
                                                               "screen was not exported."),
                                                drawer->name(), activityName));
            continue;
        }
        const QString identifier = drawerIdentifier(*drawer);
        layout += ZWFormat(QStringLiteral("    <RelativeLayout\n"
                                          "        android:id=\"@+id/drawer_%@\"\n"
                                          "        android:layout_width=\"%@\"\n"
                                          "        android:layout_height=\"match_parent\"\n"
                                          "        android:layout_gravity=\"start\"\n"
                                          "    />\n\n"),
                           identifier, drawerWidth(*drawer));
        drawerCode += ZWFormat(QStringLiteral("\nfm.beginTransaction()\n"
                                              "        .replace(R.id.drawer_%@, new %@())\n"
                                              "        .commit();\n"),
                               identifier, drawerClass);
    }
    // The closing tag follows the loop, so a list with no usable drawers still gives a complete
    // layout.
    layout += QStringLiteral("</android.support.v4.widget.DrawerLayout>\n");
    QString code;
    if (!QBTWriteAndroidSourceFile(*android, layout, layoutFileName(activityName), nullptr, error) ||
        !filledTemplate(QStringLiteral("android_draweractivity_java"), activityName, baseFragmentName, *android, &code,
                        error))
        return false;
    // The drawer code is indented by 12 to match its place in the drawer activity template.
    code = QBTAppExporter::fillCodeTemplate(
        code, {{QStringLiteral("{{DRAWER_FRAGMENTS}}"), VivuIndentedString(drawerCode, 12)}});
    return QBTWriteAndroidSourceFile(*android, code, classFileName(*android, activityName), nullptr, error);
}
