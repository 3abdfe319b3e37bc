// Elements, containers and container groups read from project archives: any input decodes to one of
// them or to nothing without crashing or reading beyond its data, and what was decoded can be copied,
// placed on a screen (elements on its patch, rendered with their output filters; containers under a
// screen that posts its container changes) and written again. Image and video elements render their
// sub-patch alone and describe their sound; image elements lay out, make their thumbnail, report their
// export transforms and render their export picture.
//
//   fuzz_element_archive -max_len=65536 corpus tests/golden/archives/elements tests/fixtures/hostile/element_archive
//                        tests/fixtures/hostile/containers

#include "KMPixelBuffer.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainerGroup.h"
#include "QBTElementTypes.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTImageClip.h"
#include "QBTImageClipExport.h"
#include "QBTPluginsTypes.h"
#include "QBTProjectNotifications.h"
#include "QBTTrack.h"
#include "VivuImageElement.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "VivuVideoElement.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <cstdint>

namespace {
void exerciseContainer(const QBTClipContainerPtr& container)
{
    container->durationInClipPoints();
    container->setHiddenByUser(true);
    container->setLockedByUser(true);
    if (auto track = std::dynamic_pointer_cast<QBTTrack>(container)) {
        track->clipInEffectAtSequencePosition(0);
        if (const QBTClipBaseElementPtr first = track->firstActualClip())
            track->moveClip(first, 3);
        track->deleteClipAtSequencePosition(1);
    }
    if (const auto copy = std::dynamic_pointer_cast<QBTClipContainer>(container->copyObject()))
        copy->teardown();
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification,
                                               ZWObjectRef(container->owner().get()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ZWLogSetStandardErrorEnabled(false);
        QBTPluginsRegisterTypes();
        return true;
    }();
    (void)ready;

    ZWError error;
    const ZWObjectPtr root = ZWKeyedUnarchiver::unarchiveObjectWithData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), nullptr, &error);
    if (const auto element = std::dynamic_pointer_cast<VivuElement>(root)) {
        const auto screen = std::make_shared<VivuTiledPatch>();
        screen->setCanvasSize(QSizeF(64, 48));
        screen->addLayer(element);
        if (const auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(element)) {
            clip->setShadowFilterEnabled(true);
            clip->setBlurFilterEnabled(true); // places the archived filters too
            clip->applySuggestedLayoutSize(QSizeF(60, 40), 5);
            clip->applyLayoutFrame(QRectF(2, 4, 60, 40));
        }
        VivuRenderPatchRegionToPixelBuffer(*screen, QRectF(0, 0, 64, 48), QVariant(), nullptr, &error);
        if (const auto image = std::dynamic_pointer_cast<VivuImageElement>(element))
            KMPixelBufferRelease(image->_renderSubpatchIntoPixelBufferWithRenderedRegionPtr(nullptr));
        if (const auto video = std::dynamic_pointer_cast<VivuVideoElement>(element))
            video->describeAudioStartingAtPatchTime(1.0);
        if (const auto picture = std::dynamic_pointer_cast<QBTImageClip>(element)) {
            picture->applySuggestedLayoutSize(QSizeF(40, 30), QBTMobileScreenFormat(11));
            picture->applyLayoutFrame(QRectF(4, 5, 40, 30));
            picture->thumbnailImage();
            QBTExportRegisterWriters();
            if (const auto writer = QBTExportWriterFor<QBTImageClipExport>(*picture, nullptr)) {
                writer->enterLayoutFramePassForExporter(nullptr);
                QVariant matrices;
                writer->layoutFrameForExporter(nullptr, &matrices);
                writer->createExportPixelBuffer();
            }
        }
        if (const auto copy = std::dynamic_pointer_cast<VivuElement>(element->copyObject()))
            screen->addLayer(copy);
    } else if (const auto container = std::dynamic_pointer_cast<QBTClipContainer>(root)) {
        exerciseContainer(container);
    } else if (const auto group = std::dynamic_pointer_cast<QBTClipContainerGroup>(root)) {
        for (const QBTClipContainerPtr& container : group->contents())
            exerciseContainer(container);
        group->copyObject();
    } else {
        return 0;
    }
    ZWKeyedArchiver::archivedDataWithRootObject(root, &error);
    if (const auto container = std::dynamic_pointer_cast<QBTClipContainer>(root))
        container->teardown();
    return 0;
}
