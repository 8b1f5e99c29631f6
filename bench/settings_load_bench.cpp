// settings_load_bench.cpp -- how long Grubbin.ini takes to load as it grows.
//
//   <build>/bench/snufflewick_settings_bench
//
// Writes settings files of 2 and 10 MB into a temporary folder, in the shapes
// that cost a store the most: many distinct keys in one section, many
// sections, and one key written over and over in changing letter case. Each
// file is loaded five times; the table gives the median and the slowest load.
// The game opens its window only after the load. A real Grubbin.ini is under
// 2 KB; what could hang the start is a load that grows faster than the file
// (a store that searched its keys one by one would take minutes here), so
// the target is that every 10 MB file loads in at most 400 ms of processor time.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings_file.h"

namespace {
constexpr int kRepeats = 5;
constexpr double kTargetMs = 400.0;  // the slowest 10 MB load

struct Shape {
    const char* name;
    std::string (*line)(long i);  // line i of the file, with its line end
    bool header;                  // one "[settings]" line first
};

const Shape kShapes[] = {
    {"distinct keys in one section", [](long i) { return "key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n"; },
     true},
    {"a section every ten keys",
     [](long i) {
         return (i % 10 == 0 ? "[section" + std::to_string(i / 10) + "]\r\n" : std::string()) + "k" +
                std::to_string(i % 10) + "=" + std::to_string(i) + "\r\n";
     },
     false},
    {"one key again and again, any case",
     [](long i) { return std::string(i % 2 ? "VOLUME" : "Volume") + " = " + std::to_string(i % 101) + " ; note\r\n"; },
     true},
};

std::string MakeFile(const Shape& shape, size_t bytes, long& lines) {
    std::string text = shape.header ? "[settings]\r\n" : "";
    lines = 0;
    while (text.size() < bytes) text += shape.line(lines++);
    return text;
}

// Processor time of one load: on a machine shared with other work, wall time
// would measure the others as well.
double LoadMs(const std::string& path) {
    timespec start, end;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    SettingsFile file;
    file.Load(path.c_str());
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}
}  // namespace

int main() {
    char folder[] = "/tmp/snufflewick-settings-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::string path = std::string(folder) + "/Grubbin.ini";
    std::printf("| %-36s | %7s | %9s | %10s | %10s |\n", "file", "MB", "lines", "median ms", "slowest ms");
    std::printf("(processor time of one load, five loads each)\n");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(9, '-').c_str(),
                std::string(11, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str());
    double worst10 = 0;
    for (size_t megabytes : {2, 10}) {
        for (const Shape& shape : kShapes) {
            long lines = 0;
            std::string text = MakeFile(shape, megabytes * 1000 * 1000, lines);
            FILE* out = std::fopen(path.c_str(), "wb");
            if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size()) return 1;
            std::fclose(out);
            std::vector<double> ms;
            for (int i = 0; i < kRepeats; ++i) ms.push_back(LoadMs(path));
            std::sort(ms.begin(), ms.end());
            std::printf("| %-36s | %7.1f | %9ld | %10.1f | %10.1f |\n", shape.name, text.size() / 1e6, lines,
                        ms[kRepeats / 2], ms.back());
            if (megabytes == 10) worst10 = std::max(worst10, ms.back());
        }
    }
    unlink(path.c_str());
    rmdir(folder);
    std::printf("\ntarget: a 10 MB file loads in at most %.0f ms: slowest %.1f ms, %s\n", kTargetMs, worst10,
                worst10 <= kTargetMs ? "met" : "MISSED");
    return 0;
}
