/*
 * Checks what the clip base export writer answers for a photo clip whose writer adds nothing: the
 * frame it reports for layout and the linked-clip and touch hooks. Test types and writers are
 * registered first because the writer is looked up by the clip's type.
 */
#include "ClipElementTestDoubles.h"
#include "QBTClipBaseElementExport.h"
#include "QBTExportRegistration.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipBaseElementExport, BaseAnswersOfTheHooks)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    auto clip = makeClip(QStringLiteral("Photo"));
    clip->applyLayoutFrame(QRectF(10, 20, 100, 50));
    clip->setLayoutFrameOriginWithinContainerParents(QPointF(3, 4));
    const std::shared_ptr<QBTClipBaseElementExport> writer = QBTElementExportWriter(*clip, nullptr);
    ASSERT_TRUE(writer);

    // The frame at its origin inside the enclosing boxes; the associated data is left alone.
    QVariant associated = 5;
    // The expected rect takes its origin (3, 4) from the container-relative origin and its size
    // 100×50 from the applied frame; the frame's own origin (10, 20) does not appear.
    EXPECT_EQ(writer->layoutFrameForExporter(nullptr, &associated), QRectF(3, 4, 100, 50));
    EXPECT_EQ(associated, QVariant(5));

    EXPECT_FALSE(writer->propertyDescriptionsForLinkedClips().has_value());
    QString code;
    EXPECT_FALSE(writer->writeIOSTouchInteractionMethodsPtr(&code, &code, nullptr, QStringLiteral("elemPhoto")));
    EXPECT_FALSE(writer->writeAndroidTouchInteractionListenersPtr(&code, nullptr, QStringLiteral("mPhoto"),
                                                                  QStringLiteral("fragment")));
    EXPECT_TRUE(code.isEmpty());
}

} // namespace
