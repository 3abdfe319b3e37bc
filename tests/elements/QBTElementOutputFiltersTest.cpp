/*
 * Two rendering tests for elements with output filters. The first reads every XML archive in a
 * fixture folder: files that fail to decode must carry an error description, and each decoded
 * element is put on a 64 by 48 tiled screen, rendered and archived again. If the element is a
 * clip, it also gets a blur filter and a layout before rendering. The second test places two clip
 * elements on one screen, gives the upper one a shadow, and counts how often the shadow node
 * renders its tree over three renders.
 */
#include "KMPixelBuffer.h"
#include "PlinthTestSupport.h"
#include "QBTClipBaseElement.h"
#include "QBTElementTypes.h"
#include "QBTShadowFilterNode.h"
#include "TransformTestSupport.h"
#include "VivuImageElement.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "VivuVideoElement.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWShadow.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Hostile element archives of every kind decode to sound elements (or to none) that render with their
// output filters, describe their sound and are written again.
TEST(ElementOutputFilters, HostileElementArchivesRenderWithTheirFilters)
{
    QBTElementsRegisterTypes();
    const QDir folder(PlinthFixturePath(QStringLiteral("hostile/element_archive")));
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // An empty fixture folder would let the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    int rendered = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ZWError error;
        // Decoding is limited to VivuElement's class info; on failure the error must say why
        // before the file is skipped.
        auto element = std::dynamic_pointer_cast<VivuElement>(
            ZWKeyedUnarchiver::unarchiveObjectWithData(file.readAll(), &VivuElement::staticClassInfo(), &error));
        if (!element) {
            EXPECT_FALSE(error.description.isEmpty());
            continue;
        }
        auto screen = std::make_shared<VivuTiledPatch>();
        screen->setCanvasSize(QSizeF(64, 48));
        screen->addLayer(element);
        // Only clip elements get the blur filter and a layout: first a suggested 60 by 40 size
        // with format 5, then a frame at (2, 4).
        if (auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(element)) {
            clip->setBlurFilterEnabled(true);
            clip->applySuggestedLayoutSize(QSizeF(60, 40), 5);
            clip->applyLayoutFrame(QRectF(2, 4, 60, 40));
        }
        EXPECT_TRUE(VivuRenderPatchRegionToPixelBuffer(*screen, QRectF(0, 0, 64, 48), QVariant(), nullptr, &error))
            << error.description.toStdString();
        ++rendered;
        if (auto video = std::dynamic_pointer_cast<VivuVideoElement>(element)) {
            // Values of the wrong kind keep a new element's; a number beyond 32 bits is cut to them.
            EXPECT_TRUE(video->exportsAudio());
            EXPECT_FALSE(video->showControlsForPublishedElement());
            // The export compatibility must fit in 32 bits, and asking for audio from patch time 1
            // gives an empty description.
            EXPECT_LE(video->videoExportCompatibility(), quint64(INT32_MAX));
            EXPECT_TRUE(video->describeAudioStartingAtPatchTime(1).isEmpty());
        }
        EXPECT_FALSE(ZWKeyedArchiver::archivedDataWithRootObject(element, &error).isEmpty())
            << error.description.toStdString();
    }
    // At least three of the fixtures must decode and render, so the set is not all rejects.
    EXPECT_GE(rendered, 3);
}

// The shadow of an element is blurred once: a change of another element composites again over the
// element's remembered output, without rendering the shadow's effect again.
TEST(ElementOutputFilters, AShadowIsNotBlurredAgainWhenAnotherElementChanges)
{
    QBTElementsRegisterTypes();
    registerTransformTestTypes();
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setCanvasSize(QSizeF(120, 80));
    auto below = VivuLayer::create<QBTClipBaseElement>(QStringLiteral("below"));
    screen->addLayer(below);
    // The green 30-point square sits in the lower element at (90, 40), away from the card's red
    // 20-point square at (30, 30).
    auto green = addSquareLayer(*below->subpatch(), QStringLiteral("green"), 30, 0xff00ff00, QPointF(90, 40));
    auto card = VivuLayer::create<QBTClipBaseElement>(QStringLiteral("card"));
    screen->addLayer(card);
    addSquareLayer(*card->subpatch(), QStringLiteral("red"), 20, 0xffff0000, QPointF(30, 30));
    card->setShadowFilterEnabled(true);
    auto shadow = std::dynamic_pointer_cast<QBTShadowFilterNode>(card->shadowFilterNode());
    ASSERT_TRUE(shadow);
    // A black shadow offset 4 down with blur radius 3.
    shadow->setShadow(ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1), QSizeF(0, 4), 3));

    const auto render = [&] {
        return VivuRenderPatchRegionToPixelBuffer(*screen, QRectF(0, 0, 120, 80), QVariant(), nullptr);
    };
    ASSERT_TRUE(render());
    const qint64 blurs = shadow->treeRenderCount();
    EXPECT_EQ(blurs, 1);

    // Only the lower element is marked as changed; the card and its shadow are untouched, so the
    // blur count must stay at one.
    green->setLayerCompNeedsRender();
    screen->layerCompositingWasModified(below.get());
    ASSERT_TRUE(render());
    EXPECT_EQ(shadow->treeRenderCount(), blurs);

    // A change of the element's shadow does blur again.
    shadow->setShadow(ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1), QSizeF(0, 4), 6));
    // Setting the new shadow is followed by marking the node for render, and the third render must
    // blur exactly once more.
    shadow->setNeedsRender();
    ASSERT_TRUE(render());
    EXPECT_EQ(shadow->treeRenderCount(), blurs + 1);
}
