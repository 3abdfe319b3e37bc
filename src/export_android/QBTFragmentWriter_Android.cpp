/*
 * Writes one screen of the project as Android sources: a layout XML resource and a Java class,
 * which is a Fragment or, for a stencil, a FrameLayout "View" class plus a wrapper Fragment filled
 * from a code template. exportClipsAsAndroidFragment builds a Run while the exporter is inside the
 * screen's export context, gathering element names, per-element view descriptions and flow
 * offsets. It then leaves the context and has writeClass and writeWrapperFragment produce their
 * texts before writeFile writes anything. writeClass collects code pieces from the view
 * descriptions, element hooks, the behaviour writer and resume/pause services into the run's
 * parts, and emits the lifecycle methods in one fixed order. It records those methods in
 * run.writtenMethods, which writeWrapperFragment reads, so the wrapper must be made after the
 * class.
 */
#include "QBTFragmentWriter_Android.h"

#include "QBTAndroidElementExportHooks.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTAndroidResumePauseServices.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomViewClassNames.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTExportContextExit.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractionNeighbours.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTPlatformExporterNames.h"
#include "QBTSequenceFragment.h"
#include "VivuNumberFormatting.h"
#include "VivuTiledPatch.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QHash>
#include <utility>

ZW_DEFINE_CLASS(QBTFragmentWriter_Android, QBTFragmentWriter)

namespace {

// Indents every line of text by the given number of spaces via VivuIndentedString; 4 is used for
// class members and 8 for statements inside a method body.
QString indented(const QString& text, qint64 levels)
{
    return VivuIndentedString(text, levels);
}

// Appends a newline unless the text is empty or already ends with one, so pieces can be
// concatenated without running lines together; for example "a" becomes "a\n", "a\n" stays as it
// is, and "" stays empty so no blank line is added.
QString withLineBreak(const QString& text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// The one-shot global-layout listener on `view` (a final local of the generated code) running `body` (lines
// at the listener method's indent of 8 relative to the statement).
QString oneShotLayoutListener(const QString& view, const QString& body)
{
    // The generated listener removes itself on its first call, using removeOnGlobalLayoutListener
    // from SDK 16 on and the older removeGlobalOnLayoutListener below it, so body runs once after
    // the next layout pass; body is inserted verbatim before the closing brace and must already be
    // indented by 8 and end with a line break.
    return ZWFormat(QStringLiteral("%@.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {\n"
                                   "    @Override\n"
                                   "    public void onGlobalLayout() {\n"
                                   "        if (Build.VERSION.SDK_INT >= 16) {\n"
                                   "            %@.getViewTreeObserver().removeOnGlobalLayoutListener(this);\n"
                                   "        } else {\n"
                                   "            %@.getViewTreeObserver().removeGlobalOnLayoutListener(this);\n"
                                   "        }\n"
                                   "%@"
                                   "    }\n"
                                   "});\n"),
                    view, view, view, body);
}

// Only an exporter that also implements QBTAndroidExporterNames gives a package id; with any other
// exporter the result is an empty string, which then appears in the package line, the R import,
// tools:context and the Java source path.
QString packageIdOf(const QBTAppExporter& exporter)
{
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(&exporter);
    return names ? names->packageId() : QString();
}

// True when the element's class info is the named class or a subclass of it.
bool isElementOfClass(const QBTClipBaseElement& clip, const char* className)
{
    return clip.classInfo().isSubclassOf(QString::fromLatin1(className));
}

// The error for a code template that readCodeTemplate returned as a null string.
ZWError templateError(const QString& name)
{
    return ZWError(kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                   ZWFormat(QStringLiteral("The code template '%@' could not be read."), name));
}

// A lifecycle method emitted into the class: its name, its Java parameter declaration and the
// argument list passed on to super and, in a stencil's wrapper fragment, to the view; both lists
// are empty except for onActivityResult.
struct WrittenMethod {
    QString name;
    QString paramsDecl;
    QString paramsAssign;
};

} // namespace

// State of a single call of exportClipsAsAndroidFragment, shared by writeClass,
// writeLayoutResource, writeLayoutUtilities and writeWrapperFragment.
struct QBTFragmentWriter_Android::Run {
    QBTAppExporter* exporter = nullptr;
    QBTFragment* screen = nullptr;
    QBTAndroidFragmentClassParts parts;
    QString underscoredName;
    QString layoutName;
    QString packageId;
    QList<QBTClipBaseElementPtr> clips;
    // Reverse lookup of parts.clipsByVarName, from element pointer to variable name; an element
    // without a name has no entry and is skipped wherever this map is read.
    QHash<const QBTClipBaseElement*, QString> varNames;
    // Java float literals of the layout top for formats 12, 10, 8 and 2, filled into the
    // layout-utilities template.
    QMap<QBTMobileScreenFormat, QString> flowOffsets;
    // Java assignments of element fields and the optional final local named fragment; they replace
    // {{VARS_IN_CREATE_VIEW}} at the start of view creation.
    QString createViewAssignments;
    // Methods and imports that element hooks recorded for the screen while in its export context;
    // they are read before the context is left and appended to the class.
    std::shared_ptr<ZWOrderedMap> contextMethods;
    std::shared_ptr<ZWOrderedMap> contextImports;
    // Filled by writeClass in the order the methods are emitted and read by writeWrapperFragment.
    QList<WrittenMethod> writtenMethods;
};

// The behaviour writer defaults to the one from QBTMakeAndroidFragmentBehaviourWriter.
QBTFragmentWriter_Android::QBTFragmentWriter_Android() : m_behaviour(QBTMakeAndroidFragmentBehaviourWriter()) {}

QBTFragmentWriter_Android::~QBTFragmentWriter_Android() = default;

void QBTFragmentWriter_Android::setBehaviourWriter(std::unique_ptr<QBTAndroidFragmentBehaviourWriting> writer)
{
    // A null writer is ignored, so m_behaviour stays set; writeClass calls through it without a
    // null check.
    if (writer)
        m_behaviour = std::move(writer);
}

// --- names

QString QBTFragmentWriter_Android::baseNameForFragmentName(const QString& fragmentName)
{
    return QBTAndroidClassNameBase(fragmentName);
}

QString QBTFragmentWriter_Android::_classNameUnderscored(const QString& className)
{
    // The name is first reduced to its Android base name and then converted from camel case to
    // underscores.
    return QBTConvertCamelCaseToUnderscores(baseNameForFragmentName(className));
}

QString QBTFragmentWriter_Android::_javaSourcePath(const QBTAppExporter& exporter)
{
    // Dots of the package id become folders, so a package id "a.b.c" gives "java/a/b/c".
    return QStringLiteral("java/") + packageIdOf(exporter).replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString QBTFragmentWriter_Android::_writeDataLinkageBoilerplateWithPath(const QString& path)
{
    return QBTAndroidDataLinkageBoilerplate(path);
}

QList<QBTMobileScreenFormat> QBTFragmentWriter_Android::androidScreenFormats(bool portrait, bool landscape)
{
    // Portrait formats come first, then landscape ones; with both flags false the list is empty.
    QList<QBTMobileScreenFormat> formats;
    if (portrait)
        formats << 10 << 12 << 8 << 2;
    if (landscape)
        formats << 9 << 11 << 7 << 1;
    return formats;
}

// --- the run

bool QBTFragmentWriter_Android::failWith(ZWError* error, const ZWError& cause)
{
    // The result of ZWError::set is passed back as the writer's return value, which callers return
    // directly.
    return ZWError::set(error, cause);
}

bool QBTFragmentWriter_Android::writeFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                                          ZWError* error)
{
    // writeSourceCode's own result is not used; success is judged by the exporter's list of
    // written files growing, so a call that adds no entry is reported as
    // kQBTAppExportSourceFileError.
    const qsizetype before = exporter.writtenFiles().size();
    exporter.writeSourceCode(text, fileName, fragment());
    if (exporter.writtenFiles().size() > before)
        return true;
    return failWith(error, ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                   ZWFormat(QStringLiteral("The file '%@' of the screen '%@' could not be written."),
                                            fileName, fragment() ? fragment()->name() : QString())));
}

bool QBTFragmentWriter_Android::exportClipsAsAndroidFragment(const QList<QBTClipBaseElementPtr>& clips,
                                                             const QString& fragmentName, QBTAppExporter* exporter,
                                                             ZWError* error)
{
    // The screen comes from fragment(), not from fragmentName, which only supplies the class and
    // file names; it must be a QBTFragment and an exporter must be given.
    auto* screen = dynamic_cast<QBTFragment*>(fragment());
    if (!screen || !exporter)
        return failWith(error, ZWError(kQBTAppExportErrorDomain, kQBTAppExportScreenWriterError,
                                       ZWFormat(QStringLiteral("The fragment %@ has no screen to write."), fragmentName)));
    Run run;
    run.exporter = exporter;
    run.screen = screen;
    run.packageId = packageIdOf(*exporter);
    QBTAndroidFragmentClassParts& parts = run.parts;
    parts.screen = screen;

    // 1. flags and names
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(screen);
    // A screen implementing QBTNestableFragmentTraits is a stencil: it becomes a FrameLayout
    // "View" class with a wrapper fragment, while any other screen becomes a Fragment.
    parts.isStencil = dynamic_cast<const QBTNestableFragmentTraits*>(screen) != nullptr;
    parts.isHorizontal = screen->layoutIsHorizontal();
    // A data sheet is bound when the screen generates data-sheet methods itself, or when it is a
    // sequence that auto-expands from a data sheet and actually has a source data sheet.
    parts.hasDataSheet = screen->generatesDataSheetMethods() ||
                         (sequence && sequence->makesAutoexpandingSequenceFromDataSheet() && sequence->sourceDataSheet());
    // Only sequence screens with a nav bar get an action bar.
    parts.hasActionBar = sequence && sequence->hasNavBar();
    parts.baseName = baseNameForFragmentName(fragmentName);
    run.underscoredName = QBTConvertCamelCaseToUnderscores(parts.baseName);
    // For a base name whose underscored form is u, a stencil gets the class baseName + "View" and
    // the layout view_u, any other screen baseName + "Fragment" and fragment_u.
    parts.className = parts.baseName + (parts.isStencil ? QStringLiteral("View") : QStringLiteral("Fragment"));
    run.layoutName = (parts.isStencil ? QStringLiteral("view_") : QStringLiteral("fragment_")) + run.underscoredName;

    // Null elements and repeats are dropped while the first-seen order is kept; this order decides
    // element order in the layout XML and in the generated code.
    for (const QBTClipBaseElementPtr& clip : clips)
        if (clip && !run.clips.contains(clip))
            run.clips.append(clip);

    // 2. names of the elements, the screen's export context
    QList<ZWObjectPtr> objects;
    for (const QBTClipBaseElementPtr& clip : run.clips)
        objects.append(clip);
    // All elements are named in one call, giving a map from variable name to element; run.varNames
    // is its reverse.
    parts.clipsByVarName = _assignVarNamesToClips(objects, screen, *exporter);
    for (const QString& varName : parts.clipsByVarName->allKeys())
        if (const auto clip = ZWObjectFromVariant<QBTClipBaseElement>(parts.clipsByVarName->valueForKey(varName)))
            run.varNames.insert(clip.get(), varName);
    const ZWObjectPtr screenObject = screen->shared_from_this();
    // From here until contextExit.exit() the exporter is inside the screen's export context, where
    // element hooks can record methods and imports for the class.
    exporter->enterContentsExportForProjectObject(screenObject, parts.clipsByVarName);
    QBTExportContextExit contextExit(*exporter, screenObject);
    // Layout values are computed against the screen's default format.
    exporter->setBaseScreenFormatForExport(screen->defaultScreenFormat());

    // 3. formats
    QBTAppPatchRootNode* root = dynamic_cast<QBTAppPatchRootNode*>(exporter->rootNode().get());
    // The root node is taken from the exporter, or else from the screen's app patch.
    if (!root && screen->appPatchNode())
        root = screen->appPatchNode()->rootNode();
    run.parts.viewDescs.clear();
    // Without a root node only portrait formats are used.
    const QList<QBTMobileScreenFormat> formats =
        androidScreenFormats(root ? root->supportsPortraitLayouts() : true, root ? root->supportsLandscapeLayouts() : false);

    // 4. frames
    const QBTAndroidLayoutFrames frames =
        collectLayoutFramesForClips(run.clips, *parts.clipsByVarName, formats, *screen, nullptr, {}, *exporter);

    // 5. view descriptions
    for (const QBTClipBaseElementPtr& clip : run.clips) {
        // An element without a variable name gets no view description.
        const QString varName = run.varNames.value(clip.get());
        if (varName.isEmpty())
            continue;
        QBTLayoutFramesByScreenFormat clipFrames;
        QMap<QBTMobileScreenFormat, QPointF> flowOffsets;
        QMap<QBTMobileScreenFormat, QVariant> associatedDatas;
        // Only the formats in which this element has an entry are copied; formats without one are
        // left out rather than added empty.
        for (auto it = frames.frames.cbegin(); it != frames.frames.cend(); ++it)
            if (it.value().contains(clip.get()))
                clipFrames.insert(it.key(), it.value().value(clip.get()));
        for (auto it = frames.flowOffsets.cbegin(); it != frames.flowOffsets.cend(); ++it)
            if (it.value().contains(clip.get()))
                flowOffsets.insert(it.key(), it.value().value(clip.get()));
        for (auto it = frames.associatedDatas.cbegin(); it != frames.associatedDatas.cend(); ++it)
            if (it.value().contains(clip.get()))
                associatedDatas.insert(it.key(), it.value().value(clip.get()));
        // An element for which no description can be made is left out of both the layout and the
        // class.
        const std::optional<QVariantMap> desc = _makeAndroidViewDescForClip(*clip, varName, parts.baseName, clipFrames,
                                                                            flowOffsets, associatedDatas, *exporter);
        if (!desc)
            continue;
        parts.viewDescs.append(*desc);
        // flowCount counts described elements in the layout flow; a non-zero count adds the scroll
        // view to the XML and the flow code to the class.
        if (desc->value(QStringLiteral("isInLayoutFlow")).toBool())
            ++parts.flowCount;
        // An element counts as localized only if its text-update hook returns non-empty code for
        // it; the names collected here are left for the behaviour writer to use.
        if (clip->supportsLocalization() && !clip->localizationKey().isEmpty())
            if (const auto hook = (clip ? QBTExportWriterFor<QBTAndroidTextUpdateHook>(*clip, exporter) : nullptr)) {
                const std::optional<QString> text = hook->writeAndroidTextUpdateCodeWithExporter(exporter, varName,
                                                                                                 QStringLiteral(""));
                if (text && !text->isEmpty())
                    parts.localizedElementVarNames.append(varName);
            }
    }

    // 6. what element hooks handed over for the class
    run.contextMethods = exporter->_methodsWrittenInExportForProjectObject(screen);
    run.contextImports = exporter->_importsWrittenInExportForProjectObject(screen);

    // 7. flow offsets of the layout utilities
    QBTClipBaseElementPtr statusBar;
    // The status bar is the last entry of the device status-bar container, and it shifts the flow
    // only when it is visible and contributes to the layout flow.
    if (const QBTClipContainerPtr container = screen->deviceStatusBarClipContainer()) {
        const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
        if (!entries.isEmpty())
            statusBar = entries.last();
    }
    const bool statusBarInFlow = statusBar && !statusBar->isHidden() && statusBar->contributesToLayoutFlow();
    // Only these four formats get a flow offset, whatever formats were exported; their values fill
    // the {{FLOW_OFFSET_1080P}}, 720P, 480P and 240P placeholders in writeLayoutUtilities.
    for (const QBTMobileScreenFormat format : {12, 10, 8, 2}) {
        double top = 0;
        // For example a layout top of 20 plus a status bar 24 pixels high gives the literal
        // "44.0f".
        screen->getLayoutTop(&top, nullptr, nullptr, nullptr, format);
        if (statusBarInFlow)
            top += QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(format);
        run.flowOffsets.insert(format, VivuCodeFormat(QStringLiteral("%.1ff"), top));
    }

    // 8. the context is left before the files are assembled
    contextExit.exit();

    // 9.–11. files
    // Every text is made before the first file is written, so a template that cannot be read writes nothing.
    QString classText;
    // wrapperText stays empty unless the screen is a stencil.
    QString wrapperText;
    // The wrapper comes after the class because it reads run.writtenMethods, which writeClass
    // fills; any failure here returns before a file is written.
    if (!writeClass(run, &classText, error) || (parts.isStencil && !writeWrapperFragment(run, &wrapperText, error)))
        return false;
    const QString javaFolder = _javaSourcePath(*exporter);
    // Files are written in the order layout, class, wrapper, and && stops at the first failure, so
    // later files are skipped while earlier ones stay written.
    return writeFile(*exporter, writeLayoutResource(run), ZWFormat(QStringLiteral("res/layout/%@.xml"), run.layoutName),
                     error) &&
           writeFile(*exporter, classText, ZWFormat(QStringLiteral("%@/%@.java"), javaFolder, parts.className), error) &&
           (!parts.isStencil ||
            writeFile(*exporter, wrapperText,
                      ZWFormat(QStringLiteral("%@/%@Fragment.java"), javaFolder, parts.baseName), error));
}

// --- layout resource

QString QBTFragmentWriter_Android::writeLayoutResource(const Run& run) const
{
    const QBTAndroidFragmentClassParts& parts = run.parts;
    // A fragment's root fills its parent; a stencil gets a fixed dp size from its content size
    // times 20/9, so a width of 90 gives "200.0dp".
    QString width = QStringLiteral("match_parent");
    QString height = QStringLiteral("match_parent");
    if (parts.isStencil) {
        const auto* sizing = dynamic_cast<const QBTStencilContentSizing*>(run.screen);
        const QSizeF size = sizing ? sizing->contentSizeInPoints() : QSizeF();
        width = VivuCodeFormat(QStringLiteral("%.1fdp"), size.width() * (20.0 / 9.0));
        height = VivuCodeFormat(QStringLiteral("%.1fdp"), size.height() * (20.0 / 9.0));
    }
    // The root is a transparent, focusable RelativeLayout with no padding; tools:context names
    // package and class, both escaped for XML.
    QString text = ZWFormat(QStringLiteral("<RelativeLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                           "    xmlns:app=\"http://schemas.android.com/apk/res-auto\"\n"
                                           "    xmlns:tools=\"http://schemas.android.com/tools\"\n"
                                           "    android:layout_width=\"%@\"\n"
                                           "    android:layout_height=\"%@\"\n"
                                           "    android:background=\"@android:color/transparent\"\n"
                                           "    android:paddingLeft=\"0dp\"\n"
                                           "    android:paddingRight=\"0dp\"\n"
                                           "    android:paddingTop=\"0dp\"\n"
                                           "    android:paddingBottom=\"0dp\"\n"
                                           "    android:focusable=\"true\"\n"
                                           "    android:focusableInTouchMode=\"true\"\n"
                                           "    tools:context=\"%@.%@\" >\n"),
                            width, height, QBTAppExporter::escapeStringForXML(run.packageId),
                            QBTAppExporter::escapeStringForXML(parts.className));
    QString before;
    QString flow;
    QString after;
    // Elements are split around the first flow element, keeping their relative order: for A
    // non-flow, B flow, C non-flow, D flow the result is A, then the scroll view holding B and D,
    // then C.
    bool flowPlaced = false;
    for (const QVariantMap& desc : parts.viewDescs) {
        const QString decl = desc.value(QStringLiteral("layoutXMLDecl")).toString();
        // A description without layoutXMLDecl adds nothing to the XML, though it may still add
        // code to the class.
        if (decl.isEmpty())
            continue;
        if (desc.value(QStringLiteral("isInLayoutFlow")).toBool()) {
            flow += decl + QLatin1Char('\n');
            flowPlaced = true;
        } else if (flowPlaced) {
            after += decl + QLatin1Char('\n');
        } else {
            before += decl + QLatin1Char('\n');
        }
    }
    text += indented(before, 4);
    if (parts.flowCount > 0) {
        // A horizontal flow uses a HorizontalScrollView whose content wraps its width and fills
        // the height, a vertical one the reverse, so the content grows along the scroll axis; the
        // id flowScrollView is the one the class looks up.
        const QString scrollView = parts.isHorizontal ? QStringLiteral("HorizontalScrollView") : QStringLiteral("ScrollView");
        QString scroll = ZWFormat(QStringLiteral("<%@\n"
                                                 "   android:layout_width=\"match_parent\"\n"
                                                 "   android:layout_height=\"match_parent\"\n"
                                                 "   android:id=\"@+id/flowScrollView\" >\n"
                                                 "  <RelativeLayout\n"
                                                 "      android:orientation=\"%@\"\n"
                                                 "      android:layout_width=\"%@\"\n"
                                                 "      android:layout_height=\"%@\"\n"
                                                 "      android:weightSum=\"1\" >\n"),
                                  scrollView, parts.isHorizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"),
                                  parts.isHorizontal ? QStringLiteral("wrap_content") : QStringLiteral("match_parent"),
                                  parts.isHorizontal ? QStringLiteral("match_parent") : QStringLiteral("wrap_content"));
        // Flow elements sit 8 spaces inside the inner layout, and the whole scroll view another 4
        // inside the root.
        scroll += indented(flow, 8);
        scroll += QStringLiteral("  </RelativeLayout>\n");
        scroll += ZWFormat(QStringLiteral("</%@>\n\n"), scrollView);
        text += indented(scroll, 4);
    }
    text += indented(after, 4);
    text += QStringLiteral("</RelativeLayout>\n");
    return text;
}

// --- class

bool QBTFragmentWriter_Android::writeClass(Run& run, QString* text, ZWError* error)
{
    QBTAppExporter& exporter = *run.exporter;
    QBTAndroidFragmentClassParts& parts = run.parts;
    QBTFragment& screen = *run.screen;
    const QString& className = parts.className;
    // Every lifecycle name gets an empty entry up front, so later code can append with += and the
    // emit loop sees each name.
    for (const QString& name : QBTAndroidFragmentLifecycleMethodNames())
        parts.lifecycleCode.insert(name, QString());

    // 1.–3. head and imports
    QString code = ZWFormat(QStringLiteral("/*\n%@*/\n\npackage %@;\n\n"), exporter._headerCommentText(), run.packageId);
    // These imports are written for every class; the action-bar support imports are added only
    // when the screen has an action bar.
    static const char* const fixedImports[] = {
        "java.lang.reflect.Method", "java.util.Date", "java.util.List", "java.util.ArrayList", "java.util.HashMap",
        "java.util.HashSet", "android.animation.*", "android.app.*", "android.content.*",
        "android.content.res.Configuration", "android.content.res.Resources", "android.graphics.Point",
        "android.graphics.drawable.Drawable", "android.net.Uri", "android.os.*", "android.util.*", "android.view.*",
        "android.webkit.WebView", "android.widget.*"};
    for (const char* name : fixedImports)
        code += ZWFormat(QStringLiteral("import %@;\n"), QString::fromLatin1(name));
    if (parts.hasActionBar)
        code += QStringLiteral("import android.support.v7.app.ActionBar;\nimport android.support.v7.app.AppCompatActivity;\n");
    code += QLatin1Char('\n');
    // The view imports go through a std::set, so each one appears once in sorted order, with a
    // blank line after them only if there are any.
    std::set<QString> javaImports;
    for (const QVariantMap& desc : parts.viewDescs)
        for (const QString& name : desc.value(kQBTAppExportKey_ViewJavaImports).toStringList())
            if (!name.isEmpty())
                javaImports.insert(name);
    for (const QString& name : javaImports)
        code += ZWFormat(QStringLiteral("import %@;\n"), name);
    if (!javaImports.empty())
        code += QLatin1Char('\n');
    // The context imports are inserted verbatim in the map's key order, with no separator added.
    code += ZWFormat(QStringLiteral("import %@.R;\n"), run.packageId);
    if (run.contextImports)
        for (const QString& key : run.contextImports->allKeys())
            code += run.contextImports->valueForKey(key).toString();

    // 4. class head
    if (parts.isStencil)
        if (auto* services = dynamic_cast<QBTAndroidInteractionExporterServices*>(&exporter))
            services->addAndroidUtilClassDependency(QStringLiteral("AdapterView"));
    // {{CLASS_PRIVATE_IVARS}} is replaced at the very end, once every field has been added to
    // parts.privateIvars.
    code += ZWFormat(QStringLiteral("\npublic class %@ extends %@%@ {\n\n{{CLASS_PRIVATE_IVARS}}\n"), className,
                     parts.isStencil ? QStringLiteral("FrameLayout") : QStringLiteral("Fragment"),
                     parts.isStencil ? QStringLiteral(" implements AdapterView") : QString());

    // 5. construction
    if (parts.isStencil) {
        // The stencil is built with its owning Fragment, takes that fragment's activity as its
        // context and provides getActivity, getFragmentManager and getView, so element code
        // written for fragments also compiles here; getView returns the first child, the layout
        // that init inflates and adds.
        code += ZWFormat(QStringLiteral("    private Fragment mOwner;\n\n"
                                        "    public %@(Fragment owner) {\n"
                                        "        super(owner.getActivity());\n"
                                        "        mOwner = owner;\n"
                                        "        init();\n"
                                        "    }\n\n"
                                        "    public Activity getActivity() {\n"
                                        "        return (Activity) getContext();\n"
                                        "    }\n\n"
                                        "    public FragmentManager getFragmentManager() {\n"
                                        "        return getActivity().getFragmentManager();\n"
                                        "    }\n\n"
                                        "    public View getView() {\n"
                                        "        return getChildAt(0);\n"
                                        "    }\n\n"
                                        "    private void init() {\n"
                                        "        LayoutInflater inflater = (LayoutInflater) getContext().getSystemService(Context.LAYOUT_INFLATER_SERVICE);\n"
                                        "        addView(createView(inflater, this, null));\n"
                                        "    }\n\n"),
                         className);
    } else {
        // A Fragment gets an empty public constructor.
        code += ZWFormat(QStringLiteral("    public %@() {  // fragment must have a constructor\n    }\n\n"), className);
    }

    // 6. view-creation method head
    if (parts.isStencil)
        code += ZWFormat(QStringLiteral("    public View createView(LayoutInflater inflater, ViewGroup container,\n"
                                        "                Bundle savedInstanceState) {\n"
                                        "        final View rootView = inflater.inflate(R.layout.view_%@, container, false);\n"),
                         run.underscoredName);
    else
        code += ZWFormat(QStringLiteral("    @Override\n"
                                        "    public View onCreateView(LayoutInflater inflater, ViewGroup container,\n"
                                        "                Bundle savedInstanceState) {\n"
                                        "        final View rootView = inflater.inflate(R.layout.fragment_%@, container, false);\n"),
                         run.underscoredName);
    // {{VARS_IN_CREATE_VIEW}} is filled at the end from run.createViewAssignments, so the field
    // lookups come before all other statements of view creation.
    code += QStringLiteral("        {{VARS_IN_CREATE_VIEW}}\n"
                           "        final Context context = getActivity().getBaseContext();\n"
                           "        \n");

    // 7. body and fields
    if (const auto hooks = QBTExportWriterFor<QBTFragmentWriterHooks>(screen, &exporter)) {
        const QString onStart = hooks->writeAndroidOnStartCodeWithExporter(&exporter);
        if (!onStart.isEmpty())
            parts.lifecycleCode[QStringLiteral("onStart")] += QLatin1Char('\n') + onStart;
    }
    // The localization listener is written before the element code.
    m_behaviour->writeLocalizationListener(parts, exporter);

    // Set when an element's init code creates a listener or when it has data-slot or
    // animation-init code; it adds a final local named fragment that such code can refer to.
    bool fragmentReference = false;
    for (const QVariantMap& desc : parts.viewDescs) {
        const QString varName = desc.value(QStringLiteral("varName")).toString();
        const QString viewClass = desc.value(kQBTAppExportKey_ViewClassName).toString();
        // Only descriptions with a view class get a field and an assignment; the others still add
        // the code read below.
        if (!viewClass.isEmpty()) {
            parts.privateIvars += ZWFormat(QStringLiteral("private %@ %@;\n"), viewClass, varName);
            parts.privateIvars += withLineBreak(desc.value(QStringLiteral("vars")).toString());
            if (desc.value(QStringLiteral("takesActionFromDataSheet")).toBool())
                parts.privateIvars += ZWFormat(QStringLiteral("private String %@_dataSheetValue;\n"), varName);
            // Non-visual elements are constructed instead of looked up, and get onResume and
            // onPause forwarded to them; visual ones are found by an R.id equal to their variable
            // name, which the layout XML has to use.
            if (desc.value(QStringLiteral("isNonVisual")).toBool()) {
                run.createViewAssignments += ZWFormat(QStringLiteral("%@ = new %@();\n"), varName, viewClass);
                parts.lifecycleCode[QStringLiteral("onResume")] += ZWFormat(QStringLiteral("%@.onResume();\n"), varName);
                parts.lifecycleCode[QStringLiteral("onPause")] += ZWFormat(QStringLiteral("%@.onPause();\n"), varName);
            } else {
                run.createViewAssignments +=
                    ZWFormat(QStringLiteral("%@ = (%@) rootView.findViewById(R.id.%@);\n"), varName, viewClass, varName);
            }
            if (desc.value(QStringLiteral("invisible")).toBool())
                parts.createViewBody += ZWFormat(QStringLiteral("        %@.setVisibility(View.INVISIBLE);\n"), varName);
        }
        const QString initCode = desc.value(QStringLiteral("initCode")).toString();
        if (!initCode.isEmpty())
            parts.createViewBody += indented(withLineBreak(initCode), 8) + QLatin1Char('\n');
        const QString reposition = desc.value(QStringLiteral("repositionCode")).toString();
        if (!reposition.isEmpty())
            parts.repositionCode += indented(withLineBreak(reposition), 8) + QLatin1Char('\n');
        const QString save = desc.value(QStringLiteral("saveValuesToDataSheetCode")).toString();
        // Code that saves element values to the data sheet goes into onResume.
        if (!save.isEmpty())
            parts.lifecycleCode[QStringLiteral("onResume")] += QLatin1Char('\n') + save;
        const QString slotCode = desc.value(QStringLiteral("dataSlotUpdateCode")).toString();
        if (!slotCode.isEmpty())
            parts.dataSlotUpdatedBody += indented(withLineBreak(slotCode), 8) + QLatin1Char('\n');
        const QString animInit = desc.value(QStringLiteral("animInitCode")).toString();
        if (!animInit.isEmpty())
            parts.animInitCode += QLatin1Char('\n') + animInit;
        // The "Listener()" test is a plain text search in the init code.
        if (initCode.contains(QLatin1String("Listener()")) || !slotCode.isEmpty() || !animInit.isEmpty())
            fragmentReference = true;
    }

    // linked elements
    const std::shared_ptr<VivuTiledPatch> patch = screen.tiledPatch();
    for (const QVariantMap& desc : parts.viewDescs) {
        const QString varName = desc.value(QStringLiteral("varName")).toString();
        for (const QVariant& entry : desc.value(QStringLiteral("propertyDescsForLinkedClips")).toList()) {
            const QVariantMap link = entry.toMap();
            const QString property = link.value(QStringLiteral("propertyName")).toString();
            if (property.isEmpty() || !patch)
                continue;
            const qint64 tag = link.value(QStringLiteral("elementId")).toLongLong();
            for (const VivuLayerPtr& layer : patch->layers()) {
                if (!layer || layer->tag() != tag)
                    continue;
                const QString other = run.varNames.value(dynamic_cast<const QBTClipBaseElement*>(layer.get()));
                if (!other.isEmpty())
                    parts.createViewBody += ZWFormat(QStringLiteral("        %@.%@ = %@;\n"), varName, property, other);
                // The search stops at the first layer with a matching tag, even when that layer
                // has no variable name.
                break;
            }
        }
    }
    // A stencil refers to the owner passed to its constructor, a fragment to itself; the local is
    // final so anonymous listeners can use it.
    if (fragmentReference)
        run.createViewAssignments += parts.isStencil ? QStringLiteral("final Fragment fragment = mOwner;\n")
                                                     : ZWFormat(QStringLiteral("final %@ fragment = this;\n"), className);

    // flow scrolling
    if (parts.flowCount > 0) {
        // The flow scroll view is held in mFlowScrollView and the flow position in mFlowPos; each
        // description's onScrollCode runs with scrollPos from getScrollX or getScrollY and the
        // previous position in m_prevPos.
        const QString horizontal = parts.isHorizontal ? QStringLiteral("Horizontal") : QString();
        parts.privateIvars += ZWFormat(QStringLiteral("private %@ScrollView mFlowScrollView;\nprivate float mFlowPos;\n"),
                                       horizontal);
        QString onScroll;
        for (const QVariantMap& desc : parts.viewDescs)
            onScroll += withLineBreak(desc.value(QStringLiteral("onScrollCode")).toString());
        const QString listener =
            ZWFormat(QStringLiteral("\n"
                                    "mFlowScrollView = (%@ScrollView) rootView.findViewById(R.id.flowScrollView);\n"
                                    "mFlowScrollView.getViewTreeObserver().addOnScrollChangedListener(new ViewTreeObserver.OnScrollChangedListener() {\n"
                                    "    private int m_prevPos = 0;\n"
                                    "\n"
                                    "    @Override\n"
                                    "    public void onScrollChanged() {\n"
                                    "        int scrollPos = mFlowScrollView.getScroll%@();\n"
                                    "%@"
                                    "        m_prevPos = scrollPos;\n"
                                    "    }\n"
                                    "});\n"),
                     horizontal, parts.isHorizontal ? QStringLiteral("X") : QStringLiteral("Y"), indented(onScroll, 8));
        parts.createViewBody += indented(listener, 8);
    }
    // The behaviour writer runs in this order after the element code: data-slot listener,
    // data-sheet start-up, then initial data-slot values, each appending to parts.
    m_behaviour->writeDataSlotListener(parts, exporter);
    m_behaviour->writeDataSheetStartUp(parts, exporter);
    m_behaviour->writeDataSlotInitialValues(parts, exporter);

    // first layout pass
    if (!parts.repositionCode.isEmpty() || !parts.animInitCode.isEmpty()) {
        QString body;
        if (!parts.repositionCode.isEmpty())
            body += QStringLiteral("        repositionElements();\n");
        body += indented(withLineBreak(parts.animInitCode), 8);
        parts.createViewBody += QStringLiteral("        \n") + indented(oneShotLayoutListener(QStringLiteral("rootView"), body), 8);
    }
    code += parts.createViewBody;

    // With an action bar, view creation ends with setHasOptionsMenu(true) and the action-bar
    // methods follow the creation method; writeActionBarColorUpdates returns nothing and adds only
    // to parts.
    if (parts.hasActionBar) {
        code += QStringLiteral("        \n        setHasOptionsMenu(true);\n");
        code += QStringLiteral("        \n        return rootView;\n    }\n\n");
        const QString actionBarMethods = m_behaviour->writeActionBarMethods(parts, exporter);
        if (!actionBarMethods.isEmpty())
            code += indented(actionBarMethods + QLatin1Char('\n'), 4);
        m_behaviour->writeActionBarColorUpdates(parts, exporter);
    } else {
        code += QStringLiteral("        \n        return rootView;\n    }\n\n");
    }

    // 8. data slots and localized values
    code += m_behaviour->writeDataSlotUpdatedMethod(parts, exporter);
    code += m_behaviour->writeUpdateLocalizedValuesMethod(parts, exporter);

    // 9. element method hooks
    for (const QBTClipBaseElementPtr& clip : run.clips) {
        const QString varName = run.varNames.value(clip.get());
        if (varName.isEmpty())
            continue;
        for (const QString& method : QBTAndroidFragmentLifecycleMethodNames()) {
            const QString text = QBTElementExportWriter(*clip, &exporter)
                                     ->writeAndroidFragmentMethodCodeForMethodName(method, &exporter, varName);
            if (!text.isNull())
                parts.lifecycleCode[method] += QLatin1Char('\n') + text + QLatin1Char('\n');
        }
        for (const QString& method : {QStringLiteral("onResume"), QStringLiteral("onPause"), QStringLiteral("onDestroy"),
                                     QStringLiteral("onLowMemory")}) {
            const QString text = QBTElementExportWriter(*clip, &exporter)
                                     ->writeAndroidLifecycleMethodCodeForMethodName(method, &exporter, varName);
            if (!text.isNull())
                parts.lifecycleCode[method] += QLatin1Char('\n') + text + QLatin1Char('\n');
        }
    }

    // 10. services that start and stop with the screen
    if (!parts.isStencil)
        if (QBTAppPatch* graph = screen.appPatchNode()) {
            auto* services = dynamic_cast<QBTAndroidResumePauseServices*>(&exporter);
            const QBTAndroidResumePauseWriters writers = services ? services->resumeAndPauseWritersOfProject(*graph)
                                                                  : QBTAndroidResumePauseWritersOfProject(*graph, exporter);
            for (const std::shared_ptr<QBTAndroidResumePauseCodeWriting>& service : writers) {
                const std::optional<QVariantMap> answer =
                    service->writeAndroidCodeForResumeAndPauseWithExporter(exporter, QStringLiteral("AppData"));
                if (!answer)
                    continue;
                parts.privateIvars += withLineBreak(answer->value(QStringLiteral("vars")).toString());
                parts.lifecycleCode[QStringLiteral("onResume")] += answer->value(QStringLiteral("onResume")).toString();
                parts.lifecycleCode[QStringLiteral("onPause")] += answer->value(QStringLiteral("onPause")).toString();
            }
        }

    // 11. data-sheet listener
    if (parts.hasDataSheet)
        parts.lifecycleCode[QStringLiteral("onDestroy")] +=
            QStringLiteral("\nif (mDataSheetChangeListener != null && mDataSheet != null) {\n"
                           "    mDataSheet.removeListener(mDataSheetChangeListener);\n}\n");

    // 12. lifecycle methods, in one fixed order
    for (const QString& method : QBTAndroidFragmentLifecycleMethodNames()) {
        const QString body = parts.lifecycleCode.value(method);
        if (body.isEmpty())
            continue;
        WrittenMethod written{method, QString(), QString()};
        if (method == QLatin1String("onActivityResult")) {
            written.paramsDecl = QStringLiteral("int requestCode, int resultCode, Intent data");
            written.paramsAssign = QStringLiteral("requestCode, resultCode, data");
        }
        if (parts.isStencil)
            code += ZWFormat(QStringLiteral("    public void %@(%@) {\n%@    }\n\n"), method, written.paramsDecl,
                             indented(withLineBreak(body), 8));
        else
            code += ZWFormat(QStringLiteral("    @Override\n    public void %@(%@) {\n        super.%@(%@);\n%@    }\n\n"),
                             method, written.paramsDecl, method, written.paramsAssign, indented(withLineBreak(body), 8));
        // Recorded so that writeWrapperFragment forwards exactly the methods the class has.
        run.writtenMethods.append(written);
    }

    // 13. configuration changes
    code += QStringLiteral("    @Override\n"
                           "    public void onConfigurationChanged(Configuration config) {\n"
                           "        super.onConfigurationChanged(config);\n");
    if (!parts.repositionCode.isEmpty()) {
        if (parts.isStencil)
            code += QStringLiteral("        repositionElements();\n");
        else
            code += QStringLiteral("        final View view = getView();\n"
                                   "        if (view != null) {\n") +
                    indented(oneShotLayoutListener(QStringLiteral("view"), QStringLiteral("        repositionElements();\n")), 12) +
                    QStringLiteral("        }\n");
    }
    code += QStringLiteral("    }\n\n");

    // 14. a stencil's height follows its flow content
    if (parts.isStencil) {
        code += QStringLiteral("    public void sizeToFitContentHeight() {\n");
        if (parts.flowCount == 0) {
            code += QStringLiteral("        // Intentionally left empty.\n");
        } else {
            const auto* sizing = dynamic_cast<const QBTStencilContentSizing*>(&screen);
            const double defaultHeight = (sizing ? sizing->contentSizeInPoints().height() : 0.0) * (20.0 / 9.0);
            code += ZWFormat(QStringLiteral("        View rootView = getChildAt(0);\n"
                                            "        if (rootView == null || mFlowScrollView == null) {\n"
                                            "            return;\n"
                                            "        }\n"
                                            "        View content = mFlowScrollView.getChildAt(0);\n"
                                            "        content.measure(View.MeasureSpec.makeMeasureSpec(rootView.getWidth(), View.MeasureSpec.EXACTLY),\n"
                                            "                        View.MeasureSpec.makeMeasureSpec(0, View.MeasureSpec.UNSPECIFIED));\n"
                                            "        int defaultHeight = (int) TypedValue.applyDimension(TypedValue.COMPLEX_UNIT_DIP, %@, getResources().getDisplayMetrics());\n"
                                            "        rootView.getLayoutParams().height = Math.max(content.getMeasuredHeight(), defaultHeight);\n"
                                            "        rootView.requestLayout();\n"
                                            "        repositionElements();\n"),
                             VivuCodeFormat(QStringLiteral("%.1ff"), defaultHeight));
        }
        code += QStringLiteral("    }\n\n");
    }

    // 15. data-sheet binding
    if (parts.hasDataSheet)
        code += m_behaviour->writeDataSheetBindingMethods(parts, exporter);

    // 16.
    parts.privateIvars += QStringLiteral("private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();\n");

    // 17. layout utilities
    if (!parts.repositionCode.isEmpty()) {
        const QString templateText = exporter.readCodeTemplate(QStringLiteral("android_fragment_layout_utils_java"));
        if (templateText.isNull())
            return failWith(error, templateError(QStringLiteral("android_fragment_layout_utils_java")));
        code += writeLayoutUtilities(run, templateText);
    } else if (parts.isStencil) {
        code += QStringLiteral("    public void setOverrideElementLayoutDescriptors(HashMap<String, HashMap<String, "
                               "ArrayList<LayoutDesc>>> d) {\n    }\n\n");
    }

    // 18. the screen's own methods
    if (const auto hooks = QBTExportWriterFor<QBTFragmentWriterHooks>(screen, &exporter)) {
        const QString methods = hooks->writeAndroidAdditionalMethodsCodeWithExporter(&exporter);
        if (!methods.isEmpty())
            code += indented(withLineBreak(methods), 4);
    }

    // 19. fading texts
    bool hasFixedText = false;
    for (const QBTClipBaseElementPtr& clip : run.clips)
        hasFixedText = hasFixedText || isElementOfClass(*clip, "QBTFixedTextClip");
    if (hasFixedText)
        code += QStringLiteral(
            "    public static void applyFadeMaskToTextView(final TextView textView) {\n"
            "        textView.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {\n"
            "            @Override\n"
            "            public void onGlobalLayout() {\n"
            "                if (Build.VERSION.SDK_INT >= 16) {\n"
            "                    textView.getViewTreeObserver().removeOnGlobalLayoutListener(this);\n"
            "                } else {\n"
            "                    textView.getViewTreeObserver().removeGlobalOnLayoutListener(this);\n"
            "                }\n"
            "                int h = textView.getHeight();\n"
            "                if (textView.getLineCount() * textView.getLineHeight() > h) {\n"
            "                    int color = textView.getCurrentTextColor();\n"
            "                    android.graphics.Shader shader = new android.graphics.LinearGradient(0, h / 2, 0, h,\n"
            "                            color, android.graphics.Color.TRANSPARENT, android.graphics.Shader.TileMode.CLAMP);\n"
            "                    textView.getPaint().setShader(shader);\n"
            "                }\n"
            "            }\n"
            "        });\n"
            "    }\n\n");

    // 20. content changes of a stencil
    if (parts.isStencil) {
        // A stencil gets a content-change listener field together with its setter.
        parts.privateIvars += QStringLiteral("private OnContentChangeListener mOnContentChangeListener;\n");
        code += QStringLiteral("    public void setOnContentChangeListener(OnContentChangeListener l) {\n"
                               "        mOnContentChangeListener = l;\n"
                               "    }\n\n");
    }

    // 21. methods handed over by element hooks
    if (run.contextMethods)
        for (const QString& key : run.contextMethods->allKeys())
            code += indented(withLineBreak(run.contextMethods->valueForKey(key).toString()), 4);

    // 22.
    code += QStringLiteral("}\n");
    *text = QBTAppExporter::fillCodeTemplate(code, {{QStringLiteral("{{CLASS_PRIVATE_IVARS}}"), indented(parts.privateIvars, 4)},
                                                    {QStringLiteral("{{VARS_IN_CREATE_VIEW}}"),
                                                     indented(run.createViewAssignments, 8).trimmed()}});
    return true;
}

QString QBTFragmentWriter_Android::writeLayoutUtilities(Run& run, const QString& templateText) const
{
    const QBTAndroidFragmentClassParts& parts = run.parts;
    const bool flow = parts.flowCount > 0;
    // A stencil takes its layout height from the root view's layout params (layoutH) and a
    // fragment uses winH; keyline adjustments are only for fragments, and flow reads and advances
    // happen only with flow elements.
    const QString filled = QBTAppExporter::fillCodeTemplate(
        templateText,
        {{QStringLiteral("{{ADDITIONAL_LAYOUT_INIT}}"),
          parts.isStencil ? indented(QStringLiteral("\nView rootView = getChildAt(0);\nint layoutH = rootView.getLayoutParams().height;\n"), 8)
                          : QString()},
         {QStringLiteral("{{KEYLINE_T}}"),
          parts.isStencil ? QString()
                          : QStringLiteral("\n        if (ld.offsetToHorizontalKeylineT != LayoutDesc.NO_VALUE) {\n"
                                           "            lt = (int)((ld.t + ld.offsetToHorizontalKeylineT) * verticalScale - ld.offsetToHorizontalKeylineT * scale);\n"
                                           "        }")},
         {QStringLiteral("{{KEYLINE_B}}"),
          parts.isStencil ? QString()
                          : QStringLiteral("\n        if (ld.offsetToHorizontalKeylineB != LayoutDesc.NO_VALUE) {\n"
                                           "            lb = (int)((ld.b - ld.offsetToHorizontalKeylineB) * verticalScale + ld.offsetToHorizontalKeylineB * scale);\n"
                                           "        }")},
         {QStringLiteral("{{GET_FLOW_POS}}"),
          flow ? QStringLiteral("\n        if (ld.offsetInFlow != LayoutDesc.NO_VALUE) {\n"
                                "            lt = (int) (mFlowPos + (ld.offsetInFlow + flowOffset) * scale);\n"
                                "        }")
               : QString()},
         {QStringLiteral("{{SET_FLOW_POS}}"),
          flow ? QStringLiteral("\n        if (ld.offsetInFlow != LayoutDesc.NO_VALUE && !ld.floatsInFlow) {\n"
                                "            mFlowPos += ld.offsetInFlow * scale + lh;\n"
                                "        }")
               : QString()},
         {QStringLiteral("{{FLOW_OFFSET_1080P}}"), run.flowOffsets.value(12)},
         {QStringLiteral("{{FLOW_OFFSET_720P}}"), run.flowOffsets.value(10)},
         {QStringLiteral("{{FLOW_OFFSET_480P}}"), run.flowOffsets.value(8)},
         {QStringLiteral("{{FLOW_OFFSET_240P}}"), run.flowOffsets.value(2)},
         {QStringLiteral("{{LAYOUT_HEIGHT}}"), parts.isStencil ? QStringLiteral("layoutH") : QStringLiteral("winH")},
         {QStringLiteral("{{LINEARLAYOUT_TOP_MARGIN}}"),
          parts.isHorizontal ? QStringLiteral("lt") : QStringLiteral("(int) ld.offsetInFlow")},
         {QStringLiteral("{{LINEARLAYOUT_LEFT_MARGIN}}"),
          parts.isHorizontal ? QStringLiteral("(int) ld.offsetInFlow") : QStringLiteral("lx")}});

    // For example, with mFlowPos 70, offsetInFlow 10, flowOffset 44 and scale 2 an element's top
    // is 70 + 54 * 2 = 178; it then advances mFlowPos by 10 * 2 + lh, unless it floats in the
    // flow.
    QString code = QLatin1Char('\n') + filled;
    code += QStringLiteral("    private void repositionElements() {\n"
                           "        DisplayMetrics dm = new DisplayMetrics();\n"
                           "        getActivity().getWindowManager().getDefaultDisplay().getMetrics(dm);\n"
                           "        \n");
    // For a Fragment whose menuFormat is not 1, the display metrics are replaced by the view's
    // actual size whenever that is positive; stencils and the isDrawer case keep the display size.
    const auto* menu = dynamic_cast<const QBTMenuFormatting*>(run.screen);
    const bool isDrawer = menu && menu->menuFormat() == 1;
    if (!parts.isStencil && !isDrawer)
        code += QStringLiteral("        // use actual layout dimensions if available.\n"
                               "        View view = getView();\n"
                               "        if (view != null) {\n"
                               "            if (view.getWidth() > 0) {\n"
                               "                dm.widthPixels = view.getWidth();\n"
                               "            }\n"
                               "            if (view.getHeight() > 0) {\n"
                               "                dm.heightPixels = view.getHeight();\n"
                               "            }\n"
                               "        }\n"
                               "        \n");
    // The flow position is reset on every call, so flow elements are stacked from the start again
    // each time.
    if (flow)
        code += QStringLiteral("        mFlowPos = 0.0f;\n\n");
    code += parts.repositionCode;
    code += QStringLiteral("    }\n\n");
    return code;
}

// --- wrapper fragment of a stencil

bool QBTFragmentWriter_Android::writeWrapperFragment(const Run& run, QString* text, ZWError* error)
{
    QBTAppExporter& exporter = *run.exporter;
    // Each method the class emitted becomes an override in the wrapper that calls super and then
    // mView's method of the same name with the same arguments, for example super.onResume()
    // followed by mView.onResume().
    const QString templateText = exporter.readCodeTemplate(QStringLiteral("android_wrapperfragment_java"));
    if (templateText.isNull())
        return failWith(error, templateError(QStringLiteral("android_wrapperfragment_java")));
    QString methods;
    for (const WrittenMethod& method : run.writtenMethods)
        methods += ZWFormat(QStringLiteral("    \n    @Override\n    public void %@(%@) {\n        super.%@(%@);\n        \n"
                                           "        mView.%@(%@);\n    }\n"),
                            method.name, method.paramsDecl, method.name, method.paramsAssign, method.name,
                            method.paramsAssign);
    *text = QBTAppExporter::fillCodeTemplate(templateText,
                                             {{QStringLiteral("{{PACKAGE_ID}}"), run.packageId},
                                              {QStringLiteral("{{FRAGMENT_NAME}}"), run.parts.baseName + QStringLiteral("Fragment")},
                                              {QStringLiteral("{{VIEW_CLASS_NAME}}"), run.parts.className},
                                              {QStringLiteral("{{FRAGMENT_METHODS}}"), methods}});
    return true;
}

// Collects, in the order of allNodes, a resume/pause writer for each node of the graph that has
// one; null nodes are skipped.
QBTAndroidResumePauseWriters QBTAndroidResumePauseWritersOfProject(QBTAppPatch& graph, QBTAppExporter& exporter)
{
    QBTAndroidResumePauseWriters writers;
    for (const TBNNodePtr& node : graph.allNodes())
        if (auto writer = (node ? QBTExportWriterFor<QBTAndroidResumePauseCodeWriting>(*node, &exporter) : nullptr))
            writers.append(std::move(writer));
    return writers;
}
