// playfield_graphics.cpp -- loading the play pictures and composing the per-scene surfaces.
#include "playfield/playfield_graphics.h"

#include <SDL.h>

#include <string>

#include "core/fatal_error.h"
#include "gfx/image_cache.h"
#include "playfield/map_renderer.h"
#include "rules/play_session.h"

// Start-up loads the pictures that are the same in every scene and creates blank surfaces sized
// from them; SetUpSceneGraphics then fills those surfaces for one scene, drawing over its floor
// tile or its scene picture. LoadPlayfieldGraphics therefore has to run first. The results stay in
// these globals until FreePlayfieldGraphics releases them. A failed Load or Create goes to
// FatalError.
Image scenePictures[kSceneCount + 1];
PaddedImageSheet tunnelSheet(8, 8, 8, 8);
Image floorTile;
Image rockPicture;
PaddedImageSheet tongueSheet(16, 16, 0, 16);
PaddedImageSheet steelSheet(16, 16, 0, 16);
ImageSheet tongueStrip(16, 16, 0, 16);
ImageSheet steelStrip(16, 16, 0, 16);
ImageSheet antStrip(16, 16, 0, 16);
Image queenPicture;
ImageSheet itemIcons(16, 16, 0, 16);
ImageSheet itemStrip(16, 16, 0, 16);
Image commentIcon;
Image commentMarker;
Image characterPicture;
Image painPicture;
ImageSheet hudIcons(32, 32, 0, 32);
Image messageBoxPicture;

namespace {
// Every play picture is needed the moment play starts, so one that cannot be
// loaded ends the program here, naming the file, rather than later on a
// picture with no surface.
void LoadOrDie(Image& image, const char* fileName, bool colorKey) {
    if (!image.Load(fileName)) FatalError("Couldn't load '%s'\n", fileName);
    // The key is set after Load because SDL keeps it on the surface, which loading supplies.
    if (colorKey) image.SetMagentaColorKey();
}

void CreateOrDie(Image& image, int width, int height, const char* what) {
    if (!image.Create(width, height)) FatalError("Couldn't create the %s picture: %s\n", what, SDL_GetError());
}

// Tongue or ant frames, each over the floor; the sheets are padded, the strips not.
void ComposeStrip(ImageSheet& strip, const PaddedImageSheet& sheet) {
    // The strip's height sets the frame count, and a remainder shorter than a cell is left out: a
    // height of 100 gives six frames, since 96 fits and 112 does not.
    for (int i = 0; kCellSize * (i + 1) <= strip.Height(); ++i) {
        floorTile.Draw(strip.surface, 0, kCellSize * i);
        // The + 1 steps over the padding before a frame, so frame i lands at exactly 16 * i in the
        // strip, whatever the sheet's stride.
        sheet.DrawPart(strip.surface, 0, kCellSize * i, 1, sheet.strideY * i + 1, kCellSize, kCellSize);
    }
}

// The head and queen pictures are shared through the cache and drawn over
// other pixels here, so their magenta background is made transparent.
Image* GetKeyedImage(const char* fileName) {
    // The key is put on the shared picture itself, so it holds for other users of the same cached
    // file too.
    Image* image = GetImage(fileName);
    image->SetMagentaColorKey();
    return image;
}

// The scene's pixels from the head's place go down first and the keyed head over them, so drawing
// target later also restores the background around the head.
void ComposeHead(Image& target, const Image& scene, const char* baseName) {
    scene.DrawPart(target.surface, 0, 0, kHeadX, kHeadY, 0, 0);
    GetKeyedImage(baseName)->Draw(target.surface, 0, 0);
}

void ComposeFloor() {
    static constexpr int kQuadrantX[] = {0, 8, 8, 0};
    static constexpr int kQuadrantY[] = {0, 0, 8, 8};
    // Quadrants run clockwise from the top left, as in EdgePattern: q = 2 takes the third tile of
    // the sheet's first row to (8, 8).
    for (int q = 0; q < 4; ++q)
        tunnelSheet.DrawPart(floorTile.surface, kQuadrantX[q], kQuadrantY[q], tunnelSheet.strideX * q + 1, 1, 8, 8);
}

void ComposeAntStrip(int scene) {
    std::string fileName = "ant" + std::to_string(scene) + ".png";
    PaddedImageSheet sheet(16, 16, 0, 16);
    if (!sheet.Load(fileName.c_str())) FatalError("Couldn't find \"%s\"\n", fileName.c_str());
    // The surface is made once, at the size of the first sheet loaded. Later scenes draw into it
    // again, so that first height goes on setting the frame count.
    if (!antStrip.surface) CreateOrDie(antStrip, sheet.Width(), sheet.Height(), "ant strip");
    ComposeStrip(antStrip, sheet);
}
}  // namespace

void LoadPlayfieldGraphics() {
    LoadOrDie(commentIcon, "comment.png", true);
    LoadOrDie(tongueSheet, "tongue.png", true);
    LoadOrDie(rockPicture, "rock.png", true);
    LoadOrDie(steelSheet, "steel.png", true);
    LoadOrDie(itemIcons, "powicons.png", true);
    LoadOrDie(hudIcons, "powicons2.png", true);
    LoadOrDie(messageBoxPicture, "commback.png", true);
    // The loads come first because several of these surfaces take their size from a loaded
    // picture.
    CreateOrDie(commentMarker, commentIcon.Width(), commentIcon.Height(), "comment marker");
    CreateOrDie(floorTile, kCellSize, kCellSize, "floor");
    CreateOrDie(tongueStrip, tongueSheet.Width(), tongueSheet.Height(), "tongue strip");
    CreateOrDie(steelStrip, steelSheet.Width(), steelSheet.Height(), "steel strip");
    CreateOrDie(queenPicture, 2 * kCellSize, 2 * kCellSize, "queen");
    CreateOrDie(itemStrip, itemIcons.Width(), itemIcons.Height(), "item strip");
    // Both heads get the size of nubby.png; SDL clips whatever part of a helmet or pain picture
    // reaches beyond it.
    const Image* head = GetImage("nubby.png");
    CreateOrDie(characterPicture, head->Width(), head->Height(), "head");
    CreateOrDie(painPicture, head->Width(), head->Height(), "head");
}

void LoadScenePicture(int scene) {
    Image& picture = scenePictures[scene];
    // An existing surface marks the scene as loaded. The number is used as the index as it stands,
    // so callers pass 1 to 10.
    if (picture.surface) return;
    std::string fileName = "scenes/scene" + std::to_string(scene) + ".png";
    if (!picture.Load(fileName.c_str())) FatalError("Couldn't load '%s'\n", fileName.c_str());
}

const Image& CurrentScenePicture() {
    int scene = ShownSession().play.sceneNumber;
    // A number outside 1..10 falls back to scene 1, which keeps the index inside the array.
    if (scene < 1 || scene > kSceneCount) scene = 1;
    return scenePictures[scene];
}

// The order matters: the heads copy from the scene picture, the floor is cut from the tunnel
// sheet, and the strips, queen and comment marker start from the floor. Composed earlier, they
// would show the previous scene's pixels.
void SetUpSceneGraphics(int scene) {
    LoadScenePicture(scene);
    const Image& picture = scenePictures[scene];
    bool helmet = scene == 6 || scene == 9;
    ComposeHead(characterPicture, picture, helmet ? "helm.png" : "nubby.png");
    ComposeHead(painPicture, picture, helmet ? "helmpain.png" : "nubbypain.png");

    std::string tunnelName = "tunnel" + std::to_string(scene) + ".png";
    if (!tunnelSheet.Load(tunnelName.c_str())) FatalError("Couldn't load %s\n", tunnelName.c_str());
    tunnelSheet.SetMagentaColorKey();
    ComposeFloor();

    ComposeStrip(tongueStrip, tongueSheet);
    ComposeStrip(steelStrip, steelSheet);
    ComposeAntStrip(scene);

    for (int i = 0; i < 4; ++i) floorTile.Draw(queenPicture.surface, kCellSize * (i % 2), kCellSize * (i / 2));
    GetKeyedImage("queen.png")->Draw(queenPicture.surface, 0, 0);

    floorTile.Draw(commentMarker.surface, 0, 0);
    commentIcon.Draw(commentMarker.surface, 0, 0);

    for (int i = 0; kCellSize * (i + 1) <= itemStrip.Height(); ++i) {
        floorTile.Draw(itemStrip.surface, 0, kCellSize * i);
        // These icons have no padding, so source and target offsets are equal, unlike in
        // ComposeStrip.
        itemIcons.DrawPart(itemStrip.surface, 0, kCellSize * i, 0, kCellSize * i, kCellSize, kCellSize);
    }
}

void FreePlayfieldGraphics() {
    Image* globals[] = {&tunnelSheet,  &floorTile,   &rockPicture,      &tongueSheet,    &steelSheet,
                        &tongueStrip,  &steelStrip,  &antStrip,         &queenPicture,   &itemIcons,
                        &itemStrip,    &commentIcon, &commentMarker,    &characterPicture, &painPicture,
                        &hudIcons,     &messageBoxPicture};
    // A new global picture has to be added to this list by hand. Pictures obtained through
    // GetImage are not in it, since the cache shares them.
    for (Image* image : globals) image->Free();
    for (Image& picture : scenePictures) picture.Free();
}
