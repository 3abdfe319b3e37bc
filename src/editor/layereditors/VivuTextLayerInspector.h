#pragma once

#include "VivuInspector.h"

#include <QFontDialog>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class VivuTextLayer;
class VivuTextNode;
class ZWColorWell;
class ZWFont;
class ZWSegmentedControl;

// The "Text" panel of a text layer: the text of its text node, the text colour, alignment, line height
// and font, and the layer's dynamic flag and export name (its content variable name).
//
// Every edit but typing is one undo step on the document's undo manager, whose record names the node
// or the layer, the property and the value before ("value" left out when the property had none, so that
// undo clears it again). Typing sets the node's text at every change and announces a spatial-only
// change; each burst of typing (ended by a pause of a second, the text view losing focus or any other
// edit) is one "Typing" step back to the text from before the burst.
//
// The font button shows a non-modal font dialog; the font chosen there goes to the layer inspected at
// that moment. Main thread only.
class VivuTextLayerInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "TextLayerProperties"
    static void registerInterfaceFile();
    // The pause that ends a burst of typing.
    static constexpr int kTypingPauseMs = 1000;

    explicit VivuTextLayerInspector(QObject* parent = nullptr);
    ~VivuTextLayerInspector() override;

    VivuTextLayer* inspectedLayer() const;

    // --- controls (outlets of the interface file)
    QTextEdit* textView() const { return m_text; }
    ZWColorWell* textColorWell() const { return m_colorWell; }
    QLabel* fontNameField() const { return m_fontName; }
    QAbstractButton* fontPanelButton() const { return m_fontButton; }
    QLineEdit* lineHeightField() const { return m_lineHeight; }
    ZWSegmentedControl* alignmentControl() const { return m_alignment; }
    QCheckBox* dynamicCheckBox() const { return m_dynamicBox; }
    QLineEdit* contentVariableNameField() const { return m_varName; }
    // The font dialog, once the font button has shown it.
    QFontDialog* fontPanel() const { return m_fontPanel; }

    // The control's segment for a stored alignment code (0 left, 1 right, 2 centre, 3 justified; other
    // codes: segment 0), and the code of a segment (0 left, 1 centre, 2 right, 3 justified).
    static int segmentForAlignment(qint64 alignment);
    static qint64 alignmentForSegment(int segment);
    // The text of the font name field: the font's display name and size, "%@ - %.1f px".
    static QString fontDescription(const ZWFont& font);

    void inspectObject(ZWObject* object) override;
    void updateDisplay() override;
    // For the layer's text node the layer first records the new content at the current frame.
    void notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly) override;

    // --- actions
    void setTextAction(QObject* sender);
    void setTextColorAction(QObject* sender);
    void setTextAlignmentAction(QObject* sender);
    void setLineHeightAction(QObject* sender);
    void setDynamicAction(QObject* sender);
    void setContentVariableNameAction(QObject* sender);
    void openFontPanelAction(QObject* sender);
    // A font chosen in the font dialog: its family, style and size become the node's font.
    void changeFont(const QFont& chosen);

    // --- undo
    void setNodePropertyFromUndo(const QVariantMap& record);
    void setLayerPropertyFromUndo(const QVariantMap& record);

    // Ends the burst of typing going on, if any (the next change starts a new undo step).
    void endTypingBurst();
    bool isTyping() const { return m_typing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadView();
    std::shared_ptr<VivuTextNode> textNode() const;
    void _reallySetText(const QString& text);
    void textDidChange();
    void editNode(const QString& key, const QVariant& value, const QString& actionName);
    void editLayer(const QString& key, const QVariant& value, const QString& actionName);

    QTextEdit* m_text = nullptr;
    ZWColorWell* m_colorWell = nullptr;
    QLabel* m_fontName = nullptr;
    QAbstractButton* m_fontButton = nullptr;
    QLineEdit* m_lineHeight = nullptr;
    ZWSegmentedControl* m_alignment = nullptr;
    QCheckBox* m_dynamicBox = nullptr;
    QLineEdit* m_varName = nullptr;
    QPointer<QFontDialog> m_fontPanel;
    bool m_displaying = false;
    // The burst of typing: open from its first change to its end; the text shown before it.
    bool m_typing = false;
    QString m_shownText;
    QTimer m_typingPause;
};
