/*
 * Renders every recorded Markdown body and checks two things. First, no word of the source goes
 * missing from what a reader sees. Second, chosen bodies match a plain-text dump stored beside the
 * tests. visibleText and sourceWords bring the rendered and source forms down to text that can be
 * compared word by word. expectSnapshot compares a dumpStyledText listing with its file, or
 * rewrites the file when TAVRIN_UPDATE_SNAPSHOTS is set.
 */
#include "Tavrin/presentation/MarkdownRenderer.h"

#include "RecordedBodies.h"
#include "StyledTextDump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace Tavrin;
using TestSupport::dumpStyledText;
using TestSupport::RecordedBody;

namespace {

MarkdownRenderer renderer() {
    return MarkdownRenderer(markdownStylingConfiguration(SystemFonts{13, {}}, 0));
}

// The comments and self posts of every recorded comment tree, expansion and listing.
std::vector<RecordedBody> allRecordedBodies() {
    std::vector<RecordedBody> bodies;
    QDir fixtures(QStringLiteral(TAVRIN_FIXTURES_DIR));
    // Sorting by name keeps the order of bodies, and so of failure reports, the same from run to
    // run.
    const QStringList names = fixtures.entryList(
        {"comments-*.json", "morechildren-*.json", "listing-*.json"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        auto found = TestSupport::recordedBodies(name.toStdString());
        bodies.insert(bodies.end(), found.begin(), found.end());
    }
    return bodies;
}

// What a reader can see or follow: the text, the list prefixes, the link addresses and titles.
QString visibleText(const StyledText& text) {
    // Link addresses, titles and list prefixes are appended after the plain text with spaces
    // between. A word the source spells only as an address or prefix then still counts as seen.
    QString visible = text.plainText();
    auto addLinks = [&](const std::vector<StyledRun>& runs) {
        for (const auto& run : runs)
            visible += QLatin1Char(' ') + run.style.link + QLatin1Char(' ') + run.style.linkTitle;
    };
    for (const auto& paragraph : text.paragraphs()) {
        visible += QLatin1Char(' ') + paragraph.style.listPrefix;
        addLinks(paragraph.runs);
        // A table's words live in its cells' runs, not in the paragraph's own runs.
        if (!paragraph.table) continue;
        for (const auto& row : paragraph.table->rows)
            for (const auto& cell : row.cells) addLinks(cell.runs);
    }
    return visible;
}

// The words of the source that are meant to be read: Markdown's own notation that never shows
// (character references, a code fence's language, a reference link's label) is left out.
QStringList sourceWords(QString markdown) {
    // A character reference such as "&amp;" becomes a space before words are taken, so "amp" is
    // never required. A fence line keeps only its opening backticks or tildes.
    static const QRegularExpression reference(QStringLiteral("&#?[A-Za-z0-9]+;"));
    static const QRegularExpression fenceInfo(QStringLiteral("^(\\s*(```|~~~)).*$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression referenceLabel(QStringLiteral("\\]\\[[^\\]]*\\]"));
    static const QRegularExpression definitionLabel(QStringLiteral("^\\s*\\[[^\\]]+\\]:"),
                                                    QRegularExpression::MultilineOption);
    // A word is a run of letters or digits, so Markdown markers and punctuation are never looked
    // for.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    markdown.replace(reference, QStringLiteral(" "));
    markdown.replace(fenceInfo, QStringLiteral("\\1"));
    markdown.replace(referenceLabel, QStringLiteral("]"));
    markdown.replace(definitionLabel, QStringLiteral(" "));
    QStringList words;
    for (auto match = word.globalMatch(markdown); match.hasNext();)
        words << match.next().captured();
    return words;
}

TEST(RecordedMarkdown, EveryRecordedBodyRendersWithoutLosingAWord) {
    auto bodies = allRecordedBodies();
    // Guards against the fixtures going missing or failing to parse, which would let the loop
    // below pass with nothing checked.
    ASSERT_GT(bodies.size(), 2500u);
    for (const auto& body : bodies) {
        auto text = renderer().render(body.markdown);
        ASSERT_TRUE(text) << body.fixture << " " << body.id.toStdString();
        QString visible = visibleText(*text);
        // The check is by substring, so a word that shows inside a longer one also passes. After
        // the first lost word of a body, its loop stops, so each body reports at most once.
        for (const QString& word : sourceWords(body.markdown)) {
            if (!visible.contains(word)) {
                ADD_FAILURE() << body.fixture << " " << body.id.toStdString() << " lost \""
                              << word.toStdString() << "\"";
                break;
            }
        }
    }
}

// The snapshots are plain text beside this file; run the tests with TAVRIN_UPDATE_SNAPSHOTS=1
// to write them anew after a deliberate change of the rendering, then review the diff.
void expectSnapshot(const QString& name, const QString& actual) {
    // Snapshots are named by fixture and id, for example "comments-10-kvzaot.txt".
    QString path = QStringLiteral(TAVRIN_SNAPSHOTS_DIR "/") + name + QStringLiteral(".txt");
    QFile file(path);
    if (qEnvironmentVariableIsSet("TAVRIN_UPDATE_SNAPSHOTS")) {
        // In update mode the file is written and nothing is compared, so such a run never fails on
        // content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no snapshot " << path.toStdString();
    // Comparing as std::string makes GoogleTest print both texts in full on a mismatch.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), actual.toStdString())
        << "snapshot " << path.toStdString();
}

struct Snapshot {
    const char* fixture;
    const char* id;
    const char* shows;
};

class RecordedMarkdownSnapshot : public ::testing::TestWithParam<Snapshot> {};

TEST_P(RecordedMarkdownSnapshot, MatchesItsSnapshot) {
    const Snapshot& snapshot = GetParam();
    const RecordedBody* found = nullptr;
    auto bodies = TestSupport::recordedBodies(snapshot.fixture);
    // If an id appears more than once in a fixture, the last body with it is used. found points
    // into bodies, which lives until the test ends.
    for (const auto& body : bodies)
        if (body.id == QLatin1String(snapshot.id)) found = &body;
    ASSERT_TRUE(found) << snapshot.id;
    auto text = renderer().render(found->markdown);
    ASSERT_TRUE(text);
    // chopped(5) removes ".json" from the fixture name.
    expectSnapshot(QStringLiteral("%1-%2").arg(QString::fromLatin1(snapshot.fixture).chopped(5),
                                               QLatin1String(snapshot.id)),
                   dumpStyledText(*text));
}

const Snapshot snapshots[] = {
    {"comments-10.json", "kvzaot", "headings, indented code, links, strong, inline code"},
    {"comments-10.json", "gj2szb7", "quotes, inline code and a thematic break"},
    {"comments-12.json", "fldnkai", "strikethrough"},
    {"comments-10.json", "gkdmlir", "nested quotes, a character reference, inline code"},
    {"comments-15.json", "fszpw9i", "thematic breaks, a list item with strong text, a link"},
    {"comments-18.json", "c367fmd", "indented lists"},
    {"comments-18.json", "c366876", "a quote and HTML-looking text"},
};

// Each test is named by its body's id, so ids in the table must be unique.
INSTANTIATE_TEST_SUITE_P(Recorded, RecordedMarkdownSnapshot, ::testing::ValuesIn(snapshots),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
