/*
 * Turns a StyledText into a stable plain-text listing for test comparisons and snapshot files.
 * Small lambdas name each enum value, format numbers and quote strings. runLine and tableLine then
 * print one line per run or table header. A field is printed only when it is set or differs from
 * its default, except point size and color, which every run line carries. The main loop walks
 * paragraphs in order and writes each table's rows and cells beneath it.
 */
#pragma once

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/StyledText.h"

#include <QString>
#include <QStringList>

namespace TestSupport {

// A readable listing of styled text for comparisons and snapshot files: one line per
// paragraph with what sets it apart, then one indented line per run; a table's rows and cells
// below it, each cell's runs indented under it. Tabs show as "⇥" and line separators as "⏎".
inline QString dumpStyledText(const Tavrin::StyledText& text) {
    using namespace Tavrin;
    // Six significant digits: 13 prints as "13" and 1.5 as "1.5", with no trailing zeros.
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    // The "?" after each switch covers values outside the listed enumerators.
    auto kindName = [](BlockKind kind) {
        switch (kind) {
            case BlockKind::body:
                return QStringLiteral("body");
            case BlockKind::heading:
                return QStringLiteral("heading");
            case BlockKind::codeBlock:
                return QStringLiteral("codeBlock");
            case BlockKind::thematicBreak:
                return QStringLiteral("thematicBreak");
            case BlockKind::table:
                return QStringLiteral("table");
        }
        return QStringLiteral("?");
    };
    auto weightName = [](FontWeight weight) {
        switch (weight) {
            case FontWeight::regular:
                return QStringLiteral("regular");
            case FontWeight::medium:
                return QStringLiteral("medium");
            case FontWeight::semibold:
                return QStringLiteral("semibold");
            case FontWeight::bold:
                return QStringLiteral("bold");
        }
        return QStringLiteral("?");
    };
    // Newlines are escaped as backslash-n, so each run always stays on one line of the listing.
    auto shown = [](QString value) {
        value.replace(QLatin1Char('\t'), QStringLiteral("⇥"));
        value.replace(QChar(0x2028), QStringLiteral("⏎"));
        value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return QLatin1Char('"') + value + QLatin1Char('"');
    };
    auto runLine = [&](const StyledRun& run, int depth) {
        // Indent is four spaces per level: a paragraph's runs sit at 4 and a table cell's runs at
        // 12.
        QString runLine = QString(depth * 4, QLatin1Char(' '));
        // An icon run shows its icon name in place of text.
        runLine += run.isIcon() ? QStringLiteral("icon:") + run.iconName : shown(run.text);
        const TextStyle& t = run.style;
        // Size and color are always printed. The other fields appear only when set, so a
        // default-valued field adds nothing to a snapshot.
        runLine += QLatin1Char(' ') + number(t.pointSize);
        if (t.weight != FontWeight::regular) runLine += QLatin1Char(' ') + weightName(t.weight);
        if (t.italic) runLine += QStringLiteral(" italic");
        if (t.strikethrough) runLine += QStringLiteral(" strikethrough");
        if (t.monospacedDigits) runLine += QStringLiteral(" monospacedDigits");
        if (!t.fontFamily.isEmpty()) runLine += QStringLiteral(" family=") + t.fontFamily;
        runLine += QLatin1Char(' ') + colorRoleName(t.color);
        if (t.background) runLine += QStringLiteral(" on ") + colorRoleName(*t.background);
        if (!t.link.isEmpty()) runLine += QStringLiteral(" link=") + t.link;
        if (!t.linkTitle.isEmpty()) runLine += QStringLiteral(" title=") + shown(t.linkTitle);
        return runLine;
    };
    auto tableLine = [&](const StyledTable& table) {
        QStringList columns;
        // Any alignment other than center or right prints as "left".
        for (TableAlignment alignment : table.alignments)
            columns << (alignment == TableAlignment::center  ? QStringLiteral("center")
                        : alignment == TableAlignment::right ? QStringLiteral("right")
                                                             : QStringLiteral("left"));
        QString line = QStringLiteral(" columns=") + columns.join(QLatin1Char(','));
        line += QStringLiteral(" rules=%1/%2 padding=%3/%4")
                    .arg(colorRoleName(table.ruleColor), number(table.ruleThickness),
                         number(table.cellPaddingHorizontal), number(table.cellPaddingVertical));
        if (table.headerBackground)
            line += QStringLiteral(" headerBackground=") + colorRoleName(*table.headerBackground);
        return line;
    };
    QStringList lines;
    for (const auto& paragraph : text.paragraphs()) {
        const ParagraphStyle& s = paragraph.style;
        QString line = kindName(s.kind);
        // Zero heading level, quote depth, list depth, spacing, indent and rule thickness are left
        // out. Stripe and prefix details print only with their quote or prefix.
        if (s.headingLevel) line += QStringLiteral(" level=%1").arg(s.headingLevel);
        if (s.quoteDepth)
            line += QStringLiteral(" quote=%1 stripe=%2/%3/%4")
                        .arg(s.quoteDepth)
                        .arg(colorRoleName(s.stripeColor), number(s.stripeThickness),
                             number(s.stripeSpacing));
        if (s.listDepth) line += QStringLiteral(" list=%1").arg(s.listDepth);
        if (!s.listPrefix.isEmpty())
            line += QStringLiteral(" prefix=%1 prefixSize=%2 prefixColor=%3 prefixGap=%4")
                        .arg(shown(s.listPrefix), number(s.listPrefixStyle.pointSize),
                             colorRoleName(s.listPrefixStyle.color), number(s.listPrefixSpacing));
        if (s.spacingAbove) line += QStringLiteral(" above=") + number(s.spacingAbove);
        if (s.spacingBelow) line += QStringLiteral(" below=") + number(s.spacingBelow);
        if (s.indent) line += QStringLiteral(" indent=") + number(s.indent);
        if (s.background)
            line += QStringLiteral(" background=%1 inset=%2")
                        .arg(colorRoleName(*s.background), number(s.backgroundInset));
        if (s.ruleThickness)
            line += QStringLiteral(" rule=%1/%2")
                        .arg(colorRoleName(s.ruleColor), number(s.ruleThickness));
        if (paragraph.table) line += tableLine(*paragraph.table);
        lines << line;
        for (const auto& run : paragraph.runs) lines << runLine(run, 1);
        // Only table paragraphs go on to list rows and cells.
        if (!paragraph.table) continue;
        for (const auto& row : paragraph.table->rows) {
            lines << (row.header ? QStringLiteral("    header") : QStringLiteral("    row"));
            for (const auto& cell : row.cells) {
                lines << QStringLiteral("        cell");
                for (const auto& run : cell.runs) lines << runLine(run, 3);
            }
        }
    }
    // The trailing newline makes the listing end the way the written snapshot file does.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace TestSupport
