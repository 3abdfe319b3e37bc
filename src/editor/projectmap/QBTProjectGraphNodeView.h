#pragma once

#include "EDUICompNodeView.h"
#include "ZWNotificationToken.h"
#include "ZWThemedInputField.h"

#include <QPointer>
#include <memory>
#include <optional>

class QBTProjectNodeViewController;
class QGraphicsProxyWidget;

// The block of the project map. Beside the node-graph editor's body, caption and ports it shows the
// view of the block's content controller (made for the node by QBTProjectNodeViewController's factory,
// owned by the block, shown through a proxy item) and the node's name in a field at the top right; the
// block's size and its port places follow from the caption, the content and the port counts.
//
// The name field is drawn by the block; a double click on it opens an editor (the kit's themed field),
// so a large map holds no idle editors. Ending the edit renames the node: data slots and data sheets get
// a name cleaned for identifiers (spaces kept), every node a name unique in the graph. A rename is one
// undo step, "Rename Block"; it and its replays post the project graph's change with "modifiedNodes".
// A rename to the current name, or to an empty or all-blank one, changes nothing and posts nothing.
//
// Inside the block, places are given as rectangles from its bottom left corner, y up.
class QBTProjectGraphNodeView : public EDUICompNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTProjectGraphNodeView"
    static const QString kRenameActionName; // "Rename Block"
    static constexpr double kPortSize = 16;
    static constexpr double kMaxWidth = 800;

    explicit QBTProjectGraphNodeView(const TBNNodePtr& node);
    ~QBTProjectGraphNodeView() override;
    QString viewClassName() const override { return kClassName; }
    // Registers the map's block view classes with the node-graph editor (once is enough; again is harmless).
    static void registerViewClasses();

    // --- the rules, for any block
    // The content size for an embedded view of `viewSize`: 26 wider, the height rounded and made even.
    static QSizeF contentSizeForViewSize(const QSizeF& viewSize);
    // The block's size: a caption `captionWidth` wide (none: no caption), the controller's minimum width
    // (none: no controller) and the content size.
    static QSizeF blockSizeFor(std::optional<double> captionWidth, std::optional<double> minWidth,
                               const QSizeF& contentSize);
    // The name field's frame in a block of `blockSize` (y up).
    static QRectF nameFieldFrameFor(const QSizeF& blockSize, const QString& displayName, const QString& name);
    // The x offset from the block's middle of port `index` of `count`.
    static double portOffset(int index, int count);

    // --- this block
    QBTProjectNodeViewController* embeddedViewController() const { return m_embeddedViewCtrl.get(); }
    QSizeF contentSize() const { return m_contentSize; }
    bool hasNodeNameField() const { return m_hasNameField; }
    // The name field's frame (y up) and the name it shows.
    QRectF nodeNameFieldFrame() const;
    QString nodeNameFieldText() const;
    // The caption line (y up): 6 high at (9, H − 24), one point higher on screens.
    QRectF captionLine() const;
    // The embedded view's frame (y up), empty without one.
    QRectF embeddedViewFrame() const;

    // Opens the name editor over the name field (nothing without a field).
    void beginEditingNodeName();
    ZWThemedInputField* nodeNameEditor() const { return m_nameEditor.data(); }
    // The name editor ended with `text`: the rename described above.
    void setNodeNameAction(const QString& text);
    // Names the node `name` as one undo step and posts the change, `sender` named in the post.
    static void renameNode(const TBNNodePtr& node, const QString& name, QObject* sender);

    // --- the editor's hooks
    void setNode(const TBNNodePtr& node) override;
    QSizeF calcFrameSizeForParamCount(int count) const override;
    QRectF rectForInputAtIndex(int index) const override;
    QRectF rectForOutputAtIndex(int index) const override;
    void nodeDisplayShapeDidChange() override;
    void resizeToShowParameters() override;
    QFont nodeLabelTextAttributes() const override;
    bool takesDoubleClickAt(const QPointF& scenePoint) override;

protected:
    void drawCaption(QPainter& painter) override;
    EDUICompInputView* makeInputView(int index, const QRectF& rect) override;
    // The content size from the embedded view: contentSizeForEmbeddedViewSize of the view's size as it
    // was made.
    void _setContentSizeFromEmbeddedView();
    // The content size for an embedded view of `viewSize` (kinds with views of their own replace it).
    virtual QSizeF contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const { return contentSizeForViewSize(viewSize); }
    // Takes the name field out of the block (kinds that show the name in their own way).
    void removeNodeNameField();

private:
    class NameField;
    void _resizeEmbeddedView();
    void placeNameField();
    void endEditingNodeName();
    QString captionText() const;

    std::unique_ptr<QBTProjectNodeViewController> m_embeddedViewCtrl;
    QGraphicsProxyWidget* m_embeddedProxy = nullptr;
    NameField* m_nameField = nullptr;
    bool m_hasNameField = false;
    QGraphicsProxyWidget* m_nameEditorProxy = nullptr;
    QPointer<ZWThemedInputField> m_nameEditor;
    bool m_endingEdit = false;
    QSizeF m_contentSize{0, 0};
    double m_embeddedViewWidth = -1;
    ZWNotificationToken m_graphObservation;
};
