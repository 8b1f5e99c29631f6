// settings_file_fuzzer.cpp -- libFuzzer target: any bytes as "Grubbin.ini", then a save/load round trip.
//
// The input starts with the file's text (a plain INI file with no backslash is
// taken whole); what follows drives SetString / SetInt calls. Checked on every
// input:
//   - getters agree with the sections read, and TryGetInt gives the leading
//     decimal number of the value, limited to the range of int, which the
//     mixer takes as a volume without overflowing;
//   - saving and loading again gives back exactly the sections, keys and values
//     in memory, in the same order (values set by the program are only checked
//     when they can be written in the file's syntax at all);
//   - saving that second store writes the very same bytes.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/mixer_sound_service.h"
#include "core/settings_file.h"

namespace {
std::string g_dir;

// A folder of our own for the files, in memory when the machine has one.
void MakeWorkDir() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/snufflewick-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    g_dir = pattern;
    atexit([] {
        unlink((g_dir + "/in.ini").c_str());
        unlink((g_dir + "/out.ini").c_str());
        unlink((g_dir + "/again.ini").c_str());
        rmdir(g_dir.c_str());
    });
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
    fclose(file);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) abort();
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    fclose(file);
    return bytes;
}

void Require(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "settings round trip broken: %s\n", what);
    abort();
}

// What the reader must make of a value as an integer.
int ExpectedInt(const std::string& value) {
    long long read = strtoll(value.c_str(), nullptr, 10);
    if (read < INT_MIN) return INT_MIN;
    if (read > INT_MAX) return INT_MAX;
    return static_cast<int>(read);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Text that the reader gives back unchanged: no comment mark, no line end, and
// nothing the trimming would take off either end.
bool SurvivesTrim(const std::string& text) {
    if (text.find_first_of(";\r\n") != std::string::npos) return false;
    return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back()));
}

bool Writable(const std::string& section, const std::string& key, const std::string& value) {
    return SurvivesTrim(section) && SurvivesTrim(key) && SurvivesTrim(value) &&
           key.find('=') == std::string::npos && (key.empty() || key[0] != '[');
}

void CheckGetters(const SettingsFile& store) {
    for (const SettingsSection& section : store.Sections()) {
        for (const SettingsEntry& entry : section.entries) {
            std::string out;
            Require(store.GetString(section.name, entry.key, out, "default") && out == entry.value, "GetString");
            int number = 12345;
            bool found = store.TryGetInt(section.name, entry.key, number);
            Require(found == !entry.value.empty(), "TryGetInt on an empty value");
            if (!found) continue;
            Require(number == ExpectedInt(entry.value), "TryGetInt value");
            // Any number may end up as the volume, which goes to the mixer as read.
            int mixerVolume = MixerSoundService::MixerVolume(number);
            Require(mixerVolume >= 0 && mixerVolume <= MIX_MAX_VOLUME, "mixer volume out of range");
        }
    }
}

bool SameSections(const SettingsFile& a, const SettingsFile& b) {
    const auto& left = a.Sections();
    const auto& right = b.Sections();
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i].name != right[i].name || left[i].entries.size() != right[i].entries.size()) return false;
        for (size_t j = 0; j < left[i].entries.size(); ++j) {
            if (left[i].entries[j].key != right[i].entries[j].key) return false;
            if (left[i].entries[j].value != right[i].entries[j].value) return false;
        }
    }
    return true;
}

// Applies the calls the rest of the input asks for; false when one of them set
// something the file's syntax cannot carry, so the round trip is not checked.
bool ApplySets(FuzzedDataProvider& input, SettingsFile& store) {
    bool writable = true;
    for (int calls = 0; calls < 16 && input.remaining_bytes() > 0; ++calls) {
        bool asInt = input.ConsumeBool();
        std::string section = input.ConsumeRandomLengthString(32);
        std::string key = input.ConsumeRandomLengthString(32);
        if (asInt) {
            int value = input.ConsumeIntegral<int>();
            Require(store.SetInt(section, key, value), "SetInt result");
            writable = writable && Writable(section, key, "0");
            int back = ~value;  // anything but value
            Require(store.TryGetInt(section, key, back) && back == value, "SetInt read back");
        } else {
            std::string value = input.ConsumeRandomLengthString(64);
            Require(store.SetString(section, key, value), "SetString result");
            writable = writable && Writable(section, key, value);
            std::string back;
            Require(store.TryGetString(section, key, back) && back == value, "SetString read back");
        }
    }
    return writable;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) MakeWorkDir();
    const std::string in = g_dir + "/in.ini", out = g_dir + "/out.ini", again = g_dir + "/again.ini";

    FuzzedDataProvider input(data, size);
    WriteFile(in, input.ConsumeRandomLengthString(size));

    SettingsFile store;
    Require(store.Load(in.c_str()), "Load of a file that exists");
    CheckGetters(store);
    bool writable = ApplySets(input, store);
    Require(store.Save(out.c_str()), "Save");
    Require(store.FileName() == in, "Save to another name keeps the remembered one");

    SettingsFile reread;
    Require(reread.Load(out.c_str()), "Load of the saved file");
    if (!writable) return 0;
    Require(SameSections(store, reread), "what was saved reads back the same");
    Require(reread.Save(again.c_str()), "second Save");
    Require(ReadFile(out) == ReadFile(again), "saving what was read writes the same bytes");
    return 0;
}
