// The sample project that ships in resources/sample: made again it gives the same package, byte for
// byte, and it holds what the README promises.

#include "BrevaneInitialize.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTGridContainerClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestableFragment.h"
#include "QBTPickerClip.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"
#include "PlinthTestSupport.h"
#include "QBTSampleProject.h"
#include "ZWError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Path of the checked-in sample package. Every test below reads it, and the first test also
// rewrites it when PLINTH_UPDATE_GOLDEN is 1.
const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

} // namespace

// Writes a fresh package into a scratch folder and compares it file by file with the checked-in
// copy. With PLINTH_UPDATE_GOLDEN=1 the checked-in copy is replaced by the fresh output first, so
// the comparison then holds and resources/sample carries the generator's current output.
TEST(QBTSampleProject, TheCheckedInPackageIsWhatTheGeneratorWrites)
{
    BrevaneInitialize(0, 0, nullptr);
    QTemporaryDir scratch;
    const QString made = scratch.filePath(QStringLiteral("HarbourGuide.plinth"));
    ZWError error;
    ASSERT_TRUE(QBTWriteSampleProject(made, &error)) << error.description.toStdString();
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        // The old package is removed first so that files the generator no longer writes cannot
        // linger and make the key comparison fail.
        QDir(kSamplePackage).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(kSamplePackage));
        for (const auto& [name, bytes] : PlinthFilesBelow(made).asKeyValueRange()) {
            // Names can hold subfolders relative to the package, so each file's parent folder is
            // made before the file is opened.
            QDir().mkpath(QFileInfo(kSamplePackage + QLatin1Char('/') + name).absolutePath());
            QFile file(kSamplePackage + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    const QMap<QString, QByteArray> expected = PlinthFilesBelow(kSamplePackage);
    const QMap<QString, QByteArray> actual = PlinthFilesBelow(made);
    // A missing sample stops here with a clear hint, rather than with a bare key mismatch.
    ASSERT_FALSE(expected.isEmpty()) << "the sample is missing (run with PLINTH_UPDATE_GOLDEN=1)";
    // The keys comparison catches files that are missing or extra. The loop below catches content
    // that differs. QMap keeps keys sorted, so the order of both lists does not depend on the file
    // system.
    EXPECT_EQ(expected.keys(), actual.keys());
    for (const QString& name : expected.keys())
        EXPECT_TRUE(expected.value(name) == actual.value(name)) << name.toStdString() << " differs";
}

// Loads the package and checks four things: the screen and stencil order, the first launch screen,
// that every screen's buttons navigate inside the project, and that export is set up for both
// platforms.
TEST(QBTSampleProject, ScreensGoToOneAnotherAndBack)
{
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    const QBTAppPatchRootNode& root = *document.appPatch()->rootNode();
    EXPECT_EQ(root.appDisplayName(), QStringLiteral("Harbour Guide"));
    // Three screens, then the two stencils.
    QStringList names;
    // Fragments come back in package order, so the name list checks the order as well as the set.
    for (const TBNNodePtr& node : document.appPatch()->fragments())
        names.append(node->name());
    EXPECT_EQ(names, QStringList({"Harbour", "Tides", "About", "Berth Card", "Berths Head"}));
    ASSERT_TRUE(root.firstLaunchFragment());
    EXPECT_EQ(root.firstLaunchFragment()->name(), QStringLiteral("Harbour"));
    for (const TBNNodePtr& node : document.appPatch()->fragments()) {
        SCOPED_TRACE(node->name().toStdString());
        // Every fragment must be a QBTMenuFragment, stencils included. The nestable ones are
        // required to hold no buttons and are then skipped.
        const auto* screen = dynamic_cast<const QBTMenuFragment*>(node.get());
        ASSERT_TRUE(screen);
        if (dynamic_cast<const QBTNestableFragment*>(screen)) {
            EXPECT_TRUE(screen->allButtonClips().isEmpty());
            continue;
        }
        QList<quint64> actions;
        for (const QBTClipBaseElementPtr& button : screen->allButtonClips()) {
            // Each button needs a tap sequence. The actions of all steps from all of the screen's
            // buttons are gathered into one list.
            const QBTInteractEventSequencePtr tap = button->interactEventsForTouchInteraction(QBTTouchInteractionTap);
            ASSERT_TRUE(tap);
            for (const QBTInteractEventDescriptorPtr& step : tap->interactEvents()) {
                actions.append(step->eventAction());
                if (step->eventAction() == QBTInteractEventActionGoToTarget) {
                    // Every go-to step must name a target inside the project.
                    EXPECT_TRUE(step->targetInProject());
                }
            }
        }
        EXPECT_TRUE(actions.contains(QBTInteractEventActionGoToTarget));
        // Harbour is the first launch screen, so it is the only screen not required to offer a way
        // back.
        if (node->name() != QLatin1String("Harbour")) {
            EXPECT_TRUE(actions.contains(QBTInteractEventActionGoBack));
        }
    }
    // Export must be on for both platforms, with a non-empty iOS bundle id and a non-empty Android
    // package name.
    const QVariantMap settings = document.exportSettings();
    EXPECT_TRUE(settings.value(kQBTExportSettingExportForIOS).toBool());
    EXPECT_TRUE(settings.value(kQBTExportSettingExportForAndroid).toBool());
    EXPECT_FALSE(settings.value(kQBTExportSettingIOSBundleId).toString().isEmpty());
    EXPECT_FALSE(settings.value(kQBTExportSettingAndroidPackageName).toString().isEmpty());
}

// The first screen shows the berth card in a nested block and in a list over the berths, under the head.
TEST(QBTSampleProject, TheFirstScreenShowsTheBerthsThroughStencils)
{
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // Fragments are indexed by name so lookups do not depend on order. A node that is not a
    // QBTFragment becomes null and then fails the asserts below.
    QMap<QString, std::shared_ptr<QBTFragment>> fragments;
    for (const TBNNodePtr& node : document.appPatch()->fragments())
        fragments.insert(node->name(), std::dynamic_pointer_cast<QBTFragment>(node));
    const auto card = std::dynamic_pointer_cast<QBTNestableFragment>(fragments.value(QStringLiteral("Berth Card")));
    const auto head = std::dynamic_pointer_cast<QBTNestableFragment>(fragments.value(QStringLiteral("Berths Head")));
    ASSERT_TRUE(card && head);
    ASSERT_TRUE(fragments.value(QStringLiteral("Harbour")));

    std::shared_ptr<QBTNestingContainerClip> block;
    std::shared_ptr<QBTGridContainerClip> list;
    // Only clips held by single-clip containers are examined. If a screen had several grids or
    // nesting clips, the last one found would win.
    for (const QBTClipContainerPtr& container : fragments.value(QStringLiteral("Harbour"))->clipContainers()) {
        const auto* single = dynamic_cast<const QBTSingleClipContainer*>(container.get());
        const QBTClipBaseElementPtr element = single ? single->clip() : nullptr;
        if (auto grid = std::dynamic_pointer_cast<QBTGridContainerClip>(element))
            list = grid;
        else if (auto nesting = std::dynamic_pointer_cast<QBTNestingContainerClip>(element))
            block = nesting;
    }
    ASSERT_TRUE(block && list);
    // Pointer equality: the block and the list share the one card stencil object rather than
    // separate copies.
    EXPECT_EQ(block->nestedFragment(), card);
    EXPECT_EQ(list->nestedFragment(), card);
    EXPECT_EQ(list->headFragment(), head);
    // The list must take its rows from a data sheet. That sheet is what the caption check below
    // reads.
    ASSERT_TRUE(list->takeContentsFromDataSheet() && list->sourceDataSheet());
    const QBTDataSheetNode& sheet = *list->sourceDataSheet();
    EXPECT_EQ(sheet.name(), QStringLiteral("Berths"));
    // The card's caption takes the column of its name.
    QStringList captions;
    for (const QBTSheetRowPtr& row : sheet.sheetRows())
        captions.append(row->valueForColumnNamed(QStringLiteral("caption")).toString());
    EXPECT_EQ(captions, QStringList({"North quay", "South pier", "Fish market"}));
}

// The second screen has a date picker and a list picker over the ports' sheet, each handing its choice to
// a data slot of its own; read back from the package, the list shows the sheet's first port.
TEST(QBTSampleProject, TheSecondScreenChoosesADayAndAPortWithPickers)
{
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // Tides is taken by position, index 1, as fixed by the order check in the second test. value
    // returns null past the end, which the assert catches.
    const auto tides = std::dynamic_pointer_cast<QBTMenuFragment>(document.appPatch()->fragments().value(1));
    ASSERT_TRUE(tides);
    ASSERT_EQ(tides->name(), QStringLiteral("Tides"));
    QMap<QString, std::shared_ptr<QBTPickerClip>> pickers;
    for (const QBTClipBaseElementPtr& element : tides->layoutOrderedClips()) {
        if (auto picker = std::dynamic_pointer_cast<QBTPickerClip>(element))
            pickers.insert(picker->name(), picker);
    }
    // QMap sorts its keys, so this order is alphabetical whatever the layout order of the pickers.
    ASSERT_EQ(pickers.keys(), QStringList({"home port picker", "tide day picker"}));

    // One row per picker. The date picker has no sheet, so its column name is expected to be
    // empty.
    const struct {
        const char* picker;
        quint64 type;
        const char* sheet; // none: no sheet
        const char* column;
        const char* slot;
    } cases[] = {
        {"tide day picker", QBTPickerTypeDate, nullptr, "", "tide day"},
        {"home port picker", QBTPickerTypeList, "Ports", "port", "home port"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.picker);
        // Both names exist by the assert above, so the lookup here is not null.
        const auto picker = pickers.value(QString::fromLatin1(expected.picker));
        EXPECT_EQ(picker->pickerTypeValue(), expected.type);
        EXPECT_FALSE(picker->displayOnly());
        if (expected.sheet) {
            ASSERT_TRUE(picker->dataSheet());
            EXPECT_EQ(picker->dataSheet()->name(), QString::fromLatin1(expected.sheet));
        } else {
            EXPECT_FALSE(picker->dataSheet());
        }
        EXPECT_EQ(picker->dataSheetColumnName(), QString::fromLatin1(expected.column));
        // A picker's change is carried by the element-specific interaction. It must be enabled and
        // hold exactly one event, whose target data slot is the slot listed for that picker.
        EXPECT_TRUE(picker->enabledInteractions() & QBTTouchInteractionElementSpecific);
        const QBTInteractEventSequencePtr change = picker->interactEventsForTouchInteraction(QBTTouchInteractionElementSpecific);
        ASSERT_TRUE(change);
        ASSERT_EQ(change->interactEvents().size(), 1);
        const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(change->interactEvents().first()->targetDataSlot());
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->name(), QString::fromLatin1(expected.slot));
    }
    const QBTDataSheetNode& ports = *pickers.value(QStringLiteral("home port picker"))->dataSheet();
    QStringList names;
    for (const QBTSheetRowPtr& row : ports.sheetRows())
        names.append(row->valueForColumnNamed(QStringLiteral("port")).toString());
    EXPECT_EQ(names, QStringList({"Oslo", "Bergen", "Stavanger"}));
    // Read back from the package, the list picker's placeholder is the first row of the Ports
    // sheet ("Oslo").
    EXPECT_EQ(pickers.value(QStringLiteral("home port picker"))->placeholderText(), QStringLiteral("Oslo"));
    EXPECT_EQ(pickers.value(QStringLiteral("tide day picker"))->placeholderText(), QStringLiteral("Jan 1, 2016"));
}

// The sample is designed on an iPhone 6 (750 × 1334 pixels, two to a point of the phone): its elements sit
// where its design puts them there, in pixels, and stay inside every phone's screen.
TEST(QBTSampleProject, ElementsSitWhereTheDesignPutsThemOnThePhone)
{
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    ZWError error;
    ASSERT_TRUE(document.readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // Harbour is taken by position, index 0, the first screen.
    const auto harbour = std::dynamic_pointer_cast<QBTMenuFragment>(document.appPatch()->fragments().value(0));
    ASSERT_TRUE(harbour);
    // Format 18 is the screen's default format, so the designed frames are checked against a
    // layout for 18.
    ASSERT_EQ(harbour->defaultScreenFormat(), 18);
    QMap<QString, QBTClipBaseElementPtr> elements;
    for (const QBTClipBaseElementPtr& element : harbour->layoutOrderedClips())
        elements.insert(element->name(), element);

    // Layout must run before layoutFrame is read, since the frames checked below come from this
    // pass.
    harbour->performClipLayoutForFormat(18);
    // name → the frame of the design, in the phone's points (see the sample's generator).
    const struct {
        const char* name;
        QRectF points;
    } designed[] = {
        {"header graphic", {0, 0, 375, 80}}, // spans the screen
        {"harbour light", {20, 100, 64, 64}},
        {"Tides button", {20, 200, 140, 36}},
        {"berth card", {20, 250, 280, 44}},
        {"berth list", {20, 306, 280, 150}},
    };
    for (const auto& [name, points] : designed) {
        SCOPED_TRACE(name);
        const QBTClipBaseElementPtr element = elements.value(QString::fromLatin1(name));
        ASSERT_TRUE(element);
        const QRectF frame = element->layoutFrame();
        // Points become pixels at two per point. For example "Tides button" {20, 200, 140, 36}
        // becomes {40, 400, 280, 72}. Each edge may miss by up to one pixel for rounding.
        const QRectF pixels(points.topLeft() * 2, points.size() * 2);
        EXPECT_NEAR(frame.x(), pixels.x(), 1);
        EXPECT_NEAR(frame.y(), pixels.y(), 1);
        EXPECT_NEAR(frame.width(), pixels.width(), 1);
        EXPECT_NEAR(frame.height(), pixels.height(), 1);
    }
    // For each format, the format is applied and then laid out, in that order, before frames are
    // read. Each element's right edge must then stay within that format's pixel width, plus one
    // pixel of slack.
    for (const QBTMobileScreenFormat format : {4, 6, 18, 20, 24}) {
        SCOPED_TRACE(format);
        harbour->applyScreenFormat(format);
        harbour->performClipLayoutForFormat(format);
        const double width = QBTMobileScreenFormatResolutionInPixels(format).width();
        for (const QBTClipBaseElementPtr& element : harbour->layoutOrderedClips())
            EXPECT_LE(element->layoutFrame().right(), width + 1) << element->name().toStdString();
    }
}
