/*
 * Drives the picture-layer panel through its widgets against a real small project, then checks
 * what lands on the layer, its image source node, the rendered element and the undo stack. The
 * fixture puts a picture layer inside an image element on the first screen's patch, shows the
 * panel on a test window and hands it a recording host. Each test sets the layer up, calls
 * inspect(), acts as a user, settles the event loop and compares. Helpers write PNG or text files
 * into a temporary folder, register image assets with the document and sample the centre of the
 * shown or rendered picture.
 */
#include "BrevaneInitialize.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PixelTestSupport.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuBitmapLayer.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuBitmapLayerInspectorDelegate.h"
#include "VivuImageElement.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The host as the element inspector is for its picture sub-panel: it also hears of loaded files.
class LoadRecordingDelegate : public RecordingInspectorDelegate, public VivuBitmapLayerInspectorDelegate {
public:
    using RecordingInspectorDelegate::RecordingInspectorDelegate;
    // Records "loaded", so a test can tell whether a successful load reached the host and whether
    // a failed one stayed away from it.
    void bitmapLayerInspectorDidLoadContent(VivuBitmapLayerInspector*) override { calls << QStringLiteral("loaded"); }
};

// A picture layer inside an image element of the small project's first screen, the panel on its own
// window, answered by a recording host whose patch in editing is the screen's.
class VivuBitmapLayerInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EditorUseTestLook();
        // The classes the render graph makes its nodes from, as the application registers them at start.
        BrevaneInitialize(0, 0, nullptr);
    }

    // The screen is put in editing before tiledPatch() is read, and the layer is placed in the
    // element before the panel exists. The panel shows nothing of the layer until inspect() is
    // called. An ASSERT failing here ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        element = std::make_shared<VivuImageElement>();
        element->initWithName(QStringLiteral("pic"));
        patch->addLayer(element);
        layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("picture"));
        element->addContentLayers({layer}, 0);
        // The panel is made after the model and gets its host before its view is put on a window.
        inspector = std::make_unique<VivuBitmapLayerInspector>();
        inspector->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        EditorSettle();
    }
    // The window, built on the panel's view, is destroyed first, then the panel. The other
    // members, the project among them, are destroyed afterwards in reverse declaration order.
    void TearDown() override
    {
        window.reset();
        inspector.reset();
    }

    // Settling lets the panel's queued widget updates happen before any assertion reads them.
    void inspect()
    {
        inspector->inspectObject(layer.get());
        EditorSettle();
    }
    // Pictures are 8 × 8 unless a size is given. A failed save is reported through EXPECT, but the
    // path is still returned.
    QString writePng(const QString& name, const QColor& color, QSize size = QSize(8, 8))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Writes text content under any name, including one ending in ".png", so a load can fail on
    // content rather than on the extension.
    QString writeText(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
        return path;
    }
    // Writes "<exportName>.png" in the given colour, loads it as an image asset and adds it to the
    // document. For example, "red" becomes red.png, an 8 × 8 red picture.
    QBTDocumentAssetPtr addImageAsset(const QString& exportName, const QColor& color)
    {
        auto asset = std::make_shared<QBTDocumentAsset>();
        asset->setDocumentAssetType(VivuDocumentAssetTypeImage);
        asset->setExportName(exportName);
        EXPECT_TRUE(asset->loadAssetObjectFromPath(writePng(exportName + QStringLiteral(".png"), color)));
        project.document->addDocumentAsset(asset);
        return asset;
    }
    // The colour at the centre of the picture the layer shows.
    QColor shownCentre() const
    {
        // Copies the source node's pixel buffer into an image. A null image gives an invalid
        // QColor, so comparisons fail instead of sampling nothing. For an 8 × 8 picture the sample
        // is pixel (4, 4).
        const QImage image = KMPixelBufferCopyAsNSBitmapImageRep(layer->imageSourceNode()->kmPixelBuffer(), nullptr);
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The pixel at the centre of the image element's patch rendered from nothing.
    uint32_t renderedCentre() const
    {
        // Renders the element's whole canvas and samples its middle pixel. It answers 0 when
        // nothing is rendered.
        const QSizeF size = element->subpatch()->canvasSize();
        const std::shared_ptr<ZWKMPixelBuffer> rendered = renderRegion(*element->subpatch(), QRectF(QPointF(0, 0), size));
        return rendered ? pixelAt(*rendered, int(size.width() / 2), int(size.height() / 2)) : 0;
    }
    // Where an image element's layout puts its picture: the picture's centre on the element's centre.
    void centrePicture(QSizeF pictureSize)
    {
        // Sets the anchor to the picture's middle and the centre point to the canvas middle. For
        // an 8 × 8 picture the anchor is (4, 4). If the transform is not a VivuLayerTransformNode,
        // the ASSERT leaves this void helper early.
        auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
        ASSERT_TRUE(transform);
        transform->setAnchorPoint(QPointF(pictureSize.width() / 2, pictureSize.height() / 2));
        const QSizeF size = element->subpatch()->canvasSize();
        transform->setCenterPoint(QPointF(size.width() / 2, size.height() / 2));
    }
    // Lists the pop-up's item texts in menu order.
    QStringList assetTitles() const
    {
        QStringList titles;
        for (int i = 0; i < inspector->assetsPopUp()->count(); ++i)
            titles << inspector->assetsPopUp()->itemText(i);
        return titles;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    // The temporary folder is declared first, so it is destroyed last, after everything that may
    // still refer to files in it.
    QTemporaryDir dir;
    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    std::shared_ptr<VivuImageElement> element;
    std::shared_ptr<VivuBitmapLayer> layer;
    // This can read project.document because project is declared, and therefore constructed,
    // before host.
    LoadRecordingDelegate host{project.document.get()};
    std::unique_ptr<VivuBitmapLayerInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

// Source type 1 corresponds to the asset tab, index 1. With no assets in the document, the pop-up
// holds a single placeholder item and is disabled.
TEST_F(VivuBitmapLayerInspectorTest, WithoutAssetsThePopUpSaysSoAndIsDisabled)
{
    layer->setLayerContentSourceType(1);
    inspect();
    EXPECT_EQ(inspector->sourceTabView()->currentIndex(), 1);
    EXPECT_EQ(assetTitles(), QStringList{"(No assets)"});
    EXPECT_FALSE(inspector->assetsPopUp()->isEnabled());
}

// The layer starts on the red asset by tag. After blue is chosen, the tag, the shown picture, the
// rendered centre and the undo name all change together. A single undo brings every one of them
// back, including the pop-up's selection.
TEST_F(VivuBitmapLayerInspectorTest, ChoosingAnAssetShowsItsPictureAndOneUndoBringsTheFormerBack)
{
    const QBTDocumentAssetPtr red = addImageAsset(QStringLiteral("red"), Qt::red);
    const QBTDocumentAssetPtr blue = addImageAsset(QStringLiteral("blue"), Qt::blue);
    layer->setLayerContentSourceType(1);
    layer->setLayerContentSourceTag(red->tag());
    // After this call the layer shows the red asset's picture, which the next line confirms before
    // the panel is involved.
    element->applyCurrentTimeToSublayersFromDocument(project.document.get());
    ASSERT_EQ(shownCentre(), QColor(Qt::red));
    // The assets are 8 × 8, the default size from writePng, so this places the picture over the
    // sampled centre.
    centrePicture(QSizeF(8, 8));
    ASSERT_TRUE(nearARGB(renderedCentre(), 0xffff0000)) << describeARGB(renderedCentre()).toStdString();
    inspect();
    // Items follow the order in which the assets were added, so item 1 is blue.
    EXPECT_EQ(assetTitles(), (QStringList{red->displayTitle(), blue->displayTitle()}));
    EXPECT_TRUE(inspector->assetsPopUp()->isEnabled());
    ASSERT_TRUE(inspector->assetsPopUp()->selectedItem());
    EXPECT_EQ(inspector->assetsPopUp()->selectedItem()->tag(), red->tag());
    EXPECT_EQ(inspector->assetsPopUp()->menuModel().itemAt(1).tag(), blue->tag());

    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->assetsPopUp(), blue->displayTitle()));
    EditorSettle();
    EXPECT_EQ(layer->layerContentSourceTag(), blue->tag());
    EXPECT_EQ(shownCentre(), QColor(Qt::blue));
    EXPECT_TRUE(nearARGB(renderedCentre(), 0xff0000ff)) << describeARGB(renderedCentre()).toStdString();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Source Asset"));

    undo()->undo();
    EditorSettle();
    EXPECT_EQ(layer->layerContentSourceTag(), red->tag());
    EXPECT_EQ(shownCentre(), QColor(Qt::red));
    EXPECT_TRUE(nearARGB(renderedCentre(), 0xffff0000)) << describeARGB(renderedCentre()).toStdString();
    EXPECT_EQ(inspector->assetsPopUp()->selectedItem()->tag(), red->tag());
}

// A fresh layer opens on tab 0. Clicking tab 1 stores type 1 as one undo step, and undoing it
// moves the tab back as well.
TEST_F(VivuBitmapLayerInspectorTest, TheAssetTabStoresTheSourceTypeUndoably)
{
    inspect();
    ASSERT_EQ(inspector->sourceTabView()->currentIndex(), 0);
    QTabBar* bar = inspector->sourceTabView()->tabBar();
    EditorInput::click(bar, bar->tabRect(1).center());
    EditorSettle();
    EXPECT_EQ(layer->layerContentSourceType(), 1u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Source"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(layer->layerContentSourceType(), 0u);
    EXPECT_EQ(inspector->sourceTabView()->currentIndex(), 0);
}

// Each refused entry leaves 64 × 32, adds no undo step and puts "64" back in the field. "100.7" is
// cut to 100 while the height keeps 32. Because scaling to fixed size is on, the 40 × 20 picture
// is redrawn 100 wide.
TEST_F(VivuBitmapLayerInspectorTest, FixedSideTypedIsTruncatedAndOutOfRangeSidesAreRefused)
{
    ASSERT_TRUE(layer->loadImageFromPath(writePng(QStringLiteral("pic.png"), Qt::red, QSize(40, 20))));
    layer->setFixedContentSize(QSizeF(64, 32));
    layer->setScalesContentToFixedSize(true);
    inspect();
    uint32_t maxWidth = 0, maxHeight = 0;
    KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
    const struct {
        QString typed;
        QSizeF stored; // empty: refused
    } cases[] = {
        {QStringLiteral("0"), {}},
        {QStringLiteral("-3"), {}},
        {QStringLiteral("abc"), {}},
        {QString::number(qint64(maxWidth) + 1), {}},
        {QStringLiteral("200000"), {}},
        {QStringLiteral("100.7"), QSizeF(100, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from an empty undo stack and 64 × 32, so canUndo reflects only that
        // case. updateDisplay resets the field's text to "64".
        undo()->removeAllActions();
        layer->setFixedContentSize(QSizeF(64, 32));
        inspector->updateDisplay();
        EditorUser::typeText(inspector->fixedWidthField(), c.typed);
        EditorSettle();
        if (c.stored.isEmpty()) {
            EXPECT_EQ(layer->fixedContentSize(), QSizeF(64, 32));
            EXPECT_FALSE(undo()->canUndo());
            EXPECT_EQ(inspector->fixedWidthField()->text(), QStringLiteral("64"));
        } else {
            EXPECT_EQ(layer->fixedContentSize(), c.stored);
            EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Fixed Size"));
            EXPECT_EQ(KMPixelBufferGetWidth(layer->imageSourceNode()->kmPixelBuffer()), 100u);
        }
    }
}

// The fixed size 30 × 50 is stored but scaling is off, so the field is disabled while still
// showing 30. Ticking the box stretches the 40 × 20 picture to 30 × 50 and enables the field. Undo
// clears the flag and the tick.
TEST_F(VivuBitmapLayerInspectorTest, TurningFixedSizeOnStretchesThePictureAndUndoTurnsItOff)
{
    ASSERT_TRUE(layer->loadImageFromPath(writePng(QStringLiteral("pic.png"), Qt::red, QSize(40, 20))));
    layer->setFixedContentSize(QSizeF(30, 50));
    inspect();
    EXPECT_FALSE(inspector->fixedWidthField()->isEnabled());
    EXPECT_EQ(inspector->fixedWidthField()->text(), QStringLiteral("30"));
    QCheckBox* box = inspector->fixedSizeCheckBox();
    EditorInput::click(box, QPointF(8, box->height() / 2.0));
    EditorSettle();
    EXPECT_TRUE(layer->scalesContentToFixedSize());
    EXPECT_TRUE(inspector->fixedWidthField()->isEnabled());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Is Fixed Size"));
    KMPixelBufferRef picture = layer->imageSourceNode()->kmPixelBuffer();
    EXPECT_EQ(KMPixelBufferGetWidth(picture), 30u);
    EXPECT_EQ(KMPixelBufferGetHeight(picture), 50u);
    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(layer->scalesContentToFixedSize());
    EXPECT_FALSE(box->isChecked());
}

// HOME is pointed at the temporary folder, so the loaded file is shown as "~/home.png". The
// displayPath check joins "x/a.png" to the folder with no separator, giving, say,
// "/tmp/abcx/a.png". That path starts with the home text but lies outside the home folder, and it
// comes back unchanged.
TEST_F(VivuBitmapLayerInspectorTest, APathInTheHomeFolderIsShownFromTilde)
{
    const QByteArray formerHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString path = writePng(QStringLiteral("home.png"), Qt::red);
    ASSERT_TRUE(layer->loadImageFromPath(path));
    inspect();
    EXPECT_EQ(inspector->pathField()->text(), QStringLiteral("~/home.png"));
    EXPECT_EQ(inspector->infoField()->text(), layer->imageSourceNode()->imageDescription());
    EXPECT_EQ(VivuBitmapLayerInspector::displayPath(dir.path() + QStringLiteral("x/a.png")),
              dir.path() + QStringLiteral("x/a.png"));
    // Restores the environment so later tests see the original home folder.
    qputenv("HOME", formerHome);
}

// The batch prompter, installed by the scope, records alerts and open panels instead of showing
// them. Loading a bad file alerts once, keeps the former path and does not notify the host.
// Browsing loads the answered file, notifies the host and adds no undo step.
TEST_F(VivuBitmapLayerInspectorTest, LoadingAFileAlertsOnFailureAndTellsTheDelegateOnSuccess)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    const QString good = writePng(QStringLiteral("good.png"), Qt::blue, QSize(12, 6));
    ASSERT_TRUE(layer->loadImageFromPath(good));
    inspect();

    EditorUser::typeText(inspector->pathField(), writeText(QStringLiteral("fake.png")));
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("The file could not be loaded."));
    EXPECT_EQ(prompter->records()[0].alert.informativeText,
              QStringLiteral("The image may be stored in an unsupported format, or the file may be corrupted."));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList{"Ok"});
    EXPECT_EQ(layer->imageSourceNode()->path(), good);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("loaded")));

    const QString other = writePng(QStringLiteral("other.png"), Qt::red, QSize(20, 10));
    // The answer is queued before the click, so the open panel returns this path.
    prompter->answerPath(other);
    EditorInput::click(inspector->browseButton(), QPointF(4, 4));
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 2);
    // The second record is the open panel, and it offers exactly the panel's accepted file types.
    EXPECT_EQ(prompter->records()[1].openPanel.allowedFileTypes, VivuBitmapLayerInspector::acceptedImageFileTypes());
    EXPECT_EQ(layer->imageSourceNode()->path(), other);
    EXPECT_EQ(KMPixelBufferGetWidth(layer->imageSourceNode()->kmPixelBuffer()), 20u);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("loaded")));
    EXPECT_FALSE(undo()->canUndo());
}

// Each edit is its own step. Two undos take back the name, then the flag.
TEST_F(VivuBitmapLayerInspectorTest, DynamicFlagAndVariableNameAreUndoableEdits)
{
    inspect();
    EditorInput::click(inspector->dynamicCheckBox(), QPointF(8, inspector->dynamicCheckBox()->height() / 2.0));
    EditorSettle();
    EXPECT_TRUE(layer->isDynamic());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Is Dynamic"));
    EditorUser::typeText(inspector->contentVariableNameField(), QStringLiteral("photo"));
    EditorSettle();
    EXPECT_EQ(layer->contentVariableName(), QStringLiteral("photo"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image Layer Content Variable"));
    undo()->undo();
    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(layer->isDynamic());
    EXPECT_EQ(layer->contentVariableName(), QString());
}

} // namespace
