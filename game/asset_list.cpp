// The one list of every file the game loads by name. See asset_list.hpp.
#include "game/asset_list.hpp"

#include <algorithm>
#include <array>

namespace game {
namespace {

// Write each name exactly as its file is spelled, case, hyphens and odd spellings included,
// because listed() compares character by character: "levelscreen_L1.png" is found,
// "LevelScreen_L1.png" is not. The array size must match the number of names and rise by one with
// each addition. Too many names do not compile, but too few compile and leave null pointers at the
// end, which listed() would then read as strings. Order has no effect on a lookup's result, so the
// groups are only for readers; a file shared by several screens needs just one entry.
constexpr std::array<const char*, 254> kPictures = {
    // Main menu
    "MainScreen_bg.png",
    "MainScreen_play.png",
    "more.png",
    "star.png",
    // Level select
    "LevelScreen_bg.png",
    "LevelScreen_title.png",
    "levelscreen_next_btn.png",
    "levelscreen_back_btn.png",
    "levelscreen_L1.png",
    "levelscreen_L2.png",
    "levelscreen_L3.png",
    "levelscreen_L4.png",
    "levelscreen_L5.png",
    "Button_home.png",
    // Settings column and level-complete popup
    "Button_setting.png",
    "Button_music_on.png",
    "Button_music_off.png",
    "Button_refresh.png",
    "Button_next_screen.png",
    "popup_bg.png",
    "LevelCmplt_Popup.png",
    "levelcomplete.png",
    "closeBtn.png",
    // Level 1 (dog)
    "L1_bg.png",
    "L1_holeCover.png",
    "L1_panel.png",
    "L1_dog.png",
    "L1_dog_eyesAnim_01.png",
    "L1_dog_eyesAnim_02.png",
    "lice.png",
    "tornedCollar.png",
    "Collar_fit.png",
    "L1_dog_nail_01.png",
    "L1_dog_nail_02.png",
    "L1_dog_nail_03.png",
    "L1_dirty_part_01.png",
    "L1_dirty_part_02.png",
    "L1_dirty_part_03.png",
    "L1_dirty_part_04.png",
    "Comb_tool.png",
    "Comb.png",
    "Left_Hand.png",
    "Down_Hand.png",
    "L1_licesBack.png",
    "L1_hairFront.png",
    "L1_hairFrontCat.png",
    "L1_lice1.png",
    "L1_liceDead1.png",
    "L1_lice2.png",
    "L1_liceDead2.png",
    "L1_lice3.png",
    "L1_liceDead3.png",
    "L1_lice4.png",
    "L1_liceDead4.png",
    "L1_lice5.png",
    "L1_liceDead5.png",
    "tool_02_Panel.png",
    "tool_02.png",
    "L1_finding_key_back.png",
    "L1_keys.png",
    "L1_leaf1.png",
    "L1_leaf2.png",
    "L1_leaf3.png",
    "L1_leaf4.png",
    "L1_leaf5.png",
    "L1_leaf6.png",
    "L1_leaf7.png",
    "L1_rock1.png",
    "L1_rock2.png",
    "L1_rock3.png",
    "colarPanel.png",
    "nail_tool.png",
    "nail_tool_01.png",
    "nail_tool_02.png",
    "dott_sprite.png",
    "L1_popup_bg.png",
    "L1_magnifier.png",
    "L1_leg_01.png",
    "L1_leg_02.png",
    "L1_leg_03.png",
    "L1_leg_04.png",
    "L1_leg_01_nail_01.png",
    "L1_leg_01_nail_02.png",
    "L1_leg_01_nail_03.png",
    "L1_leg_02_nail_01.png",
    "L1_leg_02_nail_02.png",
    "L1_leg_02_nail_03.png",
    "L1_leg_03_nail_01.png",
    "L1_leg_03_nail_02.png",
    "L1_leg_03_nail_03.png",
    "L1_leg_04_nail_01.png",
    "L1_leg_04_nail_02.png",
    "L1_leg_04_nail_03.png",
    "sponge.png",
    "sponge1.png",
    "sponge2.png",
    // Level 2 (lion)
    "L2_bg.png",
    "L2_lion_shadow.png",
    "L2_lion_open_mouth.png",
    "L2_lion_simple_face.png",
    "arrow_up.png",
    "arrow_down.png",
    "arrow_left.png",
    "arrow_right.png",
    "L2_up_tooth01.png",
    "L2_up_tooth02.png",
    "L2_up_tooth03.png",
    "L2_up_tooth04.png",
    "L2_up_tooth05.png",
    "L2_up_tooth06.png",
    "L2_up_tooth01cavity.png",
    "L2_up_tooth02bad.png",
    "L2_up_tooth04tartar.png",
    "L2_up_tooth05xanthodont.png",
    "L2_up_tooth05tartar.png",
    "L2_up_tooth06cavity.png",
    "L2_down_tooth01.png",
    "L2_down_tooth02.png",
    "L2_down_tooth03.png",
    "L2_down_tooth04.png",
    "L2_down_tooth05.png",
    "L2_down_tooth06.png",
    "L2_down_tooth07.png",
    "L2_down_tooth08.png",
    "L2_down_tooth09.png",
    "L2_down_tooth10.png",
    "L2_down_tooth01xanthodont.png",
    "L2_down_tooth02xanthodont.png",
    "L2_down_tooth03xanthodont.png",
    "L2_down_tooth04xanthodont.png",
    "L2_down_tooth08xanthodont.png",
    "L2_down_tooth09xanthodont.png",
    "L2_down_tooth10xanthodont.png",
    "L2_down_tooth02tartar.png",
    "L2_down_tooth03tartar.png",
    "L2_down_tooth07bad.png",
    "L2_toothbrushb-copy.png",
    "L2_toothbrushb_1.png",
    "L2_food_remover.png",
    "L2_food_remover_1.png",
    "Dot.png",
    "L2_food01.png",
    "L2_food02.png",
    "L2_food03.png",
    "L2_forceps_1.png",
    "L2_forcepsclose01.png",
    "L2_forcepsclose01-copy.png",
    "L2_forceps_plate.png",
    "L2_fillingtool.png",
    "L2_fillingtool_1.png",
    "L2_fillingtool01.png",
    "L2_fillingtool02.png",
    "L2_toothbrush.png",
    "L2_toothbrush_1.png",
    // Level 3 (snake)
    "level_3_bg.png",
    "L3_sanck.png",
    "L3_water_01.png",
    "L3_water_02.png",
    "L3_water_03.png",
    "L3_water_04.png",
    "TwzrPLat.png",
    "L3_egg.png",
    "L3_broken_egg_parts_01.png",
    "L3_broken_egg_parts_02.png",
    "L3_broken_egg_parts_03.png",
    "L3_broken_egg_parts_04.png",
    "L3_broken_egg_parts_05.png",
    "L3_broken_egg_parts_06.png",
    "L3_broken_egg_parts_07.png",
    "L3_broken_egg_parts_08.png",
    "L3_broken_egg_parts_09.png",
    "L3_hammer.png",
    "L3_tweezers.png",
    "L3_tweezers_3.png",
    "L3_tweezers_1.png",
    "L3_sawer_drop.png",
    "L3_sawer_tool.png",
    "L3_sawer.png",
    "L3_drier.png",
    "L3_drier_1.png",
    "L3_injection.png",
    "L3_injection_full.png",
    "L3_injection_empty.png",
    // Level 4 (pig)
    "L4_bg.png",
    "L4_sad_pig.png",
    "L4_happy_pig.png",
    "L4_gel_tool.png",
    "L4_gel.png",
    "L4_gel_part.png",
    "L4_magnet_tool.png",
    "L4_magnet.png",
    "L4_01_popup.png",
    "L4_01_dirt_part_01.png",
    "L4_01_dirt_part_02.png",
    "L4_01_dirt_part_03.png",
    "L4_01_dirt_part_04.png",
    "L4_01_dirt_part_05.png",
    "L4_dirt_remover_tool.png",
    "L4_dirt_remover.png",
    "L4_03_popup_bg.png",
    "L4_03_dirt_part_01.png",
    "L4_03_dirt_part_02.png",
    "L4_03_dirt_part_03.png",
    "L4_03_dirt_part_04.png",
    "L4_03_dirt_part_05.png",
    "L4_03_dirt_part_06.png",
    "L4_03_dirt_part_07.png",
    "L4_03_dirt_part_08.png",
    "L4_03_dirt_part_09.png",
    "L4_02_popup_bg.png",
    "L4_02_dirt_part_01.png",
    "L4_02_dirt_part_02.png",
    "L4_02_dirt_part_03.png",
    "L4_02_dirt_part_04.png",
    "L4_02_dirt_part_05.png",
    "L4_02_dirt_part_06.png",
    "L4_03_throat-germ1-hd.png",
    "L4_03_throat-germ1-splash-hd.png",
    "L4_03_throat-germ2-hd.png",
    "L4_03_throat-germ2-splash-hd.png",
    "L4_03_throat-germ3-hd.png",
    "L4_03_throat-germ3-splash-hd.png",
    "L4_03_throat-germ4-hd.png",
    "L4_03_throat-germ4-splash-hd.png",
    "L4_03_throat-germ5-hd.png",
    "L4_03_throat-germ5-splash-hd.png",
    // Level 5 (owl)
    "L5_bg.png",
    "L5_owl.png",
    "L5_clean_eyes_01.png",
    "L5_new-eyes.png",
    "L5_eye_drop_01.png",
    "L5_eye_drop_02.png",
    "L5_dirty_part_01.png",
    "L5_dirty_part_02.png",
    "L5_dirty_part_03.png",
    "L5_dirty_part_04.png",
    "L5_dirty_part_05.png",
    "L5_dirty_part_06.png",
    "L5_dirty_part_07.png",
    "dirty_part_01.png",
    "dirty_part_02.png",
    "L5_eyedrop_tool-.png",
    "L5_eyedrop.png",
    "L5_sponge.png",
    "L5_sponge1.png",
    "L5_lazer_tool.png",
    "L5_lazer.png",
    "L5_lazer_particle.png",
    "L5_01_eye_popup.png",
    "L5_eyes_part_01.png",
    "L5_eyes_part_02.png",
    "L5_eyes_part_03.png",
    "L5_eyes_part_04.png",
    "L5_eyes_part_05.png",
};

// The extension is part of the name, so "Button Tap.wav" and "Button Tap.mp3" would be different
// assets, and the spaces count too. The notes beside the names record which sounds loop; nothing
// in the table carries that, so the code that plays a sound has to choose looping itself.
constexpr std::array<const char*, 8> kSounds = {
    "news_intro.mp3",    // title music, looped
    "Button Tap.wav",    // every button and tool tap; the L5 dropper loops it
    "Click_1.mp3",       // main menu more-games and rate buttons
    "Bell.mp3",          // stage reward
    "Level_Finish.mp3",  // level-complete jingle
    "Mask.mp3",          // scrubbing loop (sponges, brushes, gel)
    "Shower.mp3",        // shower loop
    "Twizzer.mp3",       // nail cut and forceps snip
};

// Whether an emitter ends by itself is noted here only as a comment. It matters to callers: the
// first three die out unaided, while the four continuous ones go on until something stops or
// removes them. Adding a file here does not cover the picture it draws with; that name belongs in
// kParticlePictures.
constexpr std::array<const char*, 7> kParticleFiles = {
    "Clean Stars.plist",        // star burst, ends
    "White Stars.plist",        // white sparkle burst, ends
    "Bubble.plist",             // filling bubbles, ends after 2 s
    "ToothBrushPaticle.plist",  // toothpaste foam, continuous
    "Tooth2.plist",             // whitening foam, continuous
    "water_Shower.plist",       // shower spray, continuous
    "Air.plist",                // drier air, continuous
};

// These stay out of kPictures because no screen asks for them by name. Nothing here reads the
// particle files, so when a textureFileName changes, this list has to be changed by hand or
// isLoadedAsset() will go on answering for the old picture.
constexpr std::array<const char*, 6> kParticlePictures = {
    "particle_star.png", "particle_sparkle.png", "particle_bubble.png",
    "particle_foam.png", "particle_drop.png",    "particle_puff.png",
};

// A linear scan that stops at the first match and returns false when the end is reached. The
// lambda compares as std::string_view, so length and characters decide, not the pointer, and
// `name` need not be null-terminated: a view of the first 8 characters of "Bell.mp3.bak" matches
// "Bell.mp3". Each list entry does have to be a non-null, terminated string.
bool listed(std::span<const char* const> list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const char* n) { return name == n; });
}

}  // namespace

// The array converts to a span that carries its pointer and count, so nothing is copied and a
// caller's loop follows the table when it grows. The count quoted in the header comment does not,
// and needs its own update.
std::span<const char* const> picturesLoaded() {
    return kPictures;
}
std::span<const char* const> soundsLoaded() {
    return kSounds;
}
std::span<const char* const> particleFilesLoaded() {
    return kParticleFiles;
}
// Kept apart from picturesLoaded(), so code that wants every image file has to walk both spans.
std::span<const char* const> particlePicturesLoaded() {
    return kParticlePictures;
}

// Answers for the four lists as one. The || chain stops at the first hit, with the longest list
// first: "Bell.mp3" fails 254 picture comparisons and matches the fourth sound, while an unknown
// name costs all 275. That suits occasional checks better than a call in every frame. A true
// result says the name is listed, not that the file exists.
bool isLoadedAsset(std::string_view name) {
    return listed(kPictures, name) || listed(kSounds, name) || listed(kParticleFiles, name) ||
           listed(kParticlePictures, name);
}

}  // namespace game
