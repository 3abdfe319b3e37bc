/*
 * Builds the description map of one element for the Android screen writer. The element's export
 * writer, and whichever optional hook interfaces it also implements, supplies either a standard
 * widget description or a class of its own. From that the method derives the layout-resource
 * element, the Java reposition code for every screen format, touch listeners, data-sheet read and
 * save code, data-slot update branches, save-content code and triggers, all stored under string
 * keys in one QVariantMap. The creation code under "initCode" gathers the init string, the touch
 * listeners and the save-content code in that order, and the method returns none only when the
 * element's own class cannot be written.
 */
#include "QBTFragmentWriter_Android.h"

#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTColorable.h"
#include "QBTCustomViewClassNames.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTLayoutRule.h"
#include "QBTPlatformExporterNames.h"
#include "QBTSequenceFragment.h"
#include "QBTTextFadingOut.h"
#include "TBNNode.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// An export hook of the element's writer, or none when it does not answer it.
template <class Hook> std::shared_ptr<Hook> hookOf(const std::shared_ptr<QBTClipBaseElementExport>& writer)
{
    // Shares ownership with the writer and yields null when the writer's dynamic type does not
    // derive from Hook, so every caller tests the result before use.
    return std::dynamic_pointer_cast<Hook>(writer);
}

// Edge keys passed to priorityRuleForEdge in step 2.
constexpr quint64 kLeftEdge = 1;
constexpr quint64 kRightEdge = 2;
constexpr quint64 kTopEdge = 3;
constexpr quint64 kBottomEdge = 4;
// Values compared with a rule's constrainer(): screen-bound edges get millimetre margins in the
// layout XML, guide-bound edges get keyline offsets in the reposition code.
constexpr quint64 kConstrainerScreen = 0;
constexpr quint64 kConstrainerFlow = 1;
constexpr quint64 kConstrainerGuide = 4096;
// 25.4 mm per inch over 72 points per inch, so a 10 pt offset becomes about 3.53 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// One formatter for px and mm values in the XML and for Java float literals such as "12f".
QString coord(double value)
{
    return VivuStringFromKMFloatDisplayCoord(value);
}

// Java boolean literal text for the applyLayoutToView arguments.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An empty text stays empty, so appending the result adds nothing; "a" becomes "a\n" and "a\n" is
// kept as is.
QString withLineBreak(const QString& text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// A null rule counts as not constrained, so callers need no separate null test.
bool constrainedBy(const QBTLayoutRulePtr& rule, quint64 constrainer)
{
    return rule && rule->constrainer() == constrainer;
}

// "if (name.equals("<slot>")) {  // <comment>\n<body indented 4>}\n"
QString slotTest(const QString& slotName, const QString& comment, const QString& body)
{
    // The slot name is escaped for a Java string literal; the body gets a trailing newline before
    // being indented 4, so the closing brace always starts its own line.
    return ZWFormat(QStringLiteral("if (name.equals(\"%@\")) {  // %@\n%@}\n"), QBTJavaStringLiteralText(slotName), comment,
                    VivuIndentedString(withLineBreak(body), 4));
}

// A slot that is not a TBNNode gives an empty name.
QString slotNameOf(const ZWObjectPtr& slot)
{
    const auto* node = dynamic_cast<const TBNNode*>(slot.get());
    return node ? node->name() : QString();
}

// Only logs; the element is still exported, just without an update branch for that slot.
void logUnknownSlot(const QString& slotName, const QBTClipBaseElement& clip)
{
    ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, clip.name());
}

} // namespace

// The frames are keyed by screen format; flowOffsets supply the y offset of flow elements and
// associatedDatas the content transform matrices, both looked up per format in step 8.
std::optional<QVariantMap> QBTFragmentWriter_Android::_makeAndroidViewDescForClip(
    QBTClipBaseElement& clip, const QString& varName, const QString& classNameBase,
    const QBTLayoutFramesByScreenFormat& layoutFrames, const QMap<QBTMobileScreenFormat, QPointF>& flowOffsets,
    const QMap<QBTMobileScreenFormat, QVariant>& associatedDatas, QBTAppExporter& exporter)
{
    // The hook interfaces take the exporter by pointer.
    QBTAppExporter* ex = &exporter;
    const std::shared_ptr<QBTClipBaseElementExport> writer = QBTElementExportWriter(clip, ex);
    // When the exporter does not expose Android names the package id is empty; it is used only as
    // the prefix of a custom class's XML tag.
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(&exporter);
    const QString packageId = names ? names->packageId() : QString();
    // May be null; step 8 then falls back to the format resolutions and step 10 finds no sequence
    // screen.
    auto* screen = dynamic_cast<QBTFragment*>(fragment());

    // 1. start
    QVariantMap desc;
    // Non-visual elements get no layout element and no reposition code, since hasLayout below is
    // false for them.
    const bool isNonVisual = clip.isNonVisualElement();
    desc.insert(QStringLiteral("varName"), varName);
    desc.insert(QStringLiteral("isNonVisual"), isNonVisual);
    const auto* container = dynamic_cast<const QBTClipContainerTraits*>(clip.clipContainer().get());
    // True only when the container has the traits and asks to be exported as invisible.
    desc.insert(QStringLiteral("invisible"), container && container->exportsAsInvisible());
    // Only a null id is skipped; an empty but non-null id is still stored.
    if (clip.isDataCollectionSource()) {
        const QString typeId = clip.dataCollectionTypeId();
        if (!typeId.isNull())
            desc.insert(QStringLiteral("dataCollectionTypeId"), typeId);
    }

    // 2. base frame and rules
    const QBTMobileScreenFormat baseFormat = exporter.baseScreenFormatForExport();
    // QMap::value gives an empty QRectF when the base format has no frame, so the sizes and
    // margins below become "0px".
    const QRectF baseFrame = layoutFrames.value(baseFormat);
    // Each rule is null when that edge has no priority rule.
    const QBTLayoutRulePtr top = clip.priorityRuleForEdge(kTopEdge);
    const QBTLayoutRulePtr left = clip.priorityRuleForEdge(kLeftEdge);
    const QBTLayoutRulePtr bottom = clip.priorityRuleForEdge(kBottomEdge);
    const QBTLayoutRulePtr right = clip.priorityRuleForEdge(kRightEdge);

    // 3. flow
    const bool inFlow = clip.followsLayoutFlow();
    // Read only in step 8, where a flow element that does not contribute is marked floatsInFlow.
    const bool contributes = clip.contributesToLayoutFlow();
    desc.insert(QStringLiteral("isInLayoutFlow"), inFlow);
    desc.insert(QStringLiteral("contributesToLayoutFlow"), contributes);

    // 4. class name
    const QString customClassName = ZWFormat(QStringLiteral("%@%@"), classNameBase,
                                             QBTCustomAndroidViewClassName(clip, QString(), varName));
    // Runs before either export path, so the writer sees the frames and the custom class name
    // whichever path is taken.
    if (const auto hook = hookOf<QBTAndroidPreflightHook>(writer))
        hook->preflightAndroidExportWithLayoutFrames(layoutFrames, customClassName, ex);

    // 5. standard widget or a class of its own
    bool isCustomClass = false;
    std::optional<QVariantMap> widget;
    // A widget needs both the writer's consent and the hook; a hook that answers none falls back
    // to a class of its own.
    if (writer->isExportableAsStandardAndroidWidget())
        if (const auto hook = hookOf<QBTAndroidStandardWidgetHook>(writer))
            widget = hook->exportAsStandardAndroidWidgetWithExporter(ex, varName, nullptr);
    if (widget) {
        // Widget keys are inserted over the ones already set, so a widget map may replace varName
        // or the other start keys.
        for (auto it = widget->cbegin(); it != widget->cend(); ++it)
            desc.insert(it.key(), it.value());
    } else {
        isCustomClass = true;
        desc.insert(kQBTAppExportKey_ViewClassName, customClassName);
        desc.insert(QStringLiteral("isCustomClass"), true);
        // The only early return: nothing more is built when the class cannot be written, and the
        // class name is registered only after a successful write.
        if (!writer->exportAsAndroidClassNamed(customClassName, ex, nullptr))
            return std::nullopt;
        exporter._registerWrittenClassNameForClip(customClassName, &clip);
        if (const auto hook = hookOf<QBTAndroidCustomViewInitHook>(writer))
            if (const std::optional<QString> init = hook->writeCustomAndroidViewInitWithExporter(ex, varName))
                desc.insert(kQBTAppExportKey_ViewInitString, *init);
        if (const auto hook = hookOf<QBTAndroidCustomViewLayoutXMLAttrsHook>(writer))
            if (const std::optional<QString> attrs = hook->writeCustomAndroidViewLayoutXMLAttrsWithExporter(ex))
                desc.insert(kQBTAppExportKey_ViewLayoutXMLAttrs, *attrs);
        // Only a non-empty list of linked-clip descriptions is stored.
        if (const std::optional<QVariantList> links = writer->propertyDescriptionsForLinkedClips();
            links && !links->isEmpty())
            desc.insert(QStringLiteral("propertyDescsForLinkedClips"), *links);
    }
    // The class comes from the widget map or the custom branch; an empty class means no layout
    // element and no reposition code.
    const QString viewClass = desc.value(kQBTAppExportKey_ViewClassName).toString();
    const bool hasLayout = !isNonVisual && !viewClass.isEmpty();

    // 6. layout resource element
    if (hasLayout) {
        // A custom class needs a package-qualified tag, while a standard widget's class name is
        // used unchanged.
        const QString tag = isCustomClass ? ZWFormat(QStringLiteral("%@.%@"), packageId, viewClass) : viewClass;
        QString attrs = withLineBreak(desc.value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString());
        // A width attribute supplied by the writer wins; otherwise match_parent when left and
        // right are both screen-bound, else the base width, so a 120-wide frame gives
        // layout_width="120px".
        if (!attrs.contains(QLatin1String("android:layout_width=")))
            attrs += ZWFormat(QStringLiteral("android:layout_width=\"%@\"\n"),
                              constrainedBy(left, kConstrainerScreen) && constrainedBy(right, kConstrainerScreen)
                                  ? QStringLiteral("match_parent")
                                  : coord(baseFrame.width()) + QStringLiteral("px"));
        // Unlike width, match_parent height also requires the element to be outside the layout
        // flow.
        if (!attrs.contains(QLatin1String("android:layout_height=")))
            attrs += ZWFormat(QStringLiteral("android:layout_height=\"%@\"\n"),
                              constrainedBy(top, kConstrainerScreen) && constrainedBy(bottom, kConstrainerScreen) && !inFlow
                                  ? QStringLiteral("match_parent")
                                  : coord(baseFrame.height()) + QStringLiteral("px"));
        attrs += ZWFormat(QStringLiteral("android:id=\"@+id/%@\"\n"), varName);
        // A screen-bound left edge uses the rule's point offset in millimetres, for example 10 pt
        // gives about 3.53mm; otherwise the base frame's x in pixels.
        if (constrainedBy(left, kConstrainerScreen))
            attrs += ZWFormat(QStringLiteral("android:layout_marginLeft=\"%@mm\"\n"),
                              coord(left->pointOffsetForScreenFormat(baseFormat) * kMillimetresPerPoint));
        else
            attrs += ZWFormat(QStringLiteral("android:layout_marginLeft=\"%@px\"\n"), coord(baseFrame.x()));
        // A screen-bound top outside the flow or a flow-bound top inside it gives a millimetre top
        // margin clamped at 0 (an offset of -4 pt gives 0mm); with no top rule a bottom rule
        // outside the flow gives a bottom margin plus alignParentBottom; anything else uses the
        // frame's y in pixels.
        if (top && ((!inFlow && constrainedBy(top, kConstrainerScreen)) || (inFlow && constrainedBy(top, kConstrainerFlow))))
            attrs += ZWFormat(QStringLiteral("android:layout_marginTop=\"%@mm\"\n"),
                              coord(std::max(0.0, top->pointOffsetForScreenFormat(baseFormat) * kMillimetresPerPoint)));
        else if (!top && bottom && !inFlow)
            attrs += ZWFormat(QStringLiteral("android:layout_marginBottom=\"%@mm\"\n"
                                             "android:layout_alignParentBottom=\"true\"\n"),
                              coord(std::max(0.0, bottom->pointOffsetForScreenFormat(baseFormat) * kMillimetresPerPoint)));
        else
            attrs += ZWFormat(QStringLiteral("android:layout_marginTop=\"%@px\"\n"), coord(baseFrame.y()));
        // The tag opens a line of its own and every attribute follows on its own line, indented 4.
        QString decl = ZWFormat(QStringLiteral("<%@\n"), tag) + VivuIndentedString(attrs, 4);
        const QString sub = desc.value(QStringLiteral("viewSubLayoutXMLDecl")).toString();
        // A sub-layout from the widget map makes the element a container with a closing tag;
        // without one the element is self-closing.
        if (!sub.isEmpty())
            decl += QStringLiteral(">\n") + VivuIndentedString(withLineBreak(sub), 8) + ZWFormat(QStringLiteral("</%@>\n"), tag);
        else
            decl += QStringLiteral("/>\n");
        desc.insert(QStringLiteral("layoutXMLDecl"), decl);
    }

    // 7. creation code
    QString initCode;
    // The init string is prefixed with a newline; listeners and save-content code are appended to
    // initCode later.
    const QString initString = desc.value(kQBTAppExportKey_ViewInitString).toString();
    if (!initString.isEmpty())
        initCode = QLatin1Char('\n') + initString;

    // 8. layout code
    if (hasLayout) {
        // The list variable is named after the element so several elements can share one Java
        // method.
        const QString list = QStringLiteral("layoutDescs_") + varName;
        // QMap keys come in ascending order; the index i in the generated .get(i) lines below is a
        // format's position in this list.
        const QList<QBTMobileScreenFormat> formats = layoutFrames.keys();
        QString code = ZWFormat(QStringLiteral("ArrayList<LayoutDesc> %@ = new ArrayList<LayoutDesc>();\n"), list);
        QBTAndroidLayoutDescProperties properties;
        properties.attachedToTop = top != nullptr;
        properties.attachedToBottom = bottom != nullptr;
        // Each format's render size is the screen's size for it when it has one, otherwise the
        // format's pixel resolution; without a screen it is the resolution for every format.
        for (const QBTMobileScreenFormat format : formats)
            properties.fragmentRenderSizesByScreenFormat.insert(
                format, screen ? screen->renderSizeForFormat(format).value_or(QBTMobileScreenFormatResolutionInPixels(format))
                               : QBTMobileScreenFormatResolutionInPixels(format));
        code += writeClipLayoutDescsCode(layoutFrames, properties, formats, list);
        // The sanitized element name is the run-time key looked up in
        // mOverrideElementLayoutDescriptors, both for this override and for the nested block's
        // "<key>_contentOverrides".
        const QString key = QBTJavaStringLiteralText(QBTAppExporter::sanitizeNameForSourceCode(clip.name()));
        // At run time a stored "layoutDescs" list for this element replaces the list computed just
        // above.
        code += ZWFormat(QStringLiteral("if (mOverrideElementLayoutDescriptors != null) {\n"
                                        "    HashMap<String, ArrayList<LayoutDesc>> override_%@ = mOverrideElementLayoutDescriptors.get(\"%@\");\n"
                                        "    if (override_%@ != null && override_%@.get(\"layoutDescs\") != null) {\n"
                                        "        %@ = override_%@.get(\"layoutDescs\");\n"
                                        "    }\n"
                                        "}\n"),
                         varName, key, varName, varName, list, varName);
        // A format missing from associatedDatas gives an empty matrices string for that index.
        if (!associatedDatas.isEmpty() && !formats.isEmpty())
            for (qsizetype i = 0; i < formats.size(); ++i) {
                const QString matrices = associatedDatas.value(formats.at(i))
                                             .toMap()
                                             .value(QStringLiteral("contentTransformMatricesString"))
                                             .toString();
                code += ZWFormat(QStringLiteral("%@.get(%ld).contentTransformMatricesString = \"%@\";\n"), list, qint64(i),
                                 QBTJavaStringLiteralText(matrices));
            }
        // A format missing from flowOffsets gives offsetInFlow 0.
        if (inFlow)
            for (qsizetype i = 0; i < formats.size(); ++i) {
                code += ZWFormat(QStringLiteral("%@.get(%ld).offsetInFlow = %@f;\n"), list, qint64(i),
                                 coord(flowOffsets.value(formats.at(i)).y()));
                if (!contributes)
                    code += ZWFormat(QStringLiteral("%@.get(%ld).floatsInFlow = true;\n"), list, qint64(i));
            }
        const bool topGuide = constrainedBy(top, kConstrainerGuide);
        const bool bottomGuide = constrainedBy(bottom, kConstrainerGuide);
        // Keyline offsets are negated point offsets in pixels: 8 pt at 2 pixels per point gives
        // -16f.
        if (topGuide || bottomGuide)
            for (qsizetype i = 0; i < formats.size(); ++i) {
                const QBTMobileScreenFormat format = formats.at(i);
                const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
                if (topGuide)
                    code += ZWFormat(QStringLiteral("%@.get(%ld).offsetToHorizontalKeylineT = %@f;\n"), list, qint64(i),
                                     coord(-(top->pointOffsetForScreenFormat(format) * ppp)));
                if (bottomGuide)
                    code += ZWFormat(QStringLiteral("%@.get(%ld).offsetToHorizontalKeylineB = %@f;\n"), list, qint64(i),
                                     coord(-(bottom->pointOffsetForScreenFormat(format) * ppp)));
            }
        // The widget map can turn off width changes even when the writer allows them.
        const bool width = !desc.value(QStringLiteral("omitWidthInRepositionElements")).toBool() &&
                           writer->allowLayoutToModifyWidthOnAndroid();
        const bool height = writer->allowLayoutToModifyHeightOnAndroid();
        code += ZWFormat(QStringLiteral("applyLayoutToView(%@, dm, %@, %@, %@);\n"), varName, list, boolText(width),
                         boolText(height));
        // Extra update code from the widget map runs after applyLayoutToView.
        code += withLineBreak(desc.value(QStringLiteral("additionalLayoutUpdateCode")).toString());
        // The fade mask is added only for fixed-text subclasses that implement the fading
        // interface and fade out at the bottom.
        if (clip.classInfo().isSubclassOf(QStringLiteral("QBTFixedTextClip")))
            if (const auto* fading = dynamic_cast<const QBTTextFadingOut*>(&clip); fading && fading->fadeOutBottom())
                code += ZWFormat(QStringLiteral("applyFadeMaskToTextView(%@);\n"), varName);
        // An exact class-name match, so unlike the text check above, subclasses are not included.
        if (clip.classInfo().name() == QLatin1String("QBTNestingContainerClip")) {
            const auto* holder = dynamic_cast<const QBTNestedFragmentHolding*>(&clip);
            const std::shared_ptr<QBTFragment> stencil = holder ? holder->nestedFragment() : nullptr;
            // Skipped when there is no nested fragment, when it is not nestable, or when it is the
            // screen being written.
            if (stencil && dynamic_cast<const QBTNestableFragmentTraits*>(stencil.get()) && stencil.get() != screen) {
                // The generated block sets up the nested fragment's layout descriptors, sizes the
                // stencil's root view to the container's layout params and hands the container's
                // content overrides to the stencil view.
                const QString nested = writeClipLayoutDescsCodeForNestedFragment(*stencil, formats, clip, layoutFrames, exporter);
                code += ZWFormat(QStringLiteral("// update layout for nested block '%@'\n"
                                                "{\n"
                                                "    HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();\n"
                                                "    HashMap elementDesc;\n"
                                                "    ArrayList<LayoutDesc> layoutDescs;\n"
                                                "%@"
                                                "    AdapterView stencilView = (AdapterView) ((ViewGroup) %@).getChildAt(0);\n"
                                                "    if (stencilView != null) {\n"
                                                "        // resize to fill the container.\n"
                                                "        View stencilRoot = ((ViewGroup) stencilView).getChildAt(0);\n"
                                                "        if (stencilRoot != null) {\n"
                                                "            stencilRoot.getLayoutParams().width = %@.getLayoutParams().width;\n"
                                                "            stencilRoot.getLayoutParams().height = %@.getLayoutParams().height;\n"
                                                "        }\n"
                                                "        if (mOverrideElementLayoutDescriptors != null && mOverrideElementLayoutDescriptors.get(\"%@_contentOverrides\") != null) {\n"
                                                "            overrides = (HashMap) mOverrideElementLayoutDescriptors.get(\"%@_contentOverrides\");\n"
                                                "        }\n"
                                                "        stencilView.setOverrideElementLayoutDescriptors(overrides);\n"
                                                "    }\n"
                                                "}\n"),
                                 QBTCommentSafeString(stencil->name()), VivuIndentedString(withLineBreak(nested), 4), varName,
                                 varName, varName, key, key);
            }
        }
        desc.insert(QStringLiteral("repositionCode"), code);
    }

    // 9. touch interactions
    QString takeValues;
    QString listeners;
    // Listener code is added, and columns are scanned, only when the writer reports that it wrote
    // listeners.
    if (writer->writeAndroidTouchInteractionListenersPtr(&listeners, ex, varName, QStringLiteral("frag"))) {
        initCode += listeners;
        // Each column sets takesActionFromDataSheet and emits a block that reads the row value,
        // retries the lowercase name when it differs ("Title" also tries "title") and keeps a text
        // value in "<var>_dataSheetValue".
        for (const QString& column : QBTDataSheetColumnsReadByTouchActions(clip)) {
            desc.insert(QStringLiteral("takesActionFromDataSheet"), true);
            takeValues += ZWFormat(QStringLiteral("{\n    val = row.get(\"%@\");\n"), QBTJavaStringLiteralText(column));
            if (column.toLower() != column)
                takeValues += ZWFormat(QStringLiteral("    if (val == null) val = row.get(\"%@\");  // check lowercase version too\n"),
                                       QBTJavaStringLiteralText(column.toLower()));
            takeValues += ZWFormat(QStringLiteral("    if (val != null && val.get(\"value\") != null && \"text\".equals(val.get(\"type\"))) {\n"
                                                  "        %@_dataSheetValue = val.get(\"value\").toString();\n"
                                                  "    }\n"
                                                  "}\n"),
                                   varName);
        }
    }

    // 10. data-sheet values
    const auto* sequenceScreen = dynamic_cast<const QBTSequenceFragment*>(screen);
    // Elements in a sequence screen's nav-bar back-button track get no data-sheet value code.
    const QBTClipContainerPtr backTrack = sequenceScreen ? sequenceScreen->navBarBackButtonTrack() : nullptr;
    const bool inBackTrack = backTrack && backTrack.get() == clip.clipContainer().get();
    if (!inBackTrack)
        if (const auto hook = hookOf<QBTAndroidTakeValuesFromDataSheetHook>(writer)) {
            // The path defaults to the element name and the column is its first dotted part, so
            // "price.amount" reads column "price".
            const QString path = clip.contentsDataLinkagePath().isEmpty() ? clip.name() : clip.contentsDataLinkagePath();
            const QString boilerplate = _writeDataLinkageBoilerplateWithPath(path);
            const QString column = path.split(QLatin1Char('.')).first();
            // The boilerplate is indented 4 and the hook's code 8 inside the braces this format
            // adds.
            if (const std::optional<QString> code = hook->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                    ex, varName, QStringLiteral("value"), QStringLiteral("type"), column))
                takeValues += ZWFormat(QStringLiteral("{\n%@%@    }\n}\n"), VivuIndentedString(boilerplate, 4),
                                       VivuIndentedString(withLineBreak(*code), 8));
        }
    // Touch-action reads come first, hook reads after, both under one key.
    if (!takeValues.isEmpty())
        desc.insert(QStringLiteral("takeValuesFromDataSheetCode"), takeValues);

    // 11. saving to the row
    if (isNestedBlock(clip)) {
        const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(&clip);
        if (sourcing && sourcing->takeContentsFromDataSheet() && sourcing->sourceDataSheet() &&
            clip.contentsDataLinkageSavesImmediatelyOnEdit())
            if (const auto hook = hookOf<QBTAndroidSaveValuesToDataSheetHook>(writer)) {
                // Unlike step 10, the default column here is the lowercased element name.
                const QString column =
                    clip.contentsDataLinkagePath().isEmpty() ? clip.name().toLower() : clip.contentsDataLinkagePath();
                // The generated code updates the row at mDataSheetRowIndex and saves the sheet,
                // only when mDataSheet is set.
                if (const std::optional<QString> code = hook->writeAndroidSaveValuesToDataSheetCodeWithExporter(
                        ex, varName, QStringLiteral("rowDesc"), column))
                    desc.insert(QStringLiteral("saveValuesToDataSheetCode"),
                                ZWFormat(QStringLiteral("if (mDataSheet != null) {\n"
                                                        "    HashMap<String, HashMap<String, Object>> rowDesc = mDataSheet.getRows().get(mDataSheetRowIndex);\n"
                                                        "%@\n"
                                                        "    mDataSheet.save();\n"
                                                        "}\n"),
                                         VivuIndentedString(*code, 4)));
            }
    }

    // 12. data slots
    QString slotCode;
    QStringList slotNames;
    const QString commentName = QBTCommentSafeString(clip.name());
    // A data-slot colour uses the element's colour slot; otherwise, unless a custom colour is set,
    // the app colour slot for its colour type; a custom colour means no slot.
    if (const auto* colorable = dynamic_cast<const QBTColorable*>(&clip)) {
        ZWObjectPtr slot;
        if (colorable->useDataSlotColor())
            slot = colorable->colorSourceDataSlot();
        else if (!colorable->useCustomColor())
            slot = clip.appColorDataSlotForClipColorType(colorable->clipColorType());
        if (slot) {
            const QString slotName = slotNameOf(slot);
            // An empty variable name means the exporter has no such slot, so it is logged and left
            // out.
            if (exporter._varNameForDataSlotNamed(slotName).isEmpty()) {
                logUnknownSlot(slotName, clip);
            } else if (const auto hook = hookOf<QBTAndroidColorUpdateHook>(writer)) {
                if (const std::optional<QString> code =
                        hook->writeAndroidColorUpdateCodeWithExporter(ex, varName, QStringLiteral("color"))) {
                    // The hook's colour code is wrapped in the conversion from the slot's string
                    // value.
                    slotCode += slotTest(slotName, ZWFormat(QStringLiteral("content update for '%@'"), commentName),
                                         QBTColorConversionCode::writeAndroidColorConversionCodeFromStringValue(
                                             exporter._writeDataAccessForDataSlotNamed(slotName), *code));
                    slotNames.append(slotName);
                }
            }
        }
    }
    // A content source that updates from a slot takes precedence; only otherwise is a filter
    // source considered.
    const auto contentSource = hookOf<QBTContentUpdateSourceHook>(writer);
    if (contentSource && contentSource->updatesContentFromDataSlot()) {
        // The content-update hook is preferred; without it, linked slots are used, one call per
        // Android method.
        if (const auto hook = hookOf<QBTAndroidContentUpdateHook>(writer)) {
            const QString slotName = contentSource->contentUpdateSourceDataSlotName();
            if (exporter._varNameForDataSlotNamed(slotName).isEmpty()) {
                logUnknownSlot(slotName, clip);
            } else if (const std::optional<QString> code = hook->writeAndroidContentUpdateCodeWithExporter(
                           ex, varName, exporter._writeDataAccessForDataSlotNamed(slotName))) {
                slotCode += slotTest(slotName, ZWFormat(QStringLiteral("content update for '%@'"), commentName), *code);
                slotNames.append(slotName);
            }
        } else if (const auto linked = hookOf<QBTAndroidLinkedDataSlotsHook>(writer)) {
            // Each map entry is method name to slot name, emitting "<var>.<method>(<data
            // access>);"; unknown slots are logged and skipped while the other entries are still
            // written.
            const std::optional<QMap<QString, QString>> methods = linked->linkedDataSlotsByAndroidMethodName();
            if (methods)
                for (auto it = methods->cbegin(); it != methods->cend(); ++it) {
                    if (exporter._varNameForDataSlotNamed(it.value()).isEmpty()) {
                        ZWLog(QStringLiteral("** can't find data slot referenced by clip '%@' for method '%@'"), clip.name(),
                              it.key());
                        continue;
                    }
                    slotCode += slotTest(it.value(), ZWFormat(QStringLiteral("content update for '%@'"), commentName),
                                         ZWFormat(QStringLiteral("    %@.%@(%@);"), varName, it.key(),
                                                  exporter._writeDataAccessForDataSlotNamed(it.value())));
                    slotNames.append(it.value());
                }
        }
    } else if (const auto filter = hookOf<QBTContentFilterSourceHook>(writer)) {
        if (const std::shared_ptr<TBNNode> slot = filter->filterSourceDataSlot()) {
            const QString slotName = slot->name();
            if (exporter._varNameForDataSlotNamed(slotName).isEmpty()) {
                logUnknownSlot(slotName, clip);
            } else if (const auto hook = hookOf<QBTAndroidContentFilteringHook>(writer)) {
                if (const std::optional<QString> code = hook->writeAndroidContentFilteringCodeWithExporter(
                        ex, varName, exporter._writeDataAccessForDataSlotNamed(slotName))) {
                    slotCode += slotTest(slotName, ZWFormat(QStringLiteral("content filtering for element '%@'"), commentName),
                                         *code);
                    slotNames.append(slotName);
                }
            }
        }
    }
    // The generic data-slot hook runs in addition to the branches above; its reported slot names
    // are added even when its code is empty.
    if (const auto hook = hookOf<QBTAndroidDataSlotUpdateHook>(writer)) {
        QStringList used;
        const std::optional<QString> code = hook->writeAndroidDataSlotUpdateCodeWithExporter(ex, varName, &used);
        if (code && !code->isEmpty())
            slotCode += withLineBreak(*code);
        slotNames += used;
    }
    // The update code is stored only when non-empty, while dataSlotNames is always stored and may
    // be empty or hold repeated names.
    if (!slotCode.isEmpty())
        desc.insert(QStringLiteral("dataSlotUpdateCode"), slotCode);
    desc.insert(QStringLiteral("dataSlotNames"), slotNames);

    // 13. content saved to a data slot
    const auto saving = hookOf<QBTContentSavingHook>(writer);
    // Save-content code joins initCode after the touch listeners.
    if (saving && saving->savesContentToDataSlot())
        if (const auto hook = hookOf<QBTAndroidSaveContentHook>(writer)) {
            QString code;
            if (hook->writeAndroidSaveContentCodePtr(&code, ex, varName))
                initCode += code;
        }

    // 14. triggers
    QString onScroll;
    QString initializer;
    // onScrollCode is stored whenever the writer reports triggers, even when it is empty;
    // animInitCode only when the initializer is non-null.
    if (writer->writeAndroidTriggersWithOnScrollPtr(&onScroll, &initializer, screen, ex, varName)) {
        desc.insert(QStringLiteral("onScrollCode"), onScroll);
        if (!initializer.isNull())
            desc.insert(QStringLiteral("animInitCode"), initializer);
    }

    // 15.
    desc.insert(QStringLiteral("initCode"), initCode);
    // Readers can rely on onScrollCode existing; it is an empty string when no triggers were
    // written.
    if (!desc.contains(QStringLiteral("onScrollCode")))
        desc.insert(QStringLiteral("onScrollCode"), QString());
    return desc;
}
