/*
 * Builds the common shell around a level's content and runs it until the level is left. build()
 * sets up the layer in a fixed order with the level's overrides called in between, and the buttons
 * it creates call back into the methods here. Back key, column and popup buttons all leave through
 * leaveTo, which silences the loops listed in loops_ before the fade. MUSIC decides whether
 * playLoop starts anything, and IsSound flips it. completionMenu doubles as the finished flag:
 * once LevelCompleted has set it, a second popup is refused and unlocking the settings does
 * nothing.
 */
#include "game/levels/level_frame.hpp"

#include <algorithm>
#include <string>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {
namespace {

// The column's buttons, as placed inside the settings menu (design units, scaled at build).
constexpr float kColumnX = 310;
// The places step down by 110 units from one button to the next: 300, 190, 80, -30, -140.
constexpr float kSettingsY = 300;
constexpr float kHomeY = 190;
constexpr float kMusicY = 80;
constexpr float kRestartY = -30;
constexpr float kNextY = -140;

// Only the settings tag is read back here, by settings_Action; the buttons are otherwise told
// apart by pointer.
constexpr int kSettingsTag = 1001;
constexpr int kHomeTag = 1002;
constexpr int kMusicTag = 1003;
constexpr int kRestartTag = 1004;
constexpr int kNextTag = 1005;

constexpr int kSettingsMenuZ = 90;
constexpr float kColumnMoveSeconds = 0.5f;
constexpr float kSceneFadeSeconds = 0.5f;
// Any effects volume above 1.0 is full volume.
constexpr float kFullEffectsVolume = 5.0f;

// The level-complete popup.
constexpr int kBackdropZ = 550;
// One above the backdrop, with title and buttons one higher again; all of them exceed
// kSettingsMenuZ (90), so the popup covers the settings column.
constexpr int kPanelZ = 551;
constexpr int kTitleZ = 552;
constexpr int kCompletionMenuZ = 552;
constexpr engine::Vec2 kTitlePos{384, 550};
// Three buttons sit 132 units apart around x = 384. Without a next button the remaining two use
// the kLastLevel places, 84 units either side of the same centre (300 and 468).
constexpr engine::Vec2 kCompletionNextPos{252, 425};
constexpr engine::Vec2 kCompletionHomePos{384, 425};
constexpr engine::Vec2 kCompletionRestartPos{516, 425};
constexpr engine::Vec2 kLastLevelHomePos{300, 425};
constexpr engine::Vec2 kLastLevelRestartPos{468, 425};
constexpr char kBackdropPicture[] = "popup_bg.png";
constexpr char kPanelPicture[] = "LevelCmplt_Popup.png";
constexpr char kTitlePicture[] = "levelcomplete.png";
constexpr char kNextPicture[] = "Button_next_screen.png";
constexpr char kHomePicture[] = "Button_home.png";
constexpr char kRestartPicture[] = "Button_refresh.png";

}  // namespace

LevelFrame::LevelFrame(const LevelTraits& traits) : traits_(traits) {}

// A level may be torn down by a path that did not go through leaveTo (the director's reset, a
// test's end): its loops must still fall silent with it.
LevelFrame::~LevelFrame() {
    // If leaveTo has already emptied the list and no loop has started since, this does nothing.
    stopAllLoops();
}

// Must be called on a finished object, not from a constructor, because it calls the level's pure
// virtual hooks. The settings menu has to exist before applySoundState, which writes to musicItem.
bool LevelFrame::build() {
    if (!engine::Layer::init()) return false;
    listenForKeys();
    initLevelState();
    fitToVisibleSize();
    listenForTouches();
    buildContent();
    buildSettingsMenu();
    applySoundState();
    // The popup opens over a running level, so its pictures are made ready behind the level's.
    engine::preparePictures({kBackdropPicture, kPanelPicture, kTitlePicture, kNextPicture,
                             kHomePicture, kRestartPicture});
    return true;
}

// ---- keys ---------------------------------------------------------------------------------------

void LevelFrame::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) {
        engine::log("level %d: key %d ignored", traits_.number, keyCode);
        return;
    }
    leaveTo(makeLevelSelectScene());
}

// ---- settings column ----------------------------------------------------------------------------

void LevelFrame::buildSettingsMenu() {
    auto makeItem = [this](const char* picture, float y, int tag, auto method) {
        auto item = engine::ImageButton::create(
            picture, picture, [this, method](engine::ImageButton* b) { (this->*method)(b); });
        item->setPosition({kColumnX * scaleX, y * scaleY});
        item->setScale(scaleX, scaleY);
        item->setTag(tag);
        return item;
    };
    auto settings =
        makeItem("Button_setting.png", kSettingsY, kSettingsTag, &LevelFrame::settings_Action);
    auto home = makeItem("Button_home.png", kHomeY, kHomeTag, &LevelFrame::HomeMethod);
    auto music = makeItem("Button_music_on.png", kMusicY, kMusicTag, &LevelFrame::IsSound);
    auto restart = makeItem("Button_refresh.png", kRestartY, kRestartTag, &LevelFrame::restartgame);
    std::unique_ptr<engine::ImageButton> next;
    if (traits_.hasNext)
        next = makeItem("Button_next_screen.png", kNextY, kNextTag, &LevelFrame::Next_MakeUp);

    // Added bottom to top: the settings button lies over the folded column.
    auto menu = engine::Menu::create();
    // The menu takes ownership and hands back the plain pointer kept here. Without a next button
    // nextItem stays null, which is why the loops over the column skip null entries.
    restartItem = menu->addItem(std::move(restart));
    musicItem = menu->addItem(std::move(music));
    homeItem = menu->addItem(std::move(home));
    if (next) nextItem = menu->addItem(std::move(next));
    settingsItem = menu->addItem(std::move(settings));
    settingsMenu = addChild(std::move(menu), kSettingsMenuZ);

    // The buttons were created at their open places, so this first fold slides them under the
    // settings button and sets menuClosed to match.
    foldColumn();
}

// The place each column button has when the column is open.
engine::Vec2 LevelFrame::columnPlace(const engine::ImageButton* item) const {
    // Starts from the settings button's own height, which remains when no other button matches;
    // foldColumn relies on this to find the folding point. With scaleY at 0.5, the home button
    // would get y = 190 * 0.5 = 95.
    float y = kSettingsY;
    if (item == homeItem) y = kHomeY;
    if (item == musicItem) y = kMusicY;
    if (item == restartItem) y = kRestartY;
    if (item == nextItem) y = kNextY;
    return {kColumnX * scaleX, y * scaleY};
}

void LevelFrame::foldColumn() {
    const engine::Vec2 underSettings = columnPlace(settingsItem);
    for (engine::ImageButton* item : {homeItem, musicItem, restartItem, nextItem}) {
        if (!item) continue;
        // Disabled before the slide starts, so a button on its way in no longer takes a tap.
        item->setEnabled(false);
        item->runAction(engine::moveTo(kColumnMoveSeconds, underSettings));
    }
    menuClosed = true;
}

void LevelFrame::unfoldColumn() {
    for (engine::ImageButton* item : {homeItem, musicItem, restartItem, nextItem}) {
        if (!item) continue;
        item->runAction(engine::moveTo(kColumnMoveSeconds, columnPlace(item)));
        item->setEnabled(true);
    }
    menuClosed = false;
}

void LevelFrame::foldSettingsColumn() {
    if (!menuClosed) foldColumn();
}

void LevelFrame::settings_Action(engine::ImageButton*) {
    engine::log("tag=%d", tag());
    if (settingsItem->tag() != kSettingsTag) return;
    clickedSound();
    if (menuClosed)
        unfoldColumn();
    else
        foldColumn();
}

// ---- sound --------------------------------------------------------------------------------------

void LevelFrame::applySoundState() {
    // Applies the stored setting to this level's icon and to the audio without changing MUSIC, so
    // the choice carries over from screen to screen.
    if (MUSIC == 1) {
        engine::audio().resumeBackgroundMusic();
        musicItem->setNormalPicture("Button_music_on.png");
        engine::audio().setEffectsVolume(kFullEffectsVolume);
    } else {
        musicItem->setNormalPicture("Button_music_off.png");
        engine::audio().pauseBackgroundMusic();
        engine::audio().setEffectsVolume(0.0f);
    }
}

void LevelFrame::IsSound(engine::ImageButton*) {
    // The click comes before the switch, so it is played under the old setting.
    clickedSound();
    if (MUSIC == 0) {
        musicItem->setNormalPicture("Button_music_on.png");
        engine::audio().resumeBackgroundMusic();
        engine::audio().setEffectsVolume(kFullEffectsVolume);
        MUSIC = 1;
    } else {
        musicItem->setNormalPicture("Button_music_off.png");
        engine::audio().pauseBackgroundMusic();
        // Muting leaves loops_ alone: a loop that is running stays listed and is still stopped
        // when the level is left.
        engine::audio().setEffectsVolume(0.0f);
        MUSIC = 0;
    }
}

void LevelFrame::BellSound() {
    if (traits_.hasBell) playEffect("Bell.mp3");
}

engine::EffectId LevelFrame::playLoop(const char* file) {
    // A loop asked for while the sound is off is not remembered, so switching the sound on later
    // does not start it; the level has to ask again.
    if (MUSIC != 1) return 0;
    const engine::EffectId id = engine::audio().playEffect(file, true, 1.0f, 0.0f, 1.0f);
    loops_.push_back(id);
    return id;
}

void LevelFrame::stopLoop(engine::EffectId id) {
    // Zero is what playLoop returns when silent, so a level can pass its stored id back without
    // checking it.
    if (id == 0) return;
    engine::audio().stopEffect(id);
    loops_.erase(std::remove(loops_.begin(), loops_.end(), id), loops_.end());
}

void LevelFrame::stopAllLoops() {
    for (engine::EffectId id : loops_) engine::audio().stopEffect(id);
    loops_.clear();
}

// ---- leaving the level --------------------------------------------------------------------------

void LevelFrame::HomeMethod(engine::ImageButton*) {
    clickedSound();
    leaveTo(makeMainMenuScene());
}

void LevelFrame::restartgame(engine::ImageButton*) {
    clickedSound();
    leaveTo(makeSameLevel());
}

void LevelFrame::Next_MakeUp(engine::ImageButton*) {
    clickedSound();
    // The next button opens the level select, as the back key does, rather than a particular
    // level.
    leaveTo(makeLevelSelectScene());
}

void LevelFrame::leaveTo(std::unique_ptr<engine::Scene> next) {
    // A scrub or shower loop must not sound on over the next screen; when the next screen could
    // not be built the level stays, loops and all.
    if (next) stopAllLoops();
    // Built before the call and kept in a local, so the pointer from c_str() stays valid
    // throughout fadeTo. The null test above must also come before std::move empties next.
    const std::string failure =
        "level " + std::to_string(traits_.number) + ": the next screen could not be built; staying";
    fadeTo(std::move(next), kSceneFadeSeconds, failure.c_str());
}

// ---- a tool left in the hand
// ---------------------------------------------------------------------

void LevelFrame::putDownHeldTool() {
    // Calls the level's hook directly, with no touch behind it, so touchPoint still holds whatever
    // was set last.
    levelTouchEnded();
}

// ---- menu lock ----------------------------------------------------------------------------------

void LevelFrame::setSettingsEnabled(bool enabled) {
    for (engine::ImageButton* item : {settingsItem, homeItem, musicItem, restartItem, nextItem})
        if (item) item->setEnabled(enabled);
}

void LevelFrame::lockSettingsMenu() {
    setSettingsEnabled(false);
}

void LevelFrame::unlockSettingsMenu() {
    // A finished level keeps its settings switched off for good.
    if (isCompleted()) return;
    setSettingsEnabled(true);
}

// ---- level completion ---------------------------------------------------------------------------

void LevelFrame::LevelCompleted(float) {
    // The flag tested here is set only when completionMenu is assigned near the end, so a repeated
    // call adds no second popup and plays no second finish sound.
    if (isCompleted()) {
        engine::log("level %d: already complete", traits_.number);
        return;
    }
    const engine::Size visible = engine::director().visibleSize();
    const engine::Vec2 centre{visible.width / 2, visible.height / 2};
    playEffect("Level_Finish.mp3");

    const Scaling s = scaling();
    completionBackdrop = placeSprite(this, kBackdropPicture, centre, {s.sx, s.sy}, kBackdropZ);
    completionPanel = placeSprite(this, kPanelPicture, centre, {s.sx, s.sy}, kPanelZ);
    completionTitle = addScaled(this, s, kTitlePicture, kTitlePos, kTitleZ);

    // The popup's buttons keep their natural size; only their places follow the screen.
    auto button = [this, &s](const char* file, engine::Vec2 design, auto method) {
        // The click callback outlives this function, so it copies the method pointer and this; s
        // is borrowed only by the outer helper, which is used while s exists.
        auto item = engine::ImageButton::create(
            file, file, [this, method](engine::ImageButton* b) { (this->*method)(b); });
        item->setPosition(s.at(design));
        return item;
    };
    std::unique_ptr<engine::ImageButton> next;
    if (traits_.hasNext) next = button(kNextPicture, kCompletionNextPos, &LevelFrame::Next_MakeUp);
    auto home = button(kHomePicture, traits_.hasNext ? kCompletionHomePos : kLastLevelHomePos,
                       &LevelFrame::HomeMethod);
    auto restart =
        button(kRestartPicture, traits_.hasNext ? kCompletionRestartPos : kLastLevelRestartPos,
               &LevelFrame::restartgame);

    auto menu = engine::Menu::create();
    // With the menu at the origin, the scaled button places count directly as layer points.
    menu->setPosition({0, 0});
    completionHomeItem = menu->addItem(std::move(home));
    completionRestartItem = menu->addItem(std::move(restart));
    if (next) completionNextItem = menu->addItem(std::move(next));
    completionMenu = addChild(std::move(menu), kCompletionMenuZ);

    // Called directly because unlockSettingsMenu now returns early, so nothing switches these
    // buttons back on. With the listeners paused below, the back key is off too and the popup's
    // buttons are the way out.
    setSettingsEnabled(false);
    // Only this layer's own touch and key listeners; the popup's menu keeps listening.
    engine::events().pauseListenersFor(this);
}

}  // namespace game
