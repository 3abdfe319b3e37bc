#pragma once

#include <QSet>
#include <QString>

#include <optional>

class QBTClipBaseElement;

// What elements ask of the project's localization sheet, whose rows hold the texts of each
// localization key per language. The localization sheet node implements it.
class QBTLocalizationSheetTraits {
public:
    virtual ~QBTLocalizationSheetTraits() = default;

    // Whether the sheet has a row for the element's localization key.
    virtual bool hasLocalizationDataForClip(const QBTClipBaseElement& element) const = 0;
    // Puts the row's text of the language being edited into the element; false when the sheet has no
    // row for the element's key or the element does not support localization.
    virtual bool applyLocalizationDataToClip(QBTClipBaseElement& element) = 0;
    // Writes the element's text into the row of its key for the language being edited, making the row
    // when needed (nothing for an element without a key or without localization).
    virtual void saveLocalizationDataFromClip(const QBTClipBaseElement& element) = 0;
    // The keys whose rows (or whose texts of the language being edited) may have changed since the last
    // call, which starts a new list; none when any key may have (a sheet that keeps no list answers so).
    // Asked once per notification that the sheet changed, so that only the elements of those keys take
    // their texts again.
    virtual std::optional<QSet<QString>> takeChangedLocalizationKeys() { return std::nullopt; }
};
