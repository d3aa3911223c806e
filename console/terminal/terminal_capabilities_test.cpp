// The capability room: which family each name and each identity finds, what the features make of
// the record, and the user's word over it.
#include "console/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using console::ColourMode;
using console::DialectChoice;
using console::FeatureOverrideFromText;
using console::OutputDialect;
using console::TerminalCapabilities;
using console::TerminalFamily;

// Turning a null result into "(none)" lets the tables below expect "no family" as an ordinary
// string, and a failed comparison prints names instead of addresses.
std::string NameOf(const TerminalFamily* family) {
    return family != nullptr ? std::string(family->name) : "(none)";
}

// Every name a row lists finds that row: no row before it takes the name away.
TEST(TerminalCapabilities, EveryFamilyIsFoundByItsOwnNames) {
    for (const TerminalFamily& family : console::kTerminalFamilies) {
        // The row's names form one list separated by single spaces. The view is shortened from the
        // front, one name a pass, and the table itself stays untouched.
        std::string_view patterns = family.term;
        while (!patterns.empty()) {
            const size_t space = patterns.find(' ');
            // The copy is needed because FamilyByName takes a C string, and a view into the list
            // has no terminator at the space. For the last name find gives npos, and substr then
            // takes all that is left.
            std::string name(patterns.substr(0, space));
            // A trailing star marks a prefix, so a concrete name is made from it: a pattern "foo*"
            // would be looked up as "foo-256color".
            if (name.ends_with('*')) name.replace(name.size() - 1, 1, "-256color");
            EXPECT_EQ(NameOf(console::FamilyByName(name.c_str())), family.name) << name;
            // Leaving here on the last name is essential: npos + 1 wraps to 0, so remove_prefix
            // would take nothing away and the loop would never end.
            if (space == std::string_view::npos) break;
            patterns.remove_prefix(space + 1);
        }
    }
}

TEST(TerminalCapabilities, FamilyByName) {
    // Plain C strings let the null pointer be a row of its own; like the empty name and an unknown
    // one, it must find no family, not a default.
    const struct {
        const char* term;
        const char* family;
    } cases[] = {
        {"xterm", "xterm"},
        {"xterm-kitty", "kitty"},  // before xterm's prefix
        {"XTERM-256COLOR", "xterm"},
        {"st", "st"},
        {"st-256color", "st"},
        {"stterm-256color", "(none)"},  // only starts like st's name
        {"st52", "(none)"},
        {"ansi", "board"},
        {"ansi-m", "(none)"},  // terminfo's ANSI variants are no board's
        {"ansi-bbs-25", "board"},
        {"SyncTERM", "SyncTERM"},
        {"syncterm-256color", "SyncTERM"},
        {"screen.xterm-256color", "GNU screen"},
        {"tmux-256color", "tmux"},
        {"vt100", "(none)"},
        {"", "(none)"},
        {nullptr, "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(console::FamilyByName(c.term)), c.family) << (c.term ? c.term : "null");
}

// XTVERSION's text, as xterm 379 and tmux 3.3a answered it here.
TEST(TerminalCapabilities, FamilyByIdentity) {
    // Unlike the names above, identities are matched with regard to case: "XTerm(379)" is found
    // and "xterm(379)" is not. A bare "tmux" without its version is not enough either.
    const struct {
        std::string_view text;
        const char* family;
    } cases[] = {
        {"XTerm(379)", "xterm"},  {"tmux 3.3a", "tmux"}, {"tmux", "(none)"},
        {"xterm(379)", "(none)"}, {"", "(none)"},        {"SomeTerm 1.0", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(console::FamilyByIdentity(c.text)), c.family) << c.text;
}

// What the names alone give on the xterm dialect with UTF-8 on, before any answer from a terminal.
// A null colorTerm stands for COLORTERM not being set.
TerminalCapabilities Today(const char* term, const char* colorTerm = nullptr) {
    return console::CapabilitiesFor({OutputDialect::kXterm, false}, term, colorTerm, true);
}

// A terminal that said who it is gets its family's fills whatever TERM said; its family's colours
// only where it did not answer the colour question.
TEST(TerminalCapabilities, IdentityOverNames) {
    // The results are dereferenced at once, so these texts must be ones the lookup tests above
    // expect to find.
    const TerminalFamily& tmux = *console::FamilyByIdentity("tmux 3.3a");
    const TerminalFamily& xterm = *console::FamilyByIdentity("XTerm(379)");
    const TerminalFamily& st = *console::FamilyByName("st");
    const struct {
        const char* name;
        TerminalCapabilities named;
        const TerminalFamily& family;
        // False lets the family's colours replace the named ones, true keeps them: vt220 taken as
        // st becomes kTrueColour with false and stays kSixteen with true.
        bool sgrAnswered;
        ColourMode colours;
        // The fills follow the family in both directions: xterm turns them on for vt220, and tmux
        // turns them off for a terminal named xterm-256color.
        bool erase, scroll;
    } cases[] = {
        {"tmux passing for xterm", Today("xterm-256color"), tmux, false, ColourMode::kIndexed256,
         false, false},
        {"xterm behind an unknown name", Today("vt220"), xterm, false, ColourMode::kSixteen, true,
         true},
        {"a family's colours where none were answered", Today("vt220"), st, false,
         ColourMode::kTrueColour, false, false},
        {"the answered colours stand", Today("vt220"), st, true, ColourMode::kSixteen, false,
         false},
    };
    for (const auto& c : cases) {
        const TerminalCapabilities got = console::WithFamily(c.named, c.family, c.sgrAnswered);
        EXPECT_EQ(got.colours, c.colours) << c.name;
        EXPECT_EQ(got.backgroundErase, c.erase) << c.name;
        EXPECT_EQ(got.backgroundScroll, c.scroll) << c.name;
        // No family decides the character set, so utf8 must come through as it went in.
        EXPECT_EQ(got.utf8, c.named.utf8) << c.name;
    }
}

// QAX_TERMINAL_FEATURES over what the names and answers said; a dialect without a feature's
// sequences never gets it.
TEST(TerminalCapabilities, OverrideOfNamedFeatures) {
    TerminalCapabilities answered = Today("xterm", "truecolor");
    // Set by hand, since no terminal is asked here; it gives the rows a feature that they must
    // keep when they change others.
    answered.synchronizedOutput = true;
    const TerminalCapabilities pc =
        console::CapabilitiesFor({OutputDialect::kAnsiBbs, false}, "xterm", "truecolor", true);
    const TerminalCapabilities vt = Today("vt100");
    const struct {
        // Words are split at commas and the later one wins: "+sync,-sync" ends without the
        // feature, "-sync,+sync" with it. A bare "256" counts as "+256".
        const char* text;
        TerminalCapabilities before;
        // Fields a row leaves out take their defaults, so each row also states what must be off.
        // Taking away rgb steps down to 256 colours, not to sixteen.
        TerminalCapabilities after;
    } cases[] = {
        {"+margins,-bce",
         answered,
         {.colours = ColourMode::kTrueColour,
          .utf8 = true,
          .backgroundScroll = true,
          .synchronizedOutput = true,
          .leftRightMargins = true}},
        {"-rgb",
         answered,
         {.colours = ColourMode::kIndexed256,
          .utf8 = true,
          .backgroundErase = true,
          .backgroundScroll = true,
          .synchronizedOutput = true}},
        {"-sync,-256", vt, vt},
        {"+rgb,+scrollfill",
         vt,
         {.colours = ColourMode::kTrueColour, .utf8 = true, .backgroundScroll = true}},
        {"256", vt, {.colours = ColourMode::kIndexed256, .utf8 = true}},
        {"+sync,-sync", vt, vt},
        {"-sync,+sync", vt, {.utf8 = true, .synchronizedOutput = true}},
        // Unknown names and words of neither form are passed over; the rest still counts.
        {"+blink,sync ,,+,-margin,+margins", vt, {.utf8 = true, .leftRightMargins = true}},
        {"", answered, answered},
        {nullptr, answered, answered},
        {"+rgb,+256,+sync,+margins,-bce",
         pc,
         {.backgroundScroll = true, .dialect = OutputDialect::kAnsiBbs}},
    };
    for (const auto& c : cases) {
        const TerminalCapabilities got =
            console::WithOverride(c.before, FeatureOverrideFromText(c.text));
        // The whole record is compared, but the message prints only some fields: when those agree
        // with the row, the difference is in another, such as utf8. The colours are cast because a
        // scoped enum does not stream.
        EXPECT_TRUE(got == c.after)
            << (c.text ? c.text : "null") << ": colours " << int(got.colours) << " erase "
            << got.backgroundErase << " scroll " << got.backgroundScroll << " sync "
            << got.synchronizedOutput << " margins " << got.leftRightMargins;
    }
}

TEST(TerminalCapabilities, DialectFromWord) {
    const struct {
        const char* word;
        bool known;
        // The second value is true only for "ascii", which otherwise shares its dialect with
        // "ansi-bbs".
        DialectChoice choice;
    } cases[] = {
        {"ansi-bbs", true, {OutputDialect::kAnsiBbs, false}},
        {"CP437", true, {OutputDialect::kAnsiBbs, false}},
        {"cterm", true, {OutputDialect::kCterm, false}},
        {"ascii", true, {OutputDialect::kAnsiBbs, true}},
        {"xterm", true, {OutputDialect::kXterm, false}},
        {"vga", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases) {
        // Made afresh for each row, so that one word's result cannot pass for the next one's.
        DialectChoice choice{OutputDialect::kXterm, false};
        EXPECT_EQ(console::DialectFromWord(c.word, choice), c.known) << (c.word ? c.word : "null");
        // For an unknown word only the returned false is checked, not what choice then holds. The
        // null row stops here too, so the word can be printed below without a guard.
        if (c.known) {
            EXPECT_EQ(choice, c.choice) << c.word;
        }
    }
}

}  // namespace
