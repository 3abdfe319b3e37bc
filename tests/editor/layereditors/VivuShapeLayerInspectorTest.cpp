/*
 * Drives the shape layer inspector through its real widgets and checks what each user action does
 * to the layer's shape list, the undo stack, the clipboard, files on disk and alerts. The fixture
 * builds one layer, gives the inspector a favorites list with no plugins and a recording delegate,
 * and shows its view in a test window. Each test calls inspect to set the selection the layer's
 * recording control reports and then points the inspector at the layer. Rows list the top shape
 * first, so clickShape turns a shape index into a row before clicking. Open and save panels and
 * alerts go through a batch prompter that answers with scripted paths and records every alert it
 * is shown.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "ShapesTestSupport.h"
#include "VivuPatch.h"
#include "VivuPatternFavorites.h"
#include "VivuShapeLayer.h"
#include "VivuShapeLayerInspector.h"
#include "VivuShapesFile.h"
#include "VivuShapesNode.h"
#include "VivuShapesTableViewController.h"
#include "VivuTorvixPattern.h"
#include "ZWBatchPrompter.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWTorvixFilterPlugin.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Hears when its content changed in an editing action.
class SpyShapeLayer : public VivuShapeLayer {
public:
    // Counts each notice before passing it on, so the base layer still does its own work and a
    // test can compare counts taken before and after an undo.
    void contentWasUpdatedInUIActionAtFrame(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTimeline) override
    {
        ++contentUpdates;
        VivuShapeLayer::contentWasUpdatedInUIActionAtFrame(frame, undoManager, didModifyTimeline);
    }
    int contentUpdates = 0;
};

// Hands the inspector an empty plugin list, so the pattern it makes doesn't depend on which filter
// plugins exist.
class NoFavorites : public VivuPatternFavorites {
public:
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const override { return {}; }
};

// An export whose write fails halfway.
class FailingExportInspector : public VivuShapeLayerInspector {
protected:
    // Writes the first half of the bytes and then reports failure, so a test can see what the
    // chosen file holds after a write that stops partway.
    bool writeExportBytes(QIODevice& file, const QByteArray& bytes) override
    {
        file.write(bytes.left(bytes.size() / 2));
        return false;
    }
};

// Opaque sRGB colour from channels given in the range 0 to 1.
ZWColor rgb(double r, double g, double b)
{
    return ZWColor::colorWithRGBA_sRGB(r, g, b, 1);
}

// A shape layer of five distinct squares on the small project's first screen, its control a recording
// double, the panel on its own window answered by a recording host; alerts and panels come from a script.
class VivuShapeLayerInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    // The control factory is installed before makeLayer runs, so every layer made here gets a
    // RecordingShapeControl, and the fragment is put in editing before the document is asked for
    // the patch the layers are added to.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // control() casts each layer's controller to this type and gives null for any other
        // controller.
        VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<RecordingShapeControl>(); });
        VivuShapeLayerInspector::setPatternFavorites(&favorites);
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        layer = makeLayer(QStringLiteral("shapes"), 5);
        inspector = makeInspector();
    }
    void TearDown() override
    {
        window.reset();
        inspector.reset();
        // The favorites pointer is static, and it would otherwise still point at this fixture's
        // member after the fixture is destroyed.
        VivuShapeLayerInspector::setPatternFavorites(nullptr);
        QBTEditorRegisterTypes();
    }

    // Adds a layer of count squares to the patch so that every shape differs: square i gets 10i
    // for both coordinates, 20 + i as its third argument, and red 51i/255, green 153/255, blue
    // (255 − 51i)/255. For i = 2 that gives (20, 20), 22, and colour (102, 153, 153)/255.
    std::shared_ptr<SpyShapeLayer> makeLayer(const QString& name, int count)
    {
        auto made = VivuLayer::create<SpyShapeLayer>(name);
        patch->addLayer(made);
        QList<ZWStyledShapePtr> shapes;
        for (int i = 0; i < count; ++i)
            shapes << makeSquare(10 * i, 10 * i, 20 + i, rgb(51 * i / 255.0, 153 / 255.0, (255 - 51 * i) / 255.0));
        made->shapesNode()->setShapes(shapes);
        return made;
    }
    // The window is built around an inspector's view, so the old one goes first. A caller may pass
    // a subclass, as the export test does with FailingExportInspector.
    std::unique_ptr<VivuShapeLayerInspector> makeInspector(std::unique_ptr<VivuShapeLayerInspector> made = nullptr)
    {
        window.reset();
        if (!made)
            made = std::make_unique<VivuShapeLayerInspector>();
        made->setDelegate(&host);
        made->setVisible(true);
        window = std::make_unique<EditorTestWindow>(made->view(), made->view()->size());
        EditorSettle();
        return made;
    }
    // Defaults to the fixture's layer when no layer is given.
    RecordingShapeControl* control(const std::shared_ptr<SpyShapeLayer>& of = nullptr) const
    {
        return dynamic_cast<RecordingShapeControl*>((of ? of : layer)->layerUIController().get());
    }
    // The control's answer is set before inspectObject, so the inspector opens on that selection;
    // nullopt means no shape is chosen.
    void inspect(std::optional<qint64> selected)
    {
        control()->selected = selected;
        inspector->inspectObject(layer.get());
        EditorSettle();
    }
    QList<ZWStyledShapePtr> shapes() const { return layer->shapesNode()->shapes(); }
    VivuShapesTableViewController* table() const { return inspector->shapesTable(); }
    // The user's click on the row of shape `index`.
    void clickShape(qint64 index, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView* view = table()->tableView();
        // Rows run from the top shape down: with five shapes, index 0 is row 4 and index 4 is row
        // 0.
        const int row = int(shapes().size() - 1 - index);
        view->scrollTo(view->model()->index(row, 2)); // as the user scrolls a row into view
        EditorSettle();
        EditorInput::click(view->viewport(), view->visualRect(view->model()->index(row, 2)).center(), Qt::LeftButton,
                           modifiers);
        EditorSettle();
    }
    // Writes into the temporary folder and returns the path. A failed open is reported as a test
    // failure, but the path is still returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Keeps only alert records and skips every other kind the prompter records.
    QList<ZWBatchPrompter::Record> alerts() const
    {
        QList<ZWBatchPrompter::Record> found;
        for (const ZWBatchPrompter::Record& record : prompter->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                found << record;
        return found;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    QTemporaryDir dir;
    EditorSmallProject project;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};
    NoFavorites favorites;
    VivuPatch* patch = nullptr;
    std::shared_ptr<SpyShapeLayer> layer;
    // Declared after project because it is given project's document, and members are built in
    // declaration order.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuShapeLayerInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

// With no shape chosen, every style control is off and both wells show the disabled colour. One
// click on shape 2's row then tells the control, turns the controls on, fills the well from shape
// 2 and posts exactly one selection notification.
TEST_F(VivuShapeLayerInspectorTest, WithoutASelectedShapeTheStyleControlsAreOffAndAClickSelectsOnTheCanvas)
{
    inspect(std::nullopt);
    for (QWidget* control : std::initializer_list<QWidget*>{
             inspector->fillColorWell(), inspector->strokeColorWell(), inspector->closedCheckBox(),
             inspector->hasPatternCheckBox(), inspector->fillStyleControl(), inspector->strokeStyleControl(),
             inspector->strokeWidthField()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(inspector->fillColorWell()->color(), VivuShapeLayerInspector::disabledWellColor());
    EXPECT_EQ(inspector->strokeColorWell()->color(), VivuShapeLayerInspector::disabledWellColor());
    EXPECT_FALSE(inspector->fillStyleInfoText()->isVisible());

    // The selection travels as the notification's object, alive while it is posted.
    struct Posted {
        QVariantList selectedObjects;
        QVariant layer, node, sender;
    };
    QList<Posted> posted;
    // The observer copies the selection's properties inside the callback rather than keeping the
    // object itself.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentSubObjectSelectionDidChangeNotification, {}, [&](const ZWNotification& n) {
            QObject* selection = n.objectAs<QObject>();
            ASSERT_TRUE(selection);
            posted << Posted{selection->property("selectedObjects").toList(), selection->property("layer"),
                             selection->property("node"), n.userInfo().value(QStringLiteral("sender"))};
        });
    clickShape(2);
    // told holds each selection the inspector sent to the control, so one inner list means one
    // message carrying shape 2.
    EXPECT_EQ(control()->told, (QList<QList<qint64>>{{2}}));
    EXPECT_EQ(inspector->selectedShapeIndexes(), QList<qint64>{2});
    EXPECT_TRUE(inspector->strokeWidthField()->isEnabled());
    EXPECT_EQ(inspector->fillColorWell()->color(), ZWQColorFromColor(shapes().at(2)->fillColor()));
    ASSERT_EQ(posted.size(), 1);
    const QVariantList& selected = posted.first().selectedObjects;
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant(selected.first()).get(), shapes().at(2).get());
    EXPECT_EQ(ZWObjectFromVariant(posted.first().layer).get(), layer.get());
    EXPECT_EQ(ZWObjectFromVariant(posted.first().node).get(), layer->shapesNode().get());
    // Compared by identity, so the sender must be this inspector and not another object that is
    // equal to it.
    EXPECT_EQ(posted.first().sender.value<ZWObjectRef>().identity(),
              ZWObjectRef(inspector.get()).identity());
}

// The edit swaps in a new shape object for shape 1 rather than changing the old one, so the old
// pointer keeps width 1 and undo can put that very object back.
TEST_F(VivuShapeLayerInspectorTest, TypedStrokeWidthIsOneStepAndUndoPutsTheSameShapeBack)
{
    inspect(1);
    const ZWStyledShapePtr before = shapes().at(1);
    EditorUser::typeText(inspector->strokeWidthField(), QStringLiteral("4"));
    EditorSettle();
    EXPECT_EQ(shapes().at(1)->strokeWidth(), 4);
    EXPECT_NE(shapes().at(1).get(), before.get());
    EXPECT_EQ(before->strokeWidth(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Shape Style"));
    // At least one content notice is required, but the exact count is left open.
    EXPECT_GE(layer->contentUpdates, 1);
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes().at(1).get(), before.get());
    EXPECT_EQ(inspector->strokeWidthField()->doubleValue(), 1);
    undo()->redo();
    EditorSettle();
    EXPECT_EQ(shapes().at(1)->strokeWidth(), 4);
    // Redo has emptied the redo stack.
    EXPECT_FALSE(undo()->canRedo());

    // The same width again is no step.
    EditorUser::typeText(inspector->strokeWidthField(), QStringLiteral("4.0"));
    EditorSettle();
    // 4.0 equals the current width 4, so no step is added: the redo stack stays empty, and a
    // single undo still returns the original shape.
    EXPECT_FALSE(undo()->canRedo());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Shape Style"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes().at(1).get(), before.get());
}

TEST_F(VivuShapeLayerInspectorTest, FillStyleSegmentsGivePatternsAndGradientsAndSolidDropsOnlyThePattern)
{
    // shapes() returns the layer's own shape pointers, so this sets a gradient style without a
    // gradient on shape 0 in place, before inspecting. The test checks that the style survives a
    // trip to pattern and back to solid.
    const ZWGradientStylePtr kept = ZWGradientStyle::gradientStyleWithGradient(nullptr);
    shapes().at(0)->setFillGradientStyle(kept);
    inspect(0);
    // Segment 2 is pattern fill, and with no favorites the test expects a plain VivuTorvixPattern.
    EditorUser::clickSegment(inspector->fillStyleControl(), 2);
    EditorSettle();
    EXPECT_EQ(shapes().at(0)->fillStyle(), ZWStyledShape::FillPattern);
    EXPECT_TRUE(dynamic_cast<VivuTorvixPattern*>(shapes().at(0)->fillPattern().get()));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Shape Fill Style"));
    EXPECT_TRUE(inspector->fillStyleInfoText()->isVisible());
    EXPECT_EQ(inspector->fillStyleInfoText()->text(), QStringLiteral("See below for pattern settings."));
    EXPECT_FALSE(inspector->fillColorWell()->isEnabled());

    // Segment 0 is solid colour. The pattern is dropped, but the gradient set earlier stays and is
    // still equal to kept.
    EditorUser::clickSegment(inspector->fillStyleControl(), 0);
    EditorSettle();
    EXPECT_EQ(shapes().at(0)->fillStyle(), ZWStyledShape::FillColor);
    EXPECT_FALSE(shapes().at(0)->fillPattern());
    ASSERT_TRUE(shapes().at(0)->fillGradientStyle());
    EXPECT_TRUE(shapes().at(0)->fillGradientStyle()->isEqual(*kept));
    EXPECT_FALSE(inspector->fillStyleInfoText()->isVisible());

    // A shape without a gradient gets the default one, running down the screen's height.
    inspect(3);
    // Segment 1 is gradient. Shape 3 had none, so a default is made that runs from (0, 0) to (0,
    // canvas height).
    EditorUser::clickSegment(inspector->fillStyleControl(), 1);
    EditorSettle();
    const ZWGradientStylePtr made = shapes().at(3)->fillGradientStyle();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->originPoint(), QPointF(0, 0));
    EXPECT_EQ(made->endPoint(), QPointF(0, patch->canvasSize().height()));
    EXPECT_EQ(inspector->fillStyleInfoText()->text(), QStringLiteral("See below for gradient settings."));
}

// With one selected shape, its copy goes to index 3, just above shape 2, and the old shape 3 moves
// to 4. With three selected, copies of shapes 0, 2 and 4 are appended at 5, 6 and 7 in index
// order.
TEST_F(VivuShapeLayerInspectorTest, DuplicateInsertsOneCopyAboveItsShapeAndSeveralAtTheEnd)
{
    inspect(2);
    const QList<ZWStyledShapePtr> before = shapes();
    table()->duplicateSelectedAction();
    EditorSettle();
    ASSERT_EQ(shapes().size(), 6);
    // The copy is a separate object with equal content.
    EXPECT_NE(shapes().at(3).get(), before.at(2).get());
    EXPECT_TRUE(shapes().at(3)->isEqual(*before.at(2)));
    EXPECT_EQ(shapes().at(4).get(), before.at(3).get());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Duplicate Shape"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes(), before);

    // The plain click selects shape 0 alone, and Control adds shapes 2 and 4.
    clickShape(0);
    clickShape(2, Qt::ControlModifier);
    clickShape(4, Qt::ControlModifier);
    table()->duplicateSelectedAction();
    EditorSettle();
    ASSERT_EQ(shapes().size(), 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shapes().at(5 + i)->isEqual(*before.at(2 * i))) << i;
}

TEST_F(VivuShapeLayerInspectorTest, DeletingTwoShapesUndoesAndRedoesInOrder)
{
    inspect(std::nullopt);
    const QList<ZWStyledShapePtr> before = shapes();
    clickShape(1);
    clickShape(3, Qt::ControlModifier);
    QAbstractButton* remove = table()->deleteButton();
    EditorInput::click(remove, QPointF(remove->width() / 2.0, remove->height() / 2.0));
    EditorSettle();
    // Removing shapes 1 and 3 of five leaves 0, 2 and 4 in their old order.
    const QList<ZWStyledShapePtr> after{before.at(0), before.at(2), before.at(4)};
    EXPECT_EQ(shapes(), after);
    // After the delete, the control's last message is an empty selection.
    EXPECT_EQ(control()->told.last(), QList<qint64>());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Shape"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes(), before);
    // The table's rows follow the restored list.
    EXPECT_EQ(table()->tableView()->model()->rowCount(), 5);
    undo()->redo();
    EditorSettle();
    EXPECT_EQ(shapes(), after);
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes(), before);
}

TEST_F(VivuShapeLayerInspectorTest, CopyAndPasteGoThroughTheClipboard)
{
    inspect(std::nullopt);
    const QList<ZWStyledShapePtr> before = shapes();
    clickShape(0);
    clickShape(1, Qt::ControlModifier);
    table()->copySelectedAction();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QString text = data->text();
    // The custom data type and the plain text carry the same JSON.
    EXPECT_EQ(QString::fromUtf8(data->data(kVivuShapesPasteboardDataType)), text);
    ZWError error;
    const QList<ZWStyledShapePtr> decoded = ZWStyledShape::decodeShapesFromJSON(text, nullptr, &error);
    ASSERT_EQ(decoded.size(), 2) << error.description.toStdString();
    EXPECT_TRUE(decoded.at(0)->isEqual(*before.at(1)));
    // The clipboard holds the shapes in row order, top first, so shape 1 comes before shape 0.
    EXPECT_TRUE(decoded.at(1)->isEqual(*before.at(0)));

    table()->pasteShapesAction();
    EditorSettle();
    // Two pasted shapes are appended at 5 and 6 in clipboard order, even though shapes 0 and 1 are
    // still selected.
    ASSERT_EQ(shapes().size(), 7);
    EXPECT_TRUE(shapes().at(5)->isEqual(*before.at(1)));
    EXPECT_TRUE(shapes().at(6)->isEqual(*before.at(0)));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Paste Shapes"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes(), before);

    // Plain text that is no list changes nothing.
    undo()->removeAllActions();
    // This text is a single JSON object with leading whitespace, not a list, so paste adds nothing
    // and records no undo step.
    QGuiApplication::clipboard()->setText(QStringLiteral("  \n{\"class\": \"ZWStyledShape\"}\n"));
    table()->pasteShapesAction();
    EditorSettle();
    EXPECT_EQ(shapes(), before);
    EXPECT_FALSE(undo()->canUndo());

    // One shape lands just above the first selected one, or at the end with none selected.
    const QString one = ZWStyledShape::encodeShapesToJSON({makeSquare(1, 2, 3, rgb(1, 1, 0))});
    // Selecting 1 and 3 puts the single shape at 2, just above the lowest selected index; with
    // nothing selected it lands at 5, the end.
    const struct {
        QList<qint64> chosen;
        qint64 landsAt;
    } cases[] = {{{1, 3}, 2}, {{}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landsAt);
        // Each case starts again from the original five shapes.
        layer->shapesNode()->setShapes(before);
        inspect(std::nullopt);
        for (const qint64 index : c.chosen)
            clickShape(index, Qt::ControlModifier);
        // The leading newline and space must not stop the JSON from being read.
        QGuiApplication::clipboard()->setText(QStringLiteral("\n ") + one);
        table()->pasteShapesAction();
        EditorSettle();
        ASSERT_EQ(shapes().size(), 6);
        EXPECT_EQ(shapes().at(c.landsAt)->fillColor(), rgb(1, 1, 0));
    }

    // A pasted shape naming a pattern template takes a copy of the pattern a shape of the layer has.
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setBackgroundColor(rgb(0, 1, 0));
    before.at(4)->setFillPattern(pattern);
    before.at(4)->setFillStyle(ZWStyledShape::FillPattern);
    layer->shapesNode()->setShapes(before);
    inspect(std::nullopt);
    // The pasted shape carries a fresh pattern. The test expects it to be replaced by a copy of
    // shape 4's green-background pattern: equal to that pattern, but a separate object.
    auto named = makeSquare(1, 2, 3, rgb(1, 1, 0));
    named->setFillStyle(ZWStyledShape::FillPattern);
    named->setFillPattern(std::make_shared<VivuTorvixPattern>());
    QGuiApplication::clipboard()->setText(ZWStyledShape::encodeShapesToJSON({named}));
    table()->pasteShapesAction();
    EditorSettle();
    ASSERT_EQ(shapes().size(), 6);
    const ZWObjectPtr& resolved = shapes().at(5)->fillPattern();
    ASSERT_TRUE(resolved);
    EXPECT_NE(resolved.get(), pattern.get());
    EXPECT_TRUE(resolved->isEqual(*pattern));
}

TEST_F(VivuShapeLayerInspectorTest, ImportAppendsReadableShapesAndExplainsTheRest)
{
    inspect(std::nullopt);
    const QList<ZWStyledShapePtr> before = shapes();
    const QList<ZWStyledShapePtr> three{makeSquare(0, 0, 5, rgb(1, 0, 0)), makeSquare(0, 0, 6, rgb(0, 1, 0)),
                                        makeSquare(0, 0, 7, rgb(0, 0, 1))};
    const QString big = dir.filePath(QStringLiteral("big.zwshapes"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the size to 65 MiB without writing any data; a file this large is expected to be
        // refused with the general error.
        ASSERT_TRUE(file.resize(65LL * 1024 * 1024)); // sparse: nothing is written
    }
    // Each refused file must give one alert and leave the shapes and the undo stack unchanged. An
    // empty SVG and an empty JSON list get the no-shapes message with advice. The oversized file
    // and the cut-off JSON get the general error, and their empty prefix matches any informative
    // text.
    const struct {
        QString path;
        QString message;
        QString informativeStart;
    } refused[] = {
        {writeFile(QStringLiteral("empty.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>"),
         QStringLiteral("No shapes were imported."),
         QStringLiteral("The file may be empty, or its format may be unknown.\n\nIf you exported")},
        {writeFile(QStringLiteral("empty.json"), "[]"), QStringLiteral("No shapes were imported."),
         QStringLiteral("The file may be empty, or its format may be unknown.\n\nIf you exported")},
        {big, QStringLiteral("An error occurred while importing."), QString()},
        {writeFile(QStringLiteral("bad.json"), "[{"), QStringLiteral("An error occurred while importing."), QString()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        // Clears earlier records so alerts() sees only this round's.
        prompter->clearRecords();
        prompter->answerPath(r.path);
        table()->importShapesAction();
        EditorSettle();
        ASSERT_EQ(alerts().size(), 1);
        EXPECT_EQ(alerts().first().alert.messageText, r.message);
        EXPECT_TRUE(alerts().first().alert.informativeText.startsWith(r.informativeStart))
            << alerts().first().alert.informativeText.toStdString();
        EXPECT_EQ(shapes(), before);
        EXPECT_FALSE(undo()->canUndo());
    }

    // The open panel offers shapes documents, JSON and SVG files only; the advice knows EPS files too.
    EXPECT_TRUE(VivuShapeLayerInspector::noShapesImportedAdvice(QStringLiteral("/a/art.EPS"))
                    .endsWith(QStringLiteral("please try saving the image as an SVG file in Illustrator.")));

    prompter->clearRecords();
    prompter->answerPath(writeFile(QStringLiteral("three.json"), ZWStyledShape::encodeShapesToJSON(three).toUtf8()));
    table()->importShapesAction();
    EditorSettle();
    EXPECT_TRUE(alerts().isEmpty());
    // The three imported shapes follow the existing five.
    ASSERT_EQ(shapes().size(), 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shapes().at(5 + i)->isEqual(*three.at(i))) << i;
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Import Shape(s)"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes(), before);
}

TEST_F(VivuShapeLayerInspectorTest, ExportWritesTheSelectedShapesOrLeavesTheFileAsItWas)
{
    inspect(std::nullopt);
    clickShape(0);
    clickShape(3, Qt::ControlModifier);

    // The folder is a plain file.
    const QString plain = writeFile(QStringLiteral("plain"), "x");
    prompter->answerPath(plain + QStringLiteral("/out.zwshapes"));
    table()->exportShapesAction();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first().alert.messageText, QStringLiteral("The shapes could not be exported."));
    EXPECT_FALSE(alerts().first().alert.informativeText.isEmpty());

    // A good export reads back as the shapes in row order.
    const QString path = writeFile(QStringLiteral("out.zwshapes"), "old bytes");
    prompter->clearRecords();
    prompter->answerPath(path);
    table()->exportShapesAction();
    EXPECT_TRUE(alerts().isEmpty());
    const QList<ZWStyledShapePtr> read = VivuReadShapesFile(path, nullptr);
    ASSERT_EQ(read.size(), 2);
    // The file keeps row order, so shape 3 comes before shape 0.
    EXPECT_TRUE(read.at(0)->isEqual(*shapes().at(3)));
    EXPECT_TRUE(read.at(1)->isEqual(*shapes().at(0)));

    // A write that fails after the file was chosen leaves its bytes.
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Keeps the good export's bytes, which the failed write must leave as they are.
    const QByteArray written = good.readAll();
    good.close();
    // A fresh inspector whose writer stops halfway; the later clickShape acts on its table.
    inspector = makeInspector(std::make_unique<FailingExportInspector>());
    inspect(std::nullopt);
    clickShape(1);
    prompter->clearRecords();
    prompter->answerPath(path);
    table()->exportShapesAction();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first().alert.messageText, QStringLiteral("The shapes could not be exported."));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), written);
}

TEST_F(VivuShapeLayerInspectorTest, EditCommandsAreTakenOnlyWhileTheTableHasTheFocus)
{
    inspect(std::nullopt);
    clickShape(2);
    const QList<ZWStyledShapePtr> before = shapes();
    QWidget* windowWidget = window->window();
    // The click leaves keyboard focus on the table view.
    ASSERT_EQ(windowWidget->focusWidget(), table()->tableView());
    // cut: is accepted while the table has focus, yet the shapes and the undo stack stay as they
    // were.
    EXPECT_TRUE(inspector->handleAction(QStringLiteral("cut:"), nullptr, windowWidget));
    EXPECT_EQ(shapes(), before);
    EXPECT_FALSE(undo()->canUndo());

    inspector->strokeWidthField()->setFocus();
    EditorSettle();
    // With focus in the width field, none of the edit selectors is taken.
    for (const char* selector : {"copy:", "cut:", "paste:", "delete:", "duplicateSelected:"})
        EXPECT_FALSE(inspector->handleAction(QString::fromLatin1(selector), nullptr, windowWidget)) << selector;
    EXPECT_EQ(shapes(), before);

    table()->tableView()->setFocus();
    EditorSettle();
    // Once focus is back on the table, duplicating the selected shape 2 works and adds a sixth
    // shape.
    EXPECT_TRUE(inspector->handleAction(QStringLiteral("duplicateSelected:"), nullptr, windowWidget));
    EXPECT_EQ(shapes().size(), 6);
}

// A stroke-style step made on layer is undone after the panel has moved to other. The undo must
// notify layer and leave the layer now shown alone.
TEST_F(VivuShapeLayerInspectorTest, AStepReplayedAfterThePanelMovedTellsTheLayerItWasMadeOn)
{
    const auto other = makeLayer(QStringLiteral("other"), 2);
    inspect(1);
    // Segment 2 gives a dashed stroke, and undo later restores StrokeNone.
    EditorUser::clickSegment(inspector->strokeStyleControl(), 2);
    EditorSettle();
    EXPECT_EQ(shapes().at(1)->strokeStyle(), ZWStyledShape::StrokeDashed);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Shape Stroke Style"));
    control(other)->selected = 0;
    inspector->inspectObject(other.get());
    EditorSettle();
    // Counts taken after the move, so only the undo's notices are compared.
    const int mine = layer->contentUpdates;
    const int theirs = other->contentUpdates;
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shapes().at(1)->strokeStyle(), ZWStyledShape::StrokeNone);
    EXPECT_GT(layer->contentUpdates, mine);
    EXPECT_EQ(other->contentUpdates, theirs);
}

} // namespace
