#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTTextClipBase;
class ZWColor;
class ZWFont;

// Pieces of the generated iOS text code that the text kinds share.
// "NSTextAlignmentLeft", "…Right" (1), "…Center" (2) or "…Justified" (3) for a text node's alignment.
QString QBTIOSAlignmentName(qint64 alignment);
// "[UIColor colorWithRed:… green:… blue:… alpha:…]" of the sRGB components (all 0 for no colour).
QString QBTIOSColorExpression(const ZWColor& color);
// The bold, italic or plain system font of the size, by the font manager's traits of a font.
QString QBTIOSSystemFontExpression(quint64 traits, double size);
// "[UIFont fontWithName:@"<name>" size:<size>]", the name as the exporter ships the font.
QString QBTIOSCustomFontExpression(const ZWFont& font, double size, QBTAppExporter* exporter);

// The export code of every text element: the iOS text attributes, the update statements of both platforms
// and the watch label. Writers of text kinds derive from it.
class QBTTextClipBaseExport : public QBTClipBaseElementExport,
                              public QBTLayoutTextOverrideHook,
                              public QBTContentUpdateSourceHook,
                              public QBTIOSContentUpdateHook,
                              public QBTIOSTakeValuesFromDataSheetHook,
                              public QBTIOSColorUpdateHook,
                              public QBTIOSTextUpdateHook,
                              public QBTIOSDataCollectionHook,
                              public QBTWatchKitElementHook,
                              public QBTAndroidContentUpdateHook,
                              public QBTAndroidTakeValuesFromDataSheetHook,
                              public QBTAndroidColorUpdateHook,
                              public QBTAndroidTextUpdateHook,
                              public QBTAndroidDataCollectionHook {
public:
    using Model = QBTTextClipBase;
    explicit QBTTextClipBaseExport(QBTTextClipBase& clip);

    // The element's own answers.
    void setOverrideTextForLayout(const QString& text) override;
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;

    // The iOS paragraph style "pstyle_<var>" and attribute dictionary "<var>TextAttrs": colour, font and
    // kerning in that order, then the paragraph style; line-height lines only for a height above 0 (canvas
    // pixels). Kinds may override it.
    virtual QString _writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                       double computedLineHeight);
    // The same without line height.
    QString _writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName);
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // None: a plain text writes no colour update on iOS.
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    // None while the content follows a data slot.
    std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                              const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    std::optional<QString> writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                   const QString& clipVarName,
                                                                   const QString& sourceVarName) override;
    // None while the content follows a data slot.
    std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override;
    // The label's storyboard attributes: left alignment and the text (XML-escaped).
    virtual QString _writeWatchKitElementAttributesWithExporter(QBTAppExporter* exporter);
    // The watch label: type, class, attributes, width from the layout frame (height 0: the text's own)
    // and the font description of an own style (with a 42 mm size when it grows by more than half a
    // point) or of the headline style.
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override;

private:
    QBTTextClipBase& m_clip;
};
