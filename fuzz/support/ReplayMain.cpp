// Runs files through a fuzz target's LLVMFuzzerTestOneInput, one after the other, as libFuzzer would
// run them: the replayer of the hostile inputs, in builds without libFuzzer.
//
//   replay_<target> [--address-space-mb N] [--memory-budget-mb M] file…
//
// --address-space-mb caps the process's address space (setrlimit) before the first file, so that a
// bomb fails instead of taking the machine's memory. --memory-budget-mb fails the run (exit 3) when
// reading one file raises the peak resident memory by more than M MB. Prints "ok <file>" per file,
// with what reading it raised the peak memory by and how long it took; a crash, a hang (the caller's
// timeout) or a broken budget is a failure.

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS", "VmSize"); -1 when unknown.
long long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv)
{
    long long addressSpaceMB = 0, budgetMB = 0;
    int first = 1;
    while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--address-space-mb") == 0)
            addressSpaceMB = std::atoll(argv[first + 1]);
        else if (std::strcmp(argv[first], "--memory-budget-mb") == 0)
            budgetMB = std::atoll(argv[first + 1]);
        else
            break;
        first += 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (addressSpaceMB > 0) {
        const long long now = statusKilobytes("VmSize");
        const rlim_t limit = rlim_t((now > 0 ? now * 1024 : 0) + addressSpaceMB * 1024 * 1024);
        const struct rlimit cap {limit, limit};
        setrlimit(RLIMIT_AS, &cap);
    }
    for (int i = first; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        const QByteArray data = file.readAll();
        resetPeak();
        const long long before = statusKilobytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const long long grown = (statusKilobytes("VmHWM") - before) / 1024;
        std::printf("ok %s (peak memory +%lld MB, %.2f s)\n", argv[i], grown, took.count());
        std::fflush(stdout);
        if (budgetMB > 0 && before >= 0 && grown > budgetMB) {
            std::fprintf(stderr, "%s: reading raised the peak memory by %lld MB, more than %lld MB\n", argv[i], grown,
                         budgetMB);
            return 3;
        }
    }
    return 0;
}
