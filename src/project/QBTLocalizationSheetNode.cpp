#include "QBTLocalizationSheetNode.h"

#include "QBTClipBaseElement.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTLocalizationSheetNode, QBTDataSheetNode)

QBTLocalizationSheetNode::QBTLocalizationSheetNode(const QString& name) : QBTDataSheetNode(name)
{
    setRuntimeLocalPersistenceEnabled(true);
}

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
    for (const QBTSheetRowPtr& row : sheetRows()) {
        const QVariant value = row->valueForExactKey(m_keyColumnName);
        if (value.typeId() == QMetaType::QString && value.toString() == key)
            return row;
    }
    return nullptr;
}

bool QBTLocalizationSheetNode::hasLocalizationDataForClip(const QBTClipBaseElement& element) const
{
    return !element.localizationKey().isEmpty() && rowForLocalizationKey(element.localizationKey()) != nullptr;
}

bool QBTLocalizationSheetNode::applyLocalizationDataToClip(QBTClipBaseElement&)
{
    return false;
}

void QBTLocalizationSheetNode::saveLocalizationDataFromClip(const QBTClipBaseElement&) {}

void QBTLocalizationSheetNode::clearReferencesToProjectNode(const TBNNode& node)
{
    SuperClass::clearReferencesToProjectNode(node);
    if (m_runtimeLanguageDataSlot.get() == &node)
        m_runtimeLanguageDataSlot.reset();
}

void QBTLocalizationSheetNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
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
