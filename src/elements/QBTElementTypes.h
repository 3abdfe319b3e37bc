#pragma once

// Registers the element model's creatable classes with the class registry, so that archives can
// create them by name. Safe to call more than once.
void QBTElementsRegisterTypes();
