// The outline of an element's contents driven as a user drives it: clicks on rows, Delete and Ctrl+Z,
// drops of the outline's own drag data; checked against the element's layers and shapes, the posted
// selections, a fake shape control on the canvas, the undo steps and the pixels (an outline drawn from
// nothing for the expected contents).

#include "CanvasTestHarness.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "FragmentTestDoubles.h"
#include "QBTDocument.h"
#include "QBTElementContentsOutlineModel.h"
#include "QBTElementContentsShapeCellView.h"
#include "QBTElementContentsViewController.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "QBTSequenceOutlineView.h"
#include "QBTSequenceViewController.h"
#include "ZWUserDefaults.h"
#include "VivuBitmapLayer.h"
#include "VivuDocumentServices.h"
#include "VivuLayerUIControlling.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapeSelectionControlling.h"
#include "VivuShapesNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWNotificationCenter.h"
#include "ZWStyledRect.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <gtest/gtest.h>

namespace elementcontents_test {

// The canvas's shape control as the outline sees it: it records the shape indexes it is handed.
class FakeShapeControl : public VivuLayerUIControlling, public VivuShapeSelectionControlling {
public:
    // Keeps only a weak reference to the layer; the tests compare `represented.lock()` with the
    // layer whose shape was clicked.
    void setRepresentedObject(const std::weak_ptr<VivuLayer>& layer) override { represented = layer; }
    // Always reports no selected shape, so the outline never gets a canvas-side shape selection
    // from this fake.
    std::optional<qint64> selectedShapeIndex() const override { return std::nullopt; }
    // Each call appends its whole index list as one entry, so `given` holds one entry per call in
    // call order and `given.constLast()` is the latest hand-over.
    void setSelectedShapeIndexesFromInspector(const QList<qint64>& indexes) override { given.append(indexes); }
    std::weak_ptr<VivuLayer> represented;
    QList<QList<qint64>> given;
};

// Every post of the three notifications the outline sends or hears, with what it carried.
struct Posts {
    // One post as seen by the observer: the notification name, the "sender" from the user info,
    // and properties read off the posted object.
    struct Post {
        QString name;
        QObject* sender = nullptr;
        QVariantList layers;
        QVariantList objects;
        ZWObjectPtr layer;
        bool isFromDocument = false;
    };
    // Observes the intra-element and sub-object selection notifications for any object, keeping
    // each token in `tokens` for the life of this object.
    explicit Posts(QBTDocument* document)
    {
        ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
        for (const QString& name : {kQBTDocumentIntraElementSelectionDidChangeNotification,
                                    kQBTDocumentSubObjectSelectionDidChangeNotification}) {
            // The handler captures `this` and the loop's `name` by value, because the loop
            // variable does not outlive the loop.
            tokens.push_back(center.observe(name, {}, [this, name, document](const ZWNotification& n) {
                Post post;
                post.name = name;
                // A post without a "sender" entry leaves `sender` null.
                post.sender = n.userInfo().value(QStringLiteral("sender")).value<QObject*>();
                // The properties are read only when the posted object is a QObject; otherwise the
                // post carries just its name and sender.
                if (QObject* object = n.objectAs<QObject>()) {
                    post.layers = object->property("selectedLayers").toList();
                    post.objects = object->property("selectedObjects").toList();
                    post.layer = ZWObjectFromVariant(object->property("layer"));
                    // True only when the posted object's "document" property is the fixture's
                    // document. A selection posted by another document's canvas therefore fails
                    // this check.
                    post.isFromDocument = ZWObjectFromVariant(object->property("document")).get() == static_cast<ZWObject*>(document);
                }
                // Posts are appended in the order they arrive, so `list[0]` is the first
                // notification sent.
                list.append(post);
            }));
        }
    }
    QList<Post> list;
    std::vector<ZWNotificationToken> tokens;
};

// The drags a view starts: the QDrag objects it makes (its children), with a copy of the data each
// carried, taken at the latest when the drag object is about to go (offscreen drags end at once).
class DragRecorder : public QObject {
public:
    // Filtering the view lets the recorder see ChildAdded, which is where each new QDrag child
    // gets the filter installed on it as well.
    explicit DragRecorder(QObject* view) : m_view(view) { view->installEventFilter(this); }
    // `m_view` is a QPointer, so it is null once the view is gone, and the filter is then not
    // removed from a dead object.
    ~DragRecorder() override
    {
        if (m_view)
            m_view->removeEventFilter(this);
    }
    // The data of every drag started so far, in order.
    QList<std::shared_ptr<QMimeData>> drags()
    {
        // Drags still alive are swept up here. Drags already deleted were copied when their
        // DeferredDelete arrived. `keep` skips any drag already recorded.
        if (m_view) {
            for (QDrag* drag : m_view->findChildren<QDrag*>(Qt::FindDirectChildrenOnly))
                keep(drag);
        }
        QList<std::shared_ptr<QMimeData>> all;
        for (const auto& entry : std::as_const(m_kept))
            all.append(entry.second);
        return all;
    }

protected:
    // ChildAdded on the view filters the new child so its DeferredDelete is seen later.
    // qobject_cast gives null for children that are not QDrag, and `keep` ignores null. Returning
    // false lets every event go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::DeferredDelete)
            keep(qobject_cast<QDrag*>(watched));
        return false;
    }

private:
    // Copies every format's bytes into a new QMimeData, because the drag's own data goes away with
    // the drag. A drag with no data is skipped. A drag already kept is matched by pointer, so the
    // sweep and the deletion hook never record it twice.
    void keep(QDrag* drag)
    {
        if (!drag || !drag->mimeData())
            return;
        for (const auto& entry : std::as_const(m_kept)) {
            if (entry.first == drag)
                return;
        }
        auto copy = std::make_shared<QMimeData>();
        for (const QString& format : drag->mimeData()->formats())
            copy->setData(format, drag->mimeData()->data(format));
        m_kept.append({drag, copy});
    }

    QPointer<QObject> m_view;
    // The drag pointer is used only to tell drags apart. The shared copy is what `drags()` hands
    // out, in the order the drags were kept.
    QList<std::pair<const QDrag*, std::shared_ptr<QMimeData>>> m_kept;
};

// Every post of the patch-modified notification, by the patch it was posted for.
struct PatchPosts {
    // `patches` and `senders` are parallel lists: entry i of each belongs to the same post.
    PatchPosts()
    {
        token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentPatchWasModifiedNotification, {},
            [this](const ZWNotification& n) {
                // Posts without an object (forwarded by the document) name no element.
                if (const ZWObject* patch = n.objectAs<ZWObject>()) {
                    patches.append(patch);
                    // A post whose user info has no "sender" records a null sender, and it still
                    // counts towards `patches`.
                    senders.append(n.userInfo().value(QStringLiteral("sender")).value<QObject*>());
                }
            });
    }
    QList<const ZWObject*> patches;
    QList<QObject*> senders;
    ZWNotificationToken token;
};

// A 10 by 10 filled square with its left edge at x and its top at 0. `makeLayer` places squares 12
// apart (x = 0, 12, 24, ...), so they never overlap.
ZWStyledShapePtr squareAt(double x)
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{x, 0, 10, 10});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA(0.2, 0.6, 0.3, 1.0));
    return rect;
}

// A layer for the fixture: names starting with "S" are shape layers of `shapes` squares, others bitmap
// layers.
VivuLayerPtr makeLayer(const QString& name, int shapes = 0)
{
    // "S_B", "S1" and "S" become shape layers, while "A", "H" and "X" become bitmap layers. A
    // shape layer made with the default count of 0 holds no shapes.
    if (name.startsWith(QLatin1Char('S'))) {
        auto layer = VivuLayer::create<VivuShapeLayer>(name);
        QList<ZWStyledShapePtr> list;
        for (int i = 0; i < shapes; ++i)
            list.append(squareAt(i * 12));
        // List index 0 is the square at x = 0. The outline lists these in reverse order, so index
        // 0 is the bottom row under its layer.
        layer->shapesNode()->setShapes(list);
        return layer;
    }
    return VivuLayer::create<VivuBitmapLayer>(name);
}

QStringList namesOf(const QList<VivuLayerPtr>& layers)
{
    QStringList names;
    for (const VivuLayerPtr& layer : layers)
        names.append(layer->name());
    return names;
}

class ElementContents : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        // Registers ScreenTestClip before any element of that class is created by the tests.
        ZWClassRegistry::shared().registerClass<ScreenTestClip>();
        // The batch prompter takes every alert, and the tests read the alerts from
        // `prompter->records()`. The previous prompter is kept so TearDown can put it back.
        m_previousPrompter = ZWPrompter::setCurrent(prompter);
        // Only the shape-layer control class gets a FakeShapeControl; every other class name gets
        // null. Each fake is appended to `controls` in the order it was made, so
        // `controls.constLast()` is the newest one.
        VivuLayer::setLayerUIControllerFactory([this](const QString& className) -> std::shared_ptr<VivuLayerUIControlling> {
            if (className != QLatin1String("VivuLayerUIController_Shapes"))
                return nullptr;
            auto control = std::make_shared<FakeShapeControl>();
            controls.append(control);
            return control;
        });
        controller = std::make_unique<QBTElementContentsViewController>();
        controller->setDocument(project.document.get());
        // The view is hosted at 300 by 400, the same size `freshOutline` uses, so grabbed images
        // can be compared pixel for pixel.
        window = std::make_unique<EditorTestWindow>(controller->view(), QSize(300, 400));
        controller->view()->show();
        // The shortcut is application-wide, so Ctrl+Z pressed with focus on the outline undoes
        // through the document's undo manager. It is parented to the test window.
        undoShortcut = new QShortcut(QKeySequence::Undo, window->window());
        undoShortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(undoShortcut, &QShortcut::activated, [this] { undo()->undo(); });
        EditorSettle();
    }
    void TearDown() override
    {
        // The controller goes first, then the window that hosted its view.
        controller.reset();
        window.reset();
        // The factory is cleared so later tests create no fakes into a fixture that no longer
        // exists.
        VivuLayer::setLayerUIControllerFactory(nullptr);
        ZWPrompter::setCurrent(m_previousPrompter);
        // Clearing the shape image caches makes the cache counts in
        // OnlyRowsInViewDrawTheirPictures start from zero.
        QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    QBTSequenceOutlineView* outline() const { return controller->outline(); }

    // An element whose focus patch holds the given layers, the first on top.
    static std::shared_ptr<ScreenTestClip> makeElement(const QList<VivuLayerPtr>& layers)
    {
        auto element = VivuLayer::create<ScreenTestClip>(QStringLiteral("Element"));
        element->setSubpatch(std::make_shared<VivuPatch>());
        // Layers are added from last to first, so `subpatch()->layers()` lists them in the given
        // order, the first on top, as the tests assert. An empty list gives an empty patch.
        for (qsizetype i = layers.size() - 1; i >= 0; --i)
            element->subpatch()->addLayer(layers[i]);
        return element;
    }
    void focus(const std::shared_ptr<QBTClipBaseElement>& element)
    {
        controller->setElement(element.get());
        EditorSettle();
    }
    QPointF rowPoint(const ZWObject* item, double dy = 0) const
    {
        // An item with no row gives an invalid rect, which fails the expectation.
        const QRect rect = outline()->visualRect(controller->outlineModel()->indexForItem(item));
        EXPECT_TRUE(rect.isValid());
        // With dy of zero or more, the point is the row's centre moved down by dy. With a negative
        // dy, the point is one pixel below the row's top edge, which the drop tests use to mean
        // "just above this row".
        return dy >= 0 ? QPointF(rect.center().x(), rect.center().y() + dy) : QPointF(rect.center().x(), rect.top() + 1);
    }
    void clickRow(const ZWObject* item, Qt::KeyboardModifiers modifiers = {})
    {
        EditorInput::click(outline()->viewport(), rowPoint(item), Qt::LeftButton, modifiers);
        EditorSettle();
    }
    QList<ZWObject*> selectedItems() const
    {
        QList<ZWObject*> items;
        QModelIndexList rows = outline()->selectionModel()->selectedRows();
        // Rows under the same parent sort by row, and rows under different parents sort by the
        // parent's row. A top-level row has an invalid parent whose row is -1, so top-level items
        // sort before the children of any row, and shapes under S1 (row 1) sort before those under
        // S2.
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.parent() == b.parent() ? a.row() < b.row() : a.parent().row() < b.parent().row();
        });
        for (const QModelIndex& index : std::as_const(rows))
            items.append(controller->outlineModel()->itemForIndex(index).get());
        return items;
    }
    // The drag data the outline makes for the items.
    std::unique_ptr<QMimeData> dragOf(const QList<ZWObject*>& items) const
    {
        // The indexes are passed in the caller's order. The model itself decides which of them the
        // data carries (see DragsCarryTheLeadingItemsOfOneKind...).
        QModelIndexList indexes;
        for (const ZWObject* item : items)
            indexes.append(controller->outlineModel()->indexForItem(item));
        // `mimeData` returns a new object, which the unique_ptr then owns.
        return std::unique_ptr<QMimeData>(controller->outlineModel()->mimeData(indexes));
    }
    // Where the user lets go: the drag enters and moves there first, as the platform sends it.
    bool dropAt(const QMimeData& data, const QPointF& point)
    {
        // The drag enters and moves over the drop point before the drop, which is the order a real
        // drag delivers these events.
        EditorInput::dragEnter(outline()->viewport(), data, point);
        EditorInput::dragMove(outline()->viewport(), data, point);
        // The return value reports whether the outline accepted the drop; the tests assert it is
        // false for every refused case.
        const bool accepted = EditorInput::drop(outline()->viewport(), data, point);
        EditorSettle();
        return accepted;
    }
    // The outline drawn from nothing: a new outline showing an element of layers of the same kinds, with
    // no row selected.
    QImage freshOutline(const QList<VivuLayerPtr>& layers)
    {
        // A separate controller and window of the same size, so nothing from the fixture's outline
        // (selection, expansion, caches of its own) shows in the reference image.
        QBTElementContentsViewController other;
        EditorTestWindow otherWindow(other.view(), QSize(300, 400));
        other.view()->show();
        QList<VivuLayerPtr> copies;
        for (const VivuLayerPtr& layer : layers) {
            const auto* shapes = dynamic_cast<const VivuShapeLayer*>(layer.get());
            // New layers with the same names, kinds and shape counts, so the reference depends
            // only on those and not on the objects being shown. Bitmap layers fail the cast and
            // get a count of 0.
            copies.append(makeLayer(layer->name(), shapes ? int(shapes->shapesNode()->shapes().size()) : 0));
        }
        auto element = makeElement(copies);
        other.setElement(element.get());
        // The new outline may select a row on its own when the element is set. That selection is
        // cleared so no highlight is drawn, which means the fixture's outline must also show no
        // highlight for a match.
        other.outline()->selectionModel()->clearSelection();
        EditorSettle();
        QImage image = EditorGrab(other.view());
        // The element is a local that goes before `other` at scope end. Clearing it first leaves
        // the controller no pointer to a freed element.
        other.setElement(nullptr);
        return image;
    }

    EditorSmallProject project;
    // The batch prompter installed in SetUp; its records are the alerts shown during a test.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    // Every fake shape control made while the fixture's factory was installed, oldest first.
    QList<std::shared_ptr<FakeShapeControl>> controls;
    std::unique_ptr<QBTElementContentsViewController> controller;
    std::unique_ptr<EditorTestWindow> window;
    QShortcut* undoShortcut = nullptr;

private:
    std::shared_ptr<ZWPrompter> m_previousPrompter;
};

} // namespace elementcontents_test

using elementcontents_test::DragRecorder;
using elementcontents_test::ElementContents;
using elementcontents_test::makeLayer;
using elementcontents_test::namesOf;
using elementcontents_test::PatchPosts;
using elementcontents_test::Posts;

TEST_F(ElementContents, DeleteKeyRemovesTheLayerAndCtrlZPutsItBackWithItsChildsLink)
{
    const VivuLayerPtr a = makeLayer("A"), b = makeLayer("S_B", 1), c = makeLayer("C");
    // C is linked to B as its parent layer, so deleting B must drop that link and undoing must
    // restore it.
    c->setParentLayer(b);
    const auto element = makeElement({a, b, c});
    focus(element);
    const std::shared_ptr<VivuPatch> patch = element->subpatch();

    clickRow(b.get());
    ASSERT_EQ(selectedItems(), QList<ZWObject*>({b.get()}));
    // B is selected from the click just before, so the Delete key removes B alone.
    EditorInput::keyClick(outline(), Qt::Key_Delete);
    EditorSettle();
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "C"}));
    EXPECT_EQ(c->parentLayer(), nullptr);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Layer Delete"));
    // With B gone, the outline must look exactly like one built from scratch for A and C.
    EXPECT_EQ(EditorGrab(controller->view()), freshOutline({a, c}));

    // Round 0 undoes, then redoes. Round 1 undoes again, which checks that the undo step still
    // works after a redo.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EditorInput::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
        EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "S_B", "C"}));
        EXPECT_EQ(c->parentLayer(), b);
        EXPECT_EQ(EditorGrab(controller->view()), freshOutline({a, b, c}));
        if (round == 0) {
            // Redo is called on the manager directly. It removes B again and clears C's link
            // again.
            ASSERT_TRUE(undo()->redo());
            EditorSettle();
            EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "C"}));
            EXPECT_EQ(c->parentLayer(), nullptr);
        }
    }
}

TEST_F(ElementContents, FocusSelectsTheGraphicsShapeLayerAndFirstShapeElseTheBottomLayerElseNothing)
{
    // A vector graphic: its shape layer, and shape 0 handed to the layer's control on the canvas.
    const auto graphic = addColourBlock(*project.first, QStringLiteral("Block"), QRectF(0, 0, 40, 30),
                                        ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1.0));
    ASSERT_TRUE(graphic && graphic->baseShapeLayer());
    // The observer starts before the focus, so the post sent by focusing is recorded.
    Posts posts(project.document.get());
    focus(graphic);
    EXPECT_EQ(selectedItems(), QList<ZWObject*>({graphic->baseShapeLayer().get()}));
    ASSERT_EQ(controls.size(), 1);
    // Exactly one control was made, and it was handed shape index 0 once.
    EXPECT_EQ(controls[0]->given, QList<QList<qint64>>({{0}}));
    ASSERT_EQ(posts.list.size(), 1);
    EXPECT_EQ(posts.list[0].layers, QVariantList({ZWVariant(VivuLayerPtr(graphic->baseShapeLayer()))}));
    EXPECT_TRUE(posts.list[0].isFromDocument);

    // Another element: its bottom-most layer not hidden from editing.
    const VivuLayerPtr a = makeLayer("A"), b = makeLayer("B"), hidden = makeLayer("H");
    // H is the bottom layer but hidden from editing. It gets no row (two rows in all), so the
    // bottom shown layer B is the one selected.
    hidden->setHiddenFromEditing(true);
    focus(makeElement({a, b, hidden}));
    EXPECT_EQ(selectedItems(), QList<ZWObject*>({b.get()}));
    EXPECT_EQ(controller->outlineModel()->rowCount(), 2);

    // Nothing in view: nothing selected, an empty selection published once.
    const VivuLayerPtr only = makeLayer("H2");
    only->setHiddenFromEditing(true);
    // Earlier posts are dropped so only what this focus sends is checked.
    posts.list.clear();
    focus(makeElement({only}));
    EXPECT_TRUE(selectedItems().isEmpty());
    // An element whose only layer is hidden from editing gets no selected row and sends no post.
    EXPECT_TRUE(posts.list.isEmpty());
}

TEST_F(ElementContents, SelectedRowsArePublishedOnceAndCanvasSelectionsAreNotEchoed)
{
    const VivuLayerPtr a = makeLayer("A"), s1 = makeLayer("S1", 3), s2 = makeLayer("S2", 1);
    const auto element = makeElement({a, s1, s2});
    focus(element);
    // The shapes of a shape layer in list order, bottom first.
    const auto shapesOf = [](const VivuLayerPtr& layer) {
        return std::static_pointer_cast<VivuShapeLayer>(layer)->shapesNode()->shapes();
    };
    // The outline lists the topmost shape first.
    const QModelIndex s1Row = controller->outlineModel()->indexForItem(s1.get());
    // Child row 0 under S1 is the last shape in the list, `shapes[2]`; the rows run in reverse
    // list order.
    EXPECT_EQ(controller->outlineModel()->itemForIndex(controller->outlineModel()->index(0, 0, s1Row)), shapesOf(s1)[2]);
    // The observer starts after the focus, so only the clicks' posts are counted.
    Posts posts(project.document.get());

    // A shape: its layer as the layer selection, the shape as the sub-object selection and on the canvas.
    clickRow(shapesOf(s1)[1].get());
    // The click sends two posts in this order: the layer selection first, then the sub-object
    // selection.
    ASSERT_EQ(posts.list.size(), 2);
    EXPECT_EQ(posts.list[0].name, kQBTDocumentIntraElementSelectionDidChangeNotification);
    EXPECT_EQ(posts.list[0].layers, QVariantList({ZWVariant(s1)}));
    EXPECT_TRUE(posts.list[0].isFromDocument);
    // The sender is the outline's controller, which is how a post from the outline is told apart
    // from a canvas post later in this test.
    EXPECT_EQ(posts.list[0].sender, controller.get());
    EXPECT_EQ(posts.list[1].name, kQBTDocumentSubObjectSelectionDidChangeNotification);
    EXPECT_EQ(posts.list[1].objects, QVariantList({ZWVariant(std::static_pointer_cast<ZWObject>(shapesOf(s1)[1]))}));
    EXPECT_EQ(posts.list[1].layer, s1);
    ASSERT_FALSE(controls.isEmpty());
    // The shape click hands the newest fake control the shape's layer, and the shape's list index
    // 1.
    EXPECT_EQ(controls.constLast()->represented.lock(), s1);
    EXPECT_EQ(controls.constLast()->given.constLast(), QList<qint64>({1}));

    // Shapes of two layers: only the first layer's; the layer selection is unchanged, so not posted.
    posts.list.clear();
    // Ctrl-clicks add S1's shape 0, then S2's shape 0, to the shape already selected.
    clickRow(shapesOf(s1)[0].get(), Qt::ControlModifier);
    clickRow(shapesOf(s2)[0].get(), Qt::ControlModifier);
    ASSERT_FALSE(posts.list.isEmpty());
    for (const Posts::Post& post : std::as_const(posts.list))
        EXPECT_EQ(post.name, kQBTDocumentSubObjectSelectionDidChangeNotification);
    // Only S1's shapes are published, in row order (index 1's row is above index 0's). S2's shape
    // is left out.
    EXPECT_EQ(posts.list.constLast().objects,
              QVariantList({ZWVariant(std::static_pointer_cast<ZWObject>(shapesOf(s1)[1])),
                             ZWVariant(std::static_pointer_cast<ZWObject>(shapesOf(s1)[0]))}));
    // The control gets the same two shapes as list indexes, in ascending order.
    EXPECT_EQ(controls.constLast()->given.constLast(), QList<qint64>({0, 1}));

    // A selection made on the canvas: the rows follow, nothing is posted back; the same layer clicked
    // then is not posted again.
    posts.list.clear();
    // A plain QObject stands in for the canvas, carrying the same "document" and "selectedLayers"
    // properties that the outline reads from a post.
    QObject canvas;
    canvas.setProperty("document", ZWVariant(project.document->sharedAs<ZWObject>()));
    canvas.setProperty("selectedLayers", QVariantList({ZWVariant(a)}));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentIntraElementSelectionDidChangeNotification, ZWObjectRef(&canvas),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(&canvas)}});
    EditorSettle();
    EXPECT_EQ(selectedItems(), QList<ZWObject*>({a.get()}));
    // The one post is the canvas's own; the outline posted nothing back.
    ASSERT_EQ(posts.list.size(), 1);
    clickRow(a.get());
    // A was already the layer selection after the canvas post, so clicking its row adds no post.
    EXPECT_EQ(posts.list.size(), 1);
    // Another document's selection is not this outline's.
    EditorSmallProject other;
    // The same kind of post, naming a second project's document, must leave the rows as they were.
    canvas.setProperty("document", ZWVariant(other.document->sharedAs<ZWObject>()));
    canvas.setProperty("selectedLayers", QVariantList({ZWVariant(s2)}));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentIntraElementSelectionDidChangeNotification, ZWObjectRef(&canvas),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(&canvas)}});
    EXPECT_EQ(selectedItems(), QList<ZWObject*>({a.get()}));
}

TEST_F(ElementContents, DeletesOfLayersAndSublayersAreUndoneInPlace)
{
    const VivuLayerPtr a = makeLayer("A"), b = makeLayer("B"), c = makeLayer("C"), s = makeLayer("S", 2);
    const VivuLayerPtr n1 = makeLayer("N1"), n2 = makeLayer("N2");
    // A nested element used as a layer, whose sublayers N1 and N2 appear as rows under it.
    auto nested = makeElement({n1, n2});
    nested->setName(QStringLiteral("N"));
    const auto element = makeElement({a, nested, b, c, s});
    focus(element);
    const std::shared_ptr<VivuPatch> patch = element->subpatch();
    const QStringList all{"A", "N", "B", "C", "S"};

    // Two top-level layers, through undo, redo and undo.
    clickRow(a.get());
    // A is selected, then Ctrl-click adds C, so one delete removes two separate top-level layers.
    clickRow(c.get(), Qt::ControlModifier);
    // `handleAction` returns true when the outline takes the command.
    EXPECT_TRUE(controller->handleAction(QStringLiteral("delete:"), nullptr, nullptr));
    EditorSettle();
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"N", "B", "S"}));
    // Two rounds of undo then redo check that the same step can be undone and redone more than
    // once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(namesOf(patch->layers()), all);
        ASSERT_TRUE(undo()->redo());
        EditorSettle();
        EXPECT_EQ(namesOf(patch->layers()), QStringList({"N", "B", "S"}));
    }
    // The last undo restores all five layers before the sublayer part of the test.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(namesOf(patch->layers()), all);

    // A sublayer of the nested element goes back into that element.
    clickRow(n2.get());
    // Deleting N2 changes only the nested element's sublayers; the top level keeps all five names.
    controller->handleAction(QStringLiteral("delete:"), nullptr, nullptr);
    EditorSettle();
    EXPECT_EQ(namesOf(nested->sublayers()), QStringList({"N1"}));
    EXPECT_EQ(namesOf(patch->layers()), all);
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(namesOf(nested->sublayers()), QStringList({"N1", "N2"}));
    // After undo, N2 is back under the nested element, not moved to the top level.
    EXPECT_EQ(controller->outlineModel()->parentItemOf(n2.get()), nested);

    // Shapes alone: nothing is deleted and no step is recorded; duplicating is left to others.
    const auto shapes = std::static_pointer_cast<VivuShapeLayer>(s)->shapesNode();
    clickRow(shapes->shapes()[0].get());
    // Whether redo is available is noted before the delete, and checked after it, as the test that
    // no undo step was recorded.
    const bool couldRedo = undo()->canRedo();
    // The command is still taken (true) with only a shape selected, yet nothing is removed.
    EXPECT_TRUE(controller->handleAction(QStringLiteral("delete:"), nullptr, nullptr));
    EditorSettle();
    EXPECT_EQ(shapes->shapes().size(), 2);
    EXPECT_EQ(namesOf(patch->layers()), all);
    EXPECT_EQ(undo()->canRedo(), couldRedo);
    // Duplicate and copy are refused with false, so another responder can handle them.
    EXPECT_FALSE(controller->handleAction(QStringLiteral("duplicateSelected:"), nullptr, nullptr));
    EXPECT_FALSE(controller->handleAction(QStringLiteral("copy:"), nullptr, nullptr));
}

TEST_F(ElementContents, DragsCarryTheLeadingItemsOfOneKindAndWrongDropsAreRefused)
{
    const VivuLayerPtr a = makeLayer("A"), s1 = makeLayer("S1", 2), s2 = makeLayer("S2", 1), b = makeLayer("B");
    const auto element = makeElement({a, s1, s2, b});
    focus(element);
    QBTElementContentsOutlineModel* model = controller->outlineModel();
    const auto p = std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes();
    const auto q = std::static_pointer_cast<VivuShapeLayer>(s2)->shapesNode()->shapes();
    // A null result (data the model does not recognise as its own) maps to {-1}, so a comparison
    // shows it plainly.
    const auto rowsOf = [model](const QMimeData& data) { return model->draggedTreeRows(data).value_or(QList<qint64>{-1}); };

    // Tree rows: A 0, S1 1, p1 2, p0 3, S2 4, q0 5, B 6.
    EXPECT_EQ(rowsOf(*dragOf({b.get(), p[1].get(), a.get()})), QList<qint64>({0}));
    // The rows sort to 2, 3, 5, 6. The run of shapes (p1, p0, q0) ends at the layer B, giving {2,
    // 3, 5}.
    EXPECT_EQ(rowsOf(*dragOf({q[0].get(), p[0].get(), b.get(), p[1].get()})), QList<qint64>({2, 3, 5}));
    // The rows sort to p0 3, S2 4. The run of shapes ends at S2, giving {3}.
    EXPECT_EQ(rowsOf(*dragOf({p[0].get(), s2.get()})), QList<qint64>({3}));

    QList<ZWStyledShapePtr> before = p;
    const QList<VivuLayerPtr> order = element->subpatch()->layers();
    // The shapes, the layer order and the undo state are noted here so the end of the test can
    // check that none of the refused drops changed them.
    const bool couldUndo = undo()->canUndo();
    // Layers onto an item.
    EXPECT_FALSE(dropAt(*dragOf({a.get()}), rowPoint(b.get())));
    // Shapes onto a layer that holds none: the alert, and the shapes stay.
    EXPECT_FALSE(dropAt(*dragOf({p[0].get()}), rowPoint(b.get())));
    // Only the drop of shapes onto B showed an alert; the layer drop onto an item did not.
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Shapes can't be dragged into this layer."));
    EXPECT_EQ(alert.informativeText, QStringLiteral("The destination layer can't contain shapes."));
    EXPECT_EQ(alert.effectiveButtons(), QStringList({"OK"}));
    // Shapes at the top level.
    EXPECT_FALSE(dropAt(*dragOf({p[0].get()}), rowPoint(b.get(), -1)));

    // Data of another element's outline, and of this outline before it showed another element.
    QBTElementContentsViewController other;
    auto otherElement = makeElement({makeLayer("X"), makeLayer("Y")});
    other.setElement(otherElement.get());
    QModelIndexList otherRows{other.outlineModel()->index(1, 0)};
    std::unique_ptr<QMimeData> foreign(other.outlineModel()->mimeData(otherRows));
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(dropAt(*foreign, rowPoint(a.get(), -1)));
    // Data made for B, then the focus leaves this element and comes back. The data is still
    // refused, even though it names the same element.
    std::unique_ptr<QMimeData> stale = dragOf({b.get()});
    focus(otherElement);
    focus(element);
    EXPECT_FALSE(dropAt(*stale, rowPoint(a.get(), -1)));

    EXPECT_EQ(std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes(), before);
    EXPECT_EQ(element->subpatch()->layers(), order);
    EXPECT_EQ(undo()->canUndo(), couldUndo);
    // `otherElement` is destroyed before `other` at scope end, so the controller is cleared of it
    // first.
    other.setElement(nullptr);
}

TEST_F(ElementContents, DropsMoveShapesAndLayersWhereShownAndUndoPutsThemBack)
{
    using Shapes = QList<ZWStyledShapePtr>;
    // One drop case: which shapes are dragged, where they are dropped, and the expected lists
    // afterwards.
    struct Case {
        const char* name;
        // Dragged shapes by (layer, index in its list); the target shape (layer, index); on it or just
        // above it.
        QList<QPair<int, int>> dragged;
        QPair<int, int> target;
        bool above;
        // The two layers' lists after the drop, as indexes into the lists from before (layer * 10 + i).
        QList<int> first, second;
    };
    // Example for the first case: S2's rows show index 1 above index 0. Dropping S1's index 1 onto
    // S2's index 1 puts it just below that row, which is just before it in list order, giving {10,
    // 1, 11}. The third case keeps 2 before 3 in list order, matching their row order. The fourth
    // case, above the top row, ends the list.
    const QList<Case> cases{
        {"onto a shape of another layer: just below it", {{0, 1}}, {1, 1}, false, {0, 2, 3}, {10, 1, 11}},
        {"shape 0 onto shape 2 of its layer", {{0, 0}}, {0, 2}, false, {1, 0, 2, 3}, {10, 11}},
        {"two shapes keep their order", {{0, 3}, {0, 2}}, {1, 0}, false, {0, 1}, {2, 3, 10, 11}},
        {"above the topmost shape of its layer", {{0, 0}}, {0, 3}, true, {1, 2, 3, 0}, {10, 11}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Fresh layers and a fresh element for each case, so the cases do not affect one another.
        const VivuLayerPtr s1 = makeLayer("S1", 4), s2 = makeLayer("S2", 2);
        const auto element = makeElement({s1, s2});
        focus(element);
        const std::shared_ptr<VivuShapesNode> nodes[2] = {std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode(),
                                                          std::static_pointer_cast<VivuShapeLayer>(s2)->shapesNode()};
        const Shapes lists[2] = {nodes[0]->shapes(), nodes[1]->shapes()};
        // Decodes a case code: 11 is `lists[1][1]`, and 3 is `lists[0][3]`.
        const auto shapeAt = [&lists](int code) { return lists[code / 10][code % 10]; };
        int posted = 0;
        // Counts patch-modified posts made for this element's patch only. The token is scoped to
        // the loop body, one per case.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(element->subpatch().get()),
            [&posted](const ZWNotification&) { ++posted; });

        QList<ZWObject*> dragged;
        for (const auto& [layer, index] : test.dragged)
            dragged.append(lists[layer][index].get());
        const ZWStyledShape* target = lists[test.target.first][test.target.second].get();
        ASSERT_TRUE(dropAt(*dragOf(dragged), rowPoint(target, test.above ? -1 : 0)));
        Shapes first, second;
        for (const int code : test.first)
            first.append(shapeAt(code));
        for (const int code : test.second)
            second.append(shapeAt(code));
        EXPECT_EQ(nodes[0]->shapes(), first);
        EXPECT_EQ(nodes[1]->shapes(), second);
        // The moved shapes stay selected, in the same order they were dragged.
        EXPECT_EQ(selectedItems(), dragged);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move Shapes"));
        EXPECT_GE(posted, 1);

        posted = 0;
        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(nodes[0]->shapes(), lists[0]);
        EXPECT_EQ(nodes[1]->shapes(), lists[1]);
        EXPECT_GE(posted, 1);
        ASSERT_TRUE(undo()->redo());
        EditorSettle();
        EXPECT_EQ(nodes[0]->shapes(), first);
        EXPECT_EQ(nodes[1]->shapes(), second);
        // The undo history is cleared so each case starts with nothing to undo.
        undo()->removeAllActions();
    }

    // A top-level drop with layers hidden from editing: before the shown layer dropped above.
    const VivuLayerPtr a = makeLayer("A"), h1 = makeLayer("H1"), h2 = makeLayer("H2"), b = makeLayer("B"), c = makeLayer("C");
    // H1 and H2 have no rows, so to the outline B's row sits directly under A's.
    h1->setHiddenFromEditing(true);
    h2->setHiddenFromEditing(true);
    const auto element = makeElement({a, h1, h2, b, c});
    focus(element);
    const std::shared_ptr<VivuPatch> patch = element->subpatch();
    QVariantList draggedLayers;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()),
        [&draggedLayers](const ZWNotification& n) { draggedLayers = n.userInfo().value(QStringLiteral("draggedLayers")).toList(); });
    ASSERT_TRUE(dropAt(*dragOf({c.get()}), rowPoint(b.get(), -1)));
    // Dropped just above B's row, C goes in directly before B, after the hidden layers rather than
    // just after A.
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "H1", "H2", "C", "B"}));
    EXPECT_EQ(draggedLayers, QVariantList({ZWVariant(c)}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move Layers"));
    // Below the last row: after the last shown layer.
    ASSERT_TRUE(dropAt(*dragOf({a.get()}), QPointF(20, outline()->viewport()->height() - 4)));
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"H1", "H2", "C", "B", "A"}));
    // Each undo goes back one step: first A's move, then C's.
    for (const QStringList& expected : {QStringList{"A", "H1", "H2", "C", "B"}, QStringList{"A", "H1", "H2", "B", "C"}}) {
        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(namesOf(patch->layers()), expected);
    }
    ASSERT_TRUE(undo()->redo());
    EditorSettle();
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "H1", "H2", "C", "B"}));
}

TEST_F(ElementContents, TheSequencePaneShowsTheOutlineWhileAnElementIsInFocusAndHandsItTheCommands)
{
    // Removing the stored width before and after makes the pane start at its default width and
    // leave no setting behind for other tests.
    ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
    QBTSequenceViewController pane;
    pane.setDocument(project.document.get());
    EditorTestWindow paneWindow(pane.view(), QSize(800, 320));
    EditorSettle();
    // The pane's contents controller, hidden while no element is in focus.
    auto* contents = dynamic_cast<QBTElementContentsViewController*>(pane.elementContents());
    ASSERT_TRUE(contents);
    EXPECT_FALSE(contents->view()->isVisible());

    const VivuLayerPtr a = makeLayer("A"), b = makeLayer("B");
    const auto element = makeElement({a, b});
    project.document->setClipInFocus(element.get());
    // The focus change is posted by hand after setting the clip in focus, and the pane responds to
    // that post.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(project.document.get()));
    EditorSettle();
    EXPECT_TRUE(contents->view()->isVisible());
    EXPECT_EQ(contents->clip(), element);
    // The bottom layer is selected: Delete of the window's menu removes it, duplicating is not taken.
    EXPECT_FALSE(pane.handleAction(QStringLiteral("duplicateSelected:"), nullptr, nullptr));
    EXPECT_TRUE(pane.handleAction(QStringLiteral("delete:"), nullptr, nullptr));
    EXPECT_EQ(namesOf(element->subpatch()->layers()), QStringList({"A"}));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(namesOf(element->subpatch()->layers()), QStringList({"A", "B"}));

    // Clearing the focus and posting again hides the outline and clears its element.
    project.document->setClipInFocus(nullptr);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(project.document.get()));
    EditorSettle();
    EXPECT_FALSE(contents->view()->isVisible());
    EXPECT_EQ(contents->clip(), nullptr);
    ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
}

TEST_F(ElementContents, OnlyRowsInViewDrawTheirPictures)
{
    // 180 shape rows in all, far more than the 400-pixel view can show.
    const auto element = makeElement({makeLayer("S1", 60), makeLayer("S2", 60), makeLayer("S3", 60)});
    focus(element);
    // Grabbing paints the view, which is when visible rows draw their pictures.
    EditorGrab(controller->view());
    qsizetype shown = 0;
    const QRect viewport = outline()->viewport()->rect();
    // Starts at the row under the top of the viewport and walks down. It stops at the first row
    // whose rect misses the viewport, counting only shape rows.
    for (QModelIndex index = outline()->indexAt(QPoint(4, 1)); index.isValid(); index = outline()->indexBelow(index)) {
        if (!outline()->visualRect(index).intersects(viewport))
            break;
        if (dynamic_cast<const ZWStyledShape*>(controller->outlineModel()->itemForIndex(index).get()))
            ++shown;
    }
    // More than three shape rows are in view, so the count means something beyond the first
    // layer's header rows.
    EXPECT_GT(shown, 3);
    // Each cache holds exactly one image per visible shape row; rows out of view made none.
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedPreviewImageCount(), shown);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), shown);
}

TEST_F(ElementContents, PressingAndMovingPastTheDragDistanceDragsTheSelectedRows)
{
    const VivuLayerPtr a = makeLayer("A"), s1 = makeLayer("S1", 2), b = makeLayer("B");
    focus(makeElement({a, s1, b}));
    const auto p = std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes();
    // Tree rows: A 0, S1 1, p1 2, p0 3, B 4. Both shapes selected, then the lower one pressed.
    clickRow(p[1].get());
    clickRow(p[0].get(), Qt::ControlModifier);
    ASSERT_EQ(selectedItems(), QList<ZWObject*>({p[1].get(), p[0].get()}));

    // The recorder is in place before the press, so the QDrag made by the move is seen.
    DragRecorder recorder(outline());
    QWidget* rows = outline()->viewport();
    const QPointF from = rowPoint(p[0].get());
    const double distance = QApplication::startDragDistance();
    EditorInput::press(rows, from);
    // Within the drag distance nothing is dragged.
    EditorInput::move(rows, from + QPointF(0, distance / 2));
    EXPECT_TRUE(recorder.drags().isEmpty());
    // Past the drag distance a drag starts; the extra move and the release end it.
    EditorInput::move(rows, from + QPointF(0, distance + 4));
    EditorInput::move(rows, from + QPointF(0, 2 * distance + 8));
    EditorInput::release(rows, from + QPointF(0, 2 * distance + 8));
    const QList<std::shared_ptr<QMimeData>> drags = recorder.drags();
    ASSERT_EQ(drags.size(), 1);
    // The drag carries both selected shape rows (2 and 3), not only the pressed one.
    EXPECT_EQ(controller->outlineModel()->draggedTreeRows(*drags[0]), std::optional<QList<qint64>>(QList<qint64>({2, 3})));

    // The data dropped back on the bitmap layer B: the refusal, nothing moved.
    EXPECT_FALSE(dropAt(*drags[0], rowPoint(b.get())));
    // Dropping the shapes on the bitmap layer B shows the one refusal alert, and S1 keeps its
    // shapes in order.
    EXPECT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes(), p);
}

TEST_F(ElementContents, UndoAfterTheFocusMovedNotifiesTheElementTheEditWasMadeIn)
{
    const VivuLayerPtr a = makeLayer("A"), b = makeLayer("B"), s1 = makeLayer("S1", 2), s2 = makeLayer("S2", 1);
    const auto element = makeElement({a, b, s1, s2});
    // A second element that takes the focus before any undo.
    const auto other = makeElement({makeLayer("X"), makeLayer("S3", 1)});
    focus(element);
    const std::shared_ptr<VivuPatch> patch = element->subpatch();
    const auto p = std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes();
    const auto q = std::static_pointer_cast<VivuShapeLayer>(s2)->shapesNode()->shapes();

    // B deleted with the key and p0 dropped on q0 (into S2); then another element takes the focus.
    clickRow(b.get());
    EditorInput::keyClick(outline(), Qt::Key_Delete);
    EditorSettle();
    ASSERT_EQ(namesOf(patch->layers()), QStringList({"A", "S1", "S2"}));
    // Dropping p0 on q0 moves p0 into S2, which then holds two shapes.
    ASSERT_TRUE(dropAt(*dragOf({p[0].get()}), rowPoint(q[0].get())));
    ASSERT_EQ(std::static_pointer_cast<VivuShapeLayer>(s2)->shapesNode()->shapes().size(), 2);
    focus(other);
    const QStringList otherNames = namesOf(other->subpatch()->layers());

    // Recording starts after the focus moved, so only the undo and redo posts are counted.
    PatchPosts posts;
    ASSERT_TRUE(undo()->undo()); // the shape move
    EXPECT_EQ(std::static_pointer_cast<VivuShapeLayer>(s1)->shapesNode()->shapes(), p);
    EXPECT_EQ(std::static_pointer_cast<VivuShapeLayer>(s2)->shapesNode()->shapes(), q);
    ASSERT_TRUE(undo()->undo()); // the delete
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "B", "S1", "S2"}));
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(namesOf(patch->layers()), QStringList({"A", "S1", "S2"}));
    // One post of the outline's per step, and every post (the layers' own too) for the edited element.
    EXPECT_EQ(posts.senders.count(controller.get()), 3);
    ASSERT_FALSE(posts.patches.isEmpty());
    // Every post that names an object names this element's patch, none the focused element's.
    for (const ZWObject* posted : std::as_const(posts.patches))
        EXPECT_EQ(posted, patch.get());
    EXPECT_EQ(namesOf(other->subpatch()->layers()), otherNames);
    // The outline still lists the element in focus.
    EXPECT_EQ(controller->clip(), other);
    // The outline still shows the focused element's two layers, X and S3.
    EXPECT_EQ(controller->outlineModel()->rowCount(), 2);
}
