/*
 * Implements the localization sheet, a data sheet whose rows are looked up by text key through a
 * hash that is built lazily and kept in step by the sheetRowsDidChange hook. Elements take their
 * text from the editable-language column in applyLocalizationDataToClip and write it back in
 * saveLocalizationDataFromClip, which replaces or appends a whole row. Keys touched by appends and
 * replacements are gathered for takeChangedLocalizationKeys. replaceSheetRow records the old and
 * new row around the base call, so the hook can patch the index instead of rebuilding it. An
 * app-patch observer falls back to "en" when the editable language's column disappears.
 */
#include "QBTLocalizationSheetNode.h"

#include "QBTClipBaseElement.h"
#include "QBTClipTextAccess.h"
#include "QBTProjectNotifications.h"
#include "TBNMutablePatch.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuTextNode.h"
#include "ZWNotificationCenter.h"

#include <utility>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTLocalizationSheetNode, QBTDataSheetNode)

namespace {

// The editable language used once the current one is no longer a column.
const QString kFallbackLanguage = QStringLiteral("en");

// The node holding the text of an element's text layer: a text node or a node that holds a text.
struct ClipTextSource {
    QBTTextHolding* holder = nullptr;
    VivuTextNode* textNode = nullptr;

    // Empty when the layer's source node is neither kind; text() and setText() may only be called
    // on a true source.
    explicit operator bool() const { return holder || textNode; }
    // When the node is both kinds, the text node wins.
    QString text() const { return textNode ? textNode->text() : holder->text(); }
    void setText(const QString& text) const
    {
        if (textNode)
            textNode->setText(text);
        else
            holder->setText(text);
    }
};

ClipTextSource textHolderOfClip(const QBTClipBaseElement& element)
{
    // An element without text-layer access, or with no text layer, gives an empty source.
    const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(&element);
    const std::shared_ptr<VivuLayer> layer = access ? access->textLayer() : nullptr;
    if (!layer)
        return {};
    VivuLayerOwnedBaseNode* node = layer->sourceNode().get();
    // Both casts run on the same node, and either may be null.
    return {dynamic_cast<QBTTextHolding*>(node), dynamic_cast<VivuTextNode*>(node)};
}

} // namespace

QBTLocalizationSheetNode::QBTLocalizationSheetNode(const QString& name) : QBTDataSheetNode(name)
{
    // Set on creation; initWithCoder sets it again after every read.
    setRuntimeLocalPersistenceEnabled(true);
    // The lambda captures this; the observation is held in m_appPatchObservation for the sheet's
    // lifetime.
    m_appPatchObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });
}

QBTLocalizationSheetNode::~QBTLocalizationSheetNode() = default;

void QBTLocalizationSheetNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTLocalizationSheetNode;
    info.addProperty("keyColumnName", &T::keyColumnName, &T::setKeyColumnName)
        .archived("QBT::keyColumnName")
        .keptWhenMissing();
    info.addProperty("editableLanguage", &T::editableLanguage, &T::setEditableLanguage)
        .archived("QBT::editableLanguage")
        .keptWhenMissing();
    info.addProperty("runtimeLanguageDataSlot", &T::runtimeLanguageDataSlot, &T::setRuntimeLanguageDataSlot)
        .archived("QBT::runtimeLanguageDataSlot");
}

QBTSheetRowPtr QBTLocalizationSheetNode::rowForLocalizationKey(const QString& key) const
{
    // The index is rebuilt when it was invalidated or the key column changed since it was built.
    // For example, after setKeyColumnName("id"), the next lookup reindexes by "id" even though
    // m_rowsIndexed is still true.
    if (!m_rowsIndexed || m_indexedKeyColumn != m_keyColumnName) {
        m_rowsByKey.clear();
        m_rowsByKey.reserve(sheetRows().size());
        m_indexedKeyColumn = m_keyColumnName;
        // Rows are walked in order, so indexRow keeps the first row of each key.
        for (const QBTSheetRowPtr& row : sheetRows())
            indexRow(row);
        m_rowsIndexed = true;
    }
    // An unknown key gives a null pointer.
    return m_rowsByKey.value(key);
}

void QBTLocalizationSheetNode::indexRow(const QBTSheetRowPtr& row) const
{
    // Values that are not strings are never indexed, so a row whose key cell holds the number 42
    // is not found by "42".
    const QVariant value = row->valueForExactKey(m_indexedKeyColumn);
    // The first row of a key is the answer; later ones of the same key are not.
    if (value.typeId() == QMetaType::QString && !m_rowsByKey.contains(value.toString()))
        m_rowsByKey.insert(value.toString(), row);
}

void QBTLocalizationSheetNode::sheetRowsDidChange(const QBTSheetRowPtr& appended)
{
    // The index can only be patched in place when it exists and was built for the current key
    // column.
    const bool indexCurrent = m_rowsIndexed && m_indexedKeyColumn == m_keyColumnName;
    if (appended) {
        // Appending a key that already exists leaves the earlier row as the answer, just as a
        // rebuild would.
        noteChangedKey(appended->valueForExactKey(m_keyColumnName));
        if (indexCurrent)
            indexRow(appended);
        else
            m_rowsIndexed = false;
        return;
    }
    // A replacement started by this class's replaceSheetRow, which set m_rowBeingReplaced.
    if (m_rowBeingReplaced) {
        // replaceSheetRow() has noted both keys. A row replaced by one of the same key keeps its place in
        // the index; a key that changed may hand the key's first place to another row.
        const QVariant key = m_replacementRow->valueForExactKey(m_keyColumnName);
        const QVariant oldKey = m_rowBeingReplaced->valueForExactKey(m_keyColumnName);
        // If the key changed, say from "ok" to "okay", another row with "ok" may now be the first,
        // so the whole index is rebuilt on the next lookup.
        if (!indexCurrent || key.typeId() != QMetaType::QString || oldKey != key) {
            m_rowsIndexed = false;
            return;
        }
        const auto found = m_rowsByKey.find(key.toString());
        // Only an entry that pointed at the replaced row is redirected; if an earlier row holds
        // the key, it stays the answer.
        if (found != m_rowsByKey.end() && found.value().get() == m_rowBeingReplaced)
            found.value() = m_replacementRow;
        return;
    }
    // Any other change (removal, reordering, a bulk set) marks every key as changed and drops the
    // index.
    m_allKeysChanged = true;
    m_rowsIndexed = false;
}

void QBTLocalizationSheetNode::noteChangedKey(const QVariant& key)
{
    // Once all keys have changed, single keys are not gathered, since the next answer is nullopt
    // anyway.
    if (!m_allKeysChanged && key.typeId() == QMetaType::QString)
        m_changedKeys.insert(key.toString());
}

std::optional<QSet<QString>> QBTLocalizationSheetNode::takeChangedLocalizationKeys()
{
    // The sheet's own observation of the same notification may come after the caller's.
    dropMissingEditableLanguage();
    // nullopt means "every key"; m_allKeysChanged starts true, so the first call always answers
    // nullopt.
    if (std::exchange(m_allKeysChanged, false)) {
        m_changedKeys.clear();
        return std::nullopt;
    }
    // Hands over the gathered keys and leaves the set empty.
    return std::exchange(m_changedKeys, {});
}

void QBTLocalizationSheetNode::setKeyColumnName(const QString& name)
{
    if (name == m_keyColumnName)
        return;
    m_keyColumnName = name;
    // The index is not cleared here; rowForLocalizationKey sees the column name differ from
    // m_indexedKeyColumn.
    m_allKeysChanged = true;
}

void QBTLocalizationSheetNode::setEditableLanguage(const QString& language)
{
    if (language == m_editableLanguage)
        return;
    m_editableLanguage = language;
    // The index stays valid, but every element's text may now differ.
    m_allKeysChanged = true;
}

void QBTLocalizationSheetNode::dropMissingEditableLanguage()
{
    // Deleting the "fr" column while "fr" is editable switches to "en". If "en" is not a column
    // either, later calls find the same value and change nothing.
    if (!userOrderedColumnNames().contains(m_editableLanguage))
        setEditableLanguage(kFallbackLanguage);
}

bool QBTLocalizationSheetNode::hasLocalizationDataForClip(const QBTClipBaseElement& element) const
{
    // An empty key never reaches the lookup.
    return !element.localizationKey().isEmpty() && rowForLocalizationKey(element.localizationKey()) != nullptr;
}

bool QBTLocalizationSheetNode::applyLocalizationDataToClip(QBTClipBaseElement& element)
{
    const QBTSheetRowPtr row = rowForLocalizationKey(element.localizationKey());
    // Without a row, the answer is false even for an element that supports localization.
    if (!row || !element.supportsLocalization())
        return false;
    // A missing language column gives an invalid QVariant, which is not text: nothing is set, but
    // true is still returned.
    const QVariant value = row->valueForExactKey(m_editableLanguage);
    const bool isText = value.typeId() == QMetaType::QString;
    bool didSet = false;
    // A text the element shows already is left alone: every element hears each change of the sheet,
    // and only those whose text changed are drawn and laid out again.
    if (auto* placeholder = dynamic_cast<QBTClipPlaceholderText*>(&element)) {
        if (isText && placeholder->placeholderText() != value.toString()) {
            placeholder->setPlaceholderText(value.toString());
            didSet = true;
        }
    } else if (const ClipTextSource holder = textHolderOfClip(element)) {
        if (isText && holder.text() != value.toString()) {
            holder.setText(value.toString());
            didSet = true;
        }
    }
    if (didSet) {
        // Marked after a change by either branch, and only then.
        element.setLayerCompNeedsRender();
        element.setNeedsLayout(true);
    }
    return true;
}

void QBTLocalizationSheetNode::saveLocalizationDataFromClip(const QBTClipBaseElement& element)
{
    const QString key = element.localizationKey();
    if (key.isEmpty() || !element.supportsLocalization())
        return;
    QString text;
    if (const auto* placeholder = dynamic_cast<const QBTClipPlaceholderText*>(&element)) {
        text = placeholder->placeholderText();
    } else if (dynamic_cast<const QBTClipTextLayerAccess*>(&element)) {
        const ClipTextSource holder = textHolderOfClip(element);
        text = holder ? holder.text() : QString();
    } else {
        return;
    }
    // A null text is stored as an empty one.
    if (text.isNull())
        text = QStringLiteral("");

    const QBTSheetRowPtr existing = rowForLocalizationKey(key);
    // Starting from the existing row's values keeps the texts of the other languages.
    QVariantMap values = existing ? existing->dictionary() : QVariantMap();
    values.insert(m_keyColumnName, key);
    values.insert(m_editableLanguage, text);
    // A new row object is built rather than changing the existing one, so replaceSheetRow sees
    // both the old and new key.
    auto row = std::make_shared<QBTSheetRow>(values);
    if (existing)
        replaceSheetRow(existing, row);
    else
        addSheetRow(row);

    QStringList columns = userOrderedColumnNames();
    const qsizetype before = columns.size();
    // Missing columns are appended at the end, key before language. For example, ["key","en"]
    // edited in "de" becomes ["key","en","de"].
    for (const QString& column : {m_keyColumnName, m_editableLanguage}) {
        if (!columns.contains(column))
            columns.append(column);
    }
    // The column list is set only when something was appended.
    if (columns.size() != before)
        setUserOrderedColumnNames(columns);
}

void QBTLocalizationSheetNode::replaceSheetRow(const QBTSheetRowPtr& row, const QBTSheetRowPtr& replacement)
{
    // The data sheet replaces nothing with no row.
    if (!row || !replacement || !sheetRows().contains(row))
        return;
    const QVariant oldKey = row->valueForExactKey(m_keyColumnName);
    const QVariant newKey = replacement->valueForExactKey(m_keyColumnName);
    // Nothing is posted when either row lacks a key cell or when the keys are equal.
    if (oldKey.isValid() && newKey.isValid() && oldKey != newKey)
        ZWNotificationCenter::defaultCenter().post(kQBTLocalizationKeyDidChangeNotification, nullptr,
                                                   {{QStringLiteral("oldKey"), oldKey}, {QStringLiteral("newKey"), newKey}});
    // Both keys are noted, so elements showing either one refresh.
    noteChangedKey(oldKey);
    noteChangedKey(newKey);
    // These are read by sheetRowsDidChange during the base call and cleared right after it.
    m_rowBeingReplaced = row.get();
    m_replacementRow = replacement;
    SuperClass::replaceSheetRow(row, replacement);
    m_rowBeingReplaced = nullptr;
    m_replacementRow.reset();
}

void QBTLocalizationSheetNode::appPatchWasModified(const ZWNotification& notification)
{
    // Only notifications whose object is this sheet's owner count, and only when modifiedNode is
    // this sheet.
    if (!owner() || notification.object().identity() != ZWObjectRef(owner()).identity())
        return;
    const ZWObjectPtr modifiedNode = ZWObjectFromVariant(notification.userInfo().value(QStringLiteral("modifiedNode")));
    if (modifiedNode.get() != this)
        return;
    dropMissingEditableLanguage();
}

QList<QVariantMap> QBTLocalizationSheetNode::referencesToProjectNode(const TBNNode& node) const
{
    // The data slot reference is reported under the "runtimeLanguageDataSlot" key.
    return SuperClass::referencesToProjectNode(node)
           + QBTReferencesToProjectNodeUnderKeys(*this, {QStringLiteral("runtimeLanguageDataSlot")}, node);
}

void QBTLocalizationSheetNode::clearReferencesToProjectNode(const TBNNode& node)
{
    SuperClass::clearReferencesToProjectNode(node);
    // Besides the base class's references, the language slot is the only node this class refers
    // to.
    if (m_runtimeLanguageDataSlot.get() == &node)
        m_runtimeLanguageDataSlot.reset();
}

void QBTLocalizationSheetNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    // The archived properties follow the base class's data.
    encodeProperties(coder, staticClassInfo());
}

bool QBTLocalizationSheetNode::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // The sheet always keeps its texts on the device, whatever older archives say.
    setRuntimeLocalPersistenceEnabled(true);
    return true;
}
