/*
 * Declares a plain value holder with five colours, a status-bar text flag and four text styles.
 * Each field has a getter that returns the stored value and a setter that replaces it with no
 * check, side effect or notification. Nothing in the class ties the fields to each other or to the
 * node's ports.
 */
#pragma once

#include "QBTProjectNode.h"
#include "QBTTextStyleDescriptor.h"
#include "ZWColor.h"

// A block kind of old projects that held app colours and text styles. It has no archive keys of its
// own: a stored one comes back with its name, position and ports and empty fields. Nothing makes new
// ones or reads the fields.
class QBTScreenStylesNode : public QBTProjectNode {
    ZW_OBJECT(QBTScreenStylesNode, QBTProjectNode)
public:
    // The constructor passes only the name; every field keeps its default.
    explicit QBTScreenStylesNode(const QString& name = QString()) : QBTProjectNode(name) {}

    ZWColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ZWColor& color) { m_backgroundColor = color; }
    ZWColor textColor() const { return m_textColor; }
    void setTextColor(const ZWColor& color) { m_textColor = color; }
    ZWColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const ZWColor& color) { m_highlightColor = color; }
    ZWColor primaryColor() const { return m_primaryColor; }
    void setPrimaryColor(const ZWColor& color) { m_primaryColor = color; }
    ZWColor complementaryColor() const { return m_complementaryColor; }
    void setComplementaryColor(const ZWColor& color) { m_complementaryColor = color; }
    bool useWhiteStatusbarText() const { return m_useWhiteStatusbarText; }
    void setUseWhiteStatusbarText(bool value) { m_useWhiteStatusbarText = value; }
    QBTTextStyleDescriptorPtr bodyTextStyle() const { return m_bodyTextStyle; }
    void setBodyTextStyle(const QBTTextStyleDescriptorPtr& style) { m_bodyTextStyle = style; }
    QBTTextStyleDescriptorPtr headlineTextStyle() const { return m_headlineTextStyle; }
    void setHeadlineTextStyle(const QBTTextStyleDescriptorPtr& style) { m_headlineTextStyle = style; }
    QBTTextStyleDescriptorPtr actionTextStyle() const { return m_actionTextStyle; }
    void setActionTextStyle(const QBTTextStyleDescriptorPtr& style) { m_actionTextStyle = style; }
    QBTTextStyleDescriptorPtr noteTextStyle() const { return m_noteTextStyle; }
    void setNoteTextStyle(const QBTTextStyleDescriptorPtr& style) { m_noteTextStyle = style; }

private:
    ZWColor m_backgroundColor;
    ZWColor m_textColor;
    ZWColor m_highlightColor;
    ZWColor m_primaryColor;
    ZWColor m_complementaryColor;
    // False until set; the colours and the text styles start default-constructed.
    bool m_useWhiteStatusbarText = false;
    QBTTextStyleDescriptorPtr m_bodyTextStyle;
    QBTTextStyleDescriptorPtr m_headlineTextStyle;
    QBTTextStyleDescriptorPtr m_actionTextStyle;
    QBTTextStyleDescriptorPtr m_noteTextStyle;
};
