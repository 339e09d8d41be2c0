/*
 * Splits each argument at its first '=' and picks the setting by name. The readers check a value's
 * whole text and write their result only on success, so a refused value leaves the default or what
 * an earlier argument set. Arguments apply in order, so a later good value wins.
 */
#include "app/web/page_options.hpp"

#include <cstdlib>

#include "engine/log.hpp"

namespace app::web {
namespace {

bool parseCount(const std::string& text, uint64_t& out) {
    // Nineteen digits at most: even 9999999999999999999 fits 64 bits, so strtoull cannot overflow.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool parseLevels(const std::string& text, std::vector<int>& out) {
    std::vector<int> levels;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        uint64_t n = 0;
        if (!parseCount(text.substr(at, comma == text.npos ? text.npos : comma - at), n) || n < 1 ||
            n > 5)
            return false;
        levels.push_back(int(n));
        if (comma == text.npos) break;
        // After "1," this equals the text's length, so the next piece is empty and the whole list
        // is refused.
        at = comma + 1;
    }
    out = levels;
    return true;
}

bool parseSize(const std::string& text, engine::Size& out) {
    const size_t x = text.find('x');
    uint64_t w = 0, h = 0;
    // "600x800x2" fails here: the height's text is "800x2", not all digits.
    if (x == text.npos || !parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h) ||
        w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    out = {float(w), float(h)};
    return true;
}

}  // namespace

PageOptions parsePageOptions(const std::vector<std::string>& args) {
    PageOptions o;
    for (const std::string& arg : args) {
        const size_t equals = arg.find('=');
        // With no '=', equals is npos and this takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const bool hasValue = equals != arg.npos;
        const std::string value = hasValue ? arg.substr(equals + 1) : "";
        bool ok = true;
        if (name == "--autoplay") {
            // Bare --autoplay leaves o.levels as it is: all five, or an earlier argument's list.
            ok = !hasValue || parseLevels(value, o.levels);
            if (ok) o.autoplay = true;
        } else if (name == "--measure") {
            ok = !hasValue;
            if (ok) o.measure = true;
        } else if (name == "--verbose") {
            ok = !hasValue || value == "1" || value == "0";
            if (ok) o.verbose = value != "0";
        } else if (name == "--seed") {
            ok = parseCount(value, o.seed);
        } else if (name == "--size") {
            ok = parseSize(value, o.size);
        } else {
            engine::log("page: \"%s\" is not something the page knows; ignored", arg.c_str());
            continue;
        }
        if (!ok) engine::log("page: \"%s\" has a value the page cannot use; ignored", arg.c_str());
    }
    return o;
}

}  // namespace app::web
