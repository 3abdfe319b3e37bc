#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <optional>

class ZWClassInfo;

// What a drag of an element kind carries onto the canvas (the data of kQBTTrackClassDescPasteboardType):
// one entry of the element palette's catalogue, as a property list dictionary. Any program can offer
// that type, so the data is read as outside data: parsed with the property-list reader's bounds, every
// value checked for its kind (a value of another kind counts as absent, with a log line), the class
// looked up among the registered element classes only, and a content size kept only when it is finite
// and within 0 … kMaximumContentSide points.
class QBTCanvasDropDescription {
public:
    static constexpr double kMaximumContentSide = 100000.0;

    // The element class the entry names: a registered element class, else none (the drop is refused).
    const ZWClassInfo* clipClass = nullptr;
    QString className;
    // The package identifier of the plug-in that implements the element.
    std::optional<QString> pluginPackageId;
    // The base name of the new container ("Item" when the entry gives none).
    QString defaultInstanceName;
    std::optional<QString> nestedFragmentName;
    bool isBoxContainer = false;
    std::optional<QSizeF> defaultContentSize;
    std::optional<qint64> iconPosition;
    std::optional<qint64> buttonStyle;
    std::optional<QString> iconTemplatePluginName;
    std::optional<QString> defaultBorderStyle;
    std::optional<QString> defaultBackgroundStyle;
    // The text a new text element shows (a number is taken as its digits).
    std::optional<QString> defaultText;
    // A picture among the application's resources, by its name without the type.
    std::optional<QString> defaultContentImageName;
    bool defaultTapInteraction = false;

    // The description in the drag's data; none (with `refusal` set, when given) when the data is no
    // property list or not a dictionary.
    static std::optional<QBTCanvasDropDescription> fromPasteboardData(const QByteArray& data, QString* refusal = nullptr);
    // The same from a property-list value already read.
    static std::optional<QBTCanvasDropDescription> fromPropertyList(const QVariant& value, QString* refusal = nullptr);

    // Whether a picture name is one plain file name: not empty, no "/", "\" or NUL, not "." or "..".
    static bool isSafeResourceName(const QString& name);
};
