/*
 * Writes the iOS, Android and React web code shared by editable text elements. This covers font,
 * color and shadow setup, content updates from data slots and data sheets, saving typed text back
 * to a slot, tap and keyboard actions, and the JSX description of the input. The writer derives
 * from the text element's writer and keeps its own typed reference to the same element, from which
 * it reads the text node, interaction flags and styling options. Several hooks rely on
 * knownContentSlotName, which checks the content slot against the exporter and logs a miss. Others
 * rely on sourceName, which names both the React state key and the change handler's suffix.
 */
#include "QBTEditableTextClipBaseExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTEditableTextClipBase.h"
#include "QBTFontLookup.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInteractionCodeNames.h"
#include "QBTLayoutRule.h"
#include "VivuNumberFormatting.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWStringFormat.h"

#include <QFileInfo>

// `m_clip` here is an editable-text reference to the same element that is passed to the base
// constructor.
QBTEditableTextClipBaseExport::QBTEditableTextClipBaseExport(QBTEditableTextClipBase& clip)
    : QBTTextClipBaseExport(clip), m_clip(clip)
{
}

bool QBTEditableTextClipBaseExport::savesContentToDataSlot() const
{
    return m_clip.savesContentToDataSlot();
}

QString QBTEditableTextClipBaseExport::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter,
                                                                          const QString& varName, double)
{
    // Without an exporter, sizes, blur and offsets are written unscaled.
    const double scale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    // Without a text node a 13-point system font is used, so `font` is never taken from a missing
    // node.
    const ZWFontPtr font = node ? node->font() : ZWFont::systemFontOfSize(13);
    // Example: a 17 pt font at scale 2.0 gives 17 × 2.0 × 1.015 = 34.51, which the %.1f format
    // writes as 34.5.
    const double size = font->pointSize() * scale * 1.015;

    QString code;
    if (m_clip.renderUsingSystemFont()) {
        code += VivuCodeFormat(QStringLiteral("%@.font = [UIFont systemFontOfSize:%.1f];\n"), varName, size);
    } else {
        // The custom font expression appears twice, as the condition and as the value. If it
        // evaluates to nil at run time, the system font of the same size is used instead.
        const QString custom = QBTIOSCustomFontExpression(*font, size, exporter);
        code += VivuCodeFormat(QStringLiteral("%@.font = (%@) ? %@ : [UIFont systemFontOfSize:%.1f];\n"), varName, custom, custom,
                         size);
    }
    // Without a node, alignment 0 and a default ZWColor are used.
    code += ZWFormat(QStringLiteral("%@.textAlignment = %@;\n"), varName, QBTIOSAlignmentName(node ? node->textAlignment() : 0));
    const QString color = QBTIOSColorExpression(node ? node->storedTextColor() : ZWColor());
    code += ZWFormat(QStringLiteral("%@.textColor = %@;\n"), varName, color);
    // tintColor gets the same color as the text, and UIKit uses it for the caret and selection.
    code += ZWFormat(QStringLiteral("%@.tintColor = %@;\n"), varName, color);

    const ZWShadowPtr shadow = node ? node->textShadow() : nullptr;
    const ZWColor shadowColor = shadow ? shadow->shadowColor() : ZWColor();
    // A shadow is written only when a shadow type is set, the color is valid and its sRGB alpha
    // exceeds 0.001. Blur and offsets are scaled like the font; for example, a blur of 3 at scale
    // 2.0 becomes 6.0.
    if (m_clip.textShadowType() != 0 && shadowColor.isValid() && shadowColor.rgba_sRGB()[3] > 0.001) {
        code += VivuCodeFormat(QStringLiteral("%@.layer.shadowOpacity = 1.0f;\n%@.layer.shadowColor = [%@ CGColor];\n"
                                        "%@.layer.shadowRadius = %.1f;\n%@.layer.shadowOffset = CGSizeMake(%.1f, %.1f);\n"),
                         varName, varName, QBTIOSColorExpression(shadowColor), varName, shadow->shadowBlurRadius() * scale,
                         varName, shadow->shadowOffset().width() * scale, shadow->shadowOffset().height() * scale);
    }
    return code;
}

std::optional<QString> QBTEditableTextClipBaseExport::writeIOSContentUpdateCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& sourceVarName)
{
    // During initial setup the generated guard skips an empty source, so an empty slot does not
    // overwrite the field's text. After setup a nil source clears the field.
    return ZWFormat(QStringLiteral("if ( !isInitialSetup || [%@ description].length > 0) {\n    %@.text = (%@) ? [%@ "
                                   "description] : @\"\";\n}\n"),
                    sourceVarName, clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                          const QString& clipVarName,
                                                                                          const QString& sourceVarName)
{
    // The generated line reaches the view through self, so `clipVarName` is used as a property
    // name here.
    return ZWFormat(QStringLiteral("self.%@.textColor = %@;\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // The value is applied only when the type variable equals the string text; a nil value clears
    // the field.
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n    %@.text = (%@) ? %@ : @\"\";\n}\n"), typeVarName,
                    clipVarName, valueVarName, valueVarName);
}

// Always false, with every output untouched: no iOS save method is written by this writer.
bool QBTEditableTextClipBaseExport::writeIOSSaveContentMethodPtr(QString*, QString*, QBTAppExporter*, const QString&)
{
    return false;
}

bool QBTEditableTextClipBaseExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString*,
                                                                       QBTAppExporter* exporter, const QString& varName)
{
    // With no interaction enabled the answer is false and `methods` is untouched. Any enabled
    // interaction without tap still answers true, with an empty methods text.
    if (m_clip.enabledInteractions() == 0)
        return false;
    QString written;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = iosTapActionMethodName(exporter);
        QString body = writeIOSActionMethodForInteractEvents(
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName, exporter, varName);
        if (!body.isEmpty()) {
            // The keyboard dismissal and the empty-text guard are inserted just after the first
            // brace-newline, which is the start of the method body. If no such brace exists, the
            // body is kept as written. The guard makes the tap method return early while the field
            // is empty.
            const qsizetype open = body.indexOf(QStringLiteral("{\n"));
            if (open >= 0)
                body.insert(open + 2, ZWFormat(QStringLiteral("    [self hideKeyboard:sender];\n    \n    if "
                                                              "(self.%@.text.length == 0)\n        return;\n    \n"),
                                               varName));
            written += body + QStringLiteral("\n");
        }
    }
    // The action-initializers output is ignored and never written by this override.
    if (methods)
        *methods = written;
    return true;
}

std::optional<QString> QBTEditableTextClipBaseExport::writeAndroidContentUpdateCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& sourceVarName)
{
    // Uses the same guard as iOS, but against a Java null and length(). setTextKeepState replaces
    // the text while keeping the view's cursor state.
    return ZWFormat(QStringLiteral("if ( !isInitialSetup || (%@ != null && %@.length() > 0)) {\n    "
                                   "%@.setTextKeepState((%@ != null) ? %@ : \"\");\n}\n"),
                    sourceVarName, sourceVarName, clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    // The text element's own code is wrapped in an `if` on isUpdated and indented four spaces.
    // When the base writes nothing, an empty block is still emitted.
    const std::optional<QString> code = QBTTextClipBaseExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
        exporter, clipVarName, valueVarName, typeVarName, columnName);
    return ZWFormat(QStringLiteral("if ( !isUpdated) {\n%@}\n"), VivuIndentedString(code.value_or(QString()), 4));
}

bool QBTEditableTextClipBaseExport::writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter,
                                                                   const QString& varName)
{
    // A null name means the slot is unknown (already logged): no listener is written and false is
    // returned. Past this check the exporter is non-null, because knownContentSlotName answers
    // null for a null exporter.
    const QString slotName = knownContentSlotName(exporter);
    if (slotName.isNull())
        return false;
    const QString access = exporter->_writeDataAccessForDataSlotNamed(slotName);
    // The stored value is s.toString(), the whole text as it stands after each change.
    const QString store = exporter->_writeSetValueCodeForDataSlotNamed(slotName, QStringLiteral("s.toString()"));
    // The typed text is compared with the slot's value from its own side: an empty slot may read null.
    const QString listener = ZWFormat(
        QStringLiteral("%@.addTextChangedListener(new android.text.TextWatcher() {\n"
                       "    @Override\n"
                       "    public void beforeTextChanged(CharSequence s, int start, int count, int after) {}\n"
                       "    \n"
                       "    @Override\n"
                       "    public void onTextChanged(CharSequence s, int start, int before, int count) {\n"
                       "        if ( !s.toString().equals(%@)) {\n"
                       "            %@\n"
                       "        }\n"
                       "    }\n"
                       "    \n"
                       "    @Override\n"
                       "    public void afterTextChanged(android.text.Editable s) {}\n"
                       "});\n"),
        varName, access, store);
    if (code)
        *code = listener;
    return true;
}

// --- pieces the text field and the text area share

namespace {

// Shadows at or below this alpha are not written.
constexpr double kVisibleShadowAlpha = 0.001;

// The text of an action's argument: an object's description, a value's text, "" without an argument.
QString argumentText(const QVariant& argument)
{
    // An object argument gives its description ahead of the variant's own text; an invalid variant
    // gives an empty, non-null string.
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(argument))
        return object->description();
    return argument.isValid() ? argument.toString() : QString(QLatin1String(""));
}

void logUnknownSlot(const QString& slotName, const QString& clipName)
{
    // The first placeholder takes the slot name, the second the element's name.
    ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, clipName);
}

ZWColor withHalfAlpha(const ZWColor& color)
{
    // Only the alpha changes. Example: sRGB (1, 0, 0, 0.8) becomes (1, 0, 0, 0.4).
    const std::array<double, 4> c = color.rgba_sRGB();
    return ZWColor::colorWithRGBA_sRGB(c[0], c[1], c[2], c[3] * 0.5);
}

} // namespace

QString QBTEditableTextClipBaseExport::sourceName(QBTAppExporter* exporter) const
{
    // Uses the same naming rule as the base's tap-method name: a unique code name with an
    // exporter, the sanitized element name without one.
    return exporter ? QBTUniqueCodeNameForClip(m_clip, *exporter) : QBTAppExporter::sanitizeNameForSourceCode(m_clip.name());
}

QStringList QBTEditableTextClipBaseExport::halfAlphaTextColorComponents() const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const ZWColor color = node ? node->storedTextColor() : ZWColor();
    // A missing node or an invalid color gives four zeros, so the list always has four entries. An
    // alpha of 0.6 yields the text for 0.3 as the fourth entry.
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return {VivuStringFromKMFloat(c[0]), VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]),
            VivuStringFromKMFloat(c[3] * 0.5)};
}

bool QBTEditableTextClipBaseExport::hasBothHorizontalLayoutRules() const
{
    // True only when both the left and the right edge have a priority rule.
    return m_clip.priorityRuleForEdge(QBTLayoutEdgeLeft) && m_clip.priorityRuleForEdge(QBTLayoutEdgeRight);
}

QString QBTEditableTextClipBaseExport::iosKeyboardDoneAction(QBTAppExporter* exporter) const
{
    // With tap enabled, the keyboard's Done button runs the tap method; otherwise it runs
    // hideKeyboard:.
    return (m_clip.enabledInteractions() & QBTTouchInteractionTap) ? iosTapActionMethodName(exporter)
                                                                   : QStringLiteral("hideKeyboard:");
}

QString QBTEditableTextClipBaseExport::iosKeyboardToolbarCode(const QString& action, const QString& varName)
{
    // The braces keep the local toolbar, spacer and done names scoped when several fields' code is
    // joined in one method. The flexible space pushes Done to the right.
    return ZWFormat(
        QStringLiteral("{\n    UIToolbar *toolbar = [[UIToolbar alloc] initWithFrame:CGRectMake(0.0f, 0.0f, 320.0f, 35.0f)];\n"
                       "    UIBarButtonItem *spacer = [[UIBarButtonItem alloc] "
                       "initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace target:nil action:nil];\n"
                       "    UIBarButtonItem *done = [[UIBarButtonItem alloc] "
                       "initWithBarButtonSystemItem:UIBarButtonSystemItemDone target:self action:@selector(%@)];\n"
                       "    [toolbar setItems:@[spacer, done]];\n    %@.inputAccessoryView = toolbar;\n}\n"),
        action, varName);
}

QString QBTEditableTextClipBaseExport::knownContentSlotName(QBTAppExporter* exporter) const
{
    // Logs and answers null when there is no exporter or the exporter has no variable for the
    // slot. A non-null result therefore implies a non-null exporter.
    const QString slotName = contentUpdateSourceDataSlotName();
    if (!exporter || exporter->_varNameForDataSlotNamed(slotName).isNull()) {
        logUnknownSlot(slotName, m_clip.name());
        return QString();
    }
    return slotName;
}

QString QBTEditableTextClipBaseExport::iosContentSlotAccess(QBTAppExporter* exporter) const
{
    const QString slotName = knownContentSlotName(exporter);
    // The null check on the name comes first, so the exporter is only dereferenced after
    // knownContentSlotName has vouched for it.
    return slotName.isNull() ? QString() : exporter->_writeDataAccessForDataSlotNamed(slotName);
}

std::optional<QString> QBTEditableTextClipBaseExport::dataClearingCodeForIOSControlWithExporter(QBTAppExporter*,
                                                                                                const QString& varName)
{
    // The iOS clearing line goes through self, while the Android one below uses `varName`
    // directly.
    return ZWFormat(QStringLiteral("self.%@.text = @\"\";\n"), varName);
}

std::optional<QString> QBTEditableTextClipBaseExport::dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                                   const QString& varName)
{
    return ZWFormat(QStringLiteral("%@.setText(\"\");\n"), varName);
}

std::optional<QString> QBTEditableTextClipBaseExport::dataCollectionExpressionForReactWebWithExporter(QBTAppExporter* exporter)
{
    // The state key comes from reactWebStateName, so the collected value, the clearing setter and
    // the input's onChange handler all address the same field.
    return ZWFormat(QStringLiteral("this.state.%@"), reactWebStateName(exporter));
}

std::optional<QString> QBTEditableTextClipBaseExport::dataClearingReactWebJSStateSetterWithExporter(QBTAppExporter* exporter)
{
    return ZWFormat(QStringLiteral("%@: \"\",\n"), reactWebStateName(exporter));
}

QString QBTEditableTextClipBaseExport::iosEditableTextActionCode(const QString& identifier,
                                                                 const QVariant& argumentObject,
                                                                 QBTAppExporter* exporter, const QString& varName)
{
    // Only two identifiers are handled. clearText ignores the argument; saveToDataSlot reads the
    // slot name from it. Any other identifier yields a null text.
    if (identifier == QLatin1String("clearText"))
        return ZWFormat(QStringLiteral("%@.text = @\"\";\n"), varName);
    if (identifier != QLatin1String("saveToDataSlot"))
        return QString();
    const QString slotName = argumentText(argumentObject);
    // An empty access expression, from a missing exporter or an unknown slot, is logged and yields
    // a null text.
    const QString access = exporter ? exporter->_writeDataAccessForDataSlotNamed(slotName) : QString();
    if (access.isEmpty()) {
        logUnknownSlot(slotName, m_clip.name());
        return QString();
    }
    // Assigns the control's data collection expression to the slot's access expression.
    return ZWFormat(QStringLiteral("%@ = %@;\n"), access,
                    dataCollectionExpressionForIOSControlWithExporter(exporter, varName).value_or(QString()));
}

QString QBTEditableTextClipBaseExport::androidEditableTextActionCode(const QString& identifier,
                                                                     const QVariant& argumentObject,
                                                                     QBTAppExporter* exporter, const QString& varName)
{
    if (identifier == QLatin1String("clearText"))
        return ZWFormat(QStringLiteral("%@.setText(\"\");\n"), varName);
    if (identifier != QLatin1String("saveToDataSlot"))
        return QString();
    const QString slotName = argumentText(argumentObject);
    // Unlike iOS, Android gets one set-value statement from the exporter, with the collected
    // expression as the value.
    const QString code =
        exporter ? exporter->_writeSetValueCodeForDataSlotNamed(
                       slotName, dataCollectionExpressionForAndroidWidgetWithExporter(exporter, varName).value_or(QString()))
                 : QString();
    if (code.isEmpty()) {
        logUnknownSlot(slotName, m_clip.name());
        return QString();
    }
    // A newline is appended only when missing, so the statement ends with exactly one.
    return code.endsWith(QLatin1Char('\n')) ? code : code + QLatin1Char('\n');
}

QString QBTEditableTextClipBaseExport::androidHintColorAttribute() const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    // The hint is the text color at half alpha. Without a node, or with an invalid color, a
    // default ZWColor goes to the converter.
    const ZWColor color = node && node->storedTextColor().isValid() ? withHalfAlpha(node->storedTextColor()) : ZWColor();
    return ZWFormat(QStringLiteral("android:textColorHint=\"%@\"\n"),
                    QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(color, false, 0));
}

QString QBTEditableTextClipBaseExport::androidBoxAndTextAttributes(QBTAppExporter* exporter) const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    QString attrs;
    // With a drawn background, the converter gets the text color, the negation of useCustomColor
    // and the clip color type; a null answer adds no tint attribute. Without a background the view
    // is made transparent.
    if (m_clip.drawsBackground()) {
        const QString tint = QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(
            node ? node->storedTextColor() : ZWColor(), !m_clip.useCustomColor(), m_clip.clipColorType());
        if (!tint.isNull())
            attrs += ZWFormat(QStringLiteral("app:backgroundTint=\"%@\"\n"), tint);
    } else {
        attrs += QStringLiteral("android:background=\"@android:color/transparent\"\n");
    }
    // Text attributes are written only for the Android exporter and only with a text node. A
    // shadow is passed only when a type is set and its color alpha exceeds kVisibleShadowAlpha.
    if (auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter); android && node) {
        const ZWShadow* shadow = m_clip.textShadowType() != 0 && node->textShadow() &&
                                         node->textShadow()->shadowColor().alpha() > kVisibleShadowAlpha
                                     ? node->textShadow().get()
                                     : nullptr;
        attrs += android->writeTextAttributesForTextNode(*node, m_clip.renderUsingSystemFont(), !m_clip.useCustomColor(),
                                                         m_clip.clipColorType(), shadow, node->textAlignment(), false);
    }
    // Added in every case, whatever the background or exporter.
    attrs += QStringLiteral("android:textCursorDrawable=\"@null\"\n");
    return attrs;
}

QString QBTEditableTextClipBaseExport::androidTypefaceCode(QBTAppExporter* exporter, const QString& varName) const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    // Nothing is written for system fonts, or when the node or exporter is missing; the empty
    // literal is non-null.
    if (m_clip.renderUsingSystemFont() || !node || !exporter)
        return QStringLiteral("");
    const QString fontName = node->font()->fontName();
    QString fileName;
    // canExportFont may supply the file name. When it leaves the name empty, the name is taken
    // from the font's path; for example, /fonts/MyFace.ttf gives MyFace.ttf.
    if (!exporter->canExportFont(fontName, &fileName))
        return QStringLiteral("");
    if (fileName.isEmpty()) {
        const QString path = QBTPathToFontByName(fontName);
        fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    }
    if (fileName.isEmpty())
        return QStringLiteral("");
    // The file name is escaped as a Java string literal before it goes into the
    // AppData.getTypeface call.
    return ZWFormat(QStringLiteral("%@.setTypeface(AppData.getTypeface(\"%@\", context));\n"), varName,
                    QBTJavaStringLiteralText(fileName));
}

void QBTEditableTextClipBaseExport::registerFont(QBTAppExporter* exporter) const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    // Does nothing when either the exporter or the text node is missing.
    if (exporter && node)
        exporter->registerFontNamed(node->font()->fontName(), &m_clip);
}

QString QBTEditableTextClipBaseExport::reactWebStateName(QBTAppExporter* exporter) const
{
    // The React state key is the element's code name.
    return sourceName(exporter);
}

QVariantMap QBTEditableTextClipBaseExport::reactWebInputDescription(QBTAppExporter* exporter, const WebInputKind& kind)
{
    const bool framework = m_clip.usesReactUIFrameworkStyle();
    const QString name = reactWebStateName(exporter);
    // The handler's name is the kind's prefix followed by the state name. For example, a prefix of
    // handleChange_ with the state email gives handleChange_email.
    const QString handler = kind.handlerPrefix + name;
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();

    QVariantMap description;
    // Framework style picks the kind's framework element and placeholder attribute name; otherwise
    // the plain element and placeholder are used.
    description.insert(QStringLiteral("jsxRootElement"), framework ? kind.frameworkElement : kind.element);
    description.insert(QStringLiteral("takesPointerEvents"), true);
    // The placeholder is a string expression, so any text reads back as typed.
    description.insert(QStringLiteral("jsxRootElementAttributes"),
                       ZWFormat(QStringLiteral("%@ %@={\"%@\"} onChange={this.%@}"), kind.typeAttribute,
                                framework ? kind.placeholderName : QStringLiteral("placeholder"),
                                QBTJavaScriptStringLiteralText(m_clip.placeholderText()), handler));
    // An explicit height is requested whenever the kind always wants one or the framework style is
    // off.
    if (kind.explicitHeightAlways || !framework)
        description.insert(QStringLiteral("contentNeedsExplicitHeight"), true);
    description.insert(QStringLiteral("jsxLocalVarDecls"), QStringLiteral(""));

    // The handler opens here, and its closing brace is added after the loop, so every data-slot
    // update lands inside it.
    QString methods = ZWFormat(QStringLiteral("%@ = (event) => {\n  this.setState({%@: event.target.value});\n"),
                               handler, name);
    const QBTInteractEventSequencePtr sequence =
        m_clip.interactEventsForTouchInteraction(QBTTouchInteractionElementSpecific);
    // Only events of the element-specific interaction that target a data slot add a line; each one
    // sends the value to its slot by name.
    for (const QBTInteractEventDescriptorPtr& event : sequence ? sequence->interactEvents()
                                                               : QList<QBTInteractEventDescriptorPtr>()) {
        if (!event || !event->targetDataSlot())
            continue;
        QString value = QStringLiteral("event.target.value");
        const QString script = event->sendDataValueTransformerScript();
        // A transformer script longer than 6 characters is wrapped as a local arrow function and
        // applied to the value first. Any shorter script is ignored, and the raw value is sent.
        if (script.size() > 6) {
            methods += ZWFormat(QStringLiteral("  \n  let newVal = event.target.value;\n  \n"
                                               "  let transformValue = (input) => {\n%@  }\n"
                                               "  newVal = transformValue(newVal);\n  \n"),
                                VivuIndentedString(script.endsWith(QLatin1Char('\n')) ? script : script + QLatin1Char('\n'), 4));
            value = QStringLiteral("newVal");
        }
        methods += ZWFormat(QStringLiteral("  this.props.appActions.updateDataSlot(\"%@\", %@);\n"),
                            QBTJavaScriptStringLiteralText(event->targetDataSlotName()), value);
    }
    methods += QStringLiteral("}\n");
    description.insert(QStringLiteral("jsMethods"), methods);

    // `style` is JavaScript object-literal text, so every entry ends with a comma and a newline.
    QString style = QStringLiteral("display: 'block',\n");
    style += m_clip.drawsBackground()
                 ? kind.backgroundStyle
                 : QStringLiteral("backgroundColor: 'transparent',\nborderColor: 'transparent',\n");
    QVariantList pairs;
    const ZWColor color = node ? node->textColor() : ZWColor::black();
    const std::array<double, 4> c = color.rgba_sRGB();
    // The color entry and the global rules are skipped only for black (all three components 0)
    // with alpha of at least 0.85. Black at alpha 0.5 still gets them.
    if (!(c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] >= 0.85)) {
        const QString html = color.htmlFormattedSRGBString();
        style += ZWFormat(QStringLiteral("color: '%@',\n"), html);
        // `pairs` alternates selector suffix and property map, so each rule adds two entries.
        // Framework style also colors the bottom border.
        pairs << kind.selectorSuffix << QVariantMap{{QStringLiteral("color"), html}};
        if (framework)
            pairs << kind.selectorSuffix << QVariantMap{{QStringLiteral("border-bottom-color"), html}};
        const QString placeholder = withHalfAlpha(color).htmlFormattedSRGBString();
        // The placeholder color is the text color at half alpha, written for both the
        // ::input-placeholder and the ::placeholder selectors.
        pairs << kind.selectorSuffix + QStringLiteral("::input-placeholder")
              << QVariantMap{{QStringLiteral("color"), placeholder}};
        pairs << kind.selectorSuffix + QStringLiteral("::placeholder")
              << QVariantMap{{QStringLiteral("color"), placeholder}};
    }
    // A custom font is registered whenever the system font is not used for rendering, even if
    // useCustomTextStyle is off.
    if (!m_clip.renderUsingSystemFont())
        registerFont(exporter);
    if (m_clip.useCustomTextStyle() && node) {
        const ZWFontPtr font = node->font();
        const double scale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
        // Example: a 20 pt font at scale 1.0 gives 20 × 0.95 = 19.0.
        style += VivuCodeFormat(QStringLiteral("fontSize: %.1f,\n"), font->pointSize() * scale * 0.95);
        if (m_clip.useSystemFont()) {
            const QBTAppRootNodeTraits* root = m_clip.appPatchRootNode();
            // The family comes from the app root node when there is one; otherwise the default
            // system font family is used.
            const QString family = root ? root->systemFontCSSFamily() : QBTDefaultSystemFontCSSFamily();
            style += ZWFormat(QStringLiteral("fontFamily: '%@',\n"), QBTJavaScriptStringLiteralText(family));
            // Trait bit value 2 adds bold, and bit value 1 adds italic.
            if (font->traitMask() & 2)
                style += QStringLiteral("fontWeight: 'bold',\n");
            if (font->traitMask() & 1)
                style += QStringLiteral("fontStyle: 'italic',\n");
        } else {
            // A named font is quoted inside the CSS string and followed by sans-serif.
            style += ZWFormat(QStringLiteral("fontFamily: \"'%@', sans-serif\",\n"),
                              QBTJavaScriptStringLiteralText(font->fontName()));
        }
    }
    description.insert(QStringLiteral("jsxRootElementStyleObj"), style);
    description.insert(QStringLiteral("globalStyleDefinitionPairs"), pairs);
    return description;
}
