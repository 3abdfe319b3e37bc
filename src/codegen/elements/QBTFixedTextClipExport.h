#pragma once

#include "QBTExpandingTextClipExport.h"

class QBTFixedTextClip;

// The fixed text's export: the expanding text's, except the iOS view (a UITextView) and its data-sheet code.
class QBTFixedTextClipExport : public QBTExpandingTextClipExport {
public:
    using Model = QBTFixedTextClip;
    explicit QBTFixedTextClipExport(QBTFixedTextClip& clip);

    bool fitHeightToContentInExportedApp() const override { return false; }
    bool allowLayoutToModifyHeightOnAndroid() const override { return true; }
    // A UITextView; with the fade, its layout-update code applies the screen's fade mask.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                       const QString& varName, ZWError* error) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;

private:
    QBTFixedTextClip& m_clip;
};
