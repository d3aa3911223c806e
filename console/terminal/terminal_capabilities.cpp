// The capability room: the families by name and by identity, what TERM and COLORTERM say about
// colours, erases and scrolls, the record before any answer, and the user's word over it all.
#include "console/terminal/terminal_capabilities.h"

#include "console/cp437/ascii.h"
#include "console/terminal/dialects.h"

namespace console {
namespace {

// Names are compared in small letters; a longer one than this names no terminal we know.
constexpr int kNameMax = 64;

// Copies the text into out in small letters and points view at that copy, which has no closing
// null; so out must live as long as view is used. Null, or a name longer than 64 characters, gives
// false and leaves view as it was. A name of exactly 64 still fits, because the loop sees its end
// before it tests the limit.
bool Lowered(const char* text, char (&out)[kNameMax], std::string_view& view) {
    if (text == nullptr) return false;
    int n = 0;
    for (; text[n] != '\0'; ++n) {
        if (n == kNameMax) return false;
        out[n] = AsciiLower(text[n]);
    }
    view = std::string_view(out, static_cast<size_t>(n));
    return true;
}

// The star stands for nothing as well as for more: "xterm*" takes both "xterm" and
// "xterm-256color", while "st" takes "st" alone.
bool PatternMatches(std::string_view pattern, std::string_view name) {
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

// Whether one of the space-separated patterns matches.
bool TermMatches(std::string_view patterns, std::string_view name) {
    while (!patterns.empty()) {
        const size_t space = patterns.find(' ');
        // With no space left, find gives npos and substr runs to the end, so the last pattern is
        // tested too before the loop stops.
        if (PatternMatches(patterns.substr(0, space), name)) return true;
        if (space == std::string_view::npos) break;
        patterns.remove_prefix(space + 1);
    }
    return false;
}

// What the names say: the family's features, and what COLORTERM and terminfo's suffixes add
// (-direct entries are the direct-colour ones), less what the family lacks.
Features NameFeatures(const char* term, const char* colorTerm) {
    char buffer[kNameMax];
    std::string_view t;
    // A null or overlong TERM becomes an empty name, which has no suffix and no family; COLORTERM
    // can still add 24-bit colour.
    if (!Lowered(term, buffer, t)) t = {};
    const std::string_view ct = colorTerm != nullptr ? colorTerm : "";
    const TerminalFamily* family = FamilyByName(term);
    Features f = family != nullptr ? family->has : 0;
    if (ct == "truecolor" || ct == "24bit" || t.ends_with("-direct")) f |= feature::kRgb;
    if (t.ends_with("256color")) f |= feature::k256;
    // What the family lacks is taken off last, so that nothing above can bring it back:
    // "screen-256color" with COLORTERM "truecolor" gathers kRgb and k256, then loses kRgb and ends
    // with k256.
    return family != nullptr ? static_cast<Features>(f & ~family->lacks) : f;
}

// The features a dialect has the sequences for; the fills are facts of the terminal, not forms.
Features FeaturesSendable(const Dialect& d) {
    Features f = feature::kBce | feature::kScrollFill;
    if (HasForm(d, Sequence::kForegroundIndexed)) f |= feature::k256;
    if (HasForm(d, Sequence::kForegroundRgb)) f |= feature::kRgb;
    if (!d.modes[static_cast<int>(Mode::kSynchronizedOutput)].form.on.empty()) {
        f |= feature::kSync;
    }
    if (d.hasMargins) f |= feature::kMargins;
    return f;
}

bool Set(Features features, Features one) {
    return (features & one) != 0;
}

}  // namespace

const TerminalFamily* FamilyByName(const char* term) {
    char buffer[kNameMax];
    std::string_view t;
    if (!Lowered(term, buffer, t)) return nullptr;
    // The table's order decides: "xterm-kitty" also fits "xterm*", and gets kitty's row only
    // because that one stands first.
    for (const TerminalFamily& family : kTerminalFamilies) {
        if (TermMatches(family.term, t)) return &family;
    }
    return nullptr;
}

const TerminalFamily* FamilyByIdentity(std::string_view text) {
    for (const TerminalFamily& family : kTerminalFamilies) {
        // Every text starts with an empty string, so without the first test any answer would be
        // taken for the table's first family. Case counts here, unlike in TERM.
        if (!family.identity.empty() && text.starts_with(family.identity)) return &family;
    }
    return nullptr;
}

Features FeaturesOf(const TerminalCapabilities& c) {
    Features f = 0;
    // True colour carries k256 as well, so that taking kRgb away steps down to 256 colours and not
    // to 16.
    if (c.colours == ColourMode::kTrueColour) f |= feature::kRgb | feature::k256;
    if (c.colours == ColourMode::kIndexed256) f |= feature::k256;
    if (c.backgroundErase) f |= feature::kBce;
    if (c.backgroundScroll) f |= feature::kScrollFill;
    if (c.synchronizedOutput) f |= feature::kSync;
    if (c.leftRightMargins) f |= feature::kMargins;
    return f;
}

TerminalCapabilities WithFeatures(const TerminalCapabilities& c, Features features) {
    // Every change of features passes this mask, so a feature the dialect has no sequences for is
    // dropped here, whoever asked for it.
    const Features f = features & FeaturesSendable(DialectOf(c.dialect));
    // Copied first because utf8, cursorShape, dialect and asciiOnly have no feature bit and must
    // come through unchanged.
    TerminalCapabilities out = c;
    out.colours = Set(f, feature::kRgb)   ? ColourMode::kTrueColour
                  : Set(f, feature::k256) ? ColourMode::kIndexed256
                                          : ColourMode::kSixteen;
    out.backgroundErase = Set(f, feature::kBce);
    out.backgroundScroll = Set(f, feature::kScrollFill);
    out.synchronizedOutput = Set(f, feature::kSync);
    out.leftRightMargins = Set(f, feature::kMargins);
    return out;
}

ColourMode ColourModeFor(const char* term, const char* colorTerm) {
    // The blank record speaks kXterm, so the names' colours are limited by that dialect's forms,
    // whichever dialect the family calls for.
    return WithFeatures(TerminalCapabilities{}, NameFeatures(term, colorTerm)).colours;
}

bool BackgroundEraseFor(const char* term) {
    return Set(NameFeatures(term, nullptr), feature::kBce);
}

bool BackgroundScrollFor(const char* term) {
    return Set(NameFeatures(term, nullptr), feature::kScrollFill);
}

TerminalCapabilities CapabilitiesFor(DialectChoice choice, const char* term, const char* colorTerm,
                                     bool utf8) {
    const Dialect& row = DialectOf(choice.dialect);
    if (row.codePage437) {
        // The fills are the dialect's own; 16 colours, none of today's modes.
        Features fills = 0;
        if (row.fillsOnErase) fills |= feature::kBce;
        if (row.fillsOnScroll) fills |= feature::kScrollFill;
        return WithFeatures(
            TerminalCapabilities{.dialect = choice.dialect, .asciiOnly = choice.asciiOnly}, fills);
    }
    // The fills as the terminal's name narrows the dialect's; the cursor's shape only once the
    // terminal has said its own.
    Features f = NameFeatures(term, colorTerm);
    // The dialect can only take a fill away here; one the name did not promise stays off.
    if (!row.fillsOnErase) f &= ~feature::kBce;
    if (!row.fillsOnScroll) f &= ~feature::kScrollFill;
    return WithFeatures(TerminalCapabilities{.utf8 = utf8, .dialect = choice.dialect}, f);
}

TerminalCapabilities WithFamily(const TerminalCapabilities& c, const TerminalFamily& family,
                                bool sgrAnswered) {
    constexpr Features kFills = feature::kBce | feature::kScrollFill;
    constexpr Features kColours = feature::k256 | feature::kRgb;
    // The fills are replaced, not added to: a terminal with TERM "xterm-256color" that answers
    // "tmux 3.3a" loses both fills xterm's row gave it, but keeps its 256 colours.
    Features f = (FeaturesOf(c) & ~kFills) | (family.has & kFills);
    if (!sgrAnswered) f |= family.has & kColours;
    return WithFeatures(c, static_cast<Features>(f & ~family.lacks));
}

// Words are taken from left to right and the last one on a feature wins, since each clears the
// opposite mask: "+rgb,-rgb" leaves kRgb in removed alone. Null or empty text changes nothing.
// Names must match exactly, in small letters and without spaces.
FeatureOverride FeatureOverrideFromText(const char* text) {
    FeatureOverride o{0, 0};
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const bool removed = word.starts_with('-');
        if (removed || word.starts_with('+')) word.remove_prefix(1);
        for (const FeatureName& n : kFeatureNames) {
            if (n.name != word) continue;
            if (removed) {
                o.removed |= n.feature;
                o.added &= ~n.feature;
            } else {
                o.added |= n.feature;
                o.removed &= ~n.feature;
            }
        }
    }
    return o;
}

TerminalCapabilities WithOverride(const TerminalCapabilities& c, FeatureOverride o) {
    // Going through the features keeps the colour mode in step: "-rgb" on a true-colour record
    // leaves k256, hence kIndexed256.
    return WithFeatures(c, static_cast<Features>((FeaturesOf(c) | o.added) & ~o.removed));
}

// Only a whole word counts, so "xterm-256color" is refused; choice is written on a match alone and
// otherwise keeps the caller's value.
bool DialectFromWord(const char* word, DialectChoice& choice) {
    struct DialectWord {
        std::string_view word;
        DialectChoice choice;
    };
    static constexpr DialectWord kWords[] = {
        {"ansi-bbs", {OutputDialect::kAnsiBbs, false}}, {"cp437", {OutputDialect::kAnsiBbs, false}},
        {"cterm", {OutputDialect::kCterm, false}},      {"ascii", {OutputDialect::kAnsiBbs, true}},
        {"xterm", {OutputDialect::kXterm, false}},
    };
    char buffer[kNameMax];
    std::string_view w;
    if (!Lowered(word, buffer, w)) return false;
    for (const DialectWord& d : kWords) {
        if (d.word == w) {
            choice = d.choice;
            return true;
        }
    }
    return false;
}

}  // namespace console
