#include "QuietInspectorWindow.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTInspectorSections.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorViewControllerDelegate.h"
#include "QBTLayerEditorsRegister.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "VivuAudioElement.h"
#include "VivuAudioElementInspector.h"
#include "VivuBitmapLayer.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuGradientInspector.h"
#include "VivuImageElement.h"
#include "VivuMovieLayer.h"
#include "VivuMovieLayerInspector.h"
#include "VivuPatch.h"
#include "VivuScriptLayerInspector.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuPatternInspector.h"
#include "VivuTorvixPattern.h"
#include "VivuTextLayer.h"
#include "VivuTextLayerInspector.h"
#include "VivuTextNode.h"
#include "ZWGradientStyle.h"
#include "ZWSegmentedControl.h"
#include "ZWStyledShape.h"
#include "VivuVideoElement.h"
#include "VivuVideoElementInspector.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

// The project window's inspector panel with the layer editors registered, on the small project's first
// screen, which holds an image element with a picture layer, a movie layer, a video and an audio element.
class QBTLayerEditorsInHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        QBTLayerEditorsRegister();
        project.document->setFragmentInEditing(project.first.get());
        VivuPatch* patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        image = std::make_shared<VivuImageElement>();
        image->initWithName(QStringLiteral("pic"));
        patch->addLayer(image);
        picture = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("picture"));
        image->addContentLayers({picture}, 0);
        movie = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
        patch->addLayer(movie);
        video = std::make_shared<VivuVideoElement>();
        video->initWithName(QStringLiteral("video"));
        patch->addLayer(video);
        audio = std::make_shared<VivuAudioElement>();
        audio->initWithName(QStringLiteral("audio"));
        patch->addLayer(audio);

        host = std::make_unique<QBTInspectorViewController>();
        window = std::make_unique<EditorTestWindow>(host->view(), QSize(280, 700));
        host->setDocument(project.document.get());
        host->setHostDelegate(&quiet);
        EditorSettle();
    }
    void TearDown() override
    {
        for (int i = 0; i < kQBTInspectorSectionCount; ++i)
            QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
        window.reset();
        host.reset();
    }

    // The timeline's selection of one layer, as the layer outline posts it.
    void selectLayer(const std::shared_ptr<VivuLayer>& layer)
    {
        QObject pane;
        pane.setProperty("document", ZWVariant(project.document->sharedAs<ZWObject>()));
        pane.setProperty("selectedLayers", QVariantList{ZWVariant(layer)});
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentIntraElementSelectionDidChangeNotification,
                                                   ZWObjectRef(&pane));
        EditorSettle();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    QuietInspectorWindow quiet;
    std::shared_ptr<VivuImageElement> image;
    std::shared_ptr<VivuBitmapLayer> picture;
    std::shared_ptr<VivuMovieLayer> movie;
    std::shared_ptr<VivuVideoElement> video;
    std::shared_ptr<VivuAudioElement> audio;
    std::unique_ptr<QBTInspectorViewController> host;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Selecting a picture layer shows the Image section with the picture panel on that layer; a click on its
// asset tab is one undo step of the document, and undo brings the file tab back.
TEST_F(QBTLayerEditorsInHostTest, APictureLayerSelectedShowsThePicturePanelAndItsEditsUndo)
{
    selectLayer(picture);
    ASSERT_TRUE(host->isSectionShown(S::Image));
    EXPECT_FALSE(host->isSectionShown(S::Movie));
    auto* panel = qobject_cast<VivuBitmapLayerInspector*>(host->inspector(S::Image));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->inspectedObject(), picture.get());
    EXPECT_EQ(panel->delegate(), static_cast<VivuInspectorDelegate*>(host.get()));
    QTabBar* bar = panel->sourceTabView()->tabBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowHandle()));
    ASSERT_TRUE(bar->isVisible()) << "the panel is on screen in its section";

    EditorInput::click(bar, bar->tabRect(1).center());
    EditorSettle();
    EXPECT_EQ(picture->layerContentSourceType(), 1u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Source"));
    EXPECT_TRUE(project.document->isDocumentEdited());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(picture->layerContentSourceType(), 0u);
    EXPECT_EQ(panel->sourceTabView()->currentIndex(), 0);
}

// A movie layer gets the Movie section; an image element, a video and an audio element get neither.
// The video, audio and script panels are made once, boxed under their titles and answered by the host,
// yet no selection shows them: callers reach them by giving them an object.
TEST_F(QBTLayerEditorsInHostTest, MovieLayersShowTheMoviePanelWhileThePublishingAndScriptPanelsStayHidden)
{
    selectLayer(movie);
    EXPECT_TRUE(host->isSectionShown(S::Movie));
    EXPECT_FALSE(host->isSectionShown(S::Image));
    auto* moviePanel = qobject_cast<VivuMovieLayerInspector*>(host->inspector(S::Movie));
    ASSERT_TRUE(moviePanel);
    EXPECT_EQ(moviePanel->inspectedObject(), movie.get());

    const struct {
        S section;
        const char* title;
        const char* className;
    } hidden[] = {
        {S::VideoElement, "Video Settings", "VivuVideoElementInspector"},
        {S::AudioElement, "Audio Settings", "VivuAudioElementInspector"},
        {S::Script, "Scripted Layer", "VivuScriptLayerInspector"},
    };
    for (const auto& h : hidden) {
        SCOPED_TRACE(h.title);
        VivuInspector* panel = host->inspector(h.section);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->inherits(h.className));
        EXPECT_EQ(panel->delegate(), static_cast<VivuInspectorDelegate*>(host.get()));
        EXPECT_EQ(QBTInspectorSectionTitle(h.section), QString::fromUtf8(h.title));
        EXPECT_TRUE(host->sectionItem(h.section));
    }
    for (const std::shared_ptr<VivuLayer>& layer : QList<std::shared_ptr<VivuLayer>>{image, video, audio, picture}) {
        SCOPED_TRACE(layer->name().toStdString());
        selectLayer(layer);
        for (const auto& h : hidden) {
            EXPECT_FALSE(host->isSectionShown(h.section)) << h.title;
            EXPECT_EQ(host->inspector(h.section)->inspectedObject(), nullptr) << h.title;
        }
    }
}

// A shape with a gradient fill chosen in the shape layer's panel shows the gradient panel on that shape and
// its shapes node; an edit there is one step of the document.
TEST_F(QBTLayerEditorsInHostTest, AGradientFilledShapeShowsTheGradientPanelWhoseEditsUndo)
{
    auto shapes = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    project.document->tiledPatch()->addLayer(shapes);
    auto shape = std::make_shared<ZWStyledShape>();
    shape->appendLinearSegmentToPoint(QPointF(0, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 20));
    shape->close();
    shape->setFillStyle(ZWStyledShape::FillGradient);
    shape->setFillGradientStyle(ZWGradientStyle::gradientStyleWithGradient(nullptr));
    shapes->shapesNode()->setShapes({shape});

    QObject selection;
    selection.setProperty("selectedObjects", QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(shape))});
    selection.setProperty("node", ZWVariant(std::static_pointer_cast<ZWObject>(shapes->shapesNode())));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification,
                                               ZWObjectRef(&selection));
    EditorSettle();
    ASSERT_TRUE(host->isSectionShown(S::Gradient));
    auto* panel = qobject_cast<VivuGradientInspector*>(host->inspector(S::Gradient));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->inspectedObject(), shape.get());
    EXPECT_EQ(panel->nodeContainingInspectedObject().zwObject(), shapes->shapesNode().get());
    EXPECT_EQ(panel->numberOfPointsControl()->selectedSegment(), 0);

    const ZWGradientStylePtr before = shape->fillGradientStyle();
    EditorUser::clickSegment(panel->numberOfPointsControl(), 1);
    EditorSettle();
    EXPECT_EQ(shape->fillGradientStyle()->gradient()->numberOfColorStops(), 3);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Color"));
    EXPECT_TRUE(project.document->isDocumentEdited());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shape->fillGradientStyle().get(), before.get());
}

// A text layer selected shows the Text section with the text panel on that layer; an alignment chosen
// there is one step of the document.
TEST_F(QBTLayerEditorsInHostTest, ATextLayerSelectedShowsTheTextPanelWhoseEditsUndo)
{
    auto text = VivuLayer::create<VivuTextLayer>(QStringLiteral("caption"));
    project.document->tiledPatch()->addLayer(text);
    selectLayer(text);
    ASSERT_TRUE(host->isSectionShown(S::Text));
    auto* panel = qobject_cast<VivuTextLayerInspector*>(host->inspector(S::Text));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->inspectedObject(), text.get());
    EXPECT_EQ(panel->delegate(), static_cast<VivuInspectorDelegate*>(host.get()));

    EditorUser::clickSegment(panel->alignmentControl(), 3);
    EditorSettle();
    EXPECT_EQ(text->textNode()->textAlignment(), 3);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Alignment"));
    EXPECT_TRUE(project.document->isDocumentEdited());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(text->textNode()->textAlignment(), 0);
    EXPECT_EQ(panel->alignmentControl()->selectedSegment(), 0);
}

// A shape with a pattern fill selected in the shape layer's panel shows the pattern panel on that shape
// and its shapes node; an extend style chosen there is one step of the document.
TEST_F(QBTLayerEditorsInHostTest, APatternFilledShapeShowsThePatternPanelWhoseEditsUndo)
{
    auto shapes = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    project.document->tiledPatch()->addLayer(shapes);
    auto shape = std::make_shared<ZWStyledShape>();
    shape->appendLinearSegmentToPoint(QPointF(0, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 20));
    shape->close();
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setExtendMode(1);
    shape->setFillStyle(ZWStyledShape::FillPattern);
    shape->setFillPattern(pattern);
    shapes->shapesNode()->setShapes({shape});

    QObject selection;
    selection.setProperty("selectedObjects", QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(shape))});
    selection.setProperty("node", ZWVariant(std::static_pointer_cast<ZWObject>(shapes->shapesNode())));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification,
                                               ZWObjectRef(&selection));
    EditorSettle();
    ASSERT_TRUE(host->isSectionShown(S::Pattern));
    EXPECT_FALSE(host->isSectionShown(S::Gradient));
    auto* panel = qobject_cast<VivuPatternInspector*>(host->inspector(S::Pattern));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->inspectedObject(), shape.get());
    EXPECT_EQ(panel->nodeContainingInspectedObject().zwObject(), shapes->shapesNode().get());
    EXPECT_EQ(panel->extendControl()->selectedSegment(), 0);

    EditorUser::clickSegment(panel->extendControl(), 2);
    EditorSettle();
    EXPECT_EQ(pattern->extendMode(), 3u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Pattern Extend Style"));
    EXPECT_TRUE(project.document->isDocumentEdited());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(pattern->extendMode(), 1u);
}
