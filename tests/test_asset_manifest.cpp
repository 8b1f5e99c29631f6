// test_asset_manifest.cpp -- data/ was rebuilt from the current picture sources.
//
// tools/art/build_pictures.sh writes assets/art/MANIFEST.sha256 with the hash of
// every source and tool file it read and of every file it wrote. A source edited
// (or added) without running the build, or a generated file edited by hand,
// shows up here as a hash that no longer matches.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/manifest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = SNUFFLEWICK_SOURCE_DIR;
const fs::path kManifest = kRepo / "assets/art/MANIFEST.sha256";
const char* const kRebuild = "run tools/art/build_pictures.sh";

TEST(AssetManifestTest, HashMatchesKnownDigests) {
    EXPECT_EQ(HashString(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(HashString("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding spills into a second block.
    EXPECT_EQ(HashString("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(AssetManifestTest, EveryListedFileStillHasItsHash) {
    auto entries = ReadManifest(kManifest);
    ASSERT_FALSE(entries.empty()) << "no manifest at " << kManifest << ": " << kRebuild;
    auto stale = StaleEntries(kRepo, entries);
    EXPECT_TRUE(stale.empty()) << "changed since the pictures were last built (" << kRebuild << "):\n"
                               << ListPaths(stale);
}

TEST(AssetManifestTest, EverySourceFileIsListed) {
    auto entries = ReadManifest(kManifest);
    ASSERT_FALSE(entries.empty()) << kRebuild;
    for (const char* folder : {"assets/art", "tools/art"}) {
        auto unlisted = UnlistedFiles(kRepo, folder, "source", true, entries);
        EXPECT_TRUE(unlisted.empty()) << "new source files not yet built (" << kRebuild << "):\n"
                                      << ListPaths(unlisted);
    }
}

TEST(AssetManifestTest, EveryGeneratedPictureIsListed) {
    auto entries = ReadManifest(kManifest);
    ASSERT_FALSE(entries.empty()) << kRebuild;
    std::set<std::string> outputs;
    for (const auto& [path, entry] : entries)
        if (entry.section == "output") outputs.insert(path);
    for (const char* folder : {"data", "data/scenes"}) {
        for (const auto& item : fs::directory_iterator(kRepo / folder)) {
            if (!item.is_regular_file() || item.path().extension() != ".png") continue;
            std::string rel = fs::relative(item.path(), kRepo).generic_string();
            EXPECT_TRUE(outputs.count(rel)) << rel << " is not made by the picture build";
        }
    }
    for (const char* table : {"gfx/glyphs_18.cpp", "gfx/glyphs_24.cpp", "gfx/glyphs_32.cpp"})
        EXPECT_TRUE(outputs.count(table)) << table;
}

}  // namespace
