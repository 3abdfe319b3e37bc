/*
 * Exports the switch: a UISwitch on iOS, SwitchCompat on Android and a WKInterfaceSwitch on
 * watchOS. Its value travels as the texts "true" and "false". Tap actions and saving into the
 * clip's data slot come from QBTSelectionControlCode. On Android they share one listener, which
 * the shared code stores in a field declared through the widget's "vars". The slot named by
 * `contentUpdateSourceDataSlotName` is both the one read for updates and the one written when
 * saving.
 */
#include "QBTSwitchClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTSelectionControlCode.h"
#include "QBTSwitchClip.h"
#include "ZWStringFormat.h"

namespace {

// `isChecked`, from these parameters, is the name the Android save statements read.
const QString kListenerClass = QStringLiteral("CompoundButton.OnCheckedChangeListener");
const QString kListenerParameters = QStringLiteral("CompoundButton view, boolean isChecked");

} // namespace

QBTSwitchClipExport::QBTSwitchClipExport(QBTSwitchClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

// These three queries forward to the model, so the exporter sees the switch's own data-slot
// settings.
bool QBTSwitchClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTSwitchClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

bool QBTSwitchClipExport::savesContentToDataSlot() const
{
    return m_clip.savesContentToDataSlot();
}

// --- iOS

std::optional<QVariantMap> QBTSwitchClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*, const QString&,
                                                                                        ZWError*)
{
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UISwitch")},
                       {kQBTAppExportKey_ViewInitString, QString(QLatin1String(""))}};
}

bool QBTSwitchClipExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                             QBTAppExporter* exporter, const QString& varName)
{
    // Value-changed events fire on every toggle, so the tap actions run whenever the switch's
    // value changes.
    return QBTSelectionControlCode::writeIOSValueChangedTapMethods(*this, methods, actionInitializers, exporter, varName);
}

std::optional<QString> QBTSwitchClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                  const QString& clipVarName,
                                                                                  const QString& sourceVarName)
{
    // Only the exact description "true" turns the switch on. For example, an NSNumber 1, whose
    // description is "1", turns it off.
    return ZWFormat(QStringLiteral("%@.on = [[%@ description] isEqualToString:@\"true\"];\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTSwitchClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // Only values typed "text" are used; any other type leaves the switch unchanged. After
    // lowercasing, "TRUE", "true" and "1" turn it on.
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"
                                   "    NSString *v = [%@ lowercaseString];\n"
                                   "    %@.on = ([v isEqualToString:@\"true\"] || [v isEqualToString:@\"1\"]);\n"
                                   "}\n"),
                    typeVarName, valueVarName, clipVarName);
}

bool QBTSwitchClipExport::writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                                       const QString& varName)
{
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    // An unknown slot is logged and fails the hook, so no method or initialiser is written.
    if (QBTSelectionControlCode::savedSlotVariable(exporter, slotName, m_clip, true).isNull())
        return false;
    const QString methodName = QBTSelectionControlCode::iosSaveMethodName(m_clip, *exporter);
    const QString access = exporter->_writeDataAccessForDataSlotNamed(slotName);
    // For example, with written name "sw" this gives `(self.sw.on ? @"true" : @"false")`.
    const QString value = *dataCollectionExpressionForIOSControlWithExporter(
        exporter, QStringLiteral("self.") + QBTSelectionControlCode::writtenVarName(*exporter, m_clip, varName));
    // The generated method skips the assignment when the slot already holds the same text.
    if (methods)
        *methods = ZWFormat(QStringLiteral("- (void)%@:(id)sender\n{\n"
                                           "    if ( ![%@ isEqual:(self.%@.on ? @\"true\" : @\"false\")]) {\n"
                                           "        %@ = %@;\n"
                                           "    }\n"
                                           "}\n"),
                            methodName, access, varName, access, value);
    if (initializer)
        *initializer = QBTSelectionControlCode::iosSaveInitializer(varName, methodName);
    return true;
}

std::optional<QString> QBTSwitchClipExport::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                              const QString& varName)
{
    // Produces the same texts that the update code compares against.
    return ZWFormat(QStringLiteral("(%@.on ? @\"true\" : @\"false\")"), varName);
}

std::optional<QString> QBTSwitchClipExport::dataClearingCodeForIOSControlWithExporter(QBTAppExporter*,
                                                                                      const QString& varName)
{
    return ZWFormat(QStringLiteral("self.%@.on = false;\n"), varName);
}

std::optional<QVariantMap> QBTSwitchClipExport::exportForWatchKitWithExporter(QBTAppExporter*, const QString&)
{
    // The storyboard switch starts on ("YES") and takes its size in points from the clip's layout
    // frame.
    return QVariantMap{{QStringLiteral("storyboardElementType"), QStringLiteral("switch")},
                       {QStringLiteral("className"), QStringLiteral("WKInterfaceSwitch")},
                       {QStringLiteral("storyboardElementAttributesString"),
                        QStringLiteral(" alignment=\"left\" value=\"YES\"")},
                       {QStringLiteral("sizeInPt"), m_clip.layoutFrame().size()}};
}

// --- Android

std::optional<QVariantMap> QBTSwitchClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                          const QString& varName,
                                                                                          ZWError*)
{
    // The "vars" entry declares the listener field in the screen class, so both hooks and the
    // update code can refer to it.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("android.support.v7.widget.SwitchCompat")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs,
         QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n")},
        {QStringLiteral("vars"), QBTSelectionControlCode::fieldDeclaration(kListenerClass, varName)}};
}

QString QBTSwitchClipExport::androidSaveStatements(QBTAppExporter* exporter, bool logFailure) const
{
    // A null result tells the save hook there is nothing to save. The touch listener then runs
    // only the tap actions.
    if (!m_clip.savesContentToDataSlot())
        return QString();
    const QString slotName = m_clip.contentUpdateSourceDataSlotName();
    if (QBTSelectionControlCode::savedSlotVariable(exporter, slotName, m_clip, logFailure).isNull())
        return QString();
    const QString value = QStringLiteral("(isChecked) ? \"true\" : \"false\"");
    // For example, this generates Java of the form `if ( !((isChecked) ? "true" :
    // "false").equals(<slot access>)) { <set slot> }`, which writes the slot only when the value
    // changed.
    return ZWFormat(QStringLiteral("if ( !(%@).equals(%@)) {\n    %@\n}\n"), value,
                    exporter->_writeDataAccessForDataSlotNamed(slotName),
                    exporter->_writeSetValueCodeForDataSlotNamed(slotName, value));
}

bool QBTSwitchClipExport::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                   const QString& varName,
                                                                   const QString& fragmentVarName)
{
    // Failure logging is off here; the save hook's call does the logging.
    return QBTSelectionControlCode::writeAndroidTouchListener(*this, kListenerClass, kListenerParameters,
                                                              androidSaveStatements(exporter, false), listeners,
                                                              exporter, varName, fragmentVarName);
}

std::optional<QString> QBTSwitchClipExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                      const QString& clipVarName,
                                                                                      const QString& sourceVarName)
{
    // `"true".equals(x)` is false for a null source, which unchecks the switch rather than
    // throwing.
    return QBTSelectionControlCode::withListenerSuspended(
        ZWFormat(QStringLiteral("%@.setChecked(\"true\".equals(%@));\n"), clipVarName, sourceVarName), clipVarName);
}

std::optional<QString> QBTSwitchClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // The null test guards the `toString()` call. As on iOS, only "text" values are used, and
    // "true" or "1" in any case check the switch.
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"
                                   "    String v = %@.toString().toLowerCase();\n"
                                   "    %@.setChecked(v.equals(\"true\") || v.equals(\"1\"));\n"
                                   "}\n"),
                    valueVarName, typeVarName, valueVarName, clipVarName);
}

bool QBTSwitchClipExport::writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter,
                                                         const QString& varName)
{
    // Logging is on here, so an unknown slot is reported by this hook.
    return QBTSelectionControlCode::writeAndroidSaveListener(m_clip, kListenerClass, kListenerParameters,
                                                             androidSaveStatements(exporter, true), code, varName);
}

std::optional<QString> QBTSwitchClipExport::dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                                  const QString& varName)
{
    // Produces the same "true"/"false" texts as the iOS expression and the saved slot value.
    return ZWFormat(QStringLiteral("(%@.isChecked() ? \"true\" : \"false\")"), varName);
}

std::optional<QString> QBTSwitchClipExport::dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                         const QString& varName)
{
    // Clearing unchecks the switch.
    return ZWFormat(QStringLiteral("%@.setChecked(false);\n"), varName);
}
