#pragma once

// Elements and screens the interaction panes' tests inspect.

#include "ClipElementTestDoubles.h"
#include "QBTClipContainer.h"
#include "QBTMenuFragment.h"
#include "QBTSingleClipContainer.h"

#include <QStringList>
#include <memory>

// An element whose supported touch kinds, own-event labels and run-time content are set by the test.
class InteractTestClip : public TestClip {
    ZW_OBJECT(InteractTestClip, TestClip)
public:
    quint64 mask = QBTTouchInteractionTap;
    QStringList labels;
    bool providesContent = false;

    quint64 supportedInteractionsMask() const override { return mask; }
    QStringList elementSpecificInteractionUILabels() const override { return labels; }
    bool canProvideContentAtRuntime() const override { return providesContent; }
};

// An element of `mask` placed on `screen` in a container of its own.
std::shared_ptr<InteractTestClip> addInteractClip(QBTMenuFragment& screen, quint64 mask, const QString& name = {});
// A sequence of `count` actions of the kinds 0, 1, 2, ... (kind i % 4).
QBTInteractEventSequencePtr makeSequence(int count);
