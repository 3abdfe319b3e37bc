#pragma once

// Registers the effect trees and every kind of effect node with the class registry. Safe to call more
// than once.
void ZWTorvixRegisterTypes();
