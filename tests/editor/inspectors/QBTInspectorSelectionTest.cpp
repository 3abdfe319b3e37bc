/*
 * Tests how the inspector selection classifier turns a selection into tabs, the sections shown in
 * each tab, and the objects each section inspects. A QBTInspectorSelectionSubject is built with
 * describe, from a node and its selected sub-objects, or with describeNodes, from several nodes.
 * QBTInspectorSelection::classify then yields tab titles, associated objects, per-section object
 * lists and the element caption. A table of cases drives the main test. Doubles stand in for a
 * picker element, a service block known by its class name, and a node that names nothing.
 */
#include "ClipElementTestDoubles.h"
#include "EditorSmallProject.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTDataSheetNode.h"
#include "QBTExpandingBoxClip.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTImageClip.h"
#include "QBTInspectorSelection.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTProjectMapSection.h"
#include "QBTScreenGuide.h"
#include "QBTScriptedImageEffectBase.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "TBNNode.h"
#include "ZWClassInfo.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {

using S = QBTInspectorSection;

// A picker element: it answers `pickerType`.
class PickerTestClip : public TestClip, public QBTIOSPickerDateBounds {
public:
    // The value isn't checked; the date bound slots below are null.
    qint64 pickerType() const override { return 0; }
    std::shared_ptr<TBNNode> minDateDataSlot() const override { return nullptr; }
    std::shared_ptr<TBNNode> maxDateDataSlot() const override { return nullptr; }
};

// A service plug-in block as the plug-in system makes it: known by its class name.
class ServiceBlockDouble : public TBNNode {
public:
    static const ZWClassInfo& staticClassInfo()
    {
        // One static info naming the class QBTScriptedServiceNode with TBNNode's info as parent;
        // classInfo returns it, so the double reports that class name.
        static const ZWClassInfo info(QStringLiteral("QBTScriptedServiceNode"), &TBNNode::staticClassInfo(), {});
        return info;
    }
    const ZWClassInfo& classInfo() const override { return staticClassInfo(); }
    // Becomes the tab title in the service block case.
    QString displayName() const override { return QStringLiteral("Weather Service"); }
};

// A node class that names nothing for itself.
class UnnamedNodeDouble : public TBNNode {};

// One table row: a trace label, a function making the subject, the expected tab titles and the
// expected sections of each tab.
struct Case {
    const char* name;
    // A function, so each subject is described only when its row runs.
    std::function<QBTInspectorSelectionSubject()> subject;
    QStringList tabs;
    QList<QList<S>> sectionsByTab;
};

// Sorts a copy, so section lists compare without regard to order.
QList<S> sorted(QList<S> sections)
{
    std::sort(sections.begin(), sections.end());
    return sections;
}

class QBTInspectorSelectionTest : public ::testing::Test {
protected:
    EditorSmallProject project;
    // The project's first screen, the one most cases select under.
    ZWObject* first() const { return project.first.get(); }
};

} // namespace

// Each selection gives its tabs and, per tab, the sections shown, as the panel's table says.
TEST_F(QBTInspectorSelectionTest, SelectionsGiveTheirTabsAndTheSectionsOfEachTab)
{
    auto button = project.button;
    auto secondButton = std::make_shared<QBTButtonClip>();
    auto box = std::make_shared<QBTExpandingBoxClip>();
    auto list = std::make_shared<QBTNestingContainerClip>();
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Rows"));
    // The list gets a data sheet source; its case expects DataSource in both its Element and Data
    // tabs.
    list->setSourceDataSheet(sheet);
    auto picker = std::make_shared<PickerTestClip>();
    auto image = std::make_shared<QBTImageClip>();
    // A plug-in effect on the image, whose case expects the ImageEffect section.
    image->setScriptedImageEffect(std::make_shared<QBTScriptedImageEffectBase>());
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Header"));
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    auto guide = std::make_shared<QBTScreenGuide>();
    auto trackA = std::make_shared<QBTClipContainer>();
    auto trackB = std::make_shared<QBTClipContainer>();
    auto service = std::make_shared<ServiceBlockDouble>();
    auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Onboarding"));
    auto unnamed = std::make_shared<UnnamedNodeDouble>();
    ZWObject* root = project.graph->rootNode();
    // Builds a row's subject from one node and its selected sub-objects.
    auto one = [](ZWObject* node, QList<ZWObject*> subObjects = {}) {
        return [=] { return QBTInspectorSelectionSubject::describe(node, subObjects); };
    };
    // Every element selection gets these four tabs, with the same layout and interact sections.
    const QStringList elementTabs = {"Element", "Layout", "Data", "Interact"};
    const QList<S> layoutTab = {S::ClipSize, S::ClipFlow, S::ClipLayout};
    const QList<S> interactTab = {S::ClipInteract, S::ClipTriggers};

    // Rows differ where the selection does: a box adds Box and has an empty Data tab, a data sheet
    // and an unnamed node get one tab with no sections, and two buttons give the same tabs as one.
    const QList<Case> cases = {
        {"nothing", one(nullptr), {}, {}},
        {"three blocks",
         [&] { return QBTInspectorSelectionSubject::describeNodes({first(), project.second.get(), project.chooser.get()}); },
         {"Selected blocks"},
         {{S::Preset}}},
        {"the root", one(root), {"App Settings", "App Styles"}, {{S::App}, {S::ScreenStyle}}},
        {"a stencil", one(stencil.get()), {"Stencil"}, {{S::Fragment}}},
        {"a multi-page screen", one(pages.get()), {"Screen"}, {{S::Fragment, S::DataSource}}},
        {"another screen", one(first()), {"Screen"}, {{S::Fragment}}},
        {"a guide", one(first(), {guide.get()}), {"Screen"}, {{S::ScreenGuide}}},
        {"two containers", one(first(), {trackA.get(), trackB.get()}), {"Screen"}, {{S::Track}}},
        {"a button",
         one(first(), {button.get()}),
         elementTabs,
         {{S::Clip, S::ClipEffect}, layoutTab, {S::DataLinkage}, interactTab}},
        {"a box", one(first(), {box.get()}), elementTabs, {{S::Clip, S::ClipEffect, S::Box}, layoutTab, {}, interactTab}},
        {"a list with a sheet",
         one(first(), {list.get()}),
         elementTabs,
         {{S::Clip, S::DataSource}, layoutTab, {S::DataSource, S::DataLinkage}, interactTab}},
        {"a picker", one(first(), {picker.get()}), elementTabs, {{S::Clip, S::Picker}, layoutTab, {S::DataLinkage}, interactTab}},
        {"an image with a plug-in effect",
         one(first(), {image.get()}),
         elementTabs,
         {{S::Clip, S::ClipEffect, S::ImageEffect}, layoutTab, {S::DataLinkage}, interactTab}},
        {"a switch", one(project.chooser.get()), {"Switch"}, {{S::Switch}}},
        {"a service block", one(service.get()), {"Weather Service"}, {{S::ScriptedNode}}},
        {"a map section", one(section.get()), {"Map Section"}, {{S::MapSection}}},
        {"a data sheet", one(sheet.get()), {"Data Sheet"}, {{}}},
        {"a node that names nothing", one(unnamed.get()), {"Block"}, {{}}},
        {"two buttons",
         one(first(), {secondButton.get(), button.get()}),
         elementTabs,
         {{S::Clip, S::ClipEffect}, layoutTab, {S::DataLinkage}, interactTab}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QBTInspectorSelection selection = QBTInspectorSelection::classify(c.subject());
        EXPECT_EQ(selection.tabTitles, c.tabs);
        // The classifier keeps one associated object per tab.
        ASSERT_EQ(selection.associatedObjects.size(), c.tabs.size());
        // Rows with no tabs, such as nothing, check no sections; focus is off throughout.
        for (qsizetype tab = 0; tab < c.sectionsByTab.size(); ++tab)
            EXPECT_EQ(sorted(selection.visibleSections(tab, false)), sorted(c.sectionsByTab[tab])) << "tab " << tab;
    }
}

// Element, edge-rule and track panes get every selected object; the size, flow, interaction and
// triggers panes the element, the last selected.
TEST_F(QBTInspectorSelectionTest, TwoElementsGoToTheListPanesAndTheLastToTheOthers)
{
    // Selected in the order other, then the project's button, so the button is the last.
    auto other = std::make_shared<QBTButtonClip>();
    const QBTInspectorSelection selection = QBTInspectorSelection::classify(
        QBTInspectorSelectionSubject::describe(first(), {other.get(), project.button.get()}));
    const QList<ZWObject*> both = {other.get(), project.button.get()};
    // List panes get both elements in selection order; the panes in the loop below get only the
    // last.
    EXPECT_EQ(selection.objects[size_t(S::Clip)], both);
    EXPECT_EQ(selection.objects[size_t(S::ClipLayout)], both);
    for (S single : {S::ClipSize, S::ClipFlow, S::ClipInteract, S::ClipTriggers, S::ClipEffect, S::DataLinkage})
        EXPECT_EQ(selection.objects[size_t(single)], QList<ZWObject*>{project.button.get()});
    EXPECT_EQ(selection.element, project.button.get());
    // The caption quotes the last element's name.
    EXPECT_EQ(selection.elementCaption, QStringLiteral("Selected element \"Next button\""));
    EXPECT_EQ(selection.objectFor(S::Fragment), first()) << "the screen of the element stays inspected";
    // The design transfer section gets nothing for an element.
    EXPECT_TRUE(selection.objects[size_t(S::DesignTransfer)].isEmpty());

    auto trackA = std::make_shared<QBTClipContainer>();
    auto trackB = std::make_shared<QBTClipContainer>();
    const QBTInspectorSelection tracks = QBTInspectorSelection::classify(
        QBTInspectorSelectionSubject::describe(first(), {trackA.get(), trackB.get()}));
    // Both containers go to the track pane.
    EXPECT_EQ(tracks.objects[size_t(S::Track)], (QList<ZWObject*>{trackA.get(), trackB.get()}));
    EXPECT_EQ(tracks.objectFor(S::Fragment), nullptr) << "the screen pane inspects nothing under a container";
}

// In focus only the root and switch tabs keep their sections; the chosen tab falls to the last one.
TEST_F(QBTInspectorSelectionTest, FocusHidesTheElementSectionsAndTabsAreLoweredToTheLast)
{
    const QBTInspectorSelection element = QBTInspectorSelection::classify(
        QBTInspectorSelectionSubject::describe(first(), {project.button.get()}));
    // In focus, every one of the four element tabs shows no sections.
    for (qsizetype tab = 0; tab < 4; ++tab)
        EXPECT_TRUE(element.visibleSections(tab, true).isEmpty()) << tab;
    const QBTInspectorSelection root = QBTInspectorSelection::classify(
        QBTInspectorSelectionSubject::describe(project.graph->rootNode(), {}));
    // The root's tab 1 keeps ScreenStyle in focus.
    EXPECT_EQ(root.visibleSections(1, true), QList<S>{S::ScreenStyle});
    // Tab 7 is past the root's two tabs and gives an empty list.
    EXPECT_TRUE(root.visibleSections(7, false).isEmpty());

    const QBTInspectorSelection screen = QBTInspectorSelection::classify(
        QBTInspectorSelectionSubject::describe(first(), {}));
    // An index past the last tab is lowered to the last: 3 stays 3 with four element tabs, becomes
    // 0 for the screen's one tab, and becomes 1 for the root's two.
    EXPECT_EQ(element.tabIndexKeeping(3), 3);
    EXPECT_EQ(screen.tabIndexKeeping(3), 0);
    EXPECT_EQ(root.tabIndexKeeping(3), 1);
}
