/*
 * Turns the command line into options ready to run, or into the text and exit code to end with.
 * CLI11 collects the options; numbers, sizes and level lists arrive as text and go through the
 * parse functions here, which write their result only on success. parseOptions() works in stages,
 * first the library's parse, then the single values, then the clashes between options, and stops
 * at the first fault with one line and exit code 2. Help and version end with 0, and an unset
 * exitCode means the run may go ahead.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <sstream>

#include "game/screens.hpp"

#ifndef TINYVET_VERSION
// A build that defines no version reports "0", and that is also what goes into a recording's
// header and is compared on replay.
#define TINYVET_VERSION "0"
#endif

namespace tinyvet {
namespace {

bool allDigits(const std::string& text) {
    // Refusing empty text here is what rejects a missing side, as in "x800", and a doubled or
    // trailing comma in a level list.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// One line for a value that is not of its option's form.
std::string badValue(const std::string& option, const std::string& value, const char* what) {
    return "tinyvet: " + option + " \"" + value + "\": " + what + "\n";
}

}  // namespace

bool parseWholeNumber(const std::string& text, uint64_t& out) {
    if (!allDigits(text)) return false;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digit test does not bound the length: 18446744073709551616 is one past the largest
    // 64-bit value, so from_chars reports an error and out keeps its old value.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseFrameSize(const std::string& text, engine::Size& out) {
    // "600x800" splits at index 3 into "600" and "800". Only the first x splits, so "600x800x2"
    // leaves "800x2" for the height, which fails the digit test.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!parseWholeNumber(text.substr(0, x), w) || !parseWholeNumber(text.substr(x + 1), h))
        return false;
    // The limits are tested on the whole numbers, before the conversion to float.
    if (w < 1 || h < 1 || w > uint64_t(kLargestFrameSide) || h > uint64_t(kLargestFrameSide))
        return false;
    out = {float(w), float(h)};
    return true;
}

bool parseLevelList(const std::string& text, int levelCount, std::vector<int>& out) {
    // Collected apart from out, so a bad item late in the list leaves the caller's levels as they
    // were. Order and repeats are kept: "3,1,3" gives 3, 1, 3.
    std::vector<int> levels;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string item =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // For "1,3" the first pass reads "1" and moves at to 2, and the second finds no comma and
        // reads "3" to the end. The range test comes before the cast to int, so the cast cannot
        // cut a large number down to a valid level.
        uint64_t n = 0;
        if (!parseWholeNumber(item, n) || n < 1 || n > uint64_t(levelCount)) return false;
        levels.push_back(int(n));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    out = std::move(levels);
    return true;
}

const char* programVersion() {
    return TINYVET_VERSION;
}

// Options that cannot go together: one line saying why, or empty.
std::string clashOf(const Options& o, bool sizeGiven, bool seedGiven) {
    // Only the first clash found is reported. Size and seed come as flags because Options holds a
    // value for them either way: --size 600x800 beside --replay is refused although it equals the
    // default.
    const bool replay = !o.replay.empty(), record = !o.record.empty();
    if (replay && sizeGiven) return "--replay plays at the recorded size; drop --size";
    if (replay && seedGiven) return "--replay plays with the recorded seed; drop --seed";
    if (replay && record) return "--record and --replay do not go together";
    if ((replay || record) && o.autoplay) return "--autoplay does not go with --record or --replay";
    if (record && o.headless) return "--record writes down the window's input; drop --headless";
    if (o.kiosk && o.headless) return "--kiosk locks the window; drop --headless";
    return {};
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    const std::string levelRange = "1 to " + std::to_string(game::kLevelCount);

    CLI::App app{
        "Tiny Vet: a touch game for young children. Five sick animals, one per level, "
        "each treated with a panel of tools.",
        "tinyvet"};
    app.set_version_flag("--version", std::string("tinyvet ") + TINYVET_VERSION);
    // Bound to the options by reference and filled during the parse, so they must live until it is
    // over. An option that is not given leaves its text empty.
    std::string size, seed, frames, levels;
    app.add_option("--size", size,
                   "the device frame in pixels, WxH (default 600x800); the window shows it "
                   "scaled to fit")
        ->type_name("WxH");
    app.add_flag("--headless", o.headless,
                 "no window and no sound: a simulated 60 Hz clock, as fast as the CPU goes");
    // The value may be left out, so the option's count, not its text, tells whether autoplay was
    // asked for.
    CLI::Option* autoplay =
        app.add_option("--autoplay", levels,
                       "play the game by itself through its touch path (LEVELS: a comma list of " +
                           levelRange +
                           ", default every level); exits 0 when done, 1 with \"level N stuck: "
                           "...\" when a level does not finish")
            ->expected(0, 1)
            ->type_name("[=LEVELS]");
    app.add_option("--screenshots", o.screenshots,
                   "a PNG per autoplay milestone, or per screen shown without --autoplay, "
                   "written into DIR")
        ->type_name("DIR");
    app.add_option("--seed", seed, "the particle seed (default 1), so runs repeat exactly")
        ->type_name("N");
    app.add_option("--frames", frames,
                   "stop after N frames (a headless run without --autoplay stops after 600)")
        ->type_name("N");
    app.add_option("--record", o.record,
                   "write every input the window gives the game, with its frame, into FILE "
                   "(a session that --replay plays again)")
        ->type_name("FILE");
    app.add_option("--replay", o.replay,
                   "play FILE's recorded session again at its own size and seed: headless as "
                   "fast as it goes, or in the window at real speed; exits 1 if the game no "
                   "longer follows it")
        ->type_name("FILE");
    app.add_flag("--kiosk", o.kiosk,
                 "the child lock: fullscreen, and neither the back key on the main menu, Alt+F4, "
                 "closing the window nor F11 quits or leaves it; hold Escape for 3 seconds to "
                 "quit");
    app.add_flag("--verbose,-v", o.verbose,
                 "write the engine's debug log to stderr (also TINYVET_VERBOSE=1)");

    // The library reports help and version by throwing too, and both types derive from ParseError,
    // so their handlers must stand before the general one.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.output = app.help();
        parsed.exitCode = 0;
        return parsed;
    } catch (const CLI::CallForVersion&) {
        parsed.output = app.version() + "\n";
        parsed.exitCode = 0;
        return parsed;
    } catch (const CLI::ParseError& e) {
        // One line, the hint to --help inside it.
        std::string what = e.what();
        // Line breaks become spaces and trailing spaces go, so "a\nb\n" ends up as "a b".
        for (char& c : what)
            if (c == '\n' || c == '\r') c = ' ';
        while (!what.empty() && what.back() == ' ') what.pop_back();
        parsed.error = "tinyvet: " + what + " (tinyvet --help lists the options)\n";
        parsed.exitCode = 2;
        return parsed;
    }

    // Returns a copy of parsed with the options as far as they were filled, so a caller must look
    // at exitCode before using them.
    auto fail = [&](std::string line) {
        parsed.error = std::move(line);
        parsed.exitCode = 2;
        return parsed;
    };
    // The count is asked first because the empty text of an absent option would fail to parse;
    // skipping it leaves the default in place.
    if (app.count("--size") && !parseFrameSize(size, o.size))
        return fail(badValue(
            "--size", size,
            ("the size is WxH in whole pixels, each side 1 to " + std::to_string(kLargestFrameSide))
                .c_str()));
    if (app.count("--seed") && !parseWholeNumber(seed, o.seed))
        return fail(
            badValue("--seed", seed, "the seed is a whole number of digits that fits 64 bits"));
    // Zero is accepted: run() turns it into 600 for a headless run with neither autoplay nor a
    // session.
    if (app.count("--frames") && (!parseWholeNumber(frames, o.frames) || o.frames > kLargestFrames))
        return fail(badValue(
            "--frames", frames,
            ("frames is a whole number from 0 to " + std::to_string(kLargestFrames)).c_str()));
    // run() takes an empty folder to mean that no screenshots were asked for, so an empty value
    // would otherwise be ignored without a word.
    if (app.count("--screenshots") && o.screenshots.empty())
        return fail(badValue("--screenshots", o.screenshots, "screenshots need a folder"));
    if (autoplay->count()) {
        o.autoplay = true;
        if (!levels.empty() && !parseLevelList(levels, game::kLevelCount, o.levels))
            return fail(badValue("--autoplay", levels,
                                 ("levels are a comma list of " + levelRange).c_str()));
        // Empty only when no list was given, since a list that parses holds at least one level.
        if (o.levels.empty())
            for (int n = 1; n <= game::kLevelCount; ++n) o.levels.push_back(n);
    }
    // As with the folder, an empty path reads as "not given" in clashOf() and run(), so it has to
    // be caught before either sees it.
    if (app.count("--record") && o.record.empty())
        return fail(badValue("--record", o.record, "a recording needs a file"));
    if (app.count("--replay") && o.replay.empty())
        return fail(badValue("--replay", o.replay, "a recording needs a file"));
    // Comes last, so a malformed value is reported ahead of a clash.
    if (const std::string clash = clashOf(o, app.count("--size") > 0, app.count("--seed") > 0);
        !clash.empty())
        return fail("tinyvet: " + clash + "\n");
    return parsed;
}

}  // namespace tinyvet
