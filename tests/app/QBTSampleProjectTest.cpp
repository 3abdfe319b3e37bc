// The sample project that ships in resources/sample: made again it gives the same package, byte for
// byte, and it holds what the README promises.

#include "BrevaneInitialize.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "PlinthTestSupport.h"
#include "QBTSampleProject.h"
#include "ZWError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

} // namespace

TEST(QBTSampleProject, TheCheckedInPackageIsWhatTheGeneratorWrites)
{
    BrevaneInitialize(0, 0, nullptr);
    QTemporaryDir scratch;
    const QString made = scratch.filePath(QStringLiteral("HarbourGuide.plinth"));
    ZWError error;
    ASSERT_TRUE(QBTWriteSampleProject(made, &error)) << error.description.toStdString();
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir(kSamplePackage).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(kSamplePackage));
        for (const auto& [name, bytes] : PlinthFilesBelow(made).asKeyValueRange()) {
            QDir().mkpath(QFileInfo(kSamplePackage + QLatin1Char('/') + name).absolutePath());
            QFile file(kSamplePackage + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    const QMap<QString, QByteArray> expected = PlinthFilesBelow(kSamplePackage);
    const QMap<QString, QByteArray> actual = PlinthFilesBelow(made);
    ASSERT_FALSE(expected.isEmpty()) << "the sample is missing (run with PLINTH_UPDATE_GOLDEN=1)";
    EXPECT_EQ(expected.keys(), actual.keys());
    for (const QString& name : expected.keys())
        EXPECT_TRUE(expected.value(name) == actual.value(name)) << name.toStdString() << " differs";
}

TEST(QBTSampleProject, ScreensGoToOneAnotherAndBack)
{
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    const QBTAppPatchRootNode& root = *document.appPatch()->rootNode();
    EXPECT_EQ(root.appDisplayName(), QStringLiteral("Harbour Guide"));
    const QList<TBNNodePtr> screens = document.appPatch()->fragments();
    ASSERT_EQ(screens.size(), 3);
    ASSERT_TRUE(root.firstLaunchFragment());
    EXPECT_EQ(root.firstLaunchFragment()->name(), QStringLiteral("Harbour"));
    for (const TBNNodePtr& node : screens) {
        SCOPED_TRACE(node->name().toStdString());
        const auto* screen = dynamic_cast<const QBTMenuFragment*>(node.get());
        ASSERT_TRUE(screen);
        QList<quint64> actions;
        for (const QBTClipBaseElementPtr& button : screen->allButtonClips()) {
            const QBTInteractEventSequencePtr tap = button->interactEventsForTouchInteraction(QBTTouchInteractionTap);
            ASSERT_TRUE(tap);
            for (const QBTInteractEventDescriptorPtr& step : tap->interactEvents()) {
                actions.append(step->eventAction());
                if (step->eventAction() == QBTInteractEventActionGoToTarget) {
                    EXPECT_TRUE(step->targetInProject());
                }
            }
        }
        EXPECT_TRUE(actions.contains(QBTInteractEventActionGoToTarget));
        if (node->name() != QLatin1String("Harbour")) {
            EXPECT_TRUE(actions.contains(QBTInteractEventActionGoBack));
        }
    }
    const QVariantMap settings = document.exportSettings();
    EXPECT_TRUE(settings.value(kQBTExportSettingExportForIOS).toBool());
    EXPECT_TRUE(settings.value(kQBTExportSettingExportForAndroid).toBool());
    EXPECT_FALSE(settings.value(kQBTExportSettingIOSBundleId).toString().isEmpty());
    EXPECT_FALSE(settings.value(kQBTExportSettingAndroidPackageName).toString().isEmpty());
}
