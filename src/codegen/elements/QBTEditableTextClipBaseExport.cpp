#include "QBTEditableTextClipBaseExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTEditableTextClipBase.h"
#include "QBTInteractEventDescriptor.h"
#include "VivuNumberFormatting.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWStringFormat.h"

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
    const double scale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const ZWFontPtr font = node ? node->font() : ZWFont::systemFontOfSize(13);
    const double size = font->pointSize() * scale * 1.015;

    QString code;
    if (m_clip.renderUsingSystemFont()) {
        code += VivuCodeFormat(QStringLiteral("%@.font = [UIFont systemFontOfSize:%.1f];\n"), varName, size);
    } else {
        const QString custom = QBTIOSCustomFontExpression(*font, size, exporter);
        code += VivuCodeFormat(QStringLiteral("%@.font = (%@) ? %@ : [UIFont systemFontOfSize:%.1f];\n"), varName, custom, custom,
                         size);
    }
    code += ZWFormat(QStringLiteral("%@.textAlignment = %@;\n"), varName, QBTIOSAlignmentName(node ? node->textAlignment() : 0));
    const QString color = QBTIOSColorExpression(node ? node->storedTextColor() : ZWColor());
    code += ZWFormat(QStringLiteral("%@.textColor = %@;\n"), varName, color);
    code += ZWFormat(QStringLiteral("%@.tintColor = %@;\n"), varName, color);

    const ZWShadowPtr shadow = node ? node->textShadow() : nullptr;
    const ZWColor shadowColor = shadow ? shadow->shadowColor() : ZWColor();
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
    return ZWFormat(QStringLiteral("if ( !isInitialSetup || [%@ description].length > 0) {\n    %@.text = (%@) ? [%@ "
                                   "description] : @\"\";\n}\n"),
                    sourceVarName, clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                          const QString& clipVarName,
                                                                                          const QString& sourceVarName)
{
    return ZWFormat(QStringLiteral("self.%@.textColor = %@;\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n    %@.text = (%@) ? %@ : @\"\";\n}\n"), typeVarName,
                    clipVarName, valueVarName, valueVarName);
}

bool QBTEditableTextClipBaseExport::writeIOSSaveContentMethodPtr(QString*, QString*, QBTAppExporter*, const QString&)
{
    return false;
}

bool QBTEditableTextClipBaseExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString*,
                                                                       QBTAppExporter* exporter, const QString& varName)
{
    if (m_clip.enabledInteractions() == 0)
        return false;
    QString written;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = iosTapActionMethodName(exporter);
        QString body = writeIOSActionMethodForInteractEvents(
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName, exporter, varName);
        if (!body.isEmpty()) {
            const qsizetype open = body.indexOf(QStringLiteral("{\n"));
            if (open >= 0)
                body.insert(open + 2, ZWFormat(QStringLiteral("    [self hideKeyboard:sender];\n    \n    if "
                                                              "(self.%@.text.length == 0)\n        return;\n    \n"),
                                               varName));
            written += body + QStringLiteral("\n");
        }
    }
    if (methods)
        *methods = written;
    return true;
}

std::optional<QString> QBTEditableTextClipBaseExport::writeAndroidContentUpdateCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& sourceVarName)
{
    return ZWFormat(QStringLiteral("if ( !isInitialSetup || (%@ != null && %@.length() > 0)) {\n    "
                                   "%@.setTextKeepState((%@ != null) ? %@ : \"\");\n}\n"),
                    sourceVarName, sourceVarName, clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTEditableTextClipBaseExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    const std::optional<QString> code = QBTTextClipBaseExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
        exporter, clipVarName, valueVarName, typeVarName, columnName);
    return ZWFormat(QStringLiteral("if ( !isUpdated) {\n%@}\n"), VivuIndentedString(code.value_or(QString()), 4));
}

bool QBTEditableTextClipBaseExport::writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter,
                                                                   const QString& varName)
{
    const QString slotName = contentUpdateSourceDataSlotName();
    if (!exporter || exporter->_varNameForDataSlotNamed(slotName).isNull()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, m_clip.name());
        return false;
    }
    const QString access = exporter->_writeDataAccessForDataSlotNamed(slotName);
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
