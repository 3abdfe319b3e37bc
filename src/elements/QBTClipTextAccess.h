#pragma once

#include <QString>
#include <memory>

class VivuLayer;

// How the localization sheet reaches an element's text. Elements with a placeholder (the editable text
// elements) answer QBTClipPlaceholderText; elements that draw a text answer QBTClipTextLayerAccess,
// whose layer's source node holds the text (QBTTextHolding). Found with dynamic_cast on the element.

class QBTClipPlaceholderText {
public:
    virtual ~QBTClipPlaceholderText() = default;
    virtual QString placeholderText() const = 0;
    virtual void setPlaceholderText(const QString& text) = 0;
};

class QBTClipTextLayerAccess {
public:
    virtual ~QBTClipTextLayerAccess() = default;
    // The layer that draws the element's text, or none.
    virtual std::shared_ptr<VivuLayer> textLayer() const = 0;
};

// A node that holds a text (a text layer's source node).
class QBTTextHolding {
public:
    virtual ~QBTTextHolding() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};
