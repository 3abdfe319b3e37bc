#pragma once

#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTExpandingTextClip.h"

// "Fixed Text": a text whose box keeps the height the layout gives it, with an optional fade-out of the
// text towards the bottom edge. Everything else is the expanding text's, except the iOS view (a
// UITextView) and its data-sheet code.
class QBTFixedTextClip : public QBTExpandingTextClip, public QBTTextFadingOut {
    ZW_OBJECT(QBTFixedTextClip, QBTExpandingTextClip)
public:
    QBTFixedTextClip();
    ~QBTFixedTextClip() override;
    static void defineProperties(ZWClassInfo& info);

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    QString displayableTypeString() const override { return QStringLiteral("Fixed Text"); }
    bool useFixedLayoutHeight() const override { return true; }
    bool fitHeightToContentInExportedApp() const override { return false; }
    bool allowLayoutToModifyHeightOnAndroid() const override { return true; }

    bool fadeOutBottom() const override { return m_fadeOutBottom; }
    // Stores the flag and sets it on the text node, which then draws the text fading out at the bottom.
    void setFadeOutBottom(bool fade);

    // A UITextView; with the fade, its layout-update code applies the screen's fade mask.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                       const QString& varName, ZWError* error) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;

private:
    // Written as a boolean number object, read back from any number.
    void encodeFadeOutBottom(ZWCoder& coder, const QString& key) const;
    void decodeFadeOutBottom(ZWCoder& coder, const QString& key);

    bool m_fadeOutBottom = false;
};

using QBTFixedTextClipPtr = std::shared_ptr<QBTFixedTextClip>;
