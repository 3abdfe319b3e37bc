/*
 * Generates the Android side of a list or grid clip: the XML attributes for a ListView or
 * GridView, the fields and set-up code for the screen, and a Java adapter class written as its own
 * source file from the "android_adapter_java" template. preflightAndroidExportWithLayoutFrames
 * fills three member strings of layout-descriptor code for the nested, head and tail blocks.
 * androidLayoutCode later places these in the adapter's getView, so the adapter uses whatever the
 * latest preflight left there. The data-sheet methods emit Java that does three things: it saves
 * the adapter's sheet as a JSON column, it swaps in a sheet built from a JSON array, and it fills
 * the adapter's filteredRows, which getCount, getItem and getView all read.
 */
#include "QBTAndroidLayoutDescsWriting.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGridContainerClip.h"
#include "QBTGridContainerClipExport.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTInteractionNeighbours.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTPlatformExporterNames.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>

namespace {

// Used before wrapping code in braces, so the closing brace starts on its own line; an empty
// string stays empty rather than becoming a blank line.
QString withLineBreak(const QString& code)
{
    return code.isEmpty() || code.endsWith(QLatin1Char('\n')) ? code : code + QLatin1Char('\n');
}

// Returns an empty string unchanged; only the first character changes, e.g. "list" gives "List".
QString firstUpper(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Turns the adapter class name into its local variable name, e.g. "HomeListAdapter" gives
// "homeListAdapter".
QString firstLower(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// The view class the Android exporter writes for a block, "View" alone without a block or a class.
QString blockViewClass(const std::shared_ptr<QBTFragment>& block, QBTAppExporter* exporter)
{
    // The class name is empty when the block or the exporter is missing, and
    // androidStencilViewClassName decides the name from that.
    const QString className = block && exporter ? exporter->classNameForFragment(block.get()) : QString();
    return QBTNestingContainerClipExport::androidStencilViewClassName(className);
}

// androidLayoutCode and androidAdapterSource both use this test, so the layout code, the view
// class and the row offsets all agree on whether head and tail branches exist.
bool hasClass(const std::shared_ptr<QBTFragment>& block, QBTAppExporter* exporter)
{
    return block && exporter && !exporter->classNameForFragment(block.get()).isEmpty();
}

// A sheet of the generated project's DataSheet class that holds rows taken at run time.
QString runtimeSheetExpression()
{
    // The anonymous subclass reports its sheet id as its name and gives writeDefaultRowData an
    // empty body, so it adds no default rows of its own before takeRowsFromJSONArray fills it.
    return QStringLiteral("new DataSheet(getActivity(), getClass().getSimpleName()) {\n"
                          "    @Override\n    public String getName() {\n        return getSheetId();\n    }\n\n"
                          "    @Override\n    protected void writeDefaultRowData() {\n    }\n}");
}

} // namespace

// --- names

std::optional<QString> QBTGridContainerClipExport::androidAdapterClassNameWithExporter(QBTAppExporter* exporter)
{
    // Callers take value_or(QString()), so a null exporter yields an empty adapter class name.
    if (!exporter)
        return std::nullopt;
    // With no topmost screen the prefix stays empty, e.g. clip code name "list" gives just
    // "ListAdapter".
    QString screenClass;
    if (const std::shared_ptr<QBTFragment> screen = exporter->topmostExportingProjectObjectOfClass<QBTFragment>())
        screenClass = exporter->classNameForFragment(screen.get());
    // Chops the 8 characters of "Fragment", e.g. screen class "HomeFragment" and clip code name
    // "list" give "HomeListAdapter".
    if (screenClass.endsWith(QLatin1String("Fragment")))
        screenClass.chop(8);
    return ZWFormat(QStringLiteral("%@%@Adapter"), screenClass, firstUpper(QBTUniqueCodeNameForClip(m_clip, *exporter)));
}

// --- the view

void QBTGridContainerClipExport::preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                                        const QString&, QBTAppExporter* exporter)
{
    // Cleared first so an exporter that cannot write layout descriptors leaves them empty instead
    // of keeping text from an earlier export.
    m_nestedFragOverrideLayoutDescs.clear();
    m_headFragOverrideLayoutDescs.clear();
    m_tailFragOverrideLayoutDescs.clear();
    auto* layout = dynamic_cast<QBTAndroidLayoutDescsWriting*>(exporter);
    if (!layout)
        return;
    const QList<QBTMobileScreenFormat> formats = layoutFrames.keys();
    // Writes descriptor code for every screen format in layoutFrames; a missing block gives an
    // empty string.
    const auto descs = [&](const std::shared_ptr<QBTFragment>& block) {
        return block ? layout->writeClipLayoutDescsCodeForNestedFragment(*block, formats, m_clip, layoutFrames) : QString();
    };
    m_nestedFragOverrideLayoutDescs = descs(m_clip.nestedFragment());
    m_headFragOverrideLayoutDescs = descs(m_clip.headFragment());
    m_tailFragOverrideLayoutDescs = descs(m_clip.tailFragment());
}

std::optional<QVariantMap> QBTGridContainerClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                                 const QString& varName,
                                                                                                 ZWError*)
{
    const QString v = varName;
    // The adapter class name also fixes the local variable name (a) and the generated file name,
    // so all three stay in step.
    const QString adapterClass = androidAdapterClassNameWithExporter(exporter).value_or(QString());
    const QString a = firstLower(adapterClass);
    const std::shared_ptr<QBTDataSheetNode> sheet = m_clip.sourceDataSheet();
    const QString sheetVar = sheet && exporter ? exporter->varNameForDataSheet(sheet.get()) : QString();
    // The sheet counts only when the exporter gives it a non-empty variable name, because the code
    // refers to it as AppData.<name>.
    const bool hasSheet = !sheetVar.isEmpty();

    // 1. layout attributes
    QString attrs = QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
                                   "android:listSelector=\"@android:color/transparent\"\n");
    if (m_clip.scrollIndicatorsHidden())
        attrs += QStringLiteral("android:scrollbars=\"none\"\n");
    // A list drops its dividers; a grid fits as many columns as the width allows and spreads the
    // leftover width as spacing.
    attrs += isList() ? QStringLiteral("android:divider=\"@null\"\nandroid:dividerHeight=\"0dp\"\n")
                      : QStringLiteral("android:stretchMode=\"spacingWidth\"\nandroid:numColumns=\"auto_fit\"\n");
    // A margin so large that its padding overflows writes none (aapt reads no "infdp").
    const double topPadding = m_clip.gridTopMarginAndroid() * (20.0 / 9.0);
    // Example: a top margin of 9 gives 9 × 20 / 9 = 20.0, written as paddingTop="20.0dp"; a zero
    // margin writes no padding and leaves clipToPadding alone.
    if (m_clip.gridTopMarginAndroid() != 0 && std::isfinite(topPadding))
        attrs += ZWFormat(QStringLiteral("android:paddingTop=\"%.1fdp\"\nandroid:clipToPadding=\"false\"\n"), topPadding);

    // 2. fields and set-up
    const QBTFragment* holder = QBTOwnFragmentOfClip(m_clip);
    // When the clip's own fragment is a nestable one, the adapter is constructed with mOwner
    // rather than this.
    const bool inStencil = dynamic_cast<const QBTNestableFragmentTraits*>(holder) != nullptr;
    // The field name is the view variable plus "Adapter", e.g. "grid" gives "gridAdapter"; the
    // layout update code below uses the same name.
    QString vars = ZWFormat(QStringLiteral("private %@ %@Adapter;\n"), adapterClass, v);
    QString init = ZWFormat(QStringLiteral("final %@ %@ = new %@(%@);\n"), adapterClass, a, adapterClass,
                            inStencil ? QStringLiteral("mOwner") : QStringLiteral("this"));
    if (hasSheet)
        init += ZWFormat(QStringLiteral("%@.setDataSheet(AppData.%@);\n"), a, sheetVar);
    init += ZWFormat(QStringLiteral("%@.setAdapter(%@);\n%@Adapter = %@;\n"), v, a, v, a);
    // A grid takes its column width from the adapter, whose getColumnWidth body is the
    // COLUMN_WIDTH code built in androidAdapterSource.
    if (!isList())
        init += ZWFormat(QStringLiteral("%@.setColumnWidth(%@.getColumnWidth());\n"), v, a);
    // The listener's field name must match the one writeAndroidFragmentMethodCodeForMethodName
    // removes in onDestroy. Each sheet update posts notifyDataSetChanged to the UI thread.
    if (hasSheet) {
        const QString listener = v + QStringLiteral("DataSheetChangeListener");
        vars += ZWFormat(QStringLiteral("private DataSheet.OnChangeListener %@;\n"), listener);
        init += ZWFormat(QStringLiteral("\n%@ = new DataSheet.OnChangeListener() {\n   @Override\n"
                                        "   public void dataSheetUpdated(DataSheet sheet) {\n"
                                        "       getActivity().runOnUiThread(new Runnable() {\n           @Override\n"
                                        "           public void run() {\n               %@.notifyDataSetChanged();\n"
                                        "           }\n       });\n   }\n};\nAppData.%@.addListener(%@);\n"),
                         listener, a, sheetVar, listener);
    }
    // At layout time the screen's override map is looked up under "<clip name>_contentOverrides"
    // and handed to the adapter; the name is sanitized and escaped for a Java string.
    const QString layoutUpdate = ZWFormat(
        QStringLiteral("if (mOverrideElementLayoutDescriptors != null) {\n"
                       "    %@Adapter.setOverrideElementLayoutDescriptors((HashMap) mOverrideElementLayoutDescriptors.get(\"%@_contentOverrides\"));\n}\n"),
        v, QBTJavaStringLiteralText(QBTAppExporter::sanitizeNameForSourceCode(m_clip.name())));

    // 3., 4. the adapter class
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    // The adapter file is written only for an exporter that knows Android paths and only when a
    // class name was derived.
    if (names && !adapterClass.isEmpty()) {
        const QString text = androidAdapterSource(adapterClass, exporter);
        // A null template result writes no file and adds no dependency.
        if (!text.isNull()) {
            exporter->writeSourceCode(text, ZWFormat(QStringLiteral("%@/%@.java"), names->javaSourcesExportPath(), adapterClass),
                                      &m_clip);
            if (auto* services = dynamic_cast<QBTAndroidInteractionExporterServices*>(exporter))
                services->addAndroidUtilClassDependency(QStringLiteral("AdapterView"));
        }
    }

    // The "vars" and "additionalLayoutUpdateCode" keys carry the field declarations and the
    // override lookup built above.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, isList() ? QStringLiteral("ListView") : QStringLiteral("GridView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, attrs},
                       {QStringLiteral("vars"), vars},
                       {kQBTAppExportKey_ViewInitString, init},
                       {QStringLiteral("additionalLayoutUpdateCode"), layoutUpdate}};
}

// Builds the LAYOUT_CODE body of getView. It picks the head, tail or content descriptor code by
// the isHead and isTail flags declared in GETVIEW_CONSTANTS, so it must use the same hasClass
// tests as androidAdapterSource.
QString QBTGridContainerClipExport::androidLayoutCode(QBTAppExporter* exporter) const
{
    const bool hasHead = hasClass(m_clip.headFragment(), exporter);
    const bool hasTail = hasClass(m_clip.tailFragment(), exporter);
    QString code;
    // Only a list stretches its first child to the container width; a grid keeps the stencil's own
    // width.
    if (isList())
        code += QStringLiteral("// Expand to fill width of the container.\nView listStencilView = ((ViewGroup) view).getChildAt(0);\n"
                               "ViewGroup.LayoutParams layoutParams = listStencilView.getLayoutParams();\n"
                               "layoutParams.width = ViewGroup.LayoutParams.MATCH_PARENT;\n"
                               "listStencilView.setLayoutParams(layoutParams);\n\n");
    code += QStringLiteral("HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = "
                           "new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();\n"
                           "HashMap<String, ArrayList<LayoutDesc>> elementDesc;\nArrayList<LayoutDesc> layoutDescs;\n\n");
    if (hasHead)
        code += ZWFormat(QStringLiteral("if (isHead) {\n%@}\n"),
                         VivuIndentedString(withLineBreak(m_headFragOverrideLayoutDescs), 4));
    // With a head the tail test is chained with "else", e.g. head and tail give "if (isHead)
    // {…}\nelse if (isTail) {…}\nelse {…}".
    if (hasTail)
        code += ZWFormat(QStringLiteral("%@if (isTail) {\n%@}\n"), hasHead ? QStringLiteral("else ") : QString(),
                         VivuIndentedString(withLineBreak(m_tailFragOverrideLayoutDescs), 4));
    // Without head or tail the content descriptor code is emitted unwrapped, since no flags exist
    // to test.
    if (hasHead || hasTail)
        code += ZWFormat(QStringLiteral("else {\n%@}\n"), VivuIndentedString(withLineBreak(m_nestedFragOverrideLayoutDescs), 4));
    else
        code += withLineBreak(m_nestedFragOverrideLayoutDescs);
    // A non-null map set on the screen at run time replaces the locally built one before it
    // reaches the view.
    code += QStringLiteral("\nif (mOverrideElementLayoutDescriptors != null) {\n    overrides = mOverrideElementLayoutDescriptors;\n}\n"
                           "view.setOverrideElementLayoutDescriptors(overrides);\n\nview.sizeToFitContentHeight();");
    return code;
}

// Fills the adapter template. Positions count the head first and the tail last, so content code
// subtracts headOffset before indexing rows or filteredRows.
QString QBTGridContainerClipExport::androidAdapterSource(const QString& adapterClass, QBTAppExporter* exporter) const
{
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    // A head or tail block counts only when a class was written for it.
    const bool hasHead = hasClass(m_clip.headFragment(), exporter);
    const bool hasTail = hasClass(m_clip.tailFragment(), exporter);
    // Example: with the head shown, position 3 becomes row 2; without a head class the offset text
    // is empty.
    const QString headOffset = hasHead ? QStringLiteral("-(hasHead()?1:0)") : QString();

    QString additional;
    // With showsHeadOnlyWhenListEmpty the head shows only while the sheet is null or has no rows.
    if (hasHead)
        additional += ZWFormat(QStringLiteral("\nprivate boolean hasHead() {\n%@}\n"),
                               m_clip.showsHeadOnlyWhenListEmpty()
                                   ? QStringLiteral("    return (mDataSheet == null || mDataSheet.getRows().size() == 0);\n")
                                   : QStringLiteral("    return true;\n"));
    if (hasTail)
        additional += QStringLiteral("\nprivate boolean hasTail() {\n    return true;\n}\n");

    // The count is the filter result's length while filteredRows is non-null, else the sheet's row
    // count. Example: 5 rows with head and tail shown give 7; an empty filter result gives only
    // the head and tail.
    QString count = QStringLiteral("int numRows;\nif (filteredRows != null) {\n    numRows = filteredRows.length;\n} else {\n"
                                   "    numRows = (mDataSheet != null) ? mDataSheet.getRows().size() : 0;\n}\nreturn numRows");
    if (hasHead)
        count += QStringLiteral("+(hasHead()?1:0)");
    if (hasTail)
        count += QStringLiteral("+(hasTail()?1:0)");
    count += QLatin1Char(';');

    // The test that a position shows a row, and the row index it shows.
    QStringList contentTests;
    if (hasHead)
        contentTests.append(QStringLiteral("(!hasHead() || position != 0)"));
    if (hasTail)
        contentTests.append(QStringLiteral("(!hasTail() || position != getCount()-1)"));
    // Both tests are joined with "&&"; with neither head nor tail the text is empty and getItem
    // takes the simpler branch.
    const QString contentTest = contentTests.join(QStringLiteral(" && "));
    // The position is shifted by the head and then mapped through filteredRows only when that
    // array is non-empty.
    const QString rowIndex = ZWFormat(QStringLiteral("int index = position%@;\n"
                                                     "if (filteredRows != null && filteredRows.length > 0) {\n"
                                                     "    index = filteredRows[index];\n}\n"),
                                      headOffset);
    QString item = QStringLiteral("if (mDataSheet == null) {\n    return null;\n}\n");
    // With no head or tail each position is a row, mapped through a non-empty filter result.
    if (contentTest.isEmpty())
        item += QStringLiteral("return mDataSheet.getRows().get((filteredRows != null && filteredRows.length > 0) ? "
                               "filteredRows[position] : position);");
    else
        item += ZWFormat(QStringLiteral("if (%@) {\n%@    return mDataSheet.getRows().get(index);\n}\nreturn null;"),
                         contentTest, VivuIndentedString(rowIndex, 4));
    QString itemId;
    // Example under a filter: the head at position 0 gets -1 and a tail at position 6 gets -7, so
    // these ids are negative while row indexes are not.
    if (!hasHead)
        itemId = QStringLiteral("return (filteredRows != null && filteredRows.length > 0) ? filteredRows[position] : position;");
    else
        // Under a filter the head and the tail get identifiers no row has.
        itemId = ZWFormat(QStringLiteral("if (filteredRows == null || filteredRows.length == 0) {\n    return position%@;\n}\n"
                                         "if (%@) {\n%@    return index;\n}\nreturn -1 - position;"),
                          headOffset, contentTest, VivuIndentedString(rowIndex, 4));

    QString constants;
    // The flags are declared once in getView and read by LAYOUT_CODE, VIEW_CLASS and
    // TAKE_VALUES_FROM_DATA_SHEET.
    if (hasHead || hasTail) {
        constants = QStringLiteral("\n");
        if (hasHead)
            constants += QStringLiteral("boolean isHead = hasHead() && position == 0;\n");
        if (hasTail)
            constants += QStringLiteral("boolean isTail = hasTail() && position == getCount()-1;\n");
    }
    // A chained conditional, e.g. "(isHead) ? HeadView.class : (isTail) ? TailView.class :
    // ItemView.class".
    QString viewClass;
    if (hasHead)
        viewClass += ZWFormat(QStringLiteral("(isHead) ? %@.class : "), blockViewClass(m_clip.headFragment(), exporter));
    if (hasTail)
        viewClass += ZWFormat(QStringLiteral("(isTail) ? %@.class : "), blockViewClass(m_clip.tailFragment(), exporter));
    viewClass += ZWFormat(QStringLiteral("%@.class"), blockViewClass(m_clip.nestedFragment(), exporter));

    QString take;
    // Without head or tail every position is a row, mapped through filteredRows whenever it is
    // non-null.
    if (!hasHead && !hasTail)
        take = QStringLiteral("view.takeValuesFromDataSheet(mDataSheet, (filteredRows != null) ? filteredRows[position] : position);");
    else
        take = ZWFormat(QStringLiteral("if (%@%@) {\n    int dataSheetRowIndex = position%@;\n    if (filteredRows != null) {\n"
                                       "        dataSheetRowIndex = filteredRows[dataSheetRowIndex];\n    }\n"
                                       "    view.takeValuesFromDataSheet(mDataSheet, dataSheetRowIndex);\n}"),
                        hasHead ? QStringLiteral("!isHead") : QString(),
                        hasTail ? ZWFormat(QStringLiteral("%@!isTail"), hasHead ? QStringLiteral(" && ") : QString()) : QString(),
                        headOffset);

    // A nested block that is not a QBTStencilContentSizing, or a null exporter, gives a column
    // width of 0.
    const auto* sizing = dynamic_cast<const QBTStencilContentSizing*>(m_clip.nestedFragment().get());
    const double width = sizing ? sizing->contentSizeInPoints().width() : 0;
    const qint64 columnWidth =
        qint64(std::round(width * QBTMobileScreenFormatPixelsPerPoint(10) * (exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 0)));
    // The fixed width is scaled at run time by the shorter display side divided by 720.
    const QString column = ZWFormat(QStringLiteral("DisplayMetrics dm = new DisplayMetrics();\n"
                                                   "getActivity().getWindowManager().getDefaultDisplay().getMetrics(dm);\n"
                                                   "return %ld * Math.min(dm.widthPixels, dm.heightPixels)/720;"),
                                    columnWidth);

    // A null exporter gives an empty template. Method bodies are indented 8 spaces and the extra
    // methods 4 to sit inside the class.
    return QBTAppExporter::fillCodeTemplate(
        exporter ? exporter->readCodeTemplate(QStringLiteral("android_adapter_java")) : QString(),
        {{QStringLiteral("{{PACKAGE_ID}}"), names ? names->packageId() : QString()},
         {QStringLiteral("{{ADAPTER_NAME}}"), adapterClass},
         {QStringLiteral("{{ADDITIONAL_METHODS}}"), VivuIndentedString(additional, 4)},
         {QStringLiteral("{{GET_COUNT_METHOD}}"), VivuIndentedString(count, 8)},
         {QStringLiteral("{{GET_ITEM_METHOD}}"), VivuIndentedString(item, 8)},
         {QStringLiteral("{{GET_ITEM_ID_METHOD}}"), VivuIndentedString(itemId, 8)},
         {QStringLiteral("{{GETVIEW_CONSTANTS}}"), VivuIndentedString(constants, 8)},
         {QStringLiteral("{{VIEW_CLASS}}"), viewClass},
         {QStringLiteral("{{LAYOUT_CODE}}"), VivuIndentedString(androidLayoutCode(exporter), 8)},
         {QStringLiteral("{{TAKE_VALUES_FROM_DATA_SHEET}}"), VivuIndentedString(take, 8)},
         {QStringLiteral("{{COLUMN_WIDTH}}"), VivuIndentedString(column, 8)}});
}

QString QBTGridContainerClipExport::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName,
                                                                                QBTAppExporter* exporter,
                                                                                const QString& varName)
{
    // Only onDestroy gets code: it unregisters the listener that
    // exportAsStandardAndroidWidgetWithExporter added, using the same varName-based field name.
    const std::shared_ptr<QBTDataSheetNode> sheet = m_clip.sourceDataSheet();
    if (methodName != QLatin1String("onDestroy") || !sheet || !exporter)
        return QString();
    return ZWFormat(QStringLiteral("AppData.%@.removeListener(%@DataSheetChangeListener);\n"),
                    exporter->varNameForDataSheet(sheet.get()), varName);
}

// --- data sheets and filtering

std::optional<QString> QBTGridContainerClipExport::writeAndroidSaveValuesToDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& rowDescVarName, const QString& columnName)
{
    const QString adapterClass = androidAdapterClassNameWithExporter(exporter).value_or(QString());
    // Stores {"type": "json", "value": rows as a JSON array} under the column name.
    // writeAndroidTakeValuesFromDataSheetCodeWithExporter accepts exactly that type on load.
    return ZWFormat(QStringLiteral("HashMap<String, Object> col = new HashMap<String, Object>();\ncol.put(\"type\", \"json\");\n"
                                   "col.put(\"value\", ((%@) %@.getAdapter()).getDataSheet().JSONArrayFromRows());\n"
                                   "%@.put(\"%@\", col);\n"),
                    adapterClass, clipVarName, rowDescVarName, QBTJavaStringLiteralText(columnName));
}

std::optional<QString> QBTGridContainerClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // Returns an empty string, not nullopt, when the clip does not take its contents from a sheet.
    if (!m_clip.takeContentsFromDataSheet())
        return QStringLiteral("");
    const QString adapterClass = androidAdapterClassNameWithExporter(exporter).value_or(QString());
    const QString adapter = ZWFormat(QStringLiteral("((%@) %@.getAdapter())"), adapterClass, clipVarName);
    // The adapter's sheet (and the app-wide one) is replaced only by a JSON array; any other value changes
    // nothing.
    QString body = ZWFormat(QStringLiteral("DataSheet sheet = %@;\n\nsheet.takeRowsFromJSONArray((org.json.JSONArray) %@);\n\n"
                                           "%@.setDataSheet(sheet);\n"),
                            runtimeSheetExpression(), valueVarName, adapter);
    // The adapter is told to redraw only when a content block exists.
    if (m_clip.nestedFragment())
        body += ZWFormat(QStringLiteral("%@.notifyDataSetChanged();\n"), adapter);
    const std::shared_ptr<QBTDataSheetNode> sheet = m_clip.sourceDataSheet();
    // For an editing-scratch sheet the app-wide AppData field is also pointed at the new sheet, so
    // other readers of that field see the new rows.
    if (sheet && sheet->isRuntimeEditingScratch() && exporter)
        body += ZWFormat(QStringLiteral("\n// The data sheet '%@' was specified as an 'editing scratch' in Gorvane Zavira,\n"
                                        "// so we'll overwrite it here.\nAppData.%@ = sheet;\n"),
                         QBTCommentSafeString(sheet->name()), exporter->varNameForDataSheet(sheet.get()));
    return ZWFormat(QStringLiteral("if (\"json\".equals(%@) && (%@ instanceof org.json.JSONArray)) {\n%@}\n"), typeVarName,
                    valueVarName, VivuIndentedString(body, 4));
}

std::optional<QString> QBTGridContainerClipExport::writeAndroidContentFilteringCodeWithExporter(QBTAppExporter* exporter,
                                                                                                const QString& clipVarName,
                                                                                                const QString& sourceVarName)
{
    const QString adapterClass = androidAdapterClassNameWithExporter(exporter).value_or(QString());
    // Pattern.quote makes the search text literal, and CASE_INSENSITIVE ignores case. The break
    // adds a row's index once even when several columns match.
    const QString test = QStringLiteral("HashMap<String, Object> colDesc = row.get(colName);\n"
                                        "if (colDesc != null && \"text\".equals(colDesc.get(\"type\")) && colDesc.get(\"value\") != null\n"
                                        "        && pattern.matcher(colDesc.get(\"value\").toString()).find()) {\n"
                                        "    rowIndexes.add(rowIdx);\n    break;\n}\n");
    // With no target columns the test runs on every column of a row; otherwise only on the named
    // ones, compared ignoring case.
    const QString columnTest = filterColumnTest(exporter, test, QStringLiteral("colName.equalsIgnoreCase(\"%@\")"),
                                                QStringLiteral("\n                    || "));
    // An empty or null filter source sets filteredRows to null, so the adapter shows all rows
    // again.
    QString code = ZWFormat(QStringLiteral("{\n    %@ adapter = (%@) %@.getAdapter();\n    Object filterSource = %@;\n"
                                           "    String searchText = (filterSource != null) ? filterSource.toString() : \"\";\n"
                                           "    if (searchText.length() == 0) {\n        adapter.filteredRows = null;\n    } else {\n"),
                            adapterClass, adapterClass, clipVarName, sourceVarName.isEmpty() ? QStringLiteral("null") : sourceVarName);
    // The adapter's own sheet: a JSON column may have replaced the app-wide one.
    code += QStringLiteral("        java.util.regex.Pattern pattern = java.util.regex.Pattern.compile(java.util.regex.Pattern.quote(searchText), "
                           "java.util.regex.Pattern.CASE_INSENSITIVE);\n"
                           "        ArrayList<Integer> rowIndexes = new ArrayList<Integer>();\n"
                           "        DataSheet sheet = adapter.getDataSheet();\n"
                           "        ArrayList<HashMap<String, HashMap<String, Object>>> rows = (sheet != null) ? sheet.getRows() : "
                           "new ArrayList<HashMap<String, HashMap<String, Object>>>();\n"
                           "        for (int rowIdx = 0; rowIdx < rows.size(); rowIdx++) {\n"
                           "            HashMap<String, HashMap<String, Object>> row = rows.get(rowIdx);\n"
                           "            for (String colName : row.keySet()) {\n");
    // filterColumnTest already indents by 12; the extra 4 places it inside the two for loops.
    code += VivuIndentedString(columnTest, 4);
    // No matches give an empty array, not null, so getCount reports no content rows while the
    // filter text stays.
    code += QStringLiteral("            }\n        }\n        int[] filteredRows = new int[rowIndexes.size()];\n"
                           "        for (int i = 0; i < filteredRows.length; i++) {\n            filteredRows[i] = rowIndexes.get(i);\n        }\n"
                           "        adapter.filteredRows = filteredRows;\n    }\n}\n");
    // Runs after both branches, so clearing the filter also redraws.
    code += ZWFormat(QStringLiteral("((%@) %@.getAdapter()).notifyDataSetChanged();\n"), adapterClass, clipVarName);
    return code;
}
