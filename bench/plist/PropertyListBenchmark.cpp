// Load and save of the heavy main preference file (10,000 rules of five items), side by
// side in the same run with Python's plistlib and with libplist's bare XML parse and
// write of the same file. The save is the product's real save: the check of the file it
// replaces, the atomic rewrite and its fsyncs.

#include "bench/support/Figure.h"
#include "bench/support/MainPreferenceFile.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListCache.h"
#include "platform/foundation/PropertyListFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <plist/plist.h>
#include <string>
#include <unistd.h>

namespace {

using bench::Figure;

// Before trees were built in bulk, parse and free of the file ran 2.5 times as fast as
// libplist's in the same run; the goal is twice as fast as that.
constexpr double parseAndFreeGoalVersusLibplist = 5.0;

std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-bench-plist-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::exit(1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::filesystem::path benchFile() {
    return benchFolder() / "lan.kavor.velmo.prefs.plist";
}

// Read as a real load reads a preference file, so the peak memory counts the same
// buffer (its exact size) that a load holds while it parses.
std::string contentsOf(const std::filesystem::path& path) {
    return *foundation::FileSystem::read(path, foundation::PropertyList::maxBytes);
}

foundation::Dictionary parsed(std::string_view bytes) {
    std::optional<foundation::Value> value = foundation::PropertyList::parse(bytes);
    if (!value || !value->asDictionary()) {
        std::fprintf(stderr, "bench_plist: our reader refused the file\n");
        std::exit(1);
    }
    return *value->asDictionary();
}

void ourParse(benchmark::State& state) {
    std::string bytes = contentsOf(benchFile());
    for (auto _ : state) {
        std::optional<foundation::Value> value = foundation::PropertyList::parse(bytes);
        benchmark::DoNotOptimize(value);
        state.PauseTiming();
        value.reset();
        state.ResumeTiming();
    }
}

void ourParseAndFree(benchmark::State& state) {
    std::string bytes = contentsOf(benchFile());
    for (auto _ : state) {
        std::optional<foundation::Value> value = foundation::PropertyList::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
}

// What a load costs when the file changed since the last one: read, parse, and in
// the end free.
void ourLoad(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<foundation::Value> value = foundation::PropertyList::parse(contentsOf(benchFile()));
        benchmark::DoNotOptimize(value);
    }
}

void ourSave(benchmark::State& state) {
    foundation::Dictionary document = parsed(contentsOf(benchFile()));
    std::filesystem::path saved = benchFolder() / "saved.plist";
    for (auto _ : state) {
        if (!foundation::PropertyListFile::writeHost(saved, document))
            state.SkipWithError("the save failed");
    }
    std::filesystem::remove(saved);
}

void libplistParseAndFree(benchmark::State& state) {
    std::string bytes = contentsOf(benchFile());
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        if (!root)
            state.SkipWithError("libplist refused the file");
        plist_free(root);
    }
}

void libplistWrite(benchmark::State& state) {
    std::string bytes = contentsOf(benchFile());
    plist_t root = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    for (auto _ : state) {
        char* text = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &text, &length);
        plist_to_xml_free(text);
    }
    plist_free(root);
}

BENCHMARK(ourParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ourParseAndFree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ourLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ourSave)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(libplistParseAndFree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(libplistWrite)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps each benchmark's time per iteration, in milliseconds, for the ratios.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

struct PythonTimes {
    double loadMilliseconds = 0;
    double dumpMilliseconds = 0;
};

// One python3 process times several loads and dumps and prints the best of each.
std::optional<PythonTimes> plistlibTimes(int repetitions) {
    std::string command = "python3 -c '\n"
                          "import plistlib, sys, time\n"
                          "data = open(sys.argv[1], \"rb\").read()\n"
                          "loads, dumps = [], []\n"
                          "for _ in range(int(sys.argv[2])):\n"
                          "    start = time.perf_counter(); value = plistlib.loads(data)\n"
                          "    loads.append(time.perf_counter() - start)\n"
                          "    start = time.perf_counter(); plistlib.dumps(value)\n"
                          "    dumps.append(time.perf_counter() - start)\n"
                          "print(min(loads) * 1000, min(dumps) * 1000)\n"
                          "' '" +
                          benchFile().string() + "' " + std::to_string(repetitions);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    PythonTimes times;
    int matched = std::fscanf(pipe, "%lf %lf", &times.loadMilliseconds, &times.dumpMilliseconds);
    return pclose(pipe) == 0 && matched == 2 ? std::optional(times) : std::nullopt;
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stol(line.substr(std::string_view(field).size()));
    }
    return -1;
}

// The growth of the resident set while a load and a real save of the loaded document
// run: the peak is reset first (clear_refs "5"), and freed heap is returned beforehand
// so it cannot hide growth.
std::optional<double> peakLoadAndSaveMegabytes() {
    std::filesystem::path saved = benchFolder() / "peak.plist";
    std::filesystem::copy_file(benchFile(), saved);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = statusKilobytes("VmRSS:");
    {
        foundation::PropertyListRead read = foundation::PropertyListFile::readHost(saved);
        if (!read.hasDictionary() || !foundation::PropertyListFile::writeHost(saved, read.dictionary))
            return std::nullopt;
    }
    long peak = statusKilobytes("VmHWM:");
    std::filesystem::remove(saved);
    if (before < 0 || peak < before)
        return std::nullopt;
    return (peak - before) / 1024.0;
}

void reportFigures(std::map<std::string, double>& ms, const std::optional<PythonTimes>& python,
                   std::optional<double> peak, double fileBytes) {
    double mebibytes = fileBytes / (1024.0 * 1024.0);
    std::string file = "main preference file (" + Figure::number(fileBytes / 1e6, 1) + " MB)";
    double ours = ms["ourLoad"] + ms["ourSave"];
    std::printf("\nours: load %.1f ms + real save %.1f ms = %.1f ms\n", ms["ourLoad"], ms["ourSave"], ours);
    if (python) {
        double theirs = python->loadMilliseconds + python->dumpMilliseconds;
        Figure{file + ", load + real save",
               Figure::time(ours * 1000),
               "Python plistlib load + dump " + Figure::time(theirs * 1000),
               Figure::number(theirs / ours, 1) + "x faster",
               "at least 12x faster",
               theirs / ours >= 12}
            .print();
    } else {
        Figure{file + ", load + real save", Figure::time(ours * 1000), "plistlib not measured", "", "", {}}
            .print();
    }
    double libplist = ms["libplistParseAndFree"] + ms["libplistWrite"];
    Figure{file + ", load + real save",
           Figure::time(ours * 1000),
           "libplist parse + write " + Figure::time(libplist * 1000),
           Figure::number(libplist / ours, 2) + "x faster",
           "at least 3x faster",
           libplist / ours >= 3}
        .print();
    double megabytesPerSecond = fileBytes / 1e6 / (ms["ourParse"] / 1000);
    Figure{"main preference file, parse alone",
           Figure::number(megabytesPerSecond, 0) + " MB/s",
           "libplist parse + free " +
               Figure::number(fileBytes / 1e6 / (ms["libplistParseAndFree"] / 1000), 0) + " MB/s",
           "",
           "at least 300 MB/s",
           megabytesPerSecond >= 300}
        .print();
    double parseAndFree = ms["libplistParseAndFree"] / ms["ourParseAndFree"];
    Figure{"main preference file, parse + free",
           Figure::time(ms["ourParseAndFree"] * 1000),
           "libplist parse + free " + Figure::time(ms["libplistParseAndFree"] * 1000),
           Figure::number(parseAndFree, 2) + "x faster",
           "twice as fast as before: at least " + Figure::number(parseAndFreeGoalVersusLibplist, 1) +
               "x libplist",
           parseAndFree >= parseAndFreeGoalVersusLibplist}
        .print();
    if (peak) {
        Figure{"main preference file, peak memory of load + real save",
               Figure::number(*peak, 1) + " MiB",
               "the file " + Figure::number(mebibytes, 1) + " MiB",
               Figure::number(*peak / mebibytes, 2) + "x",
               "under 4x the file",
               *peak / mebibytes < 4}
            .print();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Every figure, the peak memory too, is of a process that keeps freed memory for reuse,
    // as the Settings host does; libplist runs in this process alike.
    foundation::FreedMemory::keepForReuse();
    foundation::Result<std::string> text =
        foundation::PropertyList::serializeXML(bench::MainPreferenceFile::generate());
    if (!text || !foundation::FileSystem::writeAtomically(benchFile(), *text))
        return 1;
    double fileBytes = static_cast<double>(text->size());
    std::printf("main preference file: %zu rules, %.1f MB (%.1f MiB)\n", bench::MainPreferenceFile::ruleCount,
                fileBytes / 1e6, fileBytes / (1024.0 * 1024.0));
    text = std::string();

    std::optional<double> peak = peakLoadAndSaveMegabytes();
    // The timed saves work as the Settings host's do, which lets go of the replaced file and
    // confirms the written one in the background.
    foundation::PropertyListCache::shared().confirmInBackground();
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::optional<PythonTimes> python = plistlibTimes(3);

    auto& ms = reporter.milliseconds;
    bool complete = true;
    for (const char* name :
         {"ourParse", "ourParseAndFree", "ourLoad", "ourSave", "libplistParseAndFree", "libplistWrite"})
        complete = complete && ms.contains(name);
    if (complete)
        reportFigures(ms, python, peak, fileBytes);
    std::filesystem::remove_all(benchFolder());
    benchmark::Shutdown();
    return 0;
}
