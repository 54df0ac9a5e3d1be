// Load and save of a 10 MB main preference file, side by side with Python's plistlib
// and with libplist's bare XML parse and write of the same file.

#include "bench/plist/MainPreferenceFile.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <plist/plist.h>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() /
           ("velmo-bench-prefs-" + std::to_string(getpid()) + ".plist");
}

// Read as a real load reads a preference file, so the peak memory counts the same
// buffer (its exact size) that a load holds while it parses.
std::string contentsOf(const std::filesystem::path& path) {
    return *foundation::FileSystem::read(path, foundation::PropertyList::maxBytes);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ourLoad(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<foundation::Value> value = foundation::PropertyList::parse(contentsOf(benchFile()));
        if (!value)
            state.SkipWithError("our reader refused the file");
        benchmark::DoNotOptimize(value);
    }
}

void ourSave(benchmark::State& state) {
    foundation::Value value = *foundation::PropertyList::parse(contentsOf(benchFile()));
    std::filesystem::path copy = benchFile().string() + ".saved";
    for (auto _ : state) {
        foundation::Result<std::string> text = foundation::PropertyList::serializeXML(value);
        writeFile(copy, *text);
    }
    std::filesystem::remove(copy);
}

void libplistParse(benchmark::State& state) {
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

BENCHMARK(ourLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ourSave)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(libplistParse)->Unit(benchmark::kMillisecond)->MinTime(2);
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

// The growth of the resident set while one load runs: the peak is reset first
// (clear_refs "5"), and freed heap is returned beforehand so it cannot hide growth.
std::optional<double> peakLoadMegabytes() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = statusKilobytes("VmRSS:");
    {
        std::optional<foundation::Value> value = foundation::PropertyList::parse(contentsOf(benchFile()));
        benchmark::DoNotOptimize(value);
        long peak = statusKilobytes("VmHWM:");
        if (before < 0 || peak < before)
            return std::nullopt;
        return (peak - before) / 1024.0;
    }
}

} // namespace

int main(int argc, char** argv) {
    foundation::Result<std::string> text =
        foundation::PropertyList::serializeXML(bench::MainPreferenceFile::generate());
    writeFile(benchFile(), *text);
    double fileMegabytes = text->size() / (1024.0 * 1024.0);
    std::printf("main preference file: %zu rules, %.1f MiB\n", bench::MainPreferenceFile::ruleCount,
                fileMegabytes);
    text = std::string();

    std::optional<double> peak = peakLoadMegabytes();
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::optional<PythonTimes> python = plistlibTimes(3);
    std::filesystem::remove(benchFile());

    auto& ms = reporter.milliseconds;
    if (!ms.contains("ourLoad") || !ms.contains("ourSave")) {
        benchmark::Shutdown();
        return 0; // A filtered run: no ratios to print.
    }
    double ours = ms["ourLoad"] + ms["ourSave"];
    std::printf("\nours: load %.1f ms + save %.1f ms = %.1f ms\n", ms["ourLoad"], ms["ourSave"], ours);
    if (python) {
        double theirs = python->loadMilliseconds + python->dumpMilliseconds;
        std::printf("plistlib: load %.1f ms + dump %.1f ms = %.1f ms -> ours is %.1fx faster (goal: 8x)\n",
                    python->loadMilliseconds, python->dumpMilliseconds, theirs, theirs / ours);
    } else {
        std::printf("plistlib: not measured (python3 missing or failed)\n");
    }
    if (ms.contains("libplistParse") && ms.contains("libplistWrite")) {
        std::printf(
            "libplist bare: parse %.1f ms (ours %.2fx its speed), write %.1f ms (ours %.2fx its speed)\n",
            ms["libplistParse"], ms["libplistParse"] / ms["ourLoad"], ms["libplistWrite"],
            ms["libplistWrite"] / ms["ourSave"]);
    }
    if (peak)
        std::printf("peak memory of one load: %.1f MiB = %.2fx the file (goal: under 4x)\n", *peak,
                    *peak / fileMegabytes);
    else
        std::printf("peak memory of one load: not measured (no /proc/self/clear_refs)\n");
    benchmark::Shutdown();
    return 0;
}
