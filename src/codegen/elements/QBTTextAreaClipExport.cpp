/*
 * Builds the text area for each platform: a UITextView with its border, keyboard, placeholder and
 * Done toolbar setup; a multi-line AppCompatEditText whose hint is a string resource; and a React
 * web textarea described by a WebInputKind. Saving on iOS is a notification method that copies the
 * view's text into the content slot whenever the text changes or editing ends. Published custom
 * actions go to the shared editable-text action code on both platforms.
 */
#include "QBTTextAreaClipExport.h"

#include "QBTAppExporter.h"
#include "QBTSelectionControlCode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTIOSExporterServices.h"
#include "QBTTextAreaClip.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWStringFormat.h"

QBTTextAreaClipExport::QBTTextAreaClipExport(QBTTextAreaClip& clip) : QBTEditableTextClipBaseExport(clip), m_clip(clip) {}

// --- iOS

void QBTTextAreaClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString&,
                                                               QBTAppExporter* exporter, std::set<QString>* imports)
{
    // Only an exporter that also has the iOS services writes the placeholder category; the import
    // is set in every case and replaces whatever the set already held.
    if (auto* services = dynamic_cast<QBTIOSExporterServices*>(exporter))
        services->writeTextViewPlaceholderUtilityClass();
    if (imports)
        *imports = {QStringLiteral("UITextView+Placeholder")};
}

std::optional<QVariantMap> QBTTextAreaClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                          const QString& v, ZWError*)
{
    // A custom font is registered for iOS only when the clip does not render with the system font,
    // unlike Android below.
    if (!m_clip.renderUsingSystemFont())
        registerFont(exporter);
    QString init;
    // The emitted mask stretches only the width; the height flag is commented out inside the
    // generated text, so the view keeps its height.
    if (hasBothHorizontalLayoutRules())
        init += ZWFormat(
            QStringLiteral("%@.autoresizingMask = /*UIViewAutoresizingFlexibleHeight | */UIViewAutoresizingFlexibleWidth;\n"),
            v);
    // With a background the view gets a thin grey rounded border that clips its content; without
    // one it is made transparent.
    if (m_clip.drawsBackground())
        init += ZWFormat(QStringLiteral("%@.layer.borderColor = [UIColor colorWithWhite:0.7 alpha:0.7].CGColor;\n"
                                        "%@.layer.borderWidth = 0.6;\n%@.layer.cornerRadius = 6;\n"
                                        "%@.layer.masksToBounds = YES;\n"),
                         v, v, v, v);
    else
        init += ZWFormat(QStringLiteral("%@.backgroundColor = [UIColor clearColor];\n"), v);
    if (m_clip.autoCorrectionDisabled())
        init += ZWFormat(QStringLiteral("%@.autocorrectionType = UITextAutocorrectionTypeNo;\n"), v);
    // Spell checking is always off, whatever the autocorrection setting, and dragging the scroll
    // view dismisses the keyboard.
    init += ZWFormat(QStringLiteral("%@.spellCheckingType = UITextSpellCheckingTypeNo;\n"
                                    "%@.keyboardDismissMode = UIScrollViewKeyboardDismissModeOnDrag;\n\n"),
                     v, v);
    init += _writeIOSTextAttrsInitWithExporter(exporter, v);
    init += ZWFormat(QStringLiteral("%@.delegate = (id)self;\n"), v);
    const std::shared_ptr<VivuTextNode> placeholder = m_clip.placeholderNode();
    const QString placeholderText = placeholder ? placeholder->text() : QString();
    // An empty or missing placeholder writes neither the placeholder nor its colour; the text is
    // escaped for an Objective-C literal, and the colour takes the four components in red, green,
    // blue, alpha order.
    if (!placeholderText.isEmpty()) {
        const QStringList c = halfAlphaTextColorComponents();
        init += ZWFormat(QStringLiteral("%@.placeholder = @\"%@\";\n"), v, QBTObjCStringLiteralText(placeholderText));
        init += ZWFormat(QStringLiteral("%@.placeholderColor = [UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@];\n"), v,
                         c[0], c[1], c[2], c[3]);
    }
    init += iosKeyboardToolbarCode(iosKeyboardDoneAction(exporter), v);
    // The custom initializer gives the view a fixed starting frame and no text container; the
    // final frame comes from layout.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("UITextView")},
        {QStringLiteral("customViewInitializer"),
         QStringLiteral("[[UITextView alloc] initWithFrame:CGRectMake(0, 0, 200, 200) textContainer:nil]")},
        {kQBTAppExportKey_ViewInitString, init},
    };
}

bool QBTTextAreaClipExport::writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                                         const QString& varName)
{
    // A null access expression means the content slot has no variable, so neither out-text is
    // written and the caller gets NO.
    const QString access = iosContentSlotAccess(exporter);
    if (access.isNull())
        return false;
    // For a source named notes, the method is notesContentChangedNotification, and both observers
    // below call it.
    const QString method = sourceName(exporter) + QStringLiteral("ContentChangedNotification");
    // The value read back comes from the variable name that QBTSelectionControlCode chooses for
    // this clip, prefixed with self.
    const QString collected =
        dataCollectionExpressionForIOSControlWithExporter(
            exporter, QStringLiteral("self.") + QBTSelectionControlCode::writtenVarName(*exporter, m_clip, varName))
            .value_or(QString());
    // The slot is assigned only when its value differs from the view's text, so repeated
    // notifications with unchanged text write nothing.
    if (methods)
        *methods = ZWFormat(QStringLiteral("- (void)%@:(NSNotification *)notification\n{\n"
                                           "    if ( ![%@ isEqual:self.%@.text]) {\n        %@ = %@;\n    }\n}\n"),
                            method, access, varName, access, collected);
    // The observers are limited to this one view, so other text views on the screen do not trigger
    // its saving. Either out-pointer may be null, and only the texts asked for are written.
    if (initializer)
        *initializer = ZWFormat(QStringLiteral("[[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(%@:) "
                                               "name:UITextViewTextDidChangeNotification object:%@];\n"
                                               "[[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(%@:) "
                                               "name:UITextViewTextDidEndEditingNotification object:%@];\n"),
                                method, varName, method, varName);
    return true;
}

// A null action gives an empty text. Otherwise only the action's identifier and argument decide
// the code, and the caller clip and caller name are ignored.
QString QBTTextAreaClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter* exporter, const QString& varName, const QString&)
{
    return action ? iosEditableTextActionCode(action->identifier(), argumentObject, exporter, varName) : QString();
}

// --- Android

std::optional<QVariantMap> QBTTextAreaClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                            const QString& v, ZWError*)
{
    // Registered also for the system font.
    registerFont(exporter);
    // The view starts at its content size with the medium text appearance; the box attributes
    // appended later can add to this.
    QString attrs = QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
                                   "android:textAppearance=\"?android:attr/textAppearanceMedium\"\n");
    const std::shared_ptr<VivuTextNode> placeholder = m_clip.placeholderNode();
    // The test is for a null text, not an empty one, so an empty placeholder still gets a hint
    // resource. iOS, by contrast, skips an empty placeholder.
    if (placeholder && !placeholder->text().isNull()) {
        // For the variable NotesArea with tag 12, the key is notesarea_12.
        const QString key = ZWFormat(QStringLiteral("%@_%ld"), v.toLower(), qint64(m_clip.tag()));
        // Without an exporter the resource is not added, yet the hint attribute still refers to
        // the key.
        if (exporter)
            exporter->addStringResource(placeholder->text(), key);
        attrs += ZWFormat(QStringLiteral("android:hint=\"@string/%@\"\n"), key);
        attrs += androidHintColorAttribute();
    }
    // Suggestions are off and several lines are allowed; both focus flags let the field take focus
    // by touch.
    attrs += QStringLiteral("android:inputType=\"textNoSuggestions|textMultiLine\"\nandroid:focusable=\"true\"\n"
                            "android:focusableInTouchMode=\"true\"\n");
    attrs += androidBoxAndTextAttributes(exporter);
    // The init string holds only the typeface code.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("android.support.v7.widget.AppCompatEditText")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs, attrs},
        {kQBTAppExportKey_ViewInitString, androidTypefaceCode(exporter, v)},
    };
}

QString QBTTextAreaClipExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    QBTAppExporter* exporter, const QString& varName)
{
    return action ? androidEditableTextActionCode(action->identifier(), argumentObject, exporter, varName) : QString();
}

// --- web

std::optional<QVariantMap> QBTTextAreaClipExport::exportAsReactWebJSXWithExporter(QBTAppExporter* exporter,
                                                                                  const QString&, ZWError*)
{
    // The textarea is given an explicit height in every case, its change handlers start with
    // textAreaChanged_, and the selector suffix targets the textarea nested inside the element.
    WebInputKind kind;
    kind.element = QStringLiteral("textarea");
    kind.frameworkElement = QStringLiteral("Textarea");
    kind.typeAttribute = QStringLiteral("");
    kind.placeholderName = QStringLiteral("placeholder");
    kind.explicitHeightAlways = true;
    kind.handlerPrefix = QStringLiteral("textAreaChanged_");
    kind.backgroundStyle = QStringLiteral("backgroundColor: 'white',\nborderColor: 'lightGray',\npaddingLeft: '1rem',\n"
                                          "boxSizing: 'border-box', // ensures padding won't expand element's outer size\n");
    kind.selectorSuffix = QStringLiteral(" textarea");
    return reactWebInputDescription(exporter, kind);
}

std::optional<QList<qint64>> QBTTextAreaClipExport::importedReactWebUIFrameworkElementTypes() const
{
    // Without the UI-framework style no framework element types are imported.
    if (!m_clip.usesReactUIFrameworkStyle())
        return std::nullopt;
    return QList<qint64>{5};
}
