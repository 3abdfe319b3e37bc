/*
 * Generates code for a segmented choice element: a UISegmentedControl on iOS and a horizontal
 * RadioGroup with one RadioButton per button title on Android. The clip's data format decides how
 * a selection moves between the control and a data slot. The index format uses the segment or
 * child position as a string, and the title format uses the button's text. Any other format makes
 * the data methods return nullopt, false or an empty string. Listener, save-method and field code
 * shared with other selection controls comes from QBTSelectionControlCode. androidSaveStatements
 * builds the slot write once for both the touch listener and the save listener.
 */
#include "QBTMultipartButtonClipExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorUtils.h"
#include "QBTMultipartButtonClip.h"
#include "QBTSelectionControlCode.h"
#include "VivuNumberFormatting.h"
#include "ZWStringFormat.h"

namespace {

// Both the touch listener and the save listener use this class and parameter list. The statements
// from androidSaveStatements rely on the names view and checkedId declared here.
const QString kListenerClass = QStringLiteral("RadioGroup.OnCheckedChangeListener");
const QString kListenerParameters = QStringLiteral("RadioGroup view, int checkedId");

} // namespace

QBTMultipartButtonClipExport::QBTMultipartButtonClipExport(QBTMultipartButtonClip& clip)
    : QBTClipBaseElementExport(clip), m_clip(clip)
{
}

// Exactly one of these two checks holds for the formats the data methods support; a clip with
// neither gets no data code.
bool QBTMultipartButtonClipExport::isIndexFormat() const
{
    return m_clip.dataFormat() == QBTMultipartButtonDataFormatIndex;
}

bool QBTMultipartButtonClipExport::isTitleFormat() const
{
    return m_clip.dataFormat() == QBTMultipartButtonDataFormatTitle;
}

// The selection is always the segment index, whatever the data format.
QString QBTMultipartButtonClipExport::selectionExpressionForIOSAction(const std::shared_ptr<QBTCustomInteractEventAction>&,
                                                                      const std::shared_ptr<QBTClipBaseElement>&,
                                                                      const QString& varName, const QString&)
{
    return ZWFormat(QStringLiteral("%@.selectedSegmentIndex"), varName);
}

bool QBTMultipartButtonClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTMultipartButtonClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

bool QBTMultipartButtonClipExport::savesContentToDataSlot() const
{
    return m_clip.savesContentToDataSlot();
}

// --- iOS

std::optional<QVariantMap> QBTMultipartButtonClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*,
                                                                                                 const QString& varName,
                                                                                                 ZWError*)
{
    // The titles become an Objective-C array literal, one escaped string per line. With no titles
    // the array is empty.
    QString items = QStringLiteral("[[UISegmentedControl alloc] initWithItems:@[\n");
    for (const QString& title : m_clip.buttonTitles())
        items += ZWFormat(QStringLiteral("        @\"%@\",\n"), QBTObjCStringLiteralText(title));
    items += QStringLiteral("        ]]");
    // Segment 0 starts selected and widths follow each title's length.
    QString init = ZWFormat(QStringLiteral("%@.selectedSegmentIndex = 0;\n%@.apportionsSegmentWidthsByContent = YES;\n"),
                            varName, varName);
    // Colour code is only written for a custom colour, a data-slot colour, or a colour type other
    // than highlight; otherwise none is written.
    if (m_clip.useCustomColor() || m_clip.useDataSlotColor() || m_clip.clipColorType() != QBTClipColorTypeHighlight) {
        // The sRGB components are written as float literals in red, green, blue, alpha order.
        const std::array<double, 4> c = QBTColorUtils::styleColorForClip(m_clip).rgba_sRGB();
        init += _writeIOSColorUpdateCode(
            varName, ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"), VivuStringFromKMFloat(c[0]),
                              VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3])));
    }
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UISegmentedControl")},
                       {QStringLiteral("customViewInitializer"), items},
                       {kQBTAppExportKey_ViewInitString, init}};
}

// Fills a 1 by 1 image with the colour to serve as the divider between normal segments, then tints
// every subview. The colour expression is placed twice, so the generated code evaluates it twice;
// placeholders go colour, control, control, colour.
QString QBTMultipartButtonClipExport::_writeIOSColorUpdateCode(const QString& control, const QString& colorExpression)
{
    return ZWFormat(QStringLiteral("// divider color.\n"
                                   "{\n"
                                   "    UIGraphicsBeginImageContext(CGSizeMake(1, 1));\n"
                                   "    CGContextRef context = UIGraphicsGetCurrentContext();\n"
                                   "    CGContextSetFillColorWithColor(context, [%@ CGColor]);\n"
                                   "    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));\n"
                                   "    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();\n"
                                   "    UIGraphicsEndImageContext();\n"
                                   "    [%@ setDividerImage:image forLeftSegmentState:UIControlStateNormal "
                                   "rightSegmentState:UIControlStateNormal barMetrics:UIBarMetricsDefault];\n"
                                   "}\n"
                                   "// segment color.\n"
                                   "for (UIView *view in %@.subviews) {\n"
                                   "    view.tintColor = %@;\n"
                                   "}\n"),
                    colorExpression, control, control, colorExpression);
}

std::optional<QString> QBTMultipartButtonClipExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                         const QString& clipVarName,
                                                                                         const QString& sourceVarName)
{
    // The clip variable is prefixed with self. here, so the generated code goes through the
    // property, while the export path passes varName unchanged.
    return _writeIOSColorUpdateCode(QStringLiteral("self.") + clipVarName, sourceVarName);
}

bool QBTMultipartButtonClipExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                                      QBTAppExporter* exporter, const QString& varName)
{
    // The value-changed wiring is left entirely to the shared selection-control helper.
    return QBTSelectionControlCode::writeIOSValueChangedTapMethods(*this, methods, actionInitializers, exporter, varName);
}

// Scans segments in order and selects the first whose title equals the given expression. No match
// leaves the selection unchanged.
QString QBTMultipartButtonClipExport::iosTitleLoop(const QString& control, const QString& title)
{
    return ZWFormat(QStringLiteral("for (NSInteger i = 0; i < %@.numberOfSegments; ++i) {\n"
                                   "    NSString *title = [%@ titleForSegmentAtIndex:i];\n"
                                   "    if ([title isEqual:%@]) {\n"
                                   "        %@.selectedSegmentIndex = i;\n"
                                   "        break;\n"
                                   "    }\n"
                                   "}\n"),
                    control, control, title, control);
}

std::optional<QString> QBTMultipartButtonClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                           const QString& clipVarName,
                                                                                           const QString& sourceVarName)
{
    // The source is read with integerValue, which gives 0 for non-numeric text. With 3 segments,
    // "2" selects segment 2, while "5" or "-1" changes nothing.
    if (isIndexFormat())
        return ZWFormat(QStringLiteral("{\n"
                                       "    NSInteger idx = [%@ integerValue];\n"
                                       "    if (idx >= 0 && idx < %@.numberOfSegments) {\n"
                                       "        %@.selectedSegmentIndex = idx;\n"
                                       "    }\n"
                                       "}\n"),
                        sourceVarName, clipVarName, clipVarName);
    if (isTitleFormat())
        return iosTitleLoop(clipVarName, sourceVarName);
    // Other formats produce no update code.
    return std::nullopt;
}

std::optional<QString> QBTMultipartButtonClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // A sheet's text value, taken as a slot's value is.
    const std::optional<QString> update = writeIOSContentUpdateCodeWithExporter(exporter, clipVarName, valueVarName);
    // Without update code there is nothing to wrap, so the data-sheet code is absent too.
    if (!update)
        return std::nullopt;
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n%@}\n"), typeVarName, VivuIndentedString(*update, 4));
}

bool QBTMultipartButtonClipExport::writeIOSSaveContentMethodPtr(QString* methods, QString* initializer,
                                                                QBTAppExporter* exporter, const QString& varName)
{
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    // Without a slot variable no save method is written. The lookup logs failures, as its final
    // true asks.
    if (QBTSelectionControlCode::savedSlotVariable(exporter, slotName, m_clip, true).isNull())
        return false;
    // The format is checked after the slot, so an unsupported format fails quietly.
    if (!isIndexFormat() && !isTitleFormat())
        return false;
    // exporter is dereferenced from here on, so this path needs a non-null exporter.
    const QString methodName = QBTSelectionControlCode::iosSaveMethodName(m_clip, *exporter);
    const QString access = exporter->_writeDataAccessForDataSlotNamed(slotName);
    QString method = ZWFormat(QStringLiteral("- (void)%@:(id)sender\n{\n"), methodName);
    // The generated method writes to the slot only when the slot differs from the selection. In
    // index format the index is compared as its string form, so index 2 against "2" writes
    // nothing.
    if (isIndexFormat())
        method += ZWFormat(QStringLiteral("    if ( ![%@ isEqual:[@(self.%@.selectedSegmentIndex) stringValue]]) {\n"),
                           access, varName);
    else
        method += ZWFormat(QStringLiteral("    if ( ![%@ isEqual:[self.%@ titleForSegmentAtIndex:self.%@.selectedSegmentIndex]]) "
                                          "{\n"),
                           access, varName, varName);
    // The optional always holds a value here, because one of the two formats was confirmed above.
    method += ZWFormat(QStringLiteral("        %@ = %@;\n    }\n}\n"), access,
                       *dataCollectionExpressionForIOSControlWithExporter(
                           exporter, QStringLiteral("self.") + QBTSelectionControlCode::writtenVarName(*exporter, m_clip, varName)));
    // Either output pointer may be null, in which case that part is simply not returned.
    if (methods)
        *methods = method;
    if (initializer)
        *initializer = QBTSelectionControlCode::iosSaveInitializer(varName, methodName);
    return true;
}

std::optional<QString> QBTMultipartButtonClipExport::dataCollectionExpressionForIOSControlWithExporter(
    QBTAppExporter*, const QString& varName)
{
    // In index format the selected index is rendered as a string, so index 2 gives "2".
    if (isIndexFormat())
        return ZWFormat(QStringLiteral("[@(%@.selectedSegmentIndex) description]"), varName);
    if (isTitleFormat())
        return ZWFormat(QStringLiteral("[%@ titleForSegmentAtIndex:%@.selectedSegmentIndex]"), varName, varName);
    return std::nullopt;
}

std::optional<QString> QBTMultipartButtonClipExport::dataClearingCodeForIOSControlWithExporter(QBTAppExporter*,
                                                                                               const QString& varName)
{
    // Clearing selects segment 0 in either format.
    return ZWFormat(QStringLiteral("self.%@.selectedSegmentIndex = 0;\n"), varName);
}

// --- Android

std::optional<QVariantMap> QBTMultipartButtonClipExport::exportAsStandardAndroidWidgetWithExporter(
    QBTAppExporter* exporter, const QString& varName, ZWError*)
{
    // The colour helper is told whether the clip uses its default style colour. An empty result
    // falls back to the @color/action resource.
    QString color = QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(
        QBTColorUtils::styleColorForClip(m_clip), !m_clip.useCustomColor() && !m_clip.useDataSlotColor(),
        quint64(m_clip.clipColorType()));
    if (color.isEmpty())
        color = QStringLiteral("@color/action");
    QString buttons;
    const QStringList titles = m_clip.buttonTitles();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // The string-resource key joins the lowercased variable, the tag and the index, so
        // Segments with tag 7 gives "segments_7_0". The resource is only added with an exporter,
        // but the layout refers to the key either way.
        const QString key = ZWFormat(QStringLiteral("%@_%ld_%ld"), varName.toLower(), m_clip.tag(), qint64(i));
        if (exporter)
            exporter->addStringResource(titles[i], key);
        // Each button's id is the unlowercased variable plus _button and its index. The init and
        // clearing code check R.id.<var>_button0.
        buttons += ZWFormat(QStringLiteral("<RadioButton\n"
                                           "    android:layout_width=\"wrap_content\"\n"
                                           "    android:layout_height=\"wrap_content\"\n"
                                           "    android:id=\"@+id/%@_button%ld\"\n"
                                           "    android:text=\"@string/%@\"\n"
                                           "    android:buttonTint=\"%@\"\n"
                                           "    android:textColor=\"%@\"\n"
                                           "/>\n"),
                            varName, qint64(i), key, color, color);
    }
    // The init text checks the first button only when there are titles, since with none there is
    // no button0 id to refer to.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("RadioGroup")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs,
         QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
                        "android:orientation=\"horizontal\"\nandroid:gravity=\"center\"\n")},
        {QStringLiteral("viewSubLayoutXMLDecl"), buttons},
        {kQBTAppExportKey_ViewInitString,
         titles.isEmpty() ? QString(QLatin1String(""))
                          : ZWFormat(QStringLiteral("%@.check(R.id.%@_button0);\n"), varName, varName)},
        {QStringLiteral("vars"), QBTSelectionControlCode::fieldDeclaration(kListenerClass, varName)}};
}

QString QBTMultipartButtonClipExport::androidSaveStatements(QBTAppExporter* exporter, bool logFailure) const
{
    // Returns an empty string when the clip does not save, when no slot variable exists, or when
    // the format is unsupported.
    if (!m_clip.savesContentToDataSlot())
        return QString();
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    if (QBTSelectionControlCode::savedSlotVariable(exporter, slotName, m_clip, logFailure).isNull())
        return QString();
    QString value;
    // In index format the value is the checked button's position among the group's children, so
    // the third button gives "2".
    if (isIndexFormat())
        value = QStringLiteral("String value = Integer.toString(view.indexOfChild(view.findViewById(checkedId)));\n");
    else if (isTitleFormat())
        value = QStringLiteral("String value = ((RadioButton) view.findViewById(checkedId)).getText().toString();\n");
    else
        return QString();
    // The slot is written only when the value changed. exporter is dereferenced here, so a
    // non-null exporter is needed once saving is on.
    return value + ZWFormat(QStringLiteral("if ( !value.equals(%@)) {\n    %@\n}\n"),
                            exporter->_writeDataAccessForDataSlotNamed(slotName),
                            exporter->_writeSetValueCodeForDataSlotNamed(slotName, QStringLiteral("value")));
}

bool QBTMultipartButtonClipExport::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                            const QString& varName,
                                                                            const QString& fragmentVarName)
{
    // Logging of a missing slot is off for the touch listener and on for the save listener below.
    return QBTSelectionControlCode::writeAndroidTouchListener(*this, kListenerClass, kListenerParameters,
                                                              androidSaveStatements(exporter, false), listeners,
                                                              exporter, varName, fragmentVarName);
}

std::optional<QString> QBTMultipartButtonClipExport::writeAndroidContentUpdateCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& sourceVarName)
{
    // idx defaults to 0. An unparsable index, or a title with no match, therefore selects the
    // first button.
    QString code = QStringLiteral("int idx = 0;\n");
    if (isIndexFormat())
        code += ZWFormat(QStringLiteral("try {\n    idx = Integer.parseInt(%@);\n} catch (Exception e) {}\n"), sourceVarName);
    else if (isTitleFormat())
        code += ZWFormat(QStringLiteral("for (int i = 0; i < %@.getChildCount(); ++i) {\n"
                                        "    String title = ((RadioButton) %@.getChildAt(i)).getText().toString();\n"
                                        "    if (title.equals(%@)) {\n"
                                        "        idx = i;\n"
                                        "        break;\n"
                                        "    }\n"
                                        "}\n"),
                         clipVarName, clipVarName, sourceVarName);
    else
        return std::nullopt;
    // The content-update path calls check through withListenerSuspended, while the data-sheet path
    // below calls check directly.
    const QString select = QBTSelectionControlCode::withListenerSuspended(
        ZWFormat(QStringLiteral("%@.check(%@.getChildAt(idx).getId());\n"), clipVarName, clipVarName), clipVarName);
    // The range check skips any out-of-range index: with 3 buttons, "7" checks nothing, but "abc"
    // checks button 0.
    return code + ZWFormat(QStringLiteral("if (idx >= 0 && idx < %@.getChildCount()) {\n%@}\n"), clipVarName,
                           VivuIndentedString(select, 4));
}

std::optional<QString> QBTMultipartButtonClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    QString body;
    // Unlike the content update, a title with no match changes nothing here. The value is turned
    // into a string with toString before parsing.
    if (isIndexFormat())
        body = ZWFormat(QStringLiteral("int idx = 0;\n"
                                       "try {\n    idx = Integer.parseInt(%@.toString());\n} catch (Exception e) {}\n"
                                       "if (idx >= 0 && idx < %@.getChildCount()) {\n"
                                       "    %@.check(%@.getChildAt(idx).getId());\n"
                                       "}\n"),
                        valueVarName, clipVarName, clipVarName, clipVarName);
    else if (isTitleFormat())
        body = ZWFormat(QStringLiteral("for (int i = 0; i < %@.getChildCount(); ++i) {\n"
                                       "    RadioButton button = (RadioButton) %@.getChildAt(i);\n"
                                       "    String title = button.getText().toString();\n"
                                       "    if (title.equals(%@)) {\n"
                                       "        %@.check(button.getId());\n"
                                       "        break;\n"
                                       "    }\n"
                                       "}\n"),
                        clipVarName, clipVarName, valueVarName, clipVarName);
    else
        return std::nullopt;
    // Only a non-null value typed "text" is applied.
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n%@}\n"), valueVarName, typeVarName,
                    VivuIndentedString(body, 4));
}

bool QBTMultipartButtonClipExport::writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter,
                                                                  const QString& varName)
{
    // The save listener gets the same statements with logging turned on.
    return QBTSelectionControlCode::writeAndroidSaveListener(m_clip, kListenerClass, kListenerParameters,
                                                             androidSaveStatements(exporter, true), code, varName);
}

std::optional<QString> QBTMultipartButtonClipExport::dataCollectionExpressionForAndroidWidgetWithExporter(
    QBTAppExporter*, const QString& varName)
{
    // The checked radio button's id is looked up in the group, then its child position is returned
    // as a string.
    if (isIndexFormat())
        return ZWFormat(QStringLiteral("Integer.toString(%@.indexOfChild(%@.findViewById(%@.getCheckedRadioButtonId())))"),
                        varName, varName, varName);
    if (isTitleFormat())
        return ZWFormat(QStringLiteral("((RadioButton) %@.findViewById(%@.getCheckedRadioButtonId())).getText().toString()"),
                        varName, varName);
    return std::nullopt;
}

std::optional<QString> QBTMultipartButtonClipExport::dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                                  const QString& varName)
{
    // Without parts there is no first button to check (nor its id in the app's resources).
    if (m_clip.buttonTitles().isEmpty())
        return QString(QLatin1String(""));
    // Clearing checks the first button, referring to the same id that the layout gives it.
    return ZWFormat(QStringLiteral("%@.check(R.id.%@_button0);\n"), varName, varName);
}
