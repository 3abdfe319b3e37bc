#pragma once

#include <memory>

class GlyvexTree;

// Texture source (primary image) → colourise with `rgba` → root: the input's shape in one colour.
std::shared_ptr<GlyvexTree> makeColorizeTree(double r, double g, double b, double a = 1.0);
