/*
 * Shows a project map node as a block: a rounded frame with a caption, an optional name field and
 * an optional widget from the node's view controller, embedded through a graphics proxy. The
 * static rule functions work out sizes and rectangles with y up from the block's bottom left;
 * resizeToShowParameters lets the base size the block, then converts them with QBTMapRectFromYUp
 * to place the proxy and name field. A double click on the name field opens an input field over
 * it; finishing ends the edit, cleans and validates the text, and renameNode renames, registers
 * the undo and posts the notification every block observes.
 */
#include "QBTProjectGraphNodeView.h"

#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCleanStringForID.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphCompInputView.h"
#include "QBTProjectMapNodeKinds.h"
#include "QBTProjectNodeViewController.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTHelpBubbleNodeView.h"
#include "QBTSatelliteAppNodeView.h"
#include "QBTSwitchNodeView.h"
#include "QBTUserNodeView.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "ZWThemedInputField.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>

const QString QBTProjectGraphNodeView::kClassName = QStringLiteral("QBTProjectGraphNodeView");
const QString QBTProjectGraphNodeView::kRenameActionName = QStringLiteral("Rename Block");

namespace {

// User-info keys of the graph-modified notification, shared by renameNode, which posts it, and the
// constructor's observer.
const QString kModifiedNodesKey = QStringLiteral("modifiedNodes");
const QString kSenderKey = QStringLiteral("sender");

constexpr double kMinBlockWidth = 170;
constexpr double kCaptionPadding = 116;
constexpr double kContentPadding = 32;
constexpr double kNameFieldWidth = 84;
constexpr double kNameFieldWiderBy = 12;
constexpr double kOutputYOffset = -5;

bool showsNameField(const TBNNode& node)
{
    // Root nodes, localization sheets and map notes have no name field.
    return !dynamic_cast<const QBTAppPatchRootNode*>(&node) && !dynamic_cast<const QBTLocalizationSheetNode*>(&node)
           && !QBTIsMapNote(node);
}

} // namespace

// The name field as the block draws it: the node's name on a light rounded field, above the embedded view.
class QBTProjectGraphNodeView::NameField : public QGraphicsItem {
public:
    // A child of the block with no position of its own, so its frame is in block coordinates; it
    // sits above the block and takes no mouse buttons, leaving the double click to the block.
    explicit NameField(QBTProjectGraphNodeView* block) : QGraphicsItem(block), m_block(block)
    {
        setZValue(1);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void setFrame(const QRectF& frame)
    {
        // The frame is the bounding rect, so the scene is told before it changes.
        prepareGeometryChange();
        m_frame = frame;
    }
    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath field;
        field.addRoundedRect(m_frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->fillPath(field, ZWGreyColor(1, 0.92));
        painter->strokePath(field, QPen(ZWGreyColor(0, 0.35), 1));
        const QFont font = ZWSystemFontOfSize(ZWThemedInputField::fontSizeForControlSize(ZWThemedInputField::MiniSize));
        painter->setFont(font);
        painter->setPen(ZWGreyColor(0.1));
        const QRectF text = m_frame.adjusted(4, 0, -4, 0);
        // The name is read from the block at every paint, so update() alone shows a rename; it is
        // elided to fit inside the 4-unit insets.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(m_block->nodeNameFieldText(), Qt::ElideRight, text.width()));
    }

private:
    QBTProjectGraphNodeView* m_block;
    QRectF m_frame;
};

void QBTProjectGraphNodeView::registerViewClasses()
{
    // Each view class is registered under its class name with a factory that builds it for a node.
    EDUICompNodeView::registerViewClass(kClassName, [](const TBNNodePtr& node) { return new QBTProjectGraphNodeView(node); });
    EDUICompNodeView::registerViewClass(QBTUserNodeView::kClassName, [](const TBNNodePtr& node) { return new QBTUserNodeView(node); });
    EDUICompNodeView::registerViewClass(QBTSwitchNodeView::kClassName,
                                        [](const TBNNodePtr& node) { return new QBTSwitchNodeView(node); });
    EDUICompNodeView::registerViewClass(QBTSatelliteAppNodeView::kClassName,
                                        [](const TBNNodePtr& node) { return new QBTSatelliteAppNodeView(node); });
    EDUICompNodeView::registerViewClass(QBTHelpBubbleNodeView::kClassName,
                                        [](const TBNNodePtr& node) { return new QBTHelpBubbleNodeView(node); });
}

// --- the rules

QSizeF QBTProjectGraphNodeView::contentSizeForViewSize(const QSizeF& viewSize)
{
    // Width plus 26; the height rounds to the nearest whole number and then down to an even one
    // through integer division: 41.6 gives 42, 43.2 gives 42.
    return QSizeF(viewSize.width() + 26, double(std::lround(viewSize.height()) / 2 * 2));
}

QSizeF QBTProjectGraphNodeView::blockSizeFor(std::optional<double> captionWidth, std::optional<double> minWidth,
                                             const QSizeF& contentSize)
{
    // The width is at least 170, the caption plus 116, and the controller's minimum width; content
    // wider than that sets it to the content's width, capped at kMaxWidth. A caption 80 wide gives
    // 196; content 32 high gives a block 64 high.
    double width = kMinBlockWidth;
    if (captionWidth)
        width = std::max(width, std::round(*captionWidth + kCaptionPadding));
    if (minWidth)
        width = std::max(width, std::round(*minWidth));
    if (contentSize.width() > width)
        width = std::min(contentSize.width(), kMaxWidth);
    return QSizeF(width, std::round(contentSize.height() + kContentPadding));
}

QRectF QBTProjectGraphNodeView::nameFieldFrameFor(const QSizeF& blockSize, const QString& displayName, const QString& name)
{
    const double height = ZWThemedInputField::heightForControlSize(ZWThemedInputField::MiniSize);
    // Y up: 84 wide, its right edge 9 from the block's right and its top 12 below the block's top.
    // In a block 200 wide it spans x 107 to 191; a display name over 10 characters or a name over
    // 15 widens it 12 to the left, from x 95.
    QRectF frame(blockSize.width() - kNameFieldWidth - 9, blockSize.height() - height - 12, kNameFieldWidth, height);
    if (displayName.size() > 10 || name.size() > 15)
        frame.adjust(-kNameFieldWiderBy, 0, 0, 0);
    return frame;
}

double QBTProjectGraphNodeView::portOffset(int index, int count)
{
    // A lone port sits at the midpoint. Otherwise ports are 22 apart and the row is centred on the
    // ports' combined width plus their 6-unit gaps; for two ports the first starts at −(kPortSize
    // + 3).
    if (count <= 1)
        return 0;
    return -(kPortSize * count + 6.0 * (count - 1)) / 2 + 22.0 * index;
}

// --- creation

QBTProjectGraphNodeView::QBTProjectGraphNodeView(const TBNNodePtr& node) : EDUICompNodeView(node)
{
    // The controller may be absent or have no view; then the block gets no content size from a
    // view, no proxy and no rounding.
    m_embeddedViewCtrl = QBTProjectNodeViewController::createViewControllerForNode(node);
    QWidget* embedded = m_embeddedViewCtrl ? m_embeddedViewCtrl->view() : nullptr;
    if (embedded) {
        // The view is given the node before its size is read.
        m_embeddedViewCtrl->setNode(node);
        _setContentSizeFromEmbeddedView();
    }
    setRounding(m_embeddedViewCtrl ? m_embeddedViewCtrl->nodeCornerRounding() : 0);
    setLabel(captionText());
    m_hasNameField = node && showsNameField(*node);
    if (m_hasNameField)
        m_nameField = new NameField(this);
    if (embedded) {
        m_embeddedProxy = new QGraphicsProxyWidget(this);
        m_embeddedProxy->setWidget(embedded);
        // The proxy's painting is cached in device coordinates.
        m_embeddedProxy->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    if (const auto* visibility = dynamic_cast<const QBTProjectNodeVisibility*>(node.get()))
        setVisible(!visibility->hiddenFromUser());
    // Runs after the name field and proxy exist, so both are placed at once.
    resizeToShowParameters();
    // Observes the notification from any sender and repaints the name field whenever this block's
    // node is among the modified nodes, which includes renames made through other blocks or by
    // undo.
    m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr, [this](const ZWNotification& notification) {
            for (const QVariant& modified : notification.userInfo().value(kModifiedNodesKey).toList()) {
                if (ZWObjectFromVariant<TBNNode>(modified) == m_node && m_nameField)
                    m_nameField->update();
            }
        });
}

QBTProjectGraphNodeView::~QBTProjectGraphNodeView()
{
    // The observation is dropped first, since its callback captures this.
    m_graphObservation = ZWNotificationToken();
    // The editor's editingFinished connection, whose slot uses this, is cut before the block goes.
    if (m_nameEditor)
        m_nameEditor->disconnect(this);
    // The controller's view goes with the controller; the proxy lets go of it first.
    if (m_embeddedProxy)
        m_embeddedProxy->setWidget(nullptr);
    m_embeddedViewCtrl.reset();
}

QString QBTProjectGraphNodeView::captionText() const
{
    // The controller's name wins over the node's display name; with neither, the caption is empty.
    if (m_embeddedViewCtrl)
        return m_embeddedViewCtrl->displayNameForNode();
    return m_node ? m_node->displayName() : QString();
}

void QBTProjectGraphNodeView::setNode(const TBNNodePtr& node)
{
    // The controller sees the new node before the caption is taken from it and before the size is
    // recomputed.
    m_node = node;
    if (m_embeddedViewCtrl && m_embeddedViewCtrl->view())
        m_embeddedViewCtrl->setNode(node);
    setLabel(captionText());
    nodeDisplayShapeDidChange();
    refreshAppearance();
    if (m_nameField)
        m_nameField->update();
}

// --- sizes and places

void QBTProjectGraphNodeView::_setContentSizeFromEmbeddedView()
{
    // The width is the view's own, as it was made: the block stretches the view to its width, which
    // must not widen the block again at the next refresh.
    if (QWidget* view = m_embeddedViewCtrl ? m_embeddedViewCtrl->view() : nullptr) {
        // A negative width means not yet recorded; it is taken once, while the height is read from
        // the view every time.
        if (m_embeddedViewWidth < 0)
            m_embeddedViewWidth = view->width();
        m_contentSize = contentSizeForEmbeddedViewSize(QSizeF(m_embeddedViewWidth, view->height()));
    }
}

void QBTProjectGraphNodeView::removeNodeNameField()
{
    // The pointer is cleared as the item is deleted; afterwards nodeNameFieldFrame is empty and
    // the caption runs to 9 from the right edge.
    delete std::exchange(m_nameField, nullptr);
    m_hasNameField = false;
}

// The parameter count plays no part: the block follows the caption, the controller's minimum width
// and the content size.
QSizeF QBTProjectGraphNodeView::calcFrameSizeForParamCount(int) const
{
    std::optional<double> captionWidth;
    if (!m_label.isEmpty())
        captionWidth = QFontMetricsF(nodeLabelTextAttributes()).horizontalAdvance(m_label);
    std::optional<double> minWidth;
    if (m_embeddedViewCtrl)
        minWidth = m_embeddedViewCtrl->minWidth();
    return blockSizeFor(captionWidth, minWidth, m_contentSize);
}

QRectF QBTProjectGraphNodeView::rectForInputAtIndex(int index) const
{
    // With y up, inputs sit 2 below the block's bottom edge and outputs 5 below its top edge, each
    // row offset from m_xMidpoint by portOffset.
    return QRectF(m_xMidpoint + portOffset(index, m_inputCount), -2, kPortSize, kPortSize);
}

QRectF QBTProjectGraphNodeView::rectForOutputAtIndex(int index) const
{
    return QRectF(m_xMidpoint + portOffset(index, m_outputCount), frameSize().height() + kOutputYOffset, kPortSize,
                  kPortSize);
}

QRectF QBTProjectGraphNodeView::captionLine() const
{
    // Screens raise the caption line by 1; the 6-high line has its lower edge 24 below the block's
    // top and lies 9 in from each side.
    const double lift = dynamic_cast<const QBTFragment*>(m_node.get()) ? 1 : 0;
    return QRectF(9, frameSize().height() - 24 + lift, frameSize().width() - 18, 6);
}

QRectF QBTProjectGraphNodeView::nodeNameFieldFrame() const
{
    // Blocks without a name field report an empty frame.
    if (!m_hasNameField)
        return QRectF();
    return nameFieldFrameFor(frameSize(), m_node ? m_node->displayName() : QString(),
                             m_node ? m_node->name() : QString());
}

QString QBTProjectGraphNodeView::nodeNameFieldText() const
{
    return m_node ? m_node->name() : QString();
}

QRectF QBTProjectGraphNodeView::embeddedViewFrame() const
{
    const QWidget* view = m_embeddedViewCtrl ? m_embeddedViewCtrl->view() : nullptr;
    if (!view)
        return QRectF();
    // Y up: 8 from the left, 10 above the bottom, 18 narrower than the block, and as tall as the
    // view is now.
    return QRectF(8, 10, std::round(frameSize().width() - 8 - 10), std::round(view->height()));
}

void QBTProjectGraphNodeView::nodeDisplayShapeDidChange()
{
    // The content size is recomputed from the view before the block resizes around it.
    if (m_embeddedViewCtrl && m_embeddedViewCtrl->view())
        _setContentSizeFromEmbeddedView();
    resizeToShowParameters();
    update();
}

void QBTProjectGraphNodeView::resizeToShowParameters()
{
    // The base sizes the block first; the caption line, embedded view and name field are then
    // placed from the new frame size.
    EDUICompNodeView::resizeToShowParameters();
    const QRectF line = captionLine();
    m_firstTextLinePoint = line.topLeft();
    m_firstTextLineH = line.height();
    _resizeEmbeddedView();
    placeNameField();
}

void QBTProjectGraphNodeView::_resizeEmbeddedView()
{
    if (!m_embeddedProxy)
        return;
    const QRectF frame = embeddedViewFrame();
    // The widget is resized to the frame, and the proxy moved to the frame's top left once
    // converted from y up.
    if (QWidget* view = m_embeddedProxy->widget())
        view->resize(frame.size().toSize());
    m_embeddedProxy->setPos(QBTMapRectFromYUp(frame, frameSize().height()).topLeft());
}

void QBTProjectGraphNodeView::placeNameField()
{
    if (!m_nameField)
        return;
    const QRectF frame = QBTMapRectFromYUp(nodeNameFieldFrame(), frameSize().height());
    m_nameField->setFrame(frame);
    // While editing, the editor takes the field's rect, covering it.
    if (m_nameEditorProxy) {
        m_nameEditorProxy->setPos(frame.topLeft());
        m_nameEditor->resize(frame.size().toSize());
    }
}

QFont QBTProjectGraphNodeView::nodeLabelTextAttributes() const
{
    // Used both to measure the caption for the block's width and to draw it.
    QFont font = ZWSystemFontOfSize(10, QFont::Bold);
    return font;
}

EDUICompInputView* QBTProjectGraphNodeView::makeInputView(int index, const QRectF& rect)
{
    // Block inputs accept presses and do nothing with them.
    return new QBTProjectGraphCompInputView(this, index, rect);
}

void QBTProjectGraphNodeView::drawCaption(QPainter& painter)
{
    if (m_label.isEmpty())
        return;
    const QFont font = nodeLabelTextAttributes();
    const QFontMetricsF metrics(font);
    const QRectF line = QBTMapRectFromYUp(captionLine(), frameSize().height());
    // The caption runs from the caption line's left to 4 short of the name field, or to 9 from the
    // block's right edge, centred on the line; its width never drops below 0, and overlong
    // captions are elided.
    const double right = m_hasNameField ? QBTMapRectFromYUp(nodeNameFieldFrame(), frameSize().height()).left() - 4
                                        : frameSize().width() - 9;
    const QRectF text(line.left(), line.center().y() - metrics.height() / 2, std::max(0.0, right - line.left()),
                      metrics.height());
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.18f, 0.4f, 0.5f, 1.0f));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_label, Qt::ElideRight, text.width()));
}

// --- renaming

bool QBTProjectGraphNodeView::takesDoubleClickAt(const QPointF& scenePoint)
{
    // The field's rect is in block coordinates, so the scene point is mapped into the block; false
    // leaves the double click to the caller.
    if (!m_nameField || !m_nameField->boundingRect().contains(mapFromScene(scenePoint)))
        return false;
    beginEditingNodeName();
    return true;
}

void QBTProjectGraphNodeView::beginEditingNodeName()
{
    // Does nothing without a field or while an edit is open, so a second double click keeps the
    // current editor.
    if (!m_nameField || m_nameEditor)
        return;
    auto* editor = new ZWThemedInputField;
    editor->setControlSize(ZWThemedInputField::MiniSize);
    editor->setText(nodeNameFieldText());
    m_nameEditor = editor;
    m_nameEditorProxy = new QGraphicsProxyWidget(this);
    // Above the name field, which sits at 1.
    m_nameEditorProxy->setZValue(2);
    m_nameEditorProxy->setWidget(editor);
    placeNameField();
    // Committing goes through setNodeNameAction, which ends the edit; the check covers a signal
    // arriving after the editor was let go.
    connect(editor, &QLineEdit::editingFinished, this, [this] {
        if (m_nameEditor)
            setNodeNameAction(m_nameEditor->text());
    });
    // Both proxy and editor take focus so keys reach the field; the whole name is selected so
    // typing replaces it.
    m_nameEditorProxy->setFocus(Qt::MouseFocusReason);
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
}

void QBTProjectGraphNodeView::endEditingNodeName()
{
    // m_endingEdit and the cleared proxy pointer stop this from running again while editing ends.
    if (m_endingEdit || !m_nameEditorProxy)
        return;
    m_endingEdit = true;
    QGraphicsProxyWidget* proxy = std::exchange(m_nameEditorProxy, nullptr);
    if (m_nameEditor)
        m_nameEditor->disconnect(this);
    m_nameEditor = nullptr;
    // The map's view takes the keys again; the editor goes once its own signal has returned.
    if (QGraphicsScene* scene = this->scene()) {
        scene->setFocusItem(nullptr);
        if (!scene->views().isEmpty())
            scene->views().first()->setFocus(Qt::OtherFocusReason);
    }
    proxy->hide();
    proxy->deleteLater();
    m_endingEdit = false;
}

void QBTProjectGraphNodeView::setNodeNameAction(const QString& text)
{
    // Editing ends whatever the outcome, and the field is repainted to show the name again.
    endEditingNodeName();
    const TBNNodePtr node = m_node;
    if (!node)
        return;
    if (m_nameField)
        m_nameField->update();
    // An unchanged name or one of only whitespace is dropped.
    if (text == node->name() || text.trimmed().isEmpty())
        return;
    auto* graph = dynamic_cast<QBTAppPatch*>(node->owner());
    QString proposed = text;
    // Data slot names go through the graph's formatting and then the ID cleaning, data sheet names
    // only through the cleaning; other nodes keep the text as typed.
    if (dynamic_cast<const QBTDataSlotNode*>(node.get()))
        proposed = QBTCleanStringForID(graph ? graph->formatDataSlotName(proposed) : proposed, QStringLiteral(" "));
    else if (dynamic_cast<const QBTDataSheetNode*>(node.get()))
        proposed = QBTCleanStringForID(proposed, QStringLiteral(" "));
    // Cleaning may leave nothing, or the name the node has: nothing changes then either.
    if (proposed.trimmed().isEmpty() || proposed == node->name())
        return;
    // With a graph, the name is validated by it first; without one, the cleaned text is used as it
    // is.
    renameNode(node, graph ? graph->validateNodeName(proposed, 0) : proposed, this);
}

void QBTProjectGraphNodeView::renameNode(const TBNNodePtr& node, const QString& name, QObject* sender)
{
    // Static, so undo can run it after the block that started the rename is gone.
    const QString before = node->name();
    node->setName(name);
    auto* graph = dynamic_cast<QBTAppPatch*>(node->owner());
    auto* document = graph ? dynamic_cast<QBTDocument*>(graph->document()) : nullptr;
    // Without a graph, document or undo manager the name still changes, but nothing is registered.
    if (ZWUndoManager* undo = document ? document->undoManager() : nullptr) {
        // The undo holds the node weakly and the sender through a QPointer, so it keeps neither
        // alive; if the node has gone, undoing does nothing. Undoing calls renameNode with the
        // earlier name, which registers the opposite rename in turn.
        const std::weak_ptr<TBNNode> weak = node;
        const QPointer<QObject> from = sender;
        undo->registerUndo(ZWObjectRef(node.get()), [weak, before, from](const QVariant&) {
            if (const TBNNodePtr renamed = weak.lock())
                renameNode(renamed, before, from.data());
        });
        undo->setActionName(kRenameActionName);
    }
    // Without a graph no notification is posted; otherwise the node and sender go out under the
    // shared keys, and observing blocks repaint their name fields.
    if (graph) {
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentAppPatchWasModifiedNotification, graph,
            {{kModifiedNodesKey, QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(node))}},
             {kSenderKey, QVariant::fromValue<QObject*>(sender)}});
    }
}
