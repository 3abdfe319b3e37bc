/*
 * Turns a text field clip into three outputs: a UITextField description, an AppCompatEditText
 * layout description and a React web input. It also writes the iOS method that saves the text into
 * a data slot, and the "Clear text" action code for iOS and Android. The three static helpers map
 * the clip's field type to an iOS keyboard line, an Android inputType and a web input type. The
 * shared pieces (text attributes, the Done action, hint colour, typeface, box attributes and the
 * web input description) come from the editable-text base, so this file chooses and orders them.
 * Both native exporters first register the clip's font with the exporter, unless the clip renders
 * with the system font.
 */
#include "QBTTextFieldClipExport.h"

#include "QBTAppExporter.h"
#include "QBTSelectionControlCode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragment.h"
#include "QBTGateFragment.h"
#include "QBTTextFieldClip.h"
#include "VivuTextNode.h"
#include "ZWStringFormat.h"

QBTTextFieldClipExport::QBTTextFieldClipExport(QBTTextFieldClip& clip) : QBTEditableTextClipBaseExport(clip), m_clip(clip)
{
}

// Plain, password and any unmatched type yield an empty string, so the caller can append the
// result unconditionally and the system's default keyboard stays.
QString QBTTextFieldClipExport::iosKeyboardTypeLine(qint64 type, const QString& varName)
{
    switch (type) {
    case QBTTextFieldTypeNumber:
        return ZWFormat(QStringLiteral("%@.keyboardType = UIKeyboardTypeDecimalPad;\n"), varName);
    case QBTTextFieldTypeEmail:
        return ZWFormat(QStringLiteral("%@.keyboardType = UIKeyboardTypeEmailAddress;\n"), varName);
    case QBTTextFieldTypeURL:
        return ZWFormat(QStringLiteral("%@.keyboardType = UIKeyboardTypeURL;\n"), varName);
    default:
        return QStringLiteral("");
    }
}

// Unlike the iOS keyboard line, password has its own value here, and every unmatched type falls
// back to "textNoSuggestions".
QString QBTTextFieldClipExport::androidInputType(qint64 type)
{
    switch (type) {
    case QBTTextFieldTypeNumber:
        return QStringLiteral("numberDecimal");
    case QBTTextFieldTypeEmail:
        return QStringLiteral("textEmailAddress");
    case QBTTextFieldTypeURL:
        return QStringLiteral("textUri");
    case QBTTextFieldTypePassword:
        return QStringLiteral("textPassword");
    default:
        return QStringLiteral("textNoSuggestions");
    }
}

// Types without a case get "text"; 5 yields "tel" although no named constant is used for it here.
QString QBTTextFieldClipExport::webInputType(qint64 type)
{
    switch (type) {
    case QBTTextFieldTypeNumber:
        return QStringLiteral("number");
    case QBTTextFieldTypeEmail:
        return QStringLiteral("email");
    case QBTTextFieldTypePassword:
        return QStringLiteral("password");
    case 5:
        return QStringLiteral("tel");
    default:
        return QStringLiteral("text");
    }
}

// --- iOS

std::optional<QVariantMap> QBTTextFieldClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& v, ZWError*)
{
    if (!m_clip.renderUsingSystemFont())
        registerFont(exporter);
    // Without an exporter there is no screen, so the keyboard below is light and the gate-screen
    // branch can never be taken.
    const std::shared_ptr<QBTFragment> screen =
        exporter ? exporter->topmostExportingProjectObjectOfClass<QBTFragment>() : nullptr;
    const qint64 type = m_clip.textFieldType();

    // The dark keyboard is chosen only when the enclosing fragment reports a dark background.
    QString init = ZWFormat(QStringLiteral("%@.keyboardAppearance = %@;\n"), v,
                            screen && screen->usesDarkBackground() ? QStringLiteral("UIKeyboardAppearanceDark")
                                                                   : QStringLiteral("UIKeyboardAppearanceLight"));
    // The placeholder is drawn in the text colour at half alpha; c holds red, green, blue and
    // alpha strings in that order, and the text is escaped as an Objective-C literal.
    if (!m_clip.placeholderText().isEmpty()) {
        const QStringList c = halfAlphaTextColorComponents();
        init += ZWFormat(QStringLiteral("%@.attributedPlaceholder = [[NSAttributedString alloc] initWithString:@\"%@\" "
                                        "attributes:@{NSForegroundColorAttributeName: [UIColor colorWithRed:%@ green:%@ "
                                        "blue:%@ alpha:%@]}];\n"),
                         v, QBTObjCStringLiteralText(m_clip.placeholderText()), c[0], c[1], c[2], c[3]);
    }
    // A rounded-rect border only when the clip draws its background, otherwise no border at all.
    init += ZWFormat(QStringLiteral("%@.borderStyle = %@;\n"), v,
                     m_clip.drawsBackground() ? QStringLiteral("UITextBorderStyleRoundedRect")
                                              : QStringLiteral("UITextBorderStyleNone"));
    init += ZWFormat(QStringLiteral("%@.contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;\n"), v);
    // Text attributes without a line height, since the field is single-line.
    init += _writeIOSTextAttrsInitWithExporter(exporter, v);
    // The width follows the superview only when both horizontal layout rules are set.
    if (hasBothHorizontalLayoutRules())
        init += ZWFormat(QStringLiteral("%@.autoresizingMask = UIViewAutoresizingFlexibleWidth;\n"), v);
    init += iosKeyboardTypeLine(type, v);

    // Correction is off when the clip disables it or when the type's value lies between the number
    // and password types inclusive.
    const bool noAutoCorrection = m_clip.autoCorrectionDisabled() || (type >= QBTTextFieldTypeNumber &&
                                                                      type <= QBTTextFieldTypePassword);
    const QString autoCorrectionOff =
        ZWFormat(QStringLiteral("%@.autocorrectionType = UITextAutocorrectionTypeNo;\n"
                                "%@.autocapitalizationType = UITextAutocapitalizationTypeNone;\n"),
                 v, v);
    const QString secure = ZWFormat(QStringLiteral("%@.secureTextEntry = YES;\n"), v);
    // On a gate fragment, correction and capitalisation are always off and the text is hidden for
    // the password type or for a name starting with "password" in any case, e.g. "PasswordField".
    // Elsewhere, hiding happens only for the password type and only inside the no-correction
    // branch.
    if (dynamic_cast<const QBTGateFragment*>(screen.get())) {
        init += autoCorrectionOff;
        if (m_clip.name().toLower().startsWith(QLatin1String("password")) || type == QBTTextFieldTypePassword)
            init += secure;
    } else if (noAutoCorrection) {
        init += autoCorrectionOff;
        if (type == QBTTextFieldTypePassword)
            init += secure;
    }

    // The Done key ends editing through EditingDidEndOnExit, which calls the shared keyboard
    // action.
    const QString action = iosKeyboardDoneAction(exporter);
    init += ZWFormat(QStringLiteral("%@.returnKeyType = UIReturnKeyDone;\n[%@ addTarget:self action:@selector(%@) "
                                    "forControlEvents:UIControlEventEditingDidEndOnExit];\n"),
                     v, v, action);
    // The decimal pad has no return key, so number fields also get a toolbar that runs the same
    // action.
    if (type == QBTTextFieldTypeNumber)
        init += iosKeyboardToolbarCode(action, v);

    // The custom initializer gives the field a fixed 200 by 40 starting frame; init is the set-up
    // code run on it afterwards.
    QVariantMap description{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("UITextField")},
        {QStringLiteral("customViewInitializer"), QStringLiteral("[[UITextField alloc] initWithFrame:CGRectMake(0, 0, 200, 40)]")},
        {kQBTAppExportKey_ViewInitString, init},
    };
    // The key is added only for a focus-taking field; otherwise it is absent rather than false.
    if (m_clip.takesFocusWhenEnterScreen())
        description.insert(QStringLiteral("wantsFirstResponder"), true);
    return description;
}

bool QBTTextFieldClipExport::writeIOSSaveContentMethodPtr(QString* methods, QString* initializer,
                                                          QBTAppExporter* exporter, const QString& varName)
{
    // A null access string returns false with neither output pointer written.
    const QString access = iosContentSlotAccess(exporter);
    if (access.isNull())
        return false;
    const QString method = sourceName(exporter) + QStringLiteral("ContentChanged");
    // The collected value is read through the property self.<written name>; if the hook yields
    // nothing, an empty string is substituted.
    const QString collected =
        dataCollectionExpressionForIOSControlWithExporter(
            exporter, QStringLiteral("self.") + QBTSelectionControlCode::writtenVarName(*exporter, m_clip, varName))
            .value_or(QString());
    // The generated method assigns the slot only when it differs from the field's text, so an
    // unchanged text never rewrites it; either output pointer may be null and is then skipped.
    if (methods)
        *methods = ZWFormat(QStringLiteral("- (void)%@:(id)sender\n{\n    if ( ![%@ isEqual:self.%@.text]) {\n"
                                           "        %@ = %@;\n    }\n}\n"),
                            method, access, varName, access, collected);
    // Listening to all editing events saves the text on every keystroke, not only when editing
    // ends.
    if (initializer)
        *initializer = ZWFormat(QStringLiteral("[%@ addTarget:self action:@selector(%@:) "
                                               "forControlEvents:UIControlEventAllEditingEvents];\n"),
                                varName, method);
    return true;
}

QString QBTTextFieldClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant&,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter* exporter, const QString& varName, const QString&)
{
    // The field publishes "Clear text" only.
    if (!action || action->identifier() != QBTTextFieldClip::kClearTextActionId)
        return QString();
    // The action takes no argument, so an empty QVariant is passed on.
    return iosEditableTextActionCode(action->identifier(), QVariant(), exporter, varName);
}

// --- Android

std::optional<QVariantMap> QBTTextFieldClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                             const QString& v,
                                                                                             ZWError*)
{
    if (!m_clip.renderUsingSystemFont())
        registerFont(exporter);
    // Fixed attributes: the field fills the width, wraps its height, shows one line and starts
    // empty.
    QString attrs = QStringLiteral("android:layout_width=\"match_parent\"\nandroid:layout_height=\"wrap_content\"\n"
                                   "android:textAppearance=\"?android:attr/textAppearanceMedium\"\nandroid:text=\"\"\n"
                                   "android:singleLine=\"true\"\nandroid:ems=\"10\"\n");
    if (!m_clip.placeholderText().isEmpty()) {
        // The key joins the lowercased variable name and the tag, e.g. "EmailField" with tag 7
        // gives "placeholder_emailfield_7"; the string resource itself is added only when there is
        // an exporter.
        const QString key = ZWFormat(QStringLiteral("placeholder_%@_%ld"), v.toLower(), qint64(m_clip.tag()));
        if (exporter)
            exporter->addStringResource(m_clip.placeholderText(), key);
        attrs += ZWFormat(QStringLiteral("android:hint=\"@string/%@\"\n"), key);
        attrs += androidHintColorAttribute();
    }
    // The input type controls the soft keyboard and masking, per androidInputType.
    attrs += ZWFormat(QStringLiteral("android:inputType=\"%@\"\n"), androidInputType(m_clip.textFieldType()));
    // Box and text attributes are appended after the field-specific ones.
    attrs += androidBoxAndTextAttributes(exporter);

    // The init string is the typeface code, which sets the font on the created view.
    QVariantMap description{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("android.support.v7.widget.AppCompatEditText")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs, attrs},
        {kQBTAppExportKey_ViewInitString, androidTypefaceCode(exporter, v)},
    };
    // A nested <requestFocus/> element gives the field the focus when the layout is inflated.
    if (m_clip.takesFocusWhenEnterScreen())
        description.insert(QStringLiteral("viewSubLayoutXMLDecl"), QStringLiteral("<requestFocus/>\n"));
    return description;
}

QString QBTTextFieldClipExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant&, QBTAppExporter* exporter,
    const QString& varName)
{
    // Same gate as on iOS: only the "Clear text" identifier produces code, any other action gives
    // an empty string.
    if (!action || action->identifier() != QBTTextFieldClip::kClearTextActionId)
        return QString();
    return androidEditableTextActionCode(action->identifier(), QVariant(), exporter, varName);
}

// --- web

std::optional<QVariantMap> QBTTextFieldClipExport::exportAsReactWebJSXWithExporter(QBTAppExporter* exporter,
                                                                                   const QString&, ZWError*)
{
    WebInputKind kind;
    kind.element = QStringLiteral("input");
    kind.frameworkElement = QStringLiteral("Input");
    // The type attribute comes from webInputType, e.g. a password field gives type="password".
    kind.typeAttribute = ZWFormat(QStringLiteral("type=\"%@\""), webInputType(m_clip.textFieldType()));
    kind.placeholderName = QStringLiteral("hint");
    kind.explicitHeightAlways = false;
    kind.handlerPrefix = QStringLiteral("textInputChanged_");
    // White background with left padding; border-box keeps the padding inside the element's given
    // size.
    kind.backgroundStyle = QStringLiteral("backgroundColor: 'white',\npaddingLeft: '1rem',\n"
                                          "boxSizing: 'border-box', // ensures padding won't expand element's outer size\n");
    // Styles are aimed at the nested input element rather than its wrapper.
    kind.selectorSuffix = QStringLiteral(" input");
    return reactWebInputDescription(exporter, kind);
}

std::optional<QList<qint64>> QBTTextFieldClipExport::importedReactWebUIFrameworkElementTypes() const
{
    // Without the UI-framework style no framework element types are imported.
    if (!m_clip.usesReactUIFrameworkStyle())
        return std::nullopt;
    return QList<qint64>{4};
}
