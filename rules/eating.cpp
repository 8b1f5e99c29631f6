// eating.cpp -- eating creatures, the queen and tokens, picking up items, and scoring.
#include "rules/eating.h"

#include "audio/sound_table.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "core/text_table.h"
#include "playfield/level_map.h"
#include "playfield/play_screen_layout.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/lives.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"

namespace {
// Per difficulty: Easy, Normal; rows in ScoreItem order.
constexpr int kPoints[kScoreItems][2] = {
    {2, 5},      // ScoreAnt
    {7, 15},     // ScorePowerAnt
    {5, 10},     // ScoreBullAnt
    {12, 25},    // ScoreLarva
    {10, 20},    // ScoreQueen
    {15, 30},    // ScoreToken
    {7, 15},     // ScorePerSecond: each whole second left when the queen is eaten
    {75, 200},   // ScoreAntsCleared: no ant and no larva left
    {600, 900},  // ScoreExtraLifeStep: a life each time the score passes a multiple
};

int g_eatSoundCounter = 0;  // never reset: the cycle runs across stages, games and the menu

// Cell (x, y)'s top-left corner on the screen.
int ScreenX(int x) { return kCellSize * x; }
int ScreenY(int y) { return kCellSize * y + kMapOriginY; }

// Steel Tongue two times in three, an extra life one time in three.
PowerUpKind RollPowerAntGift() {
    for (;;) {
        if (RandomInt(2) == 1) return SteelTongue;
        if (RandomInt(100) >= 50) return ExtraLife;
    }
}

void RemoveLarvaAt(int x, int y) {
    LarvaList& larvae = GetLarvaList();
    for (size_t i = 0; i < larvae.size(); ++i) {
        if (larvae[i].x == x && larvae[i].y == y) {
            larvae[i] = larvae.back();
            larvae.pop_back();
            return;
        }
    }
}

void EatQueen(int x, int y) {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    int queenPoints = Points(ScoreQueen, play.difficulty);
    record.ants += 1;
    record.antPoints += queenPoints;
    record.stageScore += queenPoints;
    record.timeLeftSeconds = play.bonusTimer / 1000;
    record.timeBonus = record.timeLeftSeconds * Points(ScorePerSecond, play.difficulty);
    record.stageScore += record.timeBonus;
    PlaySound(Sound::EatQueen);
    RemoveQueen(x, y);
    AddScore(queenPoints + record.timeBonus, x, y);
    play.stageComplete = true;
    if (record.stage == LastStage) record.won = true;
    record.stage += 1;
}

void EatToken(int x, int y) {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    // Bonus-stage tokens are gone for good; elsewhere a restart brings them back.
    if (IsBonusStage()) SetTile(templateMap, x, y, Tunnel);
    play.bonusTimer += 250;
    int points = Points(ScoreToken, play.difficulty);
    record.tokens += 1;
    record.tokenPoints += points;
    record.stageScore += points;
    AddScore(points, x, y);
    PlaySound(Sound::EatBonus);
}

void PickUpItem(int x, int y, int code) {
    // An extra life is taken once; the other items are back after a restart.
    if (code == ExtraLifeItem) SetTile(templateMap, x, y, Tunnel);
    GetGameRecord().powerUps += 1;
    PowerUpOn(static_cast<PowerUpKind>(code - ExtraLifeItem));
}
}  // namespace

int Points(ScoreItem item, int difficulty) { return kPoints[item][difficulty]; }

void PlayEatSound() {
    int i = g_eatSoundCounter % kEatSoundCount;
    ++g_eatSoundCounter;
    PlaySound(EatSound(i));
}

void AddScore(int points, int x, int y) {
    if (points == 0) return;
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    AddFlyingNumber(ScreenX(x), ScreenY(y), kScoreBoxX, 0, points);
    int step = Points(ScoreExtraLifeStep, play.difficulty);
    int before = record.score / step;
    record.score += points;
    if (record.score / step != before) {
        PlaySound(Sound::ExtraLife);
        play.lives += 1;
        AddFlyingText(ScreenX(x), ScreenY(y), kLivesBoxX, 0, GetText(TextExtraLife));
    }
    ChangedHud();
}

void EatAnt(int x, int y, int kind, bool playSound) {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    RemoveAntAt(x, y);
    int points = 0;
    switch (kind) {
        case Ant: points = Points(ScoreAnt, play.difficulty); break;
        case PowerAnt:
            points = Points(ScorePowerAnt, play.difficulty);
            PowerUpOn(RollPowerAntGift());
            break;
        case BullAnt: points = Points(ScoreBullAnt, play.difficulty); break;
        case Larva:
            points = Points(ScoreLarva, play.difficulty);
            RemoveLarvaAt(x, y);
            break;
        default: FatalError("Unhandled type %i in EatAnt()\n", kind);
    }
    record.ants += 1;
    record.antPoints += points;
    record.stageScore += points;
    if (GetAntList().empty() && GetLarvaList().empty()) {
        int bonus = Points(ScoreAntsCleared, play.difficulty);
        record.clearedBonus += bonus;
        points += bonus;
    }
    AddScore(points, x, y);
    if (playSound) PlayEatSound();
}

void RemoveQueen(int x, int y) {
    int hx = GetTile(liveMap, x - 1, y) == Queen ? -1 : GetTile(liveMap, x + 1, y) == Queen ? 1 : 0;
    int vy = GetTile(liveMap, x, y - 1) == Queen ? -1 : GetTile(liveMap, x, y + 1) == Queen ? 1 : 0;
    const MapCell others[3] = {{x + hx, y}, {x, y + vy}, {x + hx, y + vy}};
    for (const MapCell& c : others) {
        SetTile(liveMap, c.x, c.y, Tunnel);
        ChangedCell(c.x, c.y);
    }
}

void EnterCell(int x, int y, int oldCode) {
    PlayState& play = GetPlayState();
    switch (oldCode) {
        case Tunnel:
        case Dirt: break;
        case Tongue:
            PlaySound(Sound::AntBite);
            LoseLife();
            break;
        case Ant:
        case PowerAnt:
        case BullAnt:
        case Larva: EatAnt(x, y, oldCode, true); break;
        case Queen: EatQueen(x, y); break;
        case Token: EatToken(x, y); break;
        default:
            if (IsItemTile(oldCode)) {
                PickUpItem(x, y, oldCode);
            } else if (IsCommentTile(oldCode)) {
                play.commentIndex = oldCode - Comment1 + 1;
                play.commentShowing = true;
            }
            break;
    }
}
