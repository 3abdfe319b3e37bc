#pragma once

#include "QBTDataSheetNode.h"
#include "QBTLocalizationSheetTraits.h"
#include "ZWNotificationToken.h"

#include <QHash>

class ZWNotification;

// The project's one localization sheet: a data sheet with one row per localization key (in the key
// column) and one column per language code. Elements show the texts of the editable language and write
// their edits back into it. It keeps its rows on the device in exported apps, set on creation and after
// every read whatever the archive says.
class QBTLocalizationSheetNode : public QBTDataSheetNode, public QBTLocalizationSheetTraits {
    ZW_OBJECT(QBTLocalizationSheetNode, QBTDataSheetNode)
public:
    // Named "Localization sheet" unless a name is given. Watches the project's app-patch notifications
    // for as long as it lives.
    explicit QBTLocalizationSheetNode(const QString& name = QStringLiteral("Localization sheet"));
    ~QBTLocalizationSheetNode() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Localization Sheet"); }

    QString keyColumnName() const { return m_keyColumnName; }
    void setKeyColumnName(const QString& name);
    // The language whose texts the editors show and edit.
    QString editableLanguage() const { return m_editableLanguage; }
    void setEditableLanguage(const QString& language);
    // The data slot whose value picks the language at run time, or none.
    QBTDataSlotNodePtr runtimeLanguageDataSlot() const { return m_runtimeLanguageDataSlot; }
    void setRuntimeLanguageDataSlot(const QBTDataSlotNodePtr& slot) { m_runtimeLanguageDataSlot = slot; }

    // The first row whose key column holds exactly `key`, or none. Answered from an index of the rows by
    // key, kept while rows are appended and made again after any other change of the rows or of the key
    // column, so that every element of the project asking after each change costs no walk of the rows.
    QBTSheetRowPtr rowForLocalizationKey(const QString& key) const;
    // The data-sheet export writes this sheet with a lookup of texts by key.
    bool exportsAsLocalizationSheet() const override { return true; }

    bool hasLocalizationDataForClip(const QBTClipBaseElement& element) const override;
    // Puts the row's text of the editable language into the element's placeholder or, for an element
    // without one, into its text layer; values that are not strings are ignored. The element is marked
    // for drawing and layout only when its text changed. True whenever the element supports
    // localization and has a row, also when the row has no text for the language.
    bool applyLocalizationDataToClip(QBTClipBaseElement& element) override;
    // Writes the element's placeholder (or text) into the row of its key for the editable language, a
    // new row when there is none, and lists the key and language columns when they are not yet.
    void saveLocalizationDataFromClip(const QBTClipBaseElement& element) override;
    // The keys of the rows appended, replaced (old and new key) since the last call; none after any other
    // change of the rows, of the key column or of the editable language, and on the first call.
    std::optional<QSet<QString>> takeChangedLocalizationKeys() override;
    // The data sheet's replacement; when both rows have keys and they differ, first posts
    // kQBTLocalizationKeyDidChangeNotification with {"oldKey", "newKey"}.
    void replaceSheetRow(const QBTSheetRowPtr& row, const QBTSheetRowPtr& replacement) override;
    // A notification of this sheet's own graph about this sheet: an editable language that is no longer
    // a column falls back to "en".
    void appPatchWasModified(const ZWNotification& notification);

    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    void sheetRowsDidChange(const QBTSheetRowPtr& appended) override;

private:
    void indexRow(const QBTSheetRowPtr& row) const;
    void noteChangedKey(const QVariant& key);
    // An editable language that is no longer a column falls back to "en".
    void dropMissingEditableLanguage();

    QString m_keyColumnName = QStringLiteral("key");
    QString m_editableLanguage = QStringLiteral("en");
    QBTDataSlotNodePtr m_runtimeLanguageDataSlot;
    ZWNotificationToken m_appPatchObservation;
    // The first row of each key, for the key column named in m_indexedKeyColumn; valid while
    // m_rowsIndexed (main thread only).
    mutable QHash<QString, QBTSheetRowPtr> m_rowsByKey;
    mutable QString m_indexedKeyColumn;
    mutable bool m_rowsIndexed = false;
    // The keys changed since takeChangedLocalizationKeys() last answered, or every key.
    QSet<QString> m_changedKeys;
    bool m_allKeysChanged = true;
    // The row being replaced and its replacement, while replaceSheetRow() runs.
    const QBTSheetRow* m_rowBeingReplaced = nullptr;
    QBTSheetRowPtr m_replacementRow;
};

using QBTLocalizationSheetNodePtr = std::shared_ptr<QBTLocalizationSheetNode>;
