/*
 * Builds one ARB fragment program from a tree's nodes in render order. Each node gets a fresh
 * temporary register, declared before it appends its own instructions. It reads its inputs from
 * the registers recorded for upstream nodes earlier in the loop. The last node's register becomes
 * the output colour, and the operand helpers map published parameter names to the program.local
 * vectors.
 */
#include "GlyvexFragmentProgram.h"

#include "GlyvexTree.h"

#include <QHash>
#include <charconv>

namespace {

QString number(double value)
{
    char buffer[64];
    // std::to_chars writes the shortest text that reads back as the same double, with a "."
    // whatever the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString GlyvexFragmentProgram::temporary(QString& program, int& nextTemporary)
{
    // Registers are numbered R0, R1, … from the shared counter, which node code may also advance.
    const QString name = QStringLiteral("R%1").arg(nextTemporary++);
    program += QStringLiteral("TEMP %1;\n").arg(name);
    return name;
}

QString GlyvexFragmentProgram::scalarOperand(const GlyvexParameter& parameter)
{
    static const QStringList components{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")};
    for (int i = 0; i < 4; ++i)
        if (parameter.publishedName() == QStringLiteral("Slider %1").arg(i + 1))
            return QStringLiteral("sliders.") + components.at(i);
    return number(parameter.floatValue());
}

QString GlyvexFragmentProgram::colorOperand(const GlyvexParameter& parameter)
{
    if (parameter.publishedName() == QStringLiteral("Color 1"))
        return QStringLiteral("color1");
    if (parameter.publishedName() == QStringLiteral("Color 2"))
        return QStringLiteral("color2");
    const auto& c = parameter.rgbaValue();
    return QStringLiteral("{%1, %2, %3, %4}").arg(number(c[0]), number(c[1]), number(c[2]), number(c[3]));
}

QString GlyvexFragmentProgram::programForTree(const GlyvexTree& tree)
{
    QList<std::shared_ptr<GlyvexNode>> order;
    if (!tree.nodesInRenderOrder(order) || order.isEmpty())
        return {};
    QString program = QStringLiteral("!!ARBfp1.0\n# effect tree\n"
                                     "PARAM sliders = program.local[0];\n"
                                     "PARAM color1 = program.local[1];\n"
                                     "PARAM color2 = program.local[2];\n");
    int nextTemporary = 0;
    QHash<const GlyvexNode*, QString> registers;
    for (const auto& node : order) {
        QStringList inputs;
        for (const auto& input : node->inputPorts()) {
            const auto upstream = input->connectedNode();
            // An unconnected input gets an empty operand; a connected one finds its register
            // because render order puts upstream nodes first.
            inputs.append(upstream ? registers.value(upstream.get()) : QString());
        }
        const QString result = temporary(program, nextTemporary);
        if (!node->appendFragmentProgram(program, inputs, result, nextTemporary))
            return {};
        registers.insert(node.get(), result);
    }
    program += QStringLiteral("MOV result.color, %1;\nEND\n").arg(registers.value(order.last().get()));
    return program;
}
