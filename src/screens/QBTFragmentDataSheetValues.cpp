// Filling a screen's elements from a row of a data sheet.

#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTSheetRow.h"
#include "VivuPatch.h"
#include "ZWJSON.h"
#include "ZWLog.h"

namespace {

// Fills screen elements from one row of a data sheet. Each element picks a column by its data
// linkage path, or by its name when it has no such path. When the column's type is json, the
// dotted rest of that path walks into the column's parsed value. The value goes to the element,
// which reports whether its contents changed; a changed element is marked for layout and its owner
// is told. The global variant builds a one-row sheet from the app graph's data slots and runs the
// same loop. A JSON parse failure does not stop the loop; only the first one is reported.
const QString kJSONColumnType = QStringLiteral("json");
const QString kTextColumnType = QStringLiteral("text");

// JSON text with an object or an array at its top level; a lone string, number or literal does not
// count. The foundation's reader bounds the nesting.
std::optional<QVariant> parseJSONContainer(const QString& text, ZWError* error)
{
    // Only text whose first non-blank character is '[' goes to the array reader; all other text, a
    // bare scalar included, goes to the object reader.
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        if (std::optional<QVariantList> list = arrayFromJSON(trimmed, error))
            return QVariant(*list);
        return std::nullopt;
    }
    if (std::optional<QVariantMap> map = dictionaryFromJSON(trimmed, error))
        return QVariant(*map);
    return std::nullopt;
}

// One step of a key path: a member of an object (none when missing); over an array, the list of that
// member in each of its elements (the null marker where an element has none); none from a plain value.
QVariant jsonMemberForKey(const QVariant& value, const QString& key)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().value(key);
    if (value.typeId() == QMetaType::QVariantList) {
        // The result keeps one entry per array element so positions line up: over
        // [{"a":1},{"b":2}] with key "a" it gives [1, null marker].
        QVariantList members;
        for (const QVariant& member : value.toList()) {
            const QVariant found = member.typeId() == QMetaType::QVariantMap ? member.toMap().value(key) : QVariant();
            members.append(found.isValid() ? found : ZWNullValue());
        }
        return members;
    }
    return {};
}

} // namespace

bool QBTFragment::applyValuesFromSheetRow(const std::shared_ptr<QBTSheetRow>& row,
                                          const std::optional<QVariantMap>& columnTypes,
                                          const QList<QBTClipBaseElementPtr>& elements, ZWError* error)
{
    // The typed list is widened to plain objects; the overload below skips any object that is not
    // a clip element.
    return applyValuesFromSheetRow(row, columnTypes, QList<ZWObjectPtr>(elements.cbegin(), elements.cend()), error);
}

bool QBTFragment::applyValuesFromSheetRow(const std::shared_ptr<QBTSheetRow>& row,
                                          const std::optional<QVariantMap>& columnTypes,
                                          const QList<ZWObjectPtr>& objects, ZWError* error)
{
    std::optional<ZWError> firstError;
    // A null row gives no columns, so no element matches; linked elements are then blanked only
    // when column types are given.
    const QStringList columns = row ? row->allKeys() : QStringList();
    for (const ZWObjectPtr& object : objects) {
        auto* element = dynamic_cast<QBTClipBaseElement*>(object.get());
        if (!element)
            continue;
        const bool linked = !element->contentsDataLinkagePath().isEmpty();
        // Example: path "profile.address.city" picks column "profile" and leaves ["address",
        // "city"] for the JSON walk. Splitting always yields at least one item, so takeFirst has
        // something to take.
        QStringList path = (linked ? element->contentsDataLinkagePath() : element->name()).split(QLatin1Char('.'));
        const QString column = path.takeFirst();

        bool changed = false;
        if (columns.contains(column)) {
            const QString type = columnTypes ? columnTypes->value(column).toString() : QString();
            QVariant value = row->valueForColumnNamed(column);
            // Only a real, non-null value of a json-typed column is parsed; for any other column a
            // remaining path is ignored and the raw value is passed on.
            if (type == kJSONColumnType && value.isValid() && !ZWIsNullValue(value)) {
                ZWError parseError;
                if (const std::optional<QVariant> parsed = parseJSONContainer(value.toString(), &parseError)) {
                    // With no remaining path the raw column text is passed on, not the parsed
                    // value, so parsing only serves to catch bad JSON.
                    if (!path.isEmpty()) {
                        QVariant walked = *parsed;
                        for (const QString& key : std::as_const(path)) {
                            walked = jsonMemberForKey(walked, key);
                            // A missing member ends the walk, and the invalid value reaches the
                            // element as it is.
                            if (!walked.isValid())
                                break;
                        }
                        value = walked;
                    }
                } else if (!firstError) {
                    firstError = ZWError(
                        kQBTFragmentErrorDomain, 501,
                        ZWFormat(QStringLiteral("The sheet contains JSON data in column \"%@\", but the data could not be "
                                                "parsed.\n\nError: %@"),
                                 column, parseError.description),
                        {{QStringLiteral("NSLocalizedFailureReason"), parseError.description}});
                }
            }
            changed = element->takeContentsFromDataLinkageValue(value, type);
        } else if (linked && columnTypes) {
            changed = element->takeContentsFromDataLinkageValue(QStringLiteral(""), kTextColumnType);
        }
        if (changed) {
            element->setNeedsLayout(true);
            if (VivuPatch* patch = element->owner())
                patch->layerCompositingWasModified(element);
        }
        // Runs for every clip element, whether or not its column was found.
        if (auto* taking = dynamic_cast<QBTSheetRowPropertyTaking*>(element))
            taking->takePropertyValuesFromParentFragmentWithSheetRow(row, columnTypes);
    }
    // All elements have been processed by now; the result is false only when some JSON failed to
    // parse.
    if (firstError)
        ZWError::set(error, *firstError);
    return !firstError;
}

bool QBTFragment::applyGlobalDataLinkageIfNeededToClips(const QList<QBTClipBaseElementPtr>& elements, ZWError* error)
{
    QVariantMap cells;
    if (QBTAppPatch* graph = appPatchNode()) {
        for (const QBTDataSlotNodePtr& slot : graph->dataSlots()) {
            const QVariant value = slot->objectValue();
            // A slot without a value gets placeholder text naming the slot, so an element linked
            // to it shows that name instead of being emptied.
            cells.insert(slot->name(), value.isValid() ? value : QVariant(ZWFormat(QStringLiteral("<Value of %@>"), slot->name())));
        }
    }
    // With no column types there is no JSON walk, and elements linked to names that no slot has
    // are left as they are.
    return applyValuesFromSheetRow(std::make_shared<QBTSheetRow>(cells), std::nullopt, elements, error);
}
