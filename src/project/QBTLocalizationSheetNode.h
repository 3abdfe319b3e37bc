#pragma once

#include "QBTDataSheetNode.h"
#include "QBTLocalizationSheetTraits.h"

// The project's one localization sheet: a data sheet with one row per localization key (in the key
// column) and one column per language code. It keeps its rows on the device in exported apps, set on
// creation and after every read whatever the archive says.
class QBTLocalizationSheetNode : public QBTDataSheetNode, public QBTLocalizationSheetTraits {
    ZW_OBJECT(QBTLocalizationSheetNode, QBTDataSheetNode)
public:
    // Named "Localization sheet" unless a name is given.
    explicit QBTLocalizationSheetNode(const QString& name = QStringLiteral("Localization sheet"));
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Localization Sheet"); }

    QString keyColumnName() const { return m_keyColumnName; }
    void setKeyColumnName(const QString& name) { m_keyColumnName = name; }
    // The language whose texts the editors show and edit.
    QString editableLanguage() const { return m_editableLanguage; }
    void setEditableLanguage(const QString& language) { m_editableLanguage = language; }
    // The data slot whose value picks the language at run time, or none.
    QBTDataSlotNodePtr runtimeLanguageDataSlot() const { return m_runtimeLanguageDataSlot; }
    void setRuntimeLanguageDataSlot(const QBTDataSlotNodePtr& slot) { m_runtimeLanguageDataSlot = slot; }

    // The first row whose key column holds exactly `key`, or none.
    QBTSheetRowPtr rowForLocalizationKey(const QString& key) const;

    bool hasLocalizationDataForClip(const QBTClipBaseElement& element) const override;
    // Element texts are read and written by the text elements, which come later; until then no element
    // has a text to apply or save.
    bool applyLocalizationDataToClip(QBTClipBaseElement& element) override;
    void saveLocalizationDataFromClip(const QBTClipBaseElement& element) override;

    void clearReferencesToProjectNode(const TBNNode& node) override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_keyColumnName = QStringLiteral("key");
    QString m_editableLanguage = QStringLiteral("en");
    QBTDataSlotNodePtr m_runtimeLanguageDataSlot;
};

using QBTLocalizationSheetNodePtr = std::shared_ptr<QBTLocalizationSheetNode>;
