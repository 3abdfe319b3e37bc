// The screen keeps what the layout pass reads in a table between passes. Every kind of edit must reach
// it: after each edit, the frames of a pass with the kept table equal those of a pass that reads the
// whole screen afresh (the table dropped).

#include "LayoutTestDoubles.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two formats each layout pass is run for; the guides and overrides below are set for kPhone,
// so the two passes give different frames.
constexpr QBTMobileScreenFormat kPhone = 18;
constexpr QBTMobileScreenFormat kAndroid = 10;

// Builds a rule whose constraining edge equals its affected edge, so a left rule measures from the
// constrainer's left edge; points is the offset, and right rules below use negative values to sit
// inside the screen.
QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double points = 0)
{
    auto r = QBTLayoutRule::layoutRuleForEdge(edge);
    r->setConstrainer(constrainer);
    r->setConstrainingEdge(edge);
    r->setPointOffsetFromConstrainer(points);
    return r;
}

// Builds an override that holds a size for the one given format only.
QBTScreenFormatPropertyOverridePtr sizeOverride(const QSizeF& size, QBTMobileScreenFormat format)
{
    auto o = std::make_shared<QBTScreenFormatPropertyOverride>();
    o->setSize(size, format);
    return o;
}

// Three elements in the flow and one placed by a guide and the screen's top, with overrides for the
// phone format.
struct Screen {
    LayoutFragmentPtr screen = std::make_shared<LayoutFragment>(QStringLiteral("Home"));
    // Guides parallel to the y axis at 40 and 90 in the phone format; otherGuide is only used by
    // the edit that moves a rule to it.
    QBTScreenGuidePtr guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40, kPhone);
    QBTScreenGuidePtr otherGuide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(90, kPhone);
    QList<QBTSingleClipContainerPtr> flowing;
    QBTSingleClipContainerPtr placed;
    // Handles to specific rules, so edits can change them in place without searching each
    // element's rule list.
    QBTLayoutRulePtr placedLeft, placedTop, secondRight;

    Screen()
    {
        screen->addScreenGuide(guide);
        screen->addScreenGuide(otherGuide);
        // Heights 20, 30 and 40 differ, so reordering or dropping a flow element moves where the
        // later ones land.
        for (int i = 0; i < 3; ++i) {
            auto container = screen->addElement(QStringLiteral("Flow %1").arg(i), QStringLiteral("Scroll Flow"),
                                                &LayoutTestClip::staticClassInfo());
            const QBTClipBaseElementPtr element = container->clip();
            element->setContentSizeInPoints(QSizeF(100, 20 + 10 * i));
            // Each flowing element sits 4 points below the flow, with left and right edges 8
            // points in from the screen.
            element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 4));
            element->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 8));
            auto right = rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, -8);
            element->addLayoutRule(right);
            // Only the middle element's right rule is kept, for the rule-removed edit.
            if (i == 1)
                secondRight = right;
            element->setFollowsLayoutFlow(true);
            element->setContributesToLayoutFlow(true);
            flowing.append(container);
        }
        placed = screen->addElement(QStringLiteral("Placed"), QStringLiteral("Foreground"),
                                    &LayoutTestClip::staticClassInfo());
        const QBTClipBaseElementPtr element = placed->clip();
        element->setContentSizeInPoints(QSizeF(50, 30));
        // 60 by 35 in the phone format against 50 by 30 otherwise, so the element's frame differs
        // between the two passes.
        element->setContentSizeInPointsOverride(sizeOverride(QSizeF(60, 35), kPhone));
        placedLeft = rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerCustom, 2);
        // The left edge is placed 2 points off the first guide through a custom constrainer.
        placedLeft->setCustomConstrainer(guide);
        element->addLayoutRule(placedLeft);
        placedTop = rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 30);
        // The top sits 30 points below the screen top, or 44 in the phone format.
        placedTop->pointOffsetFromConstrainerOverride()->setDouble(44, kPhone);
        element->addLayoutRule(placedTop);
    }

    QBTClipBaseElementPtr flow(int i) const { return flowing.at(i)->clip(); }
    QBTClipContainerGroupPtr group(const QString& name) const { return screen->clipContainerGroupNamed(name); }

    // The frames of every element ever on the screen after a pass for each of the two formats.
    QList<QRectF> layOut(const QList<QBTClipBaseElementPtr>& elements) const
    {
        QList<QRectF> frames;
        // kAndroid runs before kPhone, so the list holds each element's frame twice in a fixed
        // order, and the table is carried across a format change.
        for (const QBTMobileScreenFormat format : {kAndroid, kPhone}) {
            screen->performClipLayoutForFormat(format);
            for (const QBTClipBaseElementPtr& element : elements)
                frames.append(element->layoutFrame());
        }
        return frames;
    }
};

// A named edit; apply may append newly created elements to the list so their frames are compared
// too.
struct Edit {
    const char* name;
    std::function<void(Screen&, QList<QBTClipBaseElementPtr>&)> apply;
};

TEST(LayoutTable, KeptTableFollowsEveryKindOfEdit)
{
    using Elements = QList<QBTClipBaseElementPtr>;
    const QList<Edit> edits = {
        {"point offset", [](Screen& s, Elements&) { s.placedTop->setPointOffsetFromConstrainer(77); }},
        {"point offset for a format",
         [](Screen& s, Elements&) { s.placedTop->pointOffsetFromConstrainerOverride()->setDouble(5, kPhone); }},
        {"point offset for a format cleared",
         [](Screen& s, Elements&) { s.placedTop->pointOffsetFromConstrainerOverride()->clearOverrideForScreenFormat(kPhone); }},
        {"point offset override replaced",
         [](Screen& s, Elements&) {
             // The whole override object is replaced rather than edited, so the table has to
             // notice a new object, not only a changed value.
             auto o = std::make_shared<QBTScreenFormatPropertyOverride>();
             o->setDouble(-3, kAndroid);
             s.placedTop->setPointOffsetFromConstrainerOverride(o);
         }},
        {"fraction of the screen", [](Screen& s, Elements&) { s.placedLeft->setScreenProportionalOffsetFromConstrainer(0.25); }},
        {"grid units", [](Screen& s, Elements&) { s.placedLeft->setGridProportionalOffsetFromConstrainer(2); }},
        {"constrainer", [](Screen& s, Elements&) { s.placedLeft->setConstrainer(QBTLayoutConstrainerScreen); }},
        {"other guide", [](Screen& s, Elements&) { s.placedLeft->setCustomConstrainer(s.otherGuide); }},
        {"constraining edge", [](Screen& s, Elements&) { s.placedTop->setConstrainingEdge(QBTLayoutEdgeBottom); }},
        {"affected edge", [](Screen& s, Elements&) { s.placedTop->setAffectedEdge(QBTLayoutEdgeBottom); }},
        {"rule added",
         [](Screen& s, Elements&) { s.placed->clip()->addLayoutRule(rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, -20)); }},
        {"rule removed", [](Screen& s, Elements&) { s.flow(1)->removeLayoutRule(s.secondRight); }},
        {"rules replaced",
         [](Screen& s, Elements&) { s.placed->clip()->setLayoutRules({rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 9)}); }},
        {"designed size", [](Screen& s, Elements&) { s.flow(0)->setContentSizeInPoints(QSizeF(100, 80)); }},
        {"size for a format",
         [](Screen& s, Elements&) { s.placed->clip()->contentSizeInPointsOverride()->setSize(QSizeF(20, 70), kPhone); }},
        {"size override replaced",
         [](Screen& s, Elements&) { s.flow(0)->setContentSizeInPointsOverride(sizeOverride(QSizeF(10, 90), kAndroid)); }},
        {"leaves the flow", [](Screen& s, Elements&) { s.flow(1)->setContributesToLayoutFlow(false); }},
        {"leaves the flow in a format",
         [](Screen& s, Elements&) {
             // Takes the first element out of the flow in the phone format only, leaving the other
             // format as it was.
             auto o = std::make_shared<QBTScreenFormatPropertyOverride>();
             o->setBool(false, kPhone);
             s.flow(0)->setContributesToLayoutFlowOverride(o);
         }},
        {"follows the flow in a format",
         [](Screen& s, Elements&) {
             auto o = std::make_shared<QBTScreenFormatPropertyOverride>();
             o->setBool(true, kAndroid);
             s.placed->clip()->setFollowsLayoutFlowOverride(o);
         }},
        {"centred on its left edge", [](Screen& s, Elements&) { s.placed->clip()->setCenterContentOnLeftEdge(true); }},
        {"leading rule repaired by the pass",
         [](Screen& s, Elements&) { s.flow(2)->priorityRuleForEdge(QBTLayoutEdgeTop)->setConstrainer(QBTLayoutConstrainerScreen); }},
        {"element added at the front of the flow",
         [](Screen& s, Elements& all) {
             // Created with an empty group name, then inserted at index 0 of the flow, which
             // pushes every flowing element down.
             auto container = s.screen->addElement(QStringLiteral("New"), QString(), &LayoutTestClip::staticClassInfo());
             const QBTClipBaseElementPtr element = container->clip();
             element->setContentSizeInPoints(QSizeF(30, 40));
             element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow));
             element->setFollowsLayoutFlow(true);
             element->setContributesToLayoutFlow(true);
             s.group(QStringLiteral("Scroll Flow"))->insertClipContainer(container, 0);
             all.append(element);
         }},
        {"container taken out of its group",
         [](Screen& s, Elements&) { s.group(QStringLiteral("Scroll Flow"))->removeClipContainer(s.flowing.at(0)); }},
        {"container hidden", [](Screen& s, Elements&) { s.flowing.at(0)->setHiddenByUser(true); }},
        {"group reordered",
         [](Screen& s, Elements&) {
             const QBTClipContainerGroupPtr group = s.group(QStringLiteral("Scroll Flow"));
             QList<QBTClipContainerPtr> contents = group->contents();
             std::reverse(contents.begin(), contents.end());
             // Reversing swaps the first and last flow elements, whose heights differ, so the
             // later positions change.
             group->setContents(contents);
         }},
        {"group no longer in flow order",
         [](Screen& s, Elements&) { s.group(QStringLiteral("Scroll Flow"))->setPlacesClipsInLayoutFlow(false); }},
        {"element replaced in its container",
         [](Screen& s, Elements& all) {
             // A replacement taller than the element it takes over from, appended to all so its
             // own frame is compared.
             auto element = VivuLayer::create<LayoutTestClip>(QStringLiteral("Replacement"));
             element->setContentSizeInPoints(QSizeF(100, 200));
             element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow));
             element->setFollowsLayoutFlow(true);
             element->setContributesToLayoutFlow(true);
             s.flowing.at(0)->setClip(element);
             all.append(element);
         }},
    };

    // Each edit gets a fresh screen, so no edit builds on another's changes.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Screen s;
        Elements all;
        for (const auto& container : s.flowing)
            all.append(container->clip());
        all.append(s.placed->clip());
        // The elements from before the edit are kept apart, so the last check compares the same
        // frames even when an edit appended one.
        const Elements original = all;
        // This pass fills the kept table, which the edit must then keep up to date.
        const QList<QRectF> before = s.layOut(original);

        edit.apply(s, all);
        const QList<QRectF> kept = s.layOut(all);
        // With the table dropped, the next pass reads the whole screen afresh and gives the
        // reference frames.
        s.screen->dropLayoutTable();
        const QList<QRectF> afresh = s.layOut(all);
        // Equal frames mean the kept table took the edit into account.
        EXPECT_EQ(kept, afresh);
        // The edit moved something, so a table left behind would have shown.
        EXPECT_NE(s.layOut(original), before);
    }
}

} // namespace
