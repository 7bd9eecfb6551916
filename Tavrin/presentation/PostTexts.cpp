/*
 * Formats the scores, ages and dates that post and comment rows show, and puts them after icons.
 * scoreText and relativeAgeText are plain arithmetic on their argument. PostTexts adds a clock and
 * a locale, both passed in, so age and date texts can be checked against a fixed time and locale.
 * The icon helpers put an icon run and a text run into one paragraph of a StyledText, through
 * StyledText::append.
 */
#include "Tavrin/presentation/PostTexts.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace Tavrin {

QString scoreText(std::int64_t score) {
    if (score < 0) {
        // The magnitude of the lowest score has no positive twin.
        const std::int64_t magnitude = score == INT64_MIN ? INT64_MAX : -score;
        // The positive text gets a minus in front: -1250 gives "-1.3K".
        return QLatin1Char('-') + scoreText(magnitude);
    }
    if (score <= 999) return QString::number(score);
    // Whole tenths of a thousand (or million), a half rounded up: 1250 is 12.5 tenths, 1.3K.
    auto tenthsOf = [score](std::int64_t unit) {
        const std::int64_t tenth = unit / 10;
        // Integer rounding with no floating point. For thousands the tenth is 100: 1250/100 is 12
        // with a remainder of 50, which is at least 50, so the result is 13. A score of 1249
        // leaves 49 and gives 12, "1.2K".
        return score / tenth + (score % tenth >= tenth / 2 ? 1 : 0);
    };
    std::int64_t tenths = tenthsOf(1000);
    // Below 10000 tenths the score stays in thousands: 999949 is 9999 tenths, "999.9K". 999950
    // rounds to 10000 tenths and moves on: 9 millions with a remainder of 99950, rounded up to 10
    // tenths, "1.0M".
    if (tenths < 10000) return QStringLiteral("%1.%2K").arg(tenths / 10).arg(tenths % 10);
    tenths = tenthsOf(1000000);
    // There is no larger unit, so 1000000000 reads "1000.0M".
    return QStringLiteral("%1.%2M").arg(tenths / 10).arg(tenths % 10);
}

// Each unit is derived from the last one, not from the rounded text. A month is 30 days and a year
// is 12 such months, so 400 days is 13.3 months, "1y". Only the day check uses <=, so exactly 30
// days reads "30d".
QString relativeAgeText(double secondsElapsed) {
    auto rounded = [](double value, const char* unit) {
        double whole = std::round(value);
        // std::round(-0.4) gives negative zero. It compares equal to 0, and the assignment
        // replaces it with positive zero.
        if (whole == 0) whole = 0;  // no "-0s" for a moment ahead
        return QString::number(whole, 'f', 0) + QLatin1String(unit);
    };
    const double seconds = secondsElapsed;
    if (seconds < 60) return rounded(seconds, "s");
    const double minutes = seconds / 60;
    if (minutes < 60) return rounded(minutes, "m");
    const double hours = minutes / 60;
    if (hours < 24) return rounded(hours, "h");
    const double days = hours / 24;
    if (days <= 30) return rounded(days, "d");
    const double months = days / 30;
    if (months < 12) return rounded(months, "mo");
    return rounded(months / 12, "y");
}

TextStyle textStyle(double pointSize, FontWeight weight, ColorRole color) {
    TextStyle style;
    style.pointSize = pointSize;
    style.weight = weight;
    style.color = color;
    return style;
}

double PostTexts::systemTime() {
    // Milliseconds become fractional seconds, so a clock injected in tests can use the same scale.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

PostTexts::PostTexts(Clock now, QLocale locale)
    : now_(std::move(now)), locale_(std::move(locale)) {}

QString PostTexts::age(std::optional<double> timestamp) const {
    // A NaN or infinite time stamp gives empty text, the same as an unknown one.
    if (!timestamp || !std::isfinite(*timestamp)) return {};
    return relativeAgeText(now_() - *timestamp);
}

QString PostTexts::groupedNumber(std::int64_t number) const {
    QLocale grouping = locale_;
    // Grouping is switched on in a copy, even when the user's locale omits it, and locale_ itself
    // is left alone.
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(qlonglong(number));
}

QString PostTexts::longDateTime(std::optional<double> timestamp) const {
    if (!timestamp || !std::isfinite(*timestamp)) return {};
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*timestamp * 1000))).toLocalTime();
    return locale_.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale_.toString(local.time(), QLocale::LongFormat);
}

StyledText PostTexts::iconFollowedBy(const QString& iconName, const QString& text,
                                     const TextStyle& style) {
    StyledText styled = StyledText::icon(iconName, style);
    // The text joins the icon's paragraph. Empty text, such as the age of an unknown time stamp,
    // leaves the icon alone.
    styled.append(StyledRun{text, style, {}});
    return styled;
}

StyledText PostTexts::upvotes(std::int64_t score, const TextStyle& style) {
    return iconFollowedBy(QStringLiteral("arrow-up"), scoreText(score), style);
}

StyledText PostTexts::comments(std::int64_t count, const TextStyle& style) {
    // Comment counts use the same K and M shortening as scores.
    return iconFollowedBy(QStringLiteral("bubble"), scoreText(count), style);
}

StyledText PostTexts::ageWithIcon(std::optional<double> timestamp, const TextStyle& style) const {
    return iconFollowedBy(QStringLiteral("clock"), age(timestamp), style);
}

}  // namespace Tavrin
