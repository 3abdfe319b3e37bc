/*
 * Builds the fixed text's iOS view as a UITextView that cannot be edited, selected, touched or
 * scrolled, and reuses the expanding text's font registration, shared text init and data-sheet
 * branch. When the clip fades out at the bottom, the fade mask is applied in two places: in the
 * layout-update code and at the end of the data-sheet branch. The mask is therefore applied again
 * after each relayout and after each new value.
 */
#include "QBTFixedTextClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFixedTextClip.h"
#include "VivuTextNode.h"
#include "ZWStringFormat.h"

QBTFixedTextClipExport::QBTFixedTextClipExport(QBTFixedTextClip& clip) : QBTExpandingTextClipExport(clip), m_clip(clip)
{
}

std::optional<QVariantMap> QBTFixedTextClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& v, ZWError*)
{
    // The font is registered only when the clip does not render with the system font, so a
    // system-font text adds no font to the exporter.
    if (!m_clip.renderUsingSystemFont())
        registerFontWithExporter(exporter);
    // Each of the eight statements takes the variable name v through its own %@ slot, so a
    // statement added here needs one more v argument.
    QString init = ZWFormat(QStringLiteral("%@.editable = NO;\n"
                                           "%@.selectable = NO;\n"
                                           "%@.userInteractionEnabled = NO;\n"
                                           "%@.scrollEnabled = NO;\n"
                                           "%@.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];\n"
                                           "%@.textContainerInset = UIEdgeInsetsMake(1, 1, 1, 1);\n"
                                           "%@.textContainer.lineFragmentPadding = 0.0;\n"
                                           // The view's content sticks to its top.
                                           "%@.contentMode = UIViewContentModeTop;\n"),
                            v, v, v, v, v, v, v, v);
    init += _writeIOSTextInitWithExporter(exporter, v);
    // The TextAttrs property is named from v, so a view named "title" gets a titleTextAttrs
    // dictionary; without the fade the layout-update code is empty.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("UITextView")},
        {kQBTAppExportKey_ViewInitString, init},
        {QStringLiteral("additionalPrivateViewControllerProps"),
         ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@TextAttrs;\n"), v)},
        {QStringLiteral("additionalLayoutUpdateCode"),
         m_clip.fadeOutBottom() ? ZWFormat(QStringLiteral("[[self class] applyFadeMaskToLabel:self.%@];\n"), v)
                                : QString("")},
    };
}

std::optional<QString> QBTFixedTextClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& c, const QString& w, const QString& t, const QString& columnName)
{
    // The text base's branch, which ends with "}\n"; with the fade, the mask is applied again inside it.
    QString code =
        QBTExpandingTextClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(exporter, c, w, t, columnName)
            .value_or(QString());
    // The call is inserted two characters before the end, just ahead of the closing "}\n", so it
    // runs as the branch's last statement. An empty base result, or one ending differently, is
    // returned without the mask call.
    if (m_clip.fadeOutBottom() && code.endsWith(QLatin1String("}\n")))
        code.insert(code.size() - 2, ZWFormat(QStringLiteral("    [[self class] applyFadeMaskToLabel:%@];\n"), c));
    return code;
}
