// Effect-tree files (".torvix"): a tree that reads can be written and read again.

#include "GlyvexTorvixFormat.h"
#include "GlyvexTree.h"
#include "PlinthFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZWError error;
    QString name;
    const std::shared_ptr<GlyvexTree> tree = GlyvexTorvixFormat::readTree(PlinthFuzzBytes(data, size), nullptr, &error, &name);
    if (!tree) {
        if (error.isNull())
            PlinthFuzzFinding("an effect tree failed without an error");
        return 0;
    }
    ZWError writeError;
    const QByteArray written = GlyvexTorvixFormat::writeTree(*tree, name, &writeError);
    if (written.isEmpty())
        return 0; // metadata the format cannot carry is refused on writing, with an error
    ZWError againError;
    if (!GlyvexTorvixFormat::readTree(written, nullptr, &againError))
        PlinthFuzzFinding("a written effect tree did not read back:", againError.description);
    return 0;
}
