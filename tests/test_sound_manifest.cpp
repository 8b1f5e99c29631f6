// test_sound_manifest.cpp -- data/sound/ was rebuilt from the current sound sources.
//
// tools/sound/build_sounds.sh writes assets/sound/MANIFEST.sha256 with the hash of every score, effect recipe
// and build tool it used and of every sound file it wrote. A score or recipe edited without running the build,
// or a sound file replaced by hand, shows up here as a hash that no longer matches. No audio tools are needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/manifest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = SNUFFLEWICK_SOURCE_DIR;
const fs::path kManifest = kRepo / "assets/sound/MANIFEST.sha256";
const char* const kRebuild = "run tools/sound/build_sounds.sh";

TEST(SoundManifestTest, EveryListedFileStillHasItsHash) {
    auto entries = ReadManifest(kManifest);
    ASSERT_FALSE(entries.empty()) << "no manifest at " << kManifest << ": " << kRebuild;
    auto stale = StaleEntries(kRepo, entries);
    EXPECT_TRUE(stale.empty()) << "changed since the sounds were last built (" << kRebuild << "):\n"
                               << ListPaths(stale);
}

TEST(SoundManifestTest, EverySourceAndEverySoundFileIsListed) {
    auto entries = ReadManifest(kManifest);
    ASSERT_FALSE(entries.empty()) << kRebuild;
    struct Folder {
        const char* path;
        const char* section;
        bool recurse;
    };
    for (const Folder& f : {Folder{"assets/sound", "source", true}, Folder{"tools/sound", "source", true},
                            Folder{"data/sound", "output", false}}) {
        auto unlisted = UnlistedFiles(kRepo, f.path, f.section, f.recurse, entries);
        EXPECT_TRUE(unlisted.empty()) << "not made or not seen by the last sound build (" << kRebuild << "):\n"
                                      << ListPaths(unlisted);
    }
}

}  // namespace
