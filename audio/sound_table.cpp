// sound_table.cpp -- the file of every sound, and the calls that play them through g_sound.
#include "audio/sound_table.h"

#include "audio/sound_service.h"
#include "core/fatal_error.h"

// Turns a Sound into the file it is read from and passes play, stop and fade requests to the
// service g_sound points at. The table is indexed by the enum's number, so its rows must stay in
// the order of Sound. PlaySoundCues walks a filled list: for effects it fetches a sample by file
// name and acts on that, while music goes to the service as a name. g_sound starts out null and is
// used directly here, so a service has to be in place before the first call that makes a sound.
const SoundFile kSoundFiles[kSoundCount] = {
    {"sound/sndEatBonus.ogg", true},      // EatBonus
    {"sound/sndEatQueen.ogg", true},      // EatQueen
    {"sound/sndEatAnt0.ogg", true},       // EatAnt0
    {"sound/sndEatAnt1.ogg", true},       // EatAnt1
    {"sound/sndEatAnt2.ogg", true},       // EatAnt2
    {"sound/sndEatAnt3.wav", true},       // EatAnt3
    {"sound/sndEatAnt4.ogg", true},       // EatAnt4
    {"sound/sndEatAnt5.ogg", true},       // EatAnt5
    {"sound/sndEatAnt6.ogg", true},       // EatAnt6
    {"sound/sndAntBite.ogg", true},       // AntBite
    {"sound/sndBackup.ogg", true},        // Backup
    {"sound/sndStaticPop.wav", true},     // StaticPop
    {"sound/sndDrillIn.ogg", true},       // DrillIn
    {"sound/sndDrillMid.ogg", true},      // DrillMid
    {"sound/sndDrillOut.ogg", true},      // DrillOut
    {"sound/sndDrillHitRock.ogg", true},  // DrillHitRock
    {"sound/sndExtraLife.ogg", true},     // ExtraLife
    {"sound/sndFastIn.ogg", true},        // FastIn
    {"sound/sndFastOut.ogg", true},       // FastOut
    {"sound/sndFreezeIn.ogg", true},      // FreezeIn
    {"sound/sndFreezeOut.ogg", true},     // FreezeOut
    {"sound/sndSteelIn.ogg", true},       // SteelIn
    {"sound/sndSteelOut.ogg", true},      // SteelOut
    {"sound/sndBonusPause.ogg", true},    // BonusPause
    {"sound/sndStaticIn.ogg", false},     // StaticIn
    {"sound/sndStaticOut.ogg", false},    // StaticOut
    {"sound/sndMouseEnter.wav", false},   // MouseEnter
    {"sound/sndMouseClick.wav", false},   // MouseClick
    {"sound/sndTitle.ogg", false},        // Title
    {"sound/sndScene1.ogg", false},       // Scene1
    {"sound/sndScene2.ogg", false},       // Scene2
    {"sound/sndScene3.ogg", false},       // Scene3
    {"sound/sndScene4.ogg", false},       // Scene4
    {"sound/sndScene5.ogg", false},       // Scene5
    {"sound/sndScene6.ogg", false},       // Scene6
    {"sound/sndScene7.ogg", false},       // Scene7
    {"sound/sndScene8.ogg", false},       // Scene8
    {"sound/sndScene9.ogg", false},       // Scene9
    {"sound/sndScene10.ogg", false},      // Scene10
    {"sound/sndSceneBonus.ogg", false},   // SceneBonus
    {"sound/sndEndScene.ogg", false},     // EndScene
    {"sound/sndWinGame.ogg", false},      // WinGame
    {"sound/sndLoseGame.ogg", false},     // LoseGame
};
static_assert(sizeof(kSoundFiles) / sizeof(kSoundFiles[0]) == kSoundCount, "one file per Sound");
// EatSound adds k to EatAnt0, so a Sound put in among them would turn up in the cycle; today that
// is 8 - 2 + 1 = 7.
static_assert(static_cast<int>(Sound::EatAnt6) - static_cast<int>(Sound::EatAnt0) + 1 == kEatSoundCount,
              "the eating sounds follow one another");
// SceneMusic counts on this: scene 4 is Scene1 + 4 - 1, which is Scene4 only while the pieces are
// adjacent.
static_assert(static_cast<int>(Sound::Scene10) - static_cast<int>(Sound::Scene1) == 9,
              "the scene pieces follow one another");

// Sound::Count has no row and must not get here; cues that carry it as a filler, such as
// StopMusic, are played without a lookup.
const char* SoundFileName(Sound sound) { return kSoundFiles[static_cast<int>(sound)].fileName; }

SoundSample* GetSound(Sound sound) { return g_sound->GetSample(SoundFileName(sound)); }

void PlaySound(Sound sound) { GetSound(sound)->Play(0, nullptr, false); }

void PlayMusicPiece(Sound piece, bool loop) { g_sound->PlayMusic(SoundFileName(piece), loop); }

namespace {
int g_eatSoundCounter = 0;  // never reset: the cycle runs across stages, games and the menu
}  // namespace

void PlayEatSound() {
    // Counter 6 gives EatAnt6, and counter 7 gives 7 % 7 = 0, EatAnt0 again.
    int i = g_eatSoundCounter % kEatSoundCount;
    ++g_eatSoundCounter;
    PlaySound(EatSound(i));
}

void RestartEatSoundCycle() { g_eatSoundCounter = 0; }

void PlaySoundCues(SoundCues& cues) {
    for (const SoundCue& cue : cues.list) {
        switch (cue.kind) {
            case CueKind::Play: PlaySound(cue.sound); break;
            case CueKind::Loop: GetSound(cue.sound)->Play(0, nullptr, true); break;
            case CueKind::Chain: {
                SoundSample* next = GetSound(cue.next);  // the loop is read first, as it always was
                // With next set, the flag does not repeat the first sound: that plays once, and
                // the flag is handed on to next, which then loops.
                GetSound(cue.sound)->Play(0, next, true);
                break;
            }
            case CueKind::Stop: GetSound(cue.sound)->Stop(cue.ms); break;
            case CueKind::Music: PlayMusicPiece(cue.sound, cue.loop); break;
            case CueKind::StopMusic: g_sound->StopMusic(); break;
            case CueKind::FadeOutAll: g_sound->FadeOutAllSounds(cue.ms); break;
            case CueKind::EatSound: PlayEatSound(); break;
        }
    }
    // Emptied after the last cue has been played, so the same list can take new cues without
    // repeating these.
    cues.list.clear();
}
