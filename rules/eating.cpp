// eating.cpp -- eating creatures, the queen and tokens, picking up items, and scoring.
#include "rules/eating.h"

#include "audio/sound_cues.h"
#include "core/fatal_error.h"
#include "core/text_table.h"
#include "playfield/level_map.h"
#include "playfield/play_screen_layout.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/lives.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"
#include "rules/stages.h"

namespace {
// Cell (x, y)'s top-left corner on the screen.
int ScreenX(int x) { return kCellSize * x; }
// The map starts kMapOriginY pixels down the screen, so only the y conversion adds an offset.
int ScreenY(int y) { return kCellSize * y + kMapOriginY; }

// Steel Tongue two times in three, an extra life one time in three.
PowerUpKind RollPowerAntGift(PlaySession& session) {
    // Each round gives Steel Tongue with chance 1/2 and an extra life with chance 1/4, and rolls
    // again in the remaining 1/4. Leaving out the repeats, that is 2/3 against 1/3. Each roll
    // draws from the session's random source, so changing their number or order changes what later
    // draws give.
    for (;;) {
        if (session.random.Int(2) == 1) return SteelTongue;
        if (session.random.Int(100) >= 50) return ExtraLife;
    }
}

void RemoveLarvaAt(PlaySession& session, int x, int y) {
    LarvaList& larvae = session.larvae;
    for (size_t i = 0; i < larvae.size(); ++i) {
        if (larvae[i].x == x && larvae[i].y == y) {
            // The last larva fills the gap, so the list's order is not kept. Nothing happens when
            // no larva stands at (x, y).
            larvae[i] = larvae.back();
            larvae.pop_back();
            return;
        }
    }
}

void EatQueen(PlaySession& session, int x, int y) {
    PlayState& play = session.play;
    GameRecord& record = session.record;
    int queenPoints = Points(ScoreQueen, play.difficulty);
    // The queen counts as an ant in the stage's statistics.
    record.ants += 1;
    record.antPoints += queenPoints;
    record.stageScore += queenPoints;
    // Only whole seconds pay: on Normal a timer of 12900 ms gives 12 seconds and 12 * 15 = 180
    // points, which fly together with the queen's 20 as one 200.
    record.timeLeftSeconds = play.bonusTimer / 1000;
    record.timeBonus = record.timeLeftSeconds * Points(ScorePerSecond, play.difficulty);
    record.stageScore += record.timeBonus;
    session.sounds.Play(Sound::EatQueen);
    RemoveQueen(session, x, y);
    AddScore(session, queenPoints + record.timeBonus, x, y);
    play.stageComplete = true;
    // Tested before the stage number goes up, while it still names the stage just won. AddScore
    // has also run by now, so the labels it recorded show that stage and not the next.
    if (record.stage == LastStageOf(session)) record.won = true;
    record.stage += 1;
}

void EatToken(PlaySession& session, int x, int y) {
    PlayState& play = session.play;
    GameRecord& record = session.record;
    // Bonus-stage tokens are gone for good; elsewhere a restart brings them back.
    if (IsBonusStage(session)) SetTile(session.templateMap, x, y, Tunnel);
    // In ms: four tokens lengthen the bonus time by one second, which also raises what the queen
    // pays.
    play.bonusTimer += 250;
    int points = Points(ScoreToken, play.difficulty);
    record.tokens += 1;
    record.tokenPoints += points;
    record.stageScore += points;
    AddScore(session, points, x, y);
    session.sounds.Play(Sound::EatBonus);
}

void PickUpItem(PlaySession& session, int x, int y, int code) {
    // An extra life is taken once; the other items are back after a restart.
    if (code == ExtraLifeItem) SetTile(session.templateMap, x, y, Tunnel);
    session.record.powerUps += 1;
    // The item tile codes must run in the same order as PowerUpKind, with ExtraLifeItem standing
    // for value 0.
    PowerUpOn(session, static_cast<PowerUpKind>(code - ExtraLifeItem));
}
}  // namespace

// difficulty must be 0 or 1, as it indexes the table directly; a larva on Normal gives 25.
int Points(ScoreItem item, int difficulty) { return RulesOf(difficulty).points[item]; }

// Adds to the game's score only; the callers keep the stage's own sums. Zero points leave no
// flying text and no label change.
void AddScore(PlaySession& session, int points, int x, int y) {
    if (points == 0) return;
    PlayState& play = session.play;
    GameRecord& record = session.record;
    AddFlyingNumber(session, ScreenX(x), ScreenY(y), kScoreBoxX, 0, points);
    int step = Points(ScoreExtraLifeStep, play.difficulty);
    int before = record.score / step;
    record.score += points;
    // Whole steps are compared, so landing exactly on a multiple counts. On Normal, 890 + 20 = 910
    // moves the quotient by 900 from 0 to 1 and grants a life. One call grants at most one life,
    // however many points it adds.
    if (record.score / step != before) {
        session.sounds.Play(Sound::ExtraLife);
        play.lives += 1;
        AddFlyingText(session, ScreenX(x), ScreenY(y), kLivesBoxX, 0, GetText(TextExtraLife));
    }
    // Comes last because the record copies the numbers now, and both score and lives may have
    // changed.
    ChangedHud(session);
}

void EatAnt(PlaySession& session, int x, int y, int kind, bool playSound) {
    PlayState& play = session.play;
    GameRecord& record = session.record;
    // The ant, and for a larva its list entry below, must be gone before the test for empty lists,
    // or the last one eaten would not bring the cleared bonus.
    RemoveAntAt(session, x, y);
    int points = 0;
    switch (kind) {
        case Ant: points = Points(ScoreAnt, play.difficulty); break;
        case PowerAnt:
            points = Points(ScorePowerAnt, play.difficulty);
            PowerUpOn(session, RollPowerAntGift(session));
            break;
        case BullAnt: points = Points(ScoreBullAnt, play.difficulty); break;
        case Larva:
            points = Points(ScoreLarva, play.difficulty);
            RemoveLarvaAt(session, x, y);
            break;
        default: FatalError("Unhandled type %i in EatAnt()\n", kind);
    }
    record.ants += 1;
    record.antPoints += points;
    record.stageScore += points;
    if (session.ants.empty() && session.larvae.empty()) {
        int bonus = Points(ScoreAntsCleared, play.difficulty);
        record.clearedBonus += bonus;
        // The bonus joins the eat's points in one flying number: a last plain ant on Normal shows
        // 5 + 200 = 205.
        points += bonus;
    }
    AddScore(session, points, x, y);
    // playSound silences the eating sound only; an extra life earned in AddScore is still heard.
    if (playSound) session.sounds.NextEatSound();
}

void RemoveQueen(PlaySession& session, int x, int y) {
    // The queen fills a 2 by 2 block, and the neighbours tell which quarter was entered. Entering
    // the lower right one at (5, 7) finds -1 both ways and clears (4, 7), (5, 6) and (4, 6). The
    // other quarters must therefore still be on the live map when this is called.
    int hx = GetTile(session.liveMap, x - 1, y) == Queen ? -1 : GetTile(session.liveMap, x + 1, y) == Queen ? 1 : 0;
    int vy = GetTile(session.liveMap, x, y - 1) == Queen ? -1 : GetTile(session.liveMap, x, y + 1) == Queen ? 1 : 0;
    const MapCell others[3] = {{x + hx, y}, {x, y + vy}, {x + hx, y + vy}};
    for (const MapCell& c : others) {
        SetTile(session.liveMap, c.x, c.y, Tunnel);
        ChangedCell(session, c.x, c.y);
    }
}

void EnterCell(PlaySession& session, int x, int y, int oldCode) {
    PlayState& play = session.play;
    switch (oldCode) {
        case Tunnel:
        case Dirt: break;
        // The head has run into the tongue's own path, which costs a life.
        case Tongue:
            session.sounds.Play(Sound::AntBite);
            LoseLife(session);
            break;
        case Ant:
        case PowerAnt:
        case BullAnt:
        case Larva: EatAnt(session, x, y, oldCode, true); break;
        case Queen: EatQueen(session, x, y); break;
        case Token: EatToken(session, x, y); break;
        default:
            if (IsItemTile(oldCode)) {
                PickUpItem(session, x, y, oldCode);
            } else if (IsCommentTile(oldCode)) {
                // Counted from 1, so the tile Comment1 gives 1.
                play.commentIndex = oldCode - Comment1 + 1;
                play.commentShowing = true;
            }
            break;
    }
}
