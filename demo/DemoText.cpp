/*
 * Builds the demo's texts from fixed word lists, drawing every choice from the caller's
 * DemoRandom. The helper noun returns one of the topic words half the time and a common noun
 * otherwise, which is how a subreddit's own words reach its titles, comments and posts. title and
 * commentBody pick a template by a roll, paragraph repeats sentence, and richSelfText joins a
 * heading, table, nested list, code block, quote, links and a rule in a fixed order. slug turns a
 * title into a short lower-case permalink piece.
 */
#include "demo/DemoText.h"

#include <cctype>

namespace Tavrin::Demo {
namespace {

// Common nouns, used whenever noun does not take a topic word, and always by codeBlock.
const std::vector<std::string> nouns{
    "harbour", "lantern",  "meadow",  "engine",  "kettle",  "orchard", "compass", "ledger",
    "bridge",  "window",   "garden",  "signal",  "market",  "river",   "tower",   "workshop",
    "journey", "notebook", "bicycle", "forest",  "village", "recipe",  "library", "puzzle",
    "island",  "cellar",   "sketch",  "station", "valley",  "machine", "season",  "letter"};
const std::vector<std::string> adjectives{
    "quiet",  "bright", "patient",  "curious", "ancient", "gentle",  "crooked", "hidden",
    "golden", "tiny",   "restless", "humble",  "distant", "wobbly",  "careful", "stubborn",
    "silver", "lively", "faded",    "sturdy",  "clever",  "unusual", "cosy",    "windy"};
const std::vector<std::string> verbs{"found",    "built",    "repaired", "painted", "measured",
                                     "followed", "borrowed", "restored", "noticed", "tested",
                                     "mapped",   "cooked",   "sorted",   "carried", "planted",
                                     "traced",   "rebuilt",  "sketched"};
const std::vector<std::string> openers{
    "Yesterday", "After a long week", "Over the weekend", "This morning",     "At last",
    "On a whim", "Years ago",         "With some help",   "Against all odds", "Quite by accident"};
const std::vector<std::string> reactions{
    "This made my day.", "Thanks for sharing!",   "I had no idea.",  "Same here, honestly.",
    "Seconded.",         "What a find.",          "Worth the wait.", "Bookmarking this.",
    "Love the details.", "Could not agree more.", "Well put.",       "Teach me your ways."};
// Lower-case pieces that userName joins, capitalises or prefixes with an adjective.
const std::vector<std::string> nameParts{
    "otter", "quill",   "maple", "ember", "pixel", "fern",   "comet", "tinker", "moss",  "pebble",
    "heron", "juniper", "vapor", "rune",  "birch", "cobalt", "dune",  "wren",   "sable", "thistle"};

// Upper-cases only the first byte; the cast to unsigned char keeps toupper defined for bytes above
// 127, and an empty string comes back unchanged.
std::string capitalised(std::string text) {
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Takes a topic word only when the list is not empty and the 0.5 chance comes up; an empty topic
// list therefore gives only common nouns.
std::string noun(DemoRandom& random, const std::vector<std::string>& topicWords) {
    if (!topicWords.empty() && random.chance(0.5)) return random.pick(topicWords);
    return random.pick(nouns);
}

// A Markdown table with a header, an alignment row (left, right, centred) and between(3, 5) rows
// of a capitalised noun, a count from between(1, 250) and an adjective.
std::string table(DemoRandom& random, const std::vector<std::string>& topicWords) {
    std::string out = "| Item | Count | Note |\n|:-----|------:|:----:|\n";
    const int rows = int(random.between(3, 5));
    for (int i = 0; i < rows; ++i) {
        out += "| " + capitalised(noun(random, topicWords)) + " | " +
               std::to_string(random.between(1, 250)) + " | " + random.pick(adjectives) + " |\n";
    }
    return out;
}

// A fenced C++ block built around one common noun, used in the plural: "harbour" gives a comment
// about harbours and a function countHarbours.
std::string codeBlock(DemoRandom& random) {
    const std::string name = random.pick(nouns);
    return "```cpp\n// Counts the " + name + "s seen so far.\nint count" + capitalised(name) +
           "s(const std::vector<Sighting>& seen) {\n    int total = 0;\n    for (const auto& s : "
           "seen) total += s.count;\n    return total;\n}\n```\n";
}

// Two to four bullets. Each has a 0.6 chance of two numbered steps indented four spaces, and those
// steps a 0.5 chance of a bullet indented eight spaces, so the list can nest three levels deep.
std::string nestedList(DemoRandom& random, const std::vector<std::string>& topicWords) {
    std::string out;
    const int items = int(random.between(2, 4));
    for (int i = 0; i < items; ++i) {
        out += "- " + capitalised(random.pick(adjectives)) + " " + noun(random, topicWords) + "\n";
        if (random.chance(0.6)) {
            out += "    1. " + capitalised(random.pick(verbs)) + " it first\n";
            out += "    2. then " + random.pick(verbs) + " the " + noun(random, topicWords) + "\n";
            if (random.chance(0.5))
                out += "        - with a " + random.pick(adjectives) + " " +
                       noun(random, topicWords) + "\n";
        }
    }
    return out;
}

}  // namespace

std::string DemoText::title(DemoRandom& random, const std::vector<std::string>& topicWords) {
    // Five templates chosen by between(0, 4); the default case takes the last value. Case 3 draws
    // two separate nouns, and the default ends with a count of years from between(2, 40).
    switch (random.between(0, 4)) {
        case 0:
            return "The " + random.pick(adjectives) + " " + noun(random, topicWords) + " I " +
                   random.pick(verbs) + (random.chance(0.5) ? " yesterday" : " last spring");
        case 1:
            return random.pick(openers) + ", I " + random.pick(verbs) + " a " +
                   random.pick(adjectives) + " " + noun(random, topicWords);
        case 2:
            return "What would you do with a " + random.pick(adjectives) + " " +
                   noun(random, topicWords) + "?";
        case 3:
            return capitalised(random.pick(adjectives)) + " " + noun(random, topicWords) +
                   " beside the " + noun(random, topicWords) + " [OC]";
        default:
            return "Finally " + random.pick(verbs) + " the " + noun(random, topicWords) +
                   " after " + std::to_string(random.between(2, 40)) + " years";
    }
}

std::string DemoText::sentence(DemoRandom& random, const std::vector<std::string>& topicWords) {
    return random.pick(openers) + " we " + random.pick(verbs) + " the " + random.pick(adjectives) +
           " " + noun(random, topicWords) + " near the " + noun(random, topicWords) + ".";
}

std::string DemoText::paragraph(DemoRandom& random, const std::vector<std::string>& topicWords,
                                int sentences) {
    std::string out;
    // Sentences are joined by one space with none before the first; a count of zero or less gives
    // an empty string.
    for (int i = 0; i < sentences; ++i) out += (i ? " " : "") + sentence(random, topicWords);
    return out;
}

std::string DemoText::commentBody(DemoRandom& random, const std::vector<std::string>& topicWords) {
    // Rolls 0 to 4 give a quote, emphasis, a numbered list, a link or a bare reaction, one each.
    // Rolls 5 to 9 all fall to the default, a plain paragraph of one to three sentences, so plain
    // text is the most common body.
    switch (random.between(0, 9)) {
        case 0:
            return "> " + sentence(random, topicWords) + "\n\n" + random.pick(reactions);
        case 1:
            return "*" + random.pick(reactions) + "* " + sentence(random, topicWords);
        case 2:
            return "Two things:\n\n1. the **" + noun(random, topicWords) + "**\n2. the " +
                   noun(random, topicWords);
        case 3:
            return sentence(random, topicWords) + " More at [the " + noun(random, topicWords) +
                   " notes](https://example.org/notes/" + std::to_string(random.between(1, 999)) +
                   ").";
        case 4:
            return random.pick(reactions);
        default:
            return paragraph(random, topicWords, int(random.between(1, 3)));
    }
}

std::string DemoText::richSelfText(DemoRandom& random, const std::vector<std::string>& topicWords) {
    std::string out;
    // The order is fixed: heading, paragraph with bold and italic, table, steps list, code, a
    // quote with its attribution line, links with inline code and strikethrough, then a rule and a
    // small heading.
    out += "# A " + random.pick(adjectives) + " " + noun(random, topicWords) + "\n\n";
    out += paragraph(random, topicWords, 3) + " See **the " + noun(random, topicWords) +
           " log** and *the " + noun(random, topicWords) + " notes*.\n\n";
    out += "## What we used\n\n" + table(random, topicWords) + "\n";
    out += "## Steps\n\n" + nestedList(random, topicWords) + "\n";
    out += "### The counting helper\n\n" + codeBlock(random) + "\n";
    out += "> " + sentence(random, topicWords) + "\n>\n> — a " + random.pick(adjectives) +
           " neighbour\n\n";
    out += "Links: [the project page](https://example.org/" + noun(random, topicWords) +
           "), [the forum thread](https://example.net/t/" +
           std::to_string(random.between(100, 9999)) +
           ") and `inline code`. ~~Old plan~~ new "
           "plan.\n\n";
    out += "---\n\n#### Small print\n\n" + paragraph(random, topicWords, 2) + "\n";
    return out;
}

std::string DemoText::userName(DemoRandom& random) {
    std::string name = random.pick(nameParts);
    // Three forms: two name parts joined by an underscore ("otter_quill"), a capitalised part with
    // a number from between(1, 999) ("Otter42"), or an adjective, a hyphen and the part
    // ("quiet-otter").
    switch (random.between(0, 2)) {
        case 0:
            return name + "_" + random.pick(nameParts);
        case 1:
            return capitalised(name) + std::to_string(random.between(1, 999));
        default:
            return random.pick(adjectives) + "-" + name;
    }
}

std::string DemoText::slug(const std::string& title) {
    std::string out;
    // Letters and digits are kept, lower-cased. Each run of other characters becomes one
    // underscore, and none is added at the start. The size check after each character caps the
    // result at 40 characters. Trailing underscores are then dropped, and a title with no letters
    // or digits gives "post". Example: "What would you do with a tiny kettle?" gives
    // "what_would_you_do_with_a_tiny_kettle", because the underscore from "?" is trimmed.
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            out += char(std::tolower(u));
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
        if (out.size() >= 40) break;
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "post" : out;
}

}  // namespace Tavrin::Demo
