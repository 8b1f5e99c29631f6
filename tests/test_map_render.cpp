// test_map_render.cpp -- cells, dirt edges, the queen, tongue pieces, heads and missing pictures.
#include "play_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <string>

#include "gfx/image_cache.h"
#include "playfield/map_renderer.h"
#include "rules/lives.h"
#include "rules/power_ups.h"

namespace {
// Starts a normal game for each test, then compares screen pixels with the pictures they should
// come from. A test lays out its map with UseMap or changes the rules' state, and calls Paint
// before it looks again, since a change of state alone draws nothing. The helpers split a 16 pixel
// cell into quarters of 8, because dirt edges are chosen for each quarter on its own. The last
// tests cover fatal errors, where RunFatal hands back the exit status and the output.
class MapRenderTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        StartGame(GameNormal);
    }
    bool QuadrantShowsScene(int col, int row, int q) const {
        // Quarters run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
        // bottom left. So q 2 adds 8 to both x and y, and q 3 to y alone.
        int x = CellX(col) + (q == 1 || q == 2 ? 8 : 0), y = CellY(row) + (q >= 2 ? 8 : 0);
        // The same x and y serve for screen and picture: plain dirt is a window onto the scene
        // picture, not a repeated tile.
        return RegionMatches(x, y, CurrentScenePicture(), x, y, 8, 8);
    }
    bool QuadrantShowsEdge(int col, int row, int q, int pattern) const {
        int x = CellX(col) + (q == 1 || q == 2 ? 8 : 0), y = CellY(row) + (q >= 2 ? 8 : 0);
        // The sheet has a column for each quarter and a row for each pattern. Adding 1 steps over
        // the first pixel column and row of each entry.
        return RegionMatches(x, y, tunnelSheet, tunnelSheet.strideX * q + 1, tunnelSheet.strideY * pattern + 1, 8, 8,
                             true);
    }
};

// A lone tunnel cell at (22, 3), away from the tongue.
const std::initializer_list<const char*> kLoneTunnel = {"XXXX XXXX", "XXXXXXXXX", "XXXXXXXXX", "XX XXXXXX"};

TEST_F(MapRenderTest, DirtAmongSolidCellsIsTheScenePictureItself) {
    UseMap(kLoneTunnel);
    // Row 5 lies below the four rows given to UseMap, so this dirt has solid cells on all sides.
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(QuadrantShowsScene(26, 5, q)) << q;
}

TEST_F(MapRenderTest, DirtBesideATunnelGetsEdgesOnThatSideOnly) {
    UseMap(kLoneTunnel);
    // (23, 3) has the tunnel on its left: top-left pattern 1, bottom-left pattern 4.
    EXPECT_EQ(EdgePattern(23, 3, 0), 1);
    // The same open cell on the left is 1 for the top-left quarter but 4 for the bottom-left one,
    // as each quarter numbers its three neighbours from its own starting point.
    EXPECT_EQ(EdgePattern(23, 3, 3), 4);
    EXPECT_TRUE(QuadrantShowsEdge(23, 3, 0, 1));
    EXPECT_TRUE(QuadrantShowsEdge(23, 3, 3, 4));
    EXPECT_FALSE(QuadrantShowsScene(23, 3, 0));
    // The two right-hand quarters do not touch the tunnel and must stay plain scene.
    EXPECT_TRUE(QuadrantShowsScene(23, 3, 1));
    EXPECT_TRUE(QuadrantShowsScene(23, 3, 2));
    EXPECT_TRUE(CellShows(22, 3, floorTile, 0));
}

TEST_F(MapRenderTest, EdgePatternsReadTheirThreeNeighboursInOrder) {
    UseMap(kLoneTunnel);
    // A pattern adds 1, 2 and 4 for three neighbours. In these cases bottom-right counts
    // down-right as 2 and down as 4, and bottom-left counts down as 1 and left as 4, so the bits
    // go round clockwise.
    const struct {
        int col, row, q, pattern;
        const char* why;
    } cases[] = {
        {21, 2, 2, 2, "bottom-right of the cell up-left of the tunnel: only down-right is open"},
        {22, 2, 2, 4, "above the tunnel: down is bit 2 of bottom-right"},
        {22, 2, 3, 1, "and bit 0 of bottom-left"},
        {21, 3, 1, 4, "left of the tunnel: right is bit 2 of top-right"},
        {23, 0, 1, 4, "beside the root: above the map counts as solid"},
        {23, 0, 0, 0, "nothing open to the left or above"},
        {0, 0, 0, 0, "the corner: outside the map is solid"},
    };
    for (const auto& c : cases) EXPECT_EQ(EdgePattern(c.col, c.row, c.q), c.pattern) << c.why;
}

TEST_F(MapRenderTest, ARockIsDrawnOverItsEdges) {
    UseMap({"XXXX XXXX", "XXXXRXXXX"});
    // The cell lies right under the open one at (24, 0), so its dirt would have edges that the
    // rock must cover.
    EXPECT_TRUE(RegionMatches(CellX(24), CellY(1), rockPicture, 0, 0, 16, 16, true));
}

TEST_F(MapRenderTest, EachCreatureAndItemShowsItsFrame) {
    // The strings begin at column 20, so the fourth character of a row is column 23; the table
    // below follows the letters from there.
    UseMap({"XXXX XXXX", "XXXapBL$X", "XXX+SfFDX", "XXX@%1 XX"});
    const struct {
        int col, row;
        const Image* strip;
        int frame;
    } cases[] = {
        {23, 1, &antStrip, 0},  {24, 1, &antStrip, 2},  {25, 1, &antStrip, 4},  {26, 1, &antStrip, 5},
        {27, 1, &antStrip, 6},  {23, 2, &itemStrip, 0}, {24, 2, &itemStrip, 1}, {25, 2, &itemStrip, 2},
        {26, 2, &itemStrip, 3}, {27, 2, &itemStrip, 4}, {23, 3, &itemStrip, 5}, {24, 3, &itemStrip, 6},
        {25, 3, &commentMarker, 0}, {26, 3, &floorTile, 0},
    };
    for (const auto& c : cases) EXPECT_TRUE(CellShows(c.col, c.row, *c.strip, c.frame)) << c.col << ", " << c.row;
    // Freezing moves an ant to the next frame of the strip: 0 becomes 1 and 2 becomes 3. The bull
    // ant has to stay at 4, since 5 belongs to another creature.
    PowerUpOn(Game(), AntFreeze);
    Paint();
    EXPECT_TRUE(CellShows(23, 1, antStrip, 1)) << "frozen ant";
    EXPECT_TRUE(CellShows(24, 1, antStrip, 3)) << "frozen power ant";
    EXPECT_TRUE(CellShows(25, 1, antStrip, 4)) << "a bull ant does not freeze";
}

TEST_F(MapRenderTest, EachQueenCellShowsItsOwnQuarter) {
    UseMap({"XXXX XXXX", "XXXXQQXXX", "XXXXQQXXX"});
    // The offset into the picture is 16 pixels for each cell away from the queen's top-left one,
    // so (25, 2) shows the part at 16, 16.
    EXPECT_TRUE(RegionMatches(CellX(24), CellY(1), queenPicture, 0, 0, 16, 16));
    EXPECT_TRUE(RegionMatches(CellX(25), CellY(1), queenPicture, 16, 0, 16, 16));
    EXPECT_TRUE(RegionMatches(CellX(24), CellY(2), queenPicture, 0, 16, 16, 16));
    EXPECT_TRUE(RegionMatches(CellX(25), CellY(2), queenPicture, 16, 16, 16, 16));
}

TEST_F(MapRenderTest, TonguePiecesJoinTheirNeighbours) {
    UseMap({"XXXX XXXX", "XXX   XXX", "XXX   XXX"});
    EXPECT_TRUE(CellShows(24, 0, tongueStrip, 6)) << "the root alone: a tip joined upward";
    PowerUpOn(Game(), TongueDrill);
    Paint();
    EXPECT_TRUE(CellShows(24, 0, tongueStrip, 10)) << "the drill tip";
    // The drill has a tip of its own, so it must be off before the bends and the plain head are
    // compared.
    PowerUpOff(Game(), TongueDrill);
    // Down, right, down, left, left, up: every bend of the strip.
    const int moves[][2] = {{0, 1}, {1, 0}, {0, 1}, {-1, 0}, {-1, 0}, {0, -1}};
    // Asserted, because a refused step would move all later pieces and make the table below
    // meaningless. Six steps and the root make seven pieces.
    for (const auto& m : moves) ASSERT_TRUE(TongueStep(Game(), m[0], m[1]));
    Paint();
    const struct {
        int col, row, frame;
        const char* joins;
    } pieces[] = {
        {24, 0, 0, "the snout above, down"}, {24, 1, 3, "up, right"}, {25, 1, 5, "left, down"},
        {25, 2, 2, "up, left"},              {24, 2, 1, "right, left"}, {23, 2, 3, "right, up"},
        {23, 1, 8, "the head, joined downward"},
    };
    for (int i = 0; i < 7; ++i) {
        const auto& p = pieces[i];
        // The list runs from the root at index 0 to the head at the end. Checking the place first
        // keeps a wrong path apart from a wrong frame.
        ASSERT_EQ(Game().tongue[i], (MapCell{p.col, p.row}));
        EXPECT_EQ(TonguePieceFrame(i), p.frame) << p.joins;
        EXPECT_TRUE(CellShows(p.col, p.row, tongueStrip, p.frame)) << p.joins;
    }
    PowerUpOn(Game(), SteelTongue);
    Paint();
    // Steel uses the same frame numbers, taken from another strip: 1 is still the piece joining
    // right and left.
    EXPECT_TRUE(CellShows(24, 2, steelStrip, 1)) << "all of it turns to steel";
    EXPECT_TRUE(RegionMatches(kStubX, kStubYs[0], steelSheet, 1, 1, 16, 16, true)) << "the stub too";
}

TEST_F(MapRenderTest, RestoringARectangleTouchesNothingOutsideIt) {
    std::vector<Uint32> before;
    // Stored row by row, 40 to a row, so the pixel at (310, 310) is entry 10 * 40 + 10 = 410 when
    // it is read back below.
    for (int y = 300; y < 340; ++y)
        for (int x = 300; x < 340; ++x) before.push_back(Pixel(x, y));
    SDL_Rect junk = {300, 300, 40, 40};
    // The junk colour comes back from Pixel as 0x010203, so a pixel that was not redrawn can be
    // told from a restored one.
    SDL_FillRect(g_screen, &junk, SDL_MapRGB(g_screen->format, 1, 2, 3));
    RedrawPlayfieldRect(g_screen, 310, 310, 20, 20, nullptr, true);
    for (int y = 300; y < 340; ++y)
        for (int x = 300; x < 340; ++x) {
            // The far edges are outside: 310 plus 20 makes 329 the last restored column and row.
            bool inside = x >= 310 && x < 330 && y >= 310 && y < 330;
            Uint32 want = inside ? before[(y - 300) * 40 + (x - 300)] : 0x010203;
            ASSERT_EQ(Pixel(x, y), want) << x << ", " << y;
        }
}

TEST_F(MapRenderTest, ThePainedHeadShowsDuringTheDeathPause) {
    LoseLife(Game());
    Paint();
    // The tongue stub covers the head's lowest rows.
    EXPECT_TRUE(RegionMatches(kHeadX, kHeadY, painPicture, 0, 0, 64, 80));
    // A full redraw during the pause has to choose the pained head again, not fall back to the
    // usual one.
    RedrawPlayfield(g_screen);
    EXPECT_TRUE(RegionMatches(kHeadX, kHeadY, painPicture, 0, 0, 64, 80)) << "still dying";
    EXPECT_FALSE(RegionMatches(kHeadX, kHeadY, characterPicture, 0, 0, 64, 80));
}

// Whether picture holds the named head drawn over scene's pixels at the head's place.
bool ShowsHeadOverScene(const Image& picture, const char* head, int scene) {
    Image want;
    want.Create(picture.Width(), picture.Height());
    // Builds the expected picture the way it should look on screen: first the scene's pixels from
    // the head's place, then the head on top, so the scene shows through where the head is
    // transparent.
    scenePictures[scene].DrawPart(want.surface, 0, 0, kHeadX, kHeadY, 0, 0);
    GetImage(head)->Draw(want.surface, 0, 0);
    SDL_LockSurface(want.surface);
    SDL_LockSurface(picture.surface);
    // The pitch is compared first because memcmp runs over both surfaces as one block of pitch
    // times height bytes; with different pitches the rows would not line up.
    bool same = want.surface->pitch == picture.surface->pitch &&
                std::memcmp(want.surface->pixels, picture.surface->pixels, want.surface->pitch * want.Height()) == 0;
    SDL_UnlockSurface(picture.surface);
    SDL_UnlockSurface(want.surface);
    return same;
}

TEST_F(MapRenderTest, ScenesSixAndNineWearTheHelmet) {
    const struct {
        int scene;
        const char *head, *pain, *other;
    } cases[] = {{6, "helm.png", "helmpain.png", "nubby.png"},
                 {9, "helm.png", "helmpain.png", "nubby.png"},
                 {2, "nubby.png", "nubbypain.png", "helm.png"}};
    for (const auto& c : cases) {
        // Makes the two head pictures anew for the scene, so it has to run before they are
        // compared.
        SetUpSceneGraphics(c.scene);
        EXPECT_TRUE(ShowsHeadOverScene(characterPicture, c.head, c.scene)) << c.scene;
        EXPECT_TRUE(ShowsHeadOverScene(painPicture, c.pain, c.scene)) << c.scene;
        // The other head must not match, or the comparison would prove nothing.
        EXPECT_FALSE(ShowsHeadOverScene(characterPicture, c.other, c.scene)) << c.scene;
    }
}

TEST_F(MapRenderTest, AnImpossibleCellEndsTheProgram) {
    FatalOutcome outcome = RunFatal([] {
        // Cells are stored row by row, so this is column 3 of row 4, the order RenderTile and its
        // message use.
        Game().liveMap.cells[4 * kMapWidth + 3] = static_cast<TileCode>(27);
        RenderTile(g_screen, 3, 4);
    });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_NE(outcome.output.find(" Unhandled map type 27 in RenderTile(3, 4)"), std::string::npos) << outcome.output;
}

TEST(PlayfieldPictures, AMissingPictureEndsTheProgramNamingIt) {
    const struct {
        // Path within the data folder; that one link is removed from the copy.
        const char* missing;
        // The call that needs the missing picture and has to end the program.
        std::function<void()> load;
        const char* message;
    } cases[] = {
        {"comment.png", [] { LoadPlayfieldGraphics(); }, "Couldn't load 'comment.png'"},
        {"scenes/scene3.png", [] { LoadScenePicture(3); }, "Couldn't load 'scenes/scene3.png'"},
        {"tunnel4.png", [] { SetUpSceneGraphics(4); }, "Couldn't load tunnel4.png"},
        {"ant5.png", [] { SetUpSceneGraphics(5); }, "Couldn't find \"ant5.png\""},
    };
    for (const auto& c : cases) {
        FatalOutcome outcome = RunFatal([&] {
            // A copy of the data folder without the one picture.
            TempDir dir;
            // cp -s makes links instead of copies, so rm takes away a link and the real picture
            // stays. GNU cp needs an absolute source path for links into another folder.
            std::string copy = "cp -rs " + std::string(SNUFFLEWICK_DATA_DIR) + "/. " + dir.Path() + " && rm " +
                               dir.File(c.missing);
            // Pictures are looked up relative to the current folder, hence the chdir. A failed
            // set-up exits with 3, which cannot be mistaken for the 255 of a fatal error.
            if (std::system(copy.c_str()) != 0 || chdir(dir.Path().c_str()) != 0) std::exit(3);
            SDL_Init(SDL_INIT_VIDEO);
            SDL_SetVideoMode(800, 600, 24, SDL_SWSURFACE);
            // The shared pictures must load first for the scene cases. comment.png is one of them,
            // so in its case this call is left to load.
            if (std::string(c.missing) != "comment.png") LoadPlayfieldGraphics();
            c.load();
            // Reached only when load returned in spite of the missing picture; the 0 then fails
            // the check for 255.
            std::exit(0);
        });
        EXPECT_EQ(outcome.exitStatus, 255) << c.missing;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
}
}  // namespace
