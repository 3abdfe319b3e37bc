/*
 * Checks that a nestable fragment exported for Android reaches the fragment writer exactly once,
 * with its elements in display order and the element hidden by the user left out. A stencil gets
 * three elements with the middle one hidden. The test exporter records each writer call as text,
 * and the one recorded call must name the class, the screen, and only title and photo.
 */
#include "QBTExportWriter.h"
#include "QBTFragmentExport.h"
#include "QBTNestableFragment.h"
#include "QBTScreenTypes.h"
#include "ScreenExportTestDoubles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The stencil hands its shown, exportable elements in display order to the fragment writer and writes no
// activity of its own.
TEST(NestableFragmentExport, AndroidExportHandsTheKeptElementsToTheFragmentWriter)
{
    QBTScreensRegisterTypes();
    RegisterScreenExportTestTypes();
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Card"));
    stencil->makeDefaultClipContainers();
    for (const QString& name : {QStringLiteral("title"), QStringLiteral("hidden"), QStringLiteral("photo")}) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &LayoutTestClip::staticClassInfo());
        stencil->addClipContainer(container);
        container->setHiddenByUser(name == QStringLiteral("hidden"));
    }
    QTemporaryDir folder;
    ScreenExportTestExporter exporter(folder.path(), true);
    exporter.setSourcesPath(folder.path());
    ASSERT_TRUE(QBTExportWriterFor<QBTFragmentExport>(*stencil, &exporter)
                    ->exportAsAndroidClassNamed(QStringLiteral("CardView"), &exporter, nullptr));
    // A single call shows that no activity is written for the stencil.
    ASSERT_EQ(exporter.calls.size(), 1);
    EXPECT_EQ(exporter.calls.first().toStdString(), "fragment CardView of Card: [title,photo]");
}

} // namespace
