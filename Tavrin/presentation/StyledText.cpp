#include "Tavrin/presentation/StyledText.h"

namespace Tavrin {

StyledText::StyledText(QString text, TextStyle style) {
    append(StyledRun{std::move(text), std::move(style), {}});
}

StyledText StyledText::icon(QString iconName, TextStyle style) {
    StyledText text;
    text.append(StyledRun{{}, std::move(style), std::move(iconName)});
    return text;
}

StyledText& StyledText::append(StyledRun run) {
    if (paragraphs_.empty()) paragraphs_.emplace_back();
    paragraphs_.back().runs.push_back(std::move(run));
    return *this;
}

StyledText& StyledText::append(const StyledText& other) {
    if (other.paragraphs_.empty()) return *this;
    for (const auto& run : other.paragraphs_.front().runs) append(run);
    for (std::size_t i = 1; i < other.paragraphs_.size(); ++i)
        paragraphs_.push_back(other.paragraphs_[i]);
    return *this;
}

StyledText& StyledText::appendParagraph(StyledParagraph paragraph) {
    paragraphs_.push_back(std::move(paragraph));
    return *this;
}

bool StyledText::isEmpty() const {
    for (const auto& paragraph : paragraphs_)
        for (const auto& run : paragraph.runs)
            if (run.isIcon() || !run.text.isEmpty()) return false;
    return true;
}

QString StyledText::plainText() const {
    QString text;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) text += QLatin1Char('\n');
        for (const auto& run : paragraphs_[i].runs) text += run.text;
    }
    return text;
}

}  // namespace Tavrin
