/*
 * Tests for the Tizen wearable page writer, which turns one page of a widget screen into EFL setup
 * code and variable declarations inside a multipage descriptor. PageScreen builds a widget screen
 * from named container groups and adds test clips, each in its own single-clip container, keeping
 * the clips in order. The TizenPageWriter fixture registers the test types, writes a page through
 * QBTFragmentWriter_TizenWearable with a shared Tizen exporter and checks that the export context
 * stack is empty afterwards. The tests check group-to-container mapping, element registration and
 * packing, merging of declarations, the empty page, tap callbacks and refusal of unsupported forms
 * and exporters.
 */
#include "PlinthOracles.h"
#include "QBTAppExporter_Tizen.h"
#include "QBTClipContainerGroup.h"
#include "QBTFragmentWriter_TizenWearable.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "QBTScreenExportServices.h"
#include "QBTSingleClipContainer.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "TizenExportTestDoubles.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// The page's containers, written the same for every page.
const QString kPreamble = QStringLiteral(
    "// Background elements are packed into a table container\n"
    "screenBg = elm_table_add(box);\n"
    "evas_object_size_hint_min_set(screenBg, windowW, windowH);\n"
    "evas_object_size_hint_max_set(screenBg, windowW, -1);\n"
    "elm_table_padding_set(screenBg, 0, 0);\n"
    "\n"
    "// Scroll flow elements are packed into a box container with flow layout\n"
    "screenScrollFlow = elm_box_add(screenBg);\n"
    "elm_box_layout_set(screenScrollFlow, evas_object_box_layout_flow_horizontal, NULL, NULL);\n"
    "evas_object_size_hint_min_set(screenScrollFlow, windowW, -1);\n"
    "evas_object_size_hint_max_set(screenScrollFlow, windowW, -1);\n"
    "evas_object_size_hint_align_set(screenScrollFlow, 0.0, 0.0);\n"
    "\n"
    "// Foreground elements are packed into a box container with stack layout\n"
    "screenFg = elm_box_add(screenBg);\n"
    "elm_box_layout_set(screenFg, evas_object_box_layout_stack, NULL, NULL);\n"
    "evas_object_size_hint_min_set(screenFg, windowW, windowH);\n"
    "evas_object_size_hint_align_set(screenFg, 0.0, 0.0);\n"
    "\n");
// The closing block places the scroll flow and foreground boxes in the same table cell 0, 0 as the
// background, so they overlay it, and then appends the table to the page box.
const QString kClosing = QStringLiteral(
    "// done with page\n"
    "evas_object_show(screenScrollFlow);\n"
    "elm_table_pack(screenBg, screenScrollFlow, 0, 0, 1, 1);\n"
    "\n"
    "evas_object_show(screenFg);\n"
    "elm_table_pack(screenBg, screenFg, 0, 0, 1, 1);\n"
    "\n"
    "evas_object_show(screenBg);\n"
    "elm_box_pack_end(box, screenBg);\n"
    "\n");

// A wearable screen whose groups are made by the test: name → whether it places its elements in the
// layout flow. Elements are added to a group by name, each in a container of its own.
class PageScreen {
public:
    // Each pair gives a group name and whether that group places its elements in the layout flow;
    // groups keep the given order.
    PageScreen(const QString& name, const QList<std::pair<QString, bool>>& groups)
        : screen(std::make_shared<QBTTizenWearableWidgetFragment>(name))
    {
        QList<QBTClipContainerGroupPtr> made;
        for (const auto& [groupName, flow] : groups) {
            auto group = std::make_shared<QBTClipContainerGroup>();
            group->setName(groupName);
            group->setPlacesClipsInLayoutFlow(flow);
            made.append(group);
        }
        screen->setClipContainerGroups(made);
    }

    template <class T = TizenTestClip> std::shared_ptr<T> add(const QString& groupName, const QString& name)
    {
        // The container is made for the requested clip class, so the clip it holds can be cast
        // back to T.
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
        // The container is appended at the end of every group with the given name; if no group has
        // that name it is left out of all groups but the clip is still added to the page's list.
        for (const QBTClipContainerGroupPtr& group : screen->clipContainerGroups())
            if (group->name() == groupName)
                group->insertClipContainer(container, qint64(group->contents().size()));
        auto clip = std::dynamic_pointer_cast<T>(container->clip());
        clips.append(clip);
        containers.append(container);
        return clip;
    }

    std::shared_ptr<QBTTizenWearableWidgetFragment> screen;
    QList<QBTClipBaseElementPtr> clips;
    QList<QBTClipContainerPtr> containers;
};

// A tap whose first step does `action` (to `target`), and a later step that would go back.
void setTap(QBTClipBaseElement& clip, quint64 action, const ZWObjectPtr& target)
{
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    // Two steps are always added, the requested action and then a go-back step, so a test can
    // check that only the first step is written.
    for (quint64 kind : {action, quint64(QBTInteractEventActionGoBack)}) {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(kind);
        // A null target leaves the step without a target, as for go-back or opening a web page.
        if (target)
            step->setTargetInProject(target);
        sequence->insertInteractEvent(step, qint64(sequence->interactEvents().size()));
    }
    // The tap must be enabled as well as given a sequence; the last test clears this flag to show
    // that steps are then skipped.
    clip.setEnabledInteractions(QBTTouchInteractionTap);
    clip.setInteractEvents(sequence, QBTTouchInteractionTap);
}

class TizenPageWriter : public ::testing::Test {
protected:
    void SetUp() override { RegisterTizenExportTestTypes(); }

    // The shared exporter is used both as the writer's exporter and as the store of screen class
    // names and registered element names.
    QBTTizenEFLMultipageDescriptor write(PageScreen& page, const QString& pageName)
    {
        QBTFragmentWriter_TizenWearable writer;
        writer.setFragment(page.screen.get());
        QBTTizenEFLMultipageDescriptor descriptor;
        ZWError error;
        EXPECT_TRUE(writer.exportClipsAsTizenEFLMultipageSubscreen(page.clips, pageName, descriptor, &exporter, &error))
            << error.description.toStdString();
        // An empty context stack after the write shows that every context the writer pushed was
        // popped again.
        EXPECT_TRUE(exporter.exportContextStack().isEmpty());
        return descriptor;
    }

    QBTAppExporter_Tizen exporter;
};

// Each element goes into the container of its group and is packed there; every element with the hook is
// registered in order, also one without setup code or without a description; one without the hook is
// neither asked nor registered.
TEST_F(TizenPageWriter, PacksElementsByGroupAndRegistersThem)
{
    // Group names check the container rule: names that start with "background" in any case go to
    // screenBg, "Back ground" with a space does not and falls to screenFg, and a flow group goes
    // to screenScrollFlow.
    PageScreen page(QStringLiteral("home"), {{QStringLiteral("BACKGROUND shapes"), false},
                                             {QStringLiteral("background"), false},
                                             {QStringLiteral("Content"), true},
                                             {QStringLiteral("Foreground"), false},
                                             {QStringLiteral("Back ground"), false}});
    exporter.fragmentClassNamesMap().insert(page.screen.get(), QStringLiteral("home"));
    auto sky = page.add(QStringLiteral("BACKGROUND shapes"), QStringLiteral("sky"));
    auto sea = page.add(QStringLiteral("background"), QStringLiteral("sea"));
    auto title = page.add(QStringLiteral("Content"), QStringLiteral("title"));
    auto badge = page.add(QStringLiteral("Foreground"), QStringLiteral("badge"));
    auto other = page.add(QStringLiteral("Back ground"), QStringLiteral("other"));
    auto silent = page.add(QStringLiteral("Foreground"), QStringLiteral("silent"));
    // Without setup code the element is still asked and registered but nothing is packed.
    silent->setupCode.reset();
    auto refused = page.add(QStringLiteral("Foreground"), QStringLiteral("refused"));
    // An element that refuses to describe itself is still registered but writes no packing.
    refused->describes = false;
    // A ScreenTestClip lacks the Tizen hook, so it is never asked, never registered and writes
    // nothing.
    page.add<ScreenTestClip>(QStringLiteral("Foreground"), QStringLiteral("plain"));

    const QBTTizenEFLMultipageDescriptor descriptor = write(page, QStringLiteral("screen_home_page1"));

    const struct {
        std::shared_ptr<TizenTestClip> clip;
        QString variable;
        QString container;
        QString packing; // empty: not packed
    } cases[] = {
        {sky, "screen_home_page1_elemSky", "screenBg", "elm_table_pack(screenBg, ad->screen_home_page1_elemSky, 0, 0, 1, 1);\n"},
        {sea, "screen_home_page1_elemSea", "screenBg", "elm_table_pack(screenBg, ad->screen_home_page1_elemSea, 0, 0, 1, 1);\n"},
        {title, "screen_home_page1_elemTitle", "screenScrollFlow", "elm_box_pack_end(screenScrollFlow, ad->screen_home_page1_elemTitle);\n"},
        {badge, "screen_home_page1_elemBadge", "screenFg", "elm_box_pack_end(screenFg, ad->screen_home_page1_elemBadge);\n"},
        {other, "screen_home_page1_elemOther", "screenFg", "elm_box_pack_end(screenFg, ad->screen_home_page1_elemOther);\n"},
        {silent, "screen_home_page1_elemSilent", "screenFg", ""},
        {refused, "screen_home_page1_elemRefused", "screenFg", ""},
    };
    // Expected registration order is the order the elements were added, which is also the order of
    // the cases.
    QStringList registered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.toStdString());
        registered.append(c.variable);
        // Each element is first preflighted with its variable name and then described with the
        // "ad->" reference and its container, exactly once each.
        EXPECT_EQ(c.clip->calls, QStringList({QStringLiteral("preflight ") + c.variable,
                                              QStringLiteral("describe ad->%1 in %2").arg(c.variable, c.container)}));
        if (c.packing.isEmpty())
            EXPECT_FALSE(descriptor.outElementSetupCode.contains(c.variable));
        else
            EXPECT_TRUE(descriptor.outElementSetupCode.contains(QStringLiteral("/* element */\n") + c.packing + QStringLiteral("\n")))
                << descriptor.outElementSetupCode.toStdString();
    }
    EXPECT_EQ(exporter.uiElementNamesForFragment(page.screen.get()), registered);
    EXPECT_FALSE(descriptor.outElementSetupCode.contains(QStringLiteral("Plain")));
    EXPECT_TRUE(descriptor.outElementSetupCode.startsWith(kPreamble));
    // The variable prefix is the page name plus "_elem", and each name adds the capitalised
    // element name, e.g. "sky" → "screen_home_page1_elemSky".
    EXPECT_EQ(exporter.prefixForClipVarName(), QStringLiteral("screen_home_page1_elem"));
}

// Declarations of all elements merge; a later element's type wins for a name declared twice.
TEST_F(TizenPageWriter, LaterDeclarationWins)
{
    PageScreen page(QStringLiteral("home"), {{QStringLiteral("Foreground"), false}});
    // Element "a" declares "img" and "n"; element "b" declares "img" again with another type.
    page.add(QStringLiteral("Foreground"), QStringLiteral("a"))->declarations = {{QStringLiteral("img"), QStringLiteral("Evas_Object *")},
                                                                                 {QStringLiteral("n"), QStringLiteral("int")}};
    page.add(QStringLiteral("Foreground"), QStringLiteral("b"))->declarations = {{QStringLiteral("img"), QStringLiteral("__text_buffer_1k")}};
    const QBTTizenEFLMultipageDescriptor descriptor = write(page, QStringLiteral("screen_home_page0"));
    const QMap<QString, QString> expected{{QStringLiteral("img"), QStringLiteral("__text_buffer_1k")},
                                          {QStringLiteral("n"), QStringLiteral("int")}};
    // The merged map keeps "n" from "a" and takes the type of "img" from "b", since b comes later.
    EXPECT_EQ(descriptor.outElementVarDecls, expected);
}

// An empty page writes the containers and the closing block only; only the main screen's pages go into
// the main screen's page table.
TEST_F(TizenPageWriter, EmptyPageWritesPreambleAndClosing)
{
    // The same page is written once as a sub-screen and once as the main screen; the exporter's
    // main screen is set every time because the exporter is shared.
    for (const bool main : {false, true}) {
        SCOPED_TRACE(main ? "main screen" : "sub-screen");
        PageScreen page(QStringLiteral("home"), {{QStringLiteral("Foreground"), false}});
        page.add<ScreenTestClip>(QStringLiteral("Foreground"), QStringLiteral("plain"));
        exporter.setSatelliteMainWidgetFragment(main ? page.screen.get() : nullptr);
        const QBTTizenEFLMultipageDescriptor descriptor = write(page, QStringLiteral("screen_home_page0"));
        // Only the main screen stores the page's table in mainScreenPages, and every page advances
        // pageIdx.
        EXPECT_EQ(descriptor.outElementSetupCode,
                  kPreamble + kClosing + (main ? QStringLiteral("ad->mainScreenPages[pageIdx] = screenBg;\n") : QString()) +
                      QStringLiteral("pageIdx++;\n"));
        EXPECT_TRUE(descriptor.outElementVarDecls.isEmpty());
    }
}

// A tap's first step decides the callback: going to another wearable screen enters it, going back leaves
// a sub-screen; a phone screen, going back on the main screen and other actions write none.
TEST_F(TizenPageWriter, WiresTheFirstTapStep)
{
    auto detail = std::make_shared<QBTTizenWearableWidgetFragment>(QStringLiteral("Detail"));
    auto phone = std::make_shared<QBTMenuFragment>(QStringLiteral("Phone"));
    // The two screens get different class names, so a callback naming the wearable one shows which
    // target was used.
    exporter.fragmentClassNamesMap().insert(detail.get(), QStringLiteral("detailTizenWearable"));
    exporter.fragmentClassNamesMap().insert(phone.get(), QStringLiteral("detail"));
    const QString reference = QStringLiteral("ad->screen_home_page0_elemButton");
    const struct {
        const char* label;
        quint64 action;
        ZWObjectPtr target;
        bool onMainScreen;
        QString callback; // empty: none
        QString logLine;
    } cases[] = {
        {"go to a wearable screen", QBTInteractEventActionGoToTarget, detail, false,
         "evas_object_smart_callback_add(ad->screen_home_page0_elemButton, \"clicked\", enter_screen_detailTizenWearable_cb, ad);\n",
         "widget goTo event target is"},
        {"go to a phone screen", QBTInteractEventActionGoToTarget, phone, false, "", "target name 'Phone'"},
        {"go back on a sub-screen", QBTInteractEventActionGoBack, nullptr, false,
         "evas_object_smart_callback_add(ad->screen_home_page0_elemButton, \"clicked\", _element_action_go_back_cb, ad);\n", ""},
        {"go back on the main screen", QBTInteractEventActionGoBack, nullptr, true, "",
         "can't write go back action for widget main screen fragment"},
        {"open a web page", QBTInteractEventActionOpenURL, nullptr, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PageScreen page(QStringLiteral("home"), {{QStringLiteral("Foreground"), false}});
        auto button = page.add(QStringLiteral("Foreground"), QStringLiteral("button"));
        setTap(*button, c.action, c.target);
        exporter.setSatelliteMainWidgetFragment(c.onMainScreen ? page.screen.get() : nullptr);
        ZWLogCapture log;
        const QString code = write(page, QStringLiteral("screen_home_page0")).outElementSetupCode;
        // The callback, when there is one, must follow the packing line directly and be followed
        // by a blank line.
        const QString packed = QStringLiteral("/* element */\nelm_box_pack_end(screenFg, %1);\n").arg(reference);
        EXPECT_TRUE(code.contains(packed + c.callback + QStringLiteral("\n"))) << code.toStdString();
        // At most one callback is written, so the second go-back step added by setTap never
        // produces one.
        EXPECT_EQ(code.count(QStringLiteral("evas_object_smart_callback_add")), c.callback.isEmpty() ? 0 : 1);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
    // Without the tap enabled, its steps are not written.
    PageScreen page(QStringLiteral("home"), {{QStringLiteral("Foreground"), false}});
    auto button = page.add(QStringLiteral("Foreground"), QStringLiteral("button"));
    setTap(*button, QBTInteractEventActionGoBack, nullptr);
    // Clearing the enabled interactions keeps the sequence but must stop any callback from being
    // written.
    button->setEnabledInteractions(0);
    EXPECT_FALSE(write(page, QStringLiteral("screen_home_page0")).outElementSetupCode.contains(QStringLiteral("smart_callback")));
}

// The page writer writes pages only: the single-page form answers false, and another exporter fails.
TEST_F(TizenPageWriter, WritesOnlyPagesForTheTizenExporter)
{
    PageScreen page(QStringLiteral("home"), {{QStringLiteral("Foreground"), false}});
    QBTFragmentWriter_TizenWearable writer;
    writer.setFragment(page.screen.get());
    // The single-page form returns false even with the Tizen exporter and no error object.
    EXPECT_FALSE(writer.exportClipsAsTizenEFLScreenNamed(page.clips, QStringLiteral("home"), &exporter, nullptr));
    QBTAppExporter plain;
    QBTTizenEFLMultipageDescriptor descriptor;
    ZWError error;
    // A plain exporter does not offer what the page writer needs, so the write fails with the
    // screen service error code.
    EXPECT_FALSE(writer.exportClipsAsTizenEFLMultipageSubscreen(page.clips, QStringLiteral("p"), descriptor, &plain, &error));
    EXPECT_EQ(error.code, kQBTAppExportScreenServiceError);
}

} // namespace
