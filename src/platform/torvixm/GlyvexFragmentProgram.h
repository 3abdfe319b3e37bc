#pragma once

#include <QString>
#include <QStringList>

class GlyvexParameter;
class GlyvexTree;

// A tree's whole effect as one fragment program in the ARB_fragment_program language, for
// translators to other shading languages. The program computes straight (not premultiplied) colours.
// Texture n is read with "texture[n]" at "fragment.texcoord[0]"; published parameters come from
// three program.local vectors: "sliders" = program.local[0] (Slider 1 to Slider 4 in x, y, z, w),
// "color1" = program.local[1] and "color2" = program.local[2] (Color 1 and Color 2). Other values are
// constants.
class GlyvexFragmentProgram {
public:
    // The program, or a null string when a node of the tree is no per-pixel operation (a blur) or the
    // tree has no root.
    static QString programForTree(const GlyvexTree& tree);

    // Helpers for the nodes' appendFragmentProgram: declare a new temporary register and answer its
    // name; the operand that reads a float or colour parameter.
    static QString temporary(QString& program, int& nextTemporary);
    static QString scalarOperand(const GlyvexParameter& parameter);
    static QString colorOperand(const GlyvexParameter& parameter);
};
