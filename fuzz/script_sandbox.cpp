// Project scripts: any script text run as a console line in a project graph's sandbox, with the
// surface, shader and accumulator host objects and file loading through the system object. The
// graph's document places the package in a folder that also holds links leading outside; the
// script finds its path in the global "packagePath". A script runs under a short time limit, its
// surfaces and accumulators within the capped image bytes, and no file it loads is the one outside.

#include "PlinthFuzz.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTScriptFileAccess.h"
#include "VivuDocumentServices.h"
#include "ZWJSInterpreter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>

namespace {

QString g_package;
constexpr std::chrono::milliseconds kTimeLimit(50);

class FuzzDocument : public VivuDocumentServices, public QBTScriptFileSources {
public:
    qint64 retainAvailableTag() override { return ++m_lastTag; }
    void releaseTag(qint64) override {}
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
    QString scriptProjectPackagePath() const override { return g_package; }

private:
    qint64 m_lastTag = 8191;
};

// Checks every file a script is handed.
class FuzzGraph : public QBTAppPatch {
public:
    std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System* bridge, const QString& path,
                                                                 ZWError* error) override
    {
        std::optional<QByteArray> data = QBTAppPatch::jsSystemCallShouldLoadDataFromPath(bridge, path, error);
        if (data && data->contains(PlinthFuzzSecret()))
            PlinthFuzzFinding("a script read a file outside the places scripts may read:", path);
        if (data && data->size() > QBTScriptFileAccess::kMaximumFileSize)
            PlinthFuzzFinding("a script read a file over the size limit:", path);
        return data;
    }
};

FuzzDocument g_document;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    ZWJSInterpreter::setDefaultExecutionTimeLimit(kTimeLimit);
    g_package = PlinthFuzzMakeFolder() + QStringLiteral("/Project.pkg");
    const QString outside = PlinthFuzzOutsideFolder();
    QDir().mkpath(g_package + QStringLiteral("/plugins"));
    QFile file(g_package + QStringLiteral("/data.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write("{\"inside\": true}");
    file.close();
    QFile::link(outside + QStringLiteral("/secret"), g_package + QStringLiteral("/secret"));
    QFile::link(outside, g_package + QStringLiteral("/out"));
    QFile::link(QStringLiteral("../../outside/secret"), g_package + QStringLiteral("/plugins/up"));
    QFile::link(QStringLiteral("/"), g_package + QStringLiteral("/slash"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString script = QString::fromUtf8(PlinthFuzzBytes(data, size));
    const auto started = std::chrono::steady_clock::now();
    {
        auto graph = std::make_shared<FuzzGraph>();
        graph->addNode(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")));
        graph->setDocument(&g_document);
        if (ZWJSInterpreter* interpreter = graph->jsInterpreter())
            interpreter->setGlobalVariable(g_package, QStringLiteral("packagePath"));
        graph->executeScript(script);
        graph->setDocument(nullptr);
    }
    // Sandboxes are let go of a second after their graph: run what is due.
    QCoreApplication::processEvents();
    // A script stopped by the time limit ran for as long as the limit, and how far it got differs
    // from run to run: kept, such scripts would fill the corpus and take most of the time. They
    // still run (the limit's own path is fuzzed), but are not kept.
    return std::chrono::steady_clock::now() - started >= kTimeLimit ? -1 : 0;
}
