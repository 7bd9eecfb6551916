#pragma once

#include "Tavrin/presentation/StyledText.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Tavrin {

// "999", "-5", "1.0K", "1.3K" for 1250, "123.5K": above 999, thousands to one decimal with
// halves rounded away from zero (decimal halves, not what a binary fraction happens to hold).
QString scoreText(std::int64_t score);

// How long ago, from the seconds elapsed: "59s", "2m", "23h", "30d", "1mo", "1y"; a time in the
// future gives negative seconds ("-10s"). Each unit is compared unrounded, then rounded half
// away from zero, so 59.6 minutes reads "60m", 29.6 days "30d" and 30.4 days "1mo".
QString relativeAgeText(double secondsElapsed);

// A size, weight and colour, as the attribute sets of the rows and headers name them.
TextStyle textStyle(double pointSize, FontWeight weight, ColorRole color);

// The texts of posts and comments that depend on the clock and the user's locale. Cheap to copy.
class PostTexts {
public:
    // Seconds since the Unix epoch.
    using Clock = std::function<double()>;
    static double systemTime();

    explicit PostTexts(Clock now = systemTime, QLocale locale = QLocale());

    // Empty when the time stamp is unknown.
    QString age(std::optional<double> timestamp) const;
    // With the locale's digit grouping: "12,345".
    QString groupedNumber(std::int64_t number) const;
    // The locale's long date and long time; empty when unknown.
    QString longDateTime(std::optional<double> timestamp) const;

    // The named icon followed directly by the text, both in the style.
    static StyledText iconFollowedBy(const QString& iconName, const QString& text,
                                     const TextStyle& style);
    // "arrow-up" and the score, "bubble" and the count, "clock" and the age.
    static StyledText upvotes(std::int64_t score, const TextStyle& style);
    static StyledText comments(std::int64_t count, const TextStyle& style);
    StyledText ageWithIcon(std::optional<double> timestamp, const TextStyle& style) const;

private:
    Clock now_;
    QLocale locale_;
};

}  // namespace Tavrin
