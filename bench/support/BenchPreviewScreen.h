#pragma once

#include "QBTMobileScreenFormat.h"

#include <memory>

class QBTAppPatch;
class QBTMenuFragment;

// The screen the preview benchmarks render: a 750 × 1334 screen (format 18) holding 50 elements, its
// background shape and 49 vector graphics (a filled rectangle each) placed by their layout rules in a
// 7 × 7 grid inside every format's canvas. Added to `graph`, laid out for format 18.
constexpr QBTMobileScreenFormat kBenchPreviewReferenceFormat = 18;
std::shared_ptr<QBTMenuFragment> BenchAddPreviewScreen(QBTAppPatch& graph);
