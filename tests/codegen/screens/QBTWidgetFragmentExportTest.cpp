/*
 * Checks which export targets the fragment writer of each widget screen kind accepts. One screen
 * of each kind is built, its writer looked up, and seven target codes are queried; each answer
 * must equal membership in that kind's list.
 */
#include "LayoutTestDoubles.h"
#include "QBTAndroidWearWidgetFragment.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTFragmentExport.h"
#include "QBTSamsungEdgeWidgetFragment.h"
#include "QBTScreenTypes.h"
#include "QBTTizenWearableWidgetFragment.h"

#include <gtest/gtest.h>

namespace {

// Builds a screen named "Panel" with its default clip containers.
template <class T> std::shared_ptr<T> makeWidget()
{
    auto screen = std::make_shared<T>(QStringLiteral("Panel"));
    screen->makeDefaultClipContainers();
    return screen;
}

// Each widget kind exports to its own targets only: the wearable screen to the wearable target, the others
// to none of these.
TEST(WidgetFragmentExport, KindsExportOnlyToTheirOwnTargets)
{
    // Writers must be registered before QBTExportWriterFor can find one for each kind.
    QBTScreensRegisterTypes();
    RegisterLayoutTestTypes();
    QBTExportRegisterWriters();
    const struct {
        QBTWidgetFragmentPtr screen;
        QList<qint64> exportableTargets;
    } kinds[] = {
        {makeWidget<QBTWidgetFragment>(), {}},
        {makeWidget<QBTAndroidWearWidgetFragment>(), {}},
        {makeWidget<QBTSamsungEdgeWidgetFragment>(), {}},
        {makeWidget<QBTAppleWatchWidgetFragment>(), {}},
        {makeWidget<QBTTizenWearableWidgetFragment>(), {0x1002}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.screen->className().toStdString());
        const auto writer = QBTExportWriterFor<QBTFragmentExport>(*k.screen, nullptr);
        ASSERT_TRUE(writer);
        // Codes outside every list are included so that a writer accepting too much fails too.
        for (const qint64 target : {1, 2, 0x2000, 0x1000, 0x1001, 0x1002, 0x1003})
            EXPECT_EQ(writer->canExportToTarget(target, nullptr), k.exportableTargets.contains(target)) << target;
    }
}

} // namespace
