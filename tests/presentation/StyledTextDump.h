#pragma once

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/StyledText.h"

#include <QString>
#include <QStringList>

namespace TestSupport {

// A readable listing of styled text for comparisons and snapshot files: one line per
// paragraph with what sets it apart, then one indented line per run. Tabs show as "⇥" and
// line separators as "⏎".
inline QString dumpStyledText(const Tavrin::StyledText& text) {
    using namespace Tavrin;
    auto number = [](double value) { return QString::number(value, 'g', 6); };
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
            case BlockKind::tableRow:
                return QStringLiteral("tableRow");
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
    auto shown = [](QString value) {
        value.replace(QLatin1Char('\t'), QStringLiteral("⇥"));
        value.replace(QChar(0x2028), QStringLiteral("⏎"));
        value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return QLatin1Char('"') + value + QLatin1Char('"');
    };
    QStringList lines;
    for (const auto& paragraph : text.paragraphs()) {
        const ParagraphStyle& s = paragraph.style;
        QString line = kindName(s.kind);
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
        if (s.tableHeader) line += QStringLiteral(" header");
        if (!s.tableColumnWidths.empty()) {
            QStringList widths;
            for (double width : s.tableColumnWidths) widths << number(width);
            line += QStringLiteral(" columns=") + widths.join(QLatin1Char(','));
        }
        if (s.background)
            line += QStringLiteral(" background=%1 inset=%2")
                        .arg(colorRoleName(*s.background), number(s.backgroundInset));
        if (s.ruleThickness)
            line += QStringLiteral(" rule=%1/%2")
                        .arg(colorRoleName(s.ruleColor), number(s.ruleThickness));
        lines << line;
        for (const auto& run : paragraph.runs) {
            QString runLine = QStringLiteral("    ");
            runLine += run.isIcon() ? QStringLiteral("icon:") + run.iconName : shown(run.text);
            const TextStyle& t = run.style;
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
            lines << runLine;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace TestSupport
