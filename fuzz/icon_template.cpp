// Icon template SVG files: any input is either refused or read as a template of finite size whose shapes
// are handed out as independent copies, and draw a preview of the size asked for.
//
//   fuzz_icon_template -max_len=65536 corpus tests/fixtures/hostile/icon_template

#include "PlinthFuzz.h"
#include "QBTIconTemplatePlugin.h"

#include <QFile>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlinthFuzzInitialize();
    const QString folder = PlinthFuzzMakeFolder();
    const QString path = folder + QStringLiteral("/input.svg");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(PlinthFuzzBytes(data, size)) != qint64(size))
            PlinthFuzzFinding("could not write the input", path);
    }
    auto plugin = std::make_shared<QBTIconTemplatePlugin>();
    if (plugin->initWithURL(QUrl::fromLocalFile(path))) {
        if (plugin->baseShapes().isEmpty())
            PlinthFuzzFinding("a template was read without shapes");
        // Far from the origin, moving the shapes rounds: only the sizes are checked here.
        const QSizeF size = plugin->shapesSize();
        if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 0 || size.height() < 0)
            PlinthFuzzFinding("a template was read whose size is not a size");
        const QList<ZWStyledShapePtr> first = plugin->shapesForBasePlatform();
        const QList<ZWStyledShapePtr> second = plugin->shapesForBasePlatform();
        if (first.size() != plugin->baseShapes().size() || second.size() != first.size())
            PlinthFuzzFinding("the copies of a template's shapes differ in number");
        for (qsizetype i = 0; i < first.size() && i < second.size(); ++i) {
            if (first[i] == second[i] || first[i] == plugin->baseShapes()[i])
                PlinthFuzzFinding("two copies of a template's shapes share an object");
        }
        const QImage preview = plugin->previewImageWithSize(QSize(16, 12));
        if (preview.size() != QSize(32, 24))
            PlinthFuzzFinding("a preview does not have the size asked for");
    }
    PlinthFuzzRemoveTree(folder);
    return 0;
}
