// A copied element of any kind carries what the element itself holds: its layout rules and touch
// interactions (copies of their own) and, for the kinds that copy it, its sub-patch's layers.

#include "ElementStage.h"
#include "QBTCardClip.h"
#include "QBTElementTypes.h"
#include "QBTExpandingBoxClip.h"
#include "QBTGraphicClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMapViewClip.h"
#include "QBTMultipartButtonClip.h"
#include "QBTPatternClip.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTSliderClip.h"
#include "QBTSwitchClip.h"
#include "QBTVideoClip.h"
#include "VivuPatch.h"

#include <functional>
#include <gtest/gtest.h>

TEST(ElementCopy, EveryKindCarriesItsRulesInteractionsAndLayers)
{
    // Registers the element types before any element is placed or copied.
    QBTElementsRegisterTypes();
    using Make = std::function<QBTClipBaseElementPtr(ElementStage&)>;
    // Every kind is placed at this same 60 by 40 frame, captured by reference in each maker; the
    // table and the frame both live for the whole loop.
    const QRectF frame(0, 0, 60, 40);
    const struct {
        const char* what;
        Make make;
        bool copiesLayers; // the kinds that build their layers again leave the sub-patch to the copy
    } kinds[] = {
        {"graphic", [&](ElementStage& s) { return s.place<QBTGraphicClip>(QStringLiteral("e"), frame); }, true},
        {"pattern", [&](ElementStage& s) { return s.place<QBTPatternClip>(QStringLiteral("e"), frame); }, true},
        {"card", [&](ElementStage& s) { return s.place<QBTCardClip>(QStringLiteral("e"), frame); }, true},
        {"map view", [&](ElementStage& s) { return s.place<QBTMapViewClip>(QStringLiteral("e"), frame); }, true},
        {"video", [&](ElementStage& s) { return s.place<QBTVideoClip>(QStringLiteral("e"), frame); }, true},
        {"expanding box", [&](ElementStage& s) { return s.place<QBTExpandingBoxClip>(QStringLiteral("e"), frame); }, false},
        {"progress indicator", [&](ElementStage& s) { return s.place<QBTProgressIndicatorClip>(QStringLiteral("e"), frame); }, false},
        {"slider", [&](ElementStage& s) { return s.place<QBTSliderClip>(QStringLiteral("e"), frame); }, false},
        {"switch", [&](ElementStage& s) { return s.place<QBTSwitchClip>(QStringLiteral("e"), frame); }, false},
        {"multipart button", [&](ElementStage& s) { return s.place<QBTMultipartButtonClip>(QStringLiteral("e"), frame); }, false},
    };
    for (const auto& kind : kinds) {
        // Each kind gets its own 200 by 200 stage, so no element from an earlier pass is on the
        // canvas.
        ElementStage stage(QSizeF(200, 200));
        const QBTClipBaseElementPtr element = kind.make(stage);
        ASSERT_TRUE(element) << kind.what;
        // A rule for edge 1 with an offset of 12; the copy is asked for its rule by the same edge
        // number and checked by that offset.
        const QBTLayoutRulePtr left = QBTLayoutRule::layoutRuleForScreenEdge(1);
        left->setPointOffsetFromConstrainer(12);
        element->addLayoutRule(left);
        // A one-step tap sequence whose action is go-to-target; the tap interaction is enabled and
        // given this sequence.
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(QBTInteractEventActionGoToTarget);
        auto tap = std::make_shared<QBTInteractEventSequence>();
        tap->insertInteractEvent(step, 0);
        element->setEnabledInteractions(QBTTouchInteractionTap);
        element->setInteractEvents(tap, QBTTouchInteractionTap);
        // -1 stands for no sub-patch; the count is only checked for kinds that copy layers, where
        // it must be above 0.
        const qint64 layers = element->subpatch() ? element->subpatch()->layerCount() : -1;

        // The result of copyObject is cast back to the clip base, so a copy of any other type
        // fails the next assertion.
        const auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(element->copyObject());
        ASSERT_TRUE(copy) << kind.what;
        // Comparing class info by address proves the copy is the same concrete kind, not a plainer
        // base element.
        EXPECT_EQ(&copy->classInfo(), &element->classInfo()) << kind.what;
        const QBTLayoutRulePtr copiedLeft = copy->priorityRuleForEdge(1);
        ASSERT_TRUE(copiedLeft) << kind.what;
        // A different pointer with the same offset shows the copy holds a rule of its own rather
        // than sharing the original's.
        EXPECT_NE(copiedLeft, left) << kind.what;
        EXPECT_EQ(copiedLeft->pointOffsetFromConstrainer(), 12) << kind.what;
        // Only the tap bit is masked out, so other interactions enabled on the copy do not matter.
        EXPECT_EQ(copy->enabledInteractions() & QBTTouchInteractionTap, quint64(QBTTouchInteractionTap)) << kind.what;
        const QBTInteractEventSequencePtr copiedTap = copy->interactEventsForTouchInteraction(QBTTouchInteractionTap);
        ASSERT_TRUE(copiedTap) << kind.what;
        // As with the rule, the sequence is a separate object, with exactly one event at index 0
        // that keeps the go-to-target action.
        EXPECT_NE(copiedTap, tap) << kind.what;
        ASSERT_EQ(copiedTap->interactEvents().size(), 1) << kind.what;
        EXPECT_EQ(copiedTap->interactEvents()[0]->eventAction(), QBTInteractEventActionGoToTarget) << kind.what;
        if (kind.copiesLayers) {
            ASSERT_GT(layers, 0) << kind.what;
            ASSERT_TRUE(copy->subpatch()) << kind.what;
            // The copy's sub-patch is a separate object with the layer count taken before copying.
            EXPECT_NE(copy->subpatch(), element->subpatch()) << kind.what;
            EXPECT_EQ(copy->subpatch()->layerCount(), layers) << kind.what;
        }
    }
}
