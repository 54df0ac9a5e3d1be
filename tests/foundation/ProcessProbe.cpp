// A child for the process tests: after a short pause, so that a parent that does not
// wait would miss it, it writes its argument vector and then its environment, one
// entry per line, to "<its own path>.out", and exits with status 7.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

int main(int argumentCount, char** arguments) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    std::ofstream out(self.string() + ".out");
    out << "arguments\n";
    for (int index = 0; index < argumentCount; ++index)
        out << arguments[index] << '\n';
    out << "environment\n";
    for (char** entry = environ; *entry; ++entry)
        out << *entry << '\n';
    return 7;
}
