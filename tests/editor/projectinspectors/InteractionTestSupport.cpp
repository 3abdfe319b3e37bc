/*
 * Builds fixtures for interaction-pane tests: an InteractTestClip with a chosen touch mask, put on
 * a screen in a single-clip container of its own, and an event sequence whose actions cycle
 * through four kinds.
 */
#include "InteractionTestSupport.h"

ZW_DEFINE_CLASS(InteractTestClip, TestClip)

std::shared_ptr<InteractTestClip> addInteractClip(QBTMenuFragment& screen, quint64 mask, const QString& name)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(
        name.isEmpty() ? QStringLiteral("clip") : name, &InteractTestClip::staticClassInfo());
    screen.addClipContainer(container);
    // If the container made some other clip class, the cast gives null, which is returned with no
    // mask set.
    auto clip = std::dynamic_pointer_cast<InteractTestClip>(container->clip());
    if (clip)
        clip->mask = mask;
    return clip;
}

QBTInteractEventSequencePtr makeSequence(int count)
{
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    for (int i = 0; i < count; ++i) {
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(quint64(i % 4));
        sequence->insertInteractEvent(action, i);
    }
    return sequence;
}
