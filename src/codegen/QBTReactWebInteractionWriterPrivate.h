#pragma once

// What the parts of QBTReactWebInteractionWriter (actions, sends, triggers) share; not for other callers.

#include "QBTReactWebInteractionWriter.h"
#include "ZWOrderedMap.h"

#include <set>

// The state of one action method being written.
struct QBTReactWebInteractionWriter::MethodState {
    ZWOrderedMap methods;           // further methods of the component: name → text
    std::set<QString> declaredNames; // local variables declared so far ("newVal", "transformValue")
};

// The state of one action of the sequence.
struct QBTReactWebInteractionWriter::ActionState {
    QString code;
    bool goBack = false;
    ZWObjectPtr goToTarget;
};

// The CSS of one animation: its keyframes rule and the value of the animation property that plays it
// (either may be empty).
struct QBTReactWebInteractionWriter::AnimationCSS {
    QString keyframes;
    QString animation;
};
