// Project-map preset files (which may come from other people): any input is either refused or read as a
// preset with a UUID whose blocks decode, anew and independent at every call, and whose file written
// again reads back as the same preset.
//
//   fuzz_map_preset -max_len=65536 corpus tests/fixtures/hostile/map_preset

#include "PlinthFuzz.h"
#include "QBTFragment.h"
#include "QBTProjectMapPresetPlugin.h"
#include "TBNNode.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlinthFuzzInitialize();
    const QString folder = PlinthFuzzMakeFolder();
    const QString path = folder + QStringLiteral("/input.preset");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(PlinthFuzzBytes(data, size)) != qint64(size))
            PlinthFuzzFinding("could not write the input", path);
    }
    auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
    if (preset->initWithURL(QUrl::fromLocalFile(path))) {
        if (preset->pluginUUID().isNull())
            PlinthFuzzFinding("a preset was read without a UUID");
        if (!QBTProjectMapPresetPlugin::decodeNodes(preset->archivedData()))
            PlinthFuzzFinding("a preset was read whose blocks do not decode");
        const QList<TBNNodePtr> first = preset->nodes();
        const QList<TBNNodePtr> second = preset->nodes();
        if (first.size() != second.size())
            PlinthFuzzFinding("two readings of the blocks differ in number");
        for (qsizetype i = 0; i < first.size(); ++i) {
            if (first[i] == second[i])
                PlinthFuzzFinding("two readings of the blocks share an object");
            first[i]->copyObject();
        }
        QBTFragment::cleanExternalReferencesInFragments(first);
        const QString again = folder + QStringLiteral("/again.preset");
        if (!preset->writeToURL(QUrl::fromLocalFile(again)))
            PlinthFuzzFinding("a preset read could not be written again");
        auto reread = std::make_shared<QBTProjectMapPresetPlugin>();
        if (!reread->initWithURL(QUrl::fromLocalFile(again)) || reread->pluginUUID() != preset->pluginUUID())
            PlinthFuzzFinding("a preset written again does not read back");
    }
    PlinthFuzzRemoveTree(folder);
    return 0;
}
