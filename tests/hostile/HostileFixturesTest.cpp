#include "PlinthTestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

// Every input under tests/fixtures/hostile/<reader>/ is read by that reader in a child process: the
// replayer of the reader's fuzz target, with its address space capped and a budget for the memory one
// input may take. A crash, a broken promise of the reader (the target stops), a bomb, memory beyond
// the budget or a hang (the test's timeout) fails. A folder is read by the target of its name and by the
// targets that read the same kind of input through a larger path (the export's archive extraction).
//
// The children run with glibc's heap checks where the system has them: each block ends in a check byte
// that free() verifies, so a write past a block by code built without sanitizers (FFmpeg, image
// libraries) aborts the child.

namespace {

// Most inputs may raise the peak memory by this much; the image reader's target caps images at
// 64 MiB, and a decoded image may not be held twice.
constexpr int kMemoryBudgetMB = 256;
constexpr int kImageMemoryBudgetMB = 100;
constexpr int kAddressSpaceMB = 4096;

QStringList readersOf(const QString& folder)
{
    if (folder == QLatin1String("zip"))
        return {folder, QStringLiteral("export_archive")};
    if (folder == QLatin1String("containers"))
        return {QStringLiteral("element_archive")};
    return {folder};
}

std::vector<std::string> readersWithFixtures()
{
    std::vector<std::string> readers;
    for (const QString& folder : QDir(PlinthFixturePath(QStringLiteral("hostile"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& reader : readersOf(folder))
            readers.push_back((folder + QLatin1Char('/') + reader).toStdString());
    }
    return readers;
}

std::string caseName(const testing::TestParamInfo<std::string>& info)
{
    const size_t slash = info.param.find('/');
    const std::string folder = info.param.substr(0, slash);
    const std::string reader = info.param.substr(slash + 1);
    return folder == reader ? folder : folder + "_by_" + reader;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBuiltWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBuiltWithAddressSanitizer = true;
#else
constexpr bool kBuiltWithAddressSanitizer = false;
#endif
#else
constexpr bool kBuiltWithAddressSanitizer = false;
#endif

// The environment with glibc's malloc checking (its debugging library, on Debian since glibc 2.34).
// Not in builds with AddressSanitizer: its runtime must come first among the libraries loaded, so a
// preloaded library stops the child, and its own allocator checks the heap.
QProcessEnvironment heapCheckedEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (kBuiltWithAddressSanitizer)
        return environment;
    for (const char* folder : {"/lib/x86_64-linux-gnu", "/lib/aarch64-linux-gnu", "/lib64"}) {
        const QString library = QString::fromLatin1(folder) + QStringLiteral("/libc_malloc_debug.so.0");
        if (QFileInfo::exists(library)) {
            environment.insert(QStringLiteral("LD_PRELOAD"), library);
            environment.insert(QStringLiteral("MALLOC_CHECK_"), QStringLiteral("3"));
            break;
        }
    }
    return environment;
}

class HostileInputs : public testing::TestWithParam<std::string> {};

TEST_P(HostileInputs, AreAnsweredWithinBounds)
{
    const QStringList folderAndReader = QString::fromStdString(GetParam()).split(QLatin1Char('/'));
    const QString reader = folderAndReader.value(1);
    const QString replayer = QStringLiteral(PLINTH_REPLAY_DIR "/replay_") + reader;
    ASSERT_TRUE(QFileInfo(replayer).isExecutable()) << "no fuzz target for " << reader.toStdString();
    const QDir folder(PlinthFixturePath(QStringLiteral("hostile/") + folderAndReader.value(0)));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    const int budget = reader == QLatin1String("image") ? kImageMemoryBudgetMB : kMemoryBudgetMB;
    const QProcessEnvironment environment = heapCheckedEnvironment();
    for (const QString& name : files) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(replayer, {QStringLiteral("--address-space-mb"), QString::number(kAddressSpaceMB),
                               QStringLiteral("--memory-budget-mb"), QString::number(budget), folder.filePath(name)});
        ASSERT_TRUE(child.waitForStarted());
        child.waitForFinished(-1); // a hang runs into the test's timeout
        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << name.toStdString() << "\n" << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << name.toStdString() << "\n" << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, HostileInputs, testing::ValuesIn(readersWithFixtures()),
                         caseName);

} // namespace
