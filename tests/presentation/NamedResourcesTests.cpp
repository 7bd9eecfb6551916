/*
 * Checks that the bundled pictures and colour table load from resources and behave as callers rely
 * on. Every required picture must exist and draw non-transparent pixels at the requested scale in
 * both schemes. Placeholders must differ per scheme, icons must not, and an unknown name must
 * abort with a message. tintedSilhouette must keep the alpha and size while taking the new colour.
 * The colour tests cover both schemes for every role, choosing the scheme from a palette, and the
 * JSON loader's alpha-last parsing and its error reports.
 */
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"

#include <gtest/gtest.h>

#include <QPalette>

using namespace Tavrin;

namespace {

// Each name here must be found by contains(), so a picture added to the program's calls without an
// entry in the resources fails the test at 40.
const char* const requiredImages[] = {
    "arrow-up",
    "bubble",
    "clock",
    "browser-small",
    "video-play",
    "video-sound",
    "video-sound-off",
    "video-full-screen",
    "video-exit-full-screen",
    "selftext-placeholder",
    "placeholder",
    "vote-button-up",
    "vote-button-down",
    "external-link-preview-placeholder-image",
    "navigate-to-previous-post",
    "navigate-to-next-post",
    "gallery-columns",
};

// Scans row by row and returns at the first pixel with non-zero alpha; a 0x0 or fully transparent
// image returns false, so a picture that drew nothing fails.
bool hasVisiblePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

TEST(NamedImages, EveryPictureTheProgramAsksForIsDrawnInBothSchemes) {
    NamedImages images = NamedImages::fromResources();
    for (const char* name : requiredImages) {
        // Adds the picture's name to every failure message below, so the failing picture is named.
        SCOPED_TRACE(name);
        // ASSERT rather than EXPECT stops at the first missing name, because drawing an unknown
        // name is fatal (see the test at 70) and would end the whole run.
        ASSERT_TRUE(images.contains(name));
        QSizeF size = images.naturalSize(name);
        EXPECT_GT(size.width(), 0);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            QImage image = images.image(name, scheme, 2);
            // At scale 2 the pixel size is twice the natural size, e.g. a 20x10 natural size gives
            // a 40x20 image, and devicePixelRatio records the 2.
            EXPECT_EQ(image.size(), (size * 2).toSize());
            EXPECT_EQ(image.devicePixelRatio(), 2);
            EXPECT_TRUE(hasVisiblePixels(image));
        }
    }
}

TEST(NamedImages, PlaceholdersHaveDarkArtworkAndIconsShareOne) {
    NamedImages images = NamedImages::fromResources();
    // A placeholder has separate light and dark artwork, while the clock icon is the same image in
    // both schemes.
    EXPECT_NE(images.image("placeholder", ColorScheme::light),
              images.image("placeholder", ColorScheme::dark));
    EXPECT_EQ(images.image("clock", ColorScheme::light), images.image("clock", ColorScheme::dark));
}

TEST(NamedImages, AGivenSizeIsDrawnAtThatSize) {
    NamedImages images = NamedImages::fromResources();
    // With an explicit size and no scale the pixel size is that size; at scale 1.5 a 40x40 request
    // becomes 60x60 pixels.
    EXPECT_EQ(images.image("placeholder", QSizeF(140, 140)).size(), QSize(140, 140));
    EXPECT_EQ(images.image("placeholder", QSizeF(40, 40), ColorScheme::light, 1.5).size(),
              QSize(60, 60));
}

TEST(NamedImages, AMissingNameIsKnownAndFatalWhenDrawn) {
    NamedImages images = NamedImages::fromResources();
    EXPECT_FALSE(images.contains("no-such-picture"));
    // The threadsafe style re-executes the test binary for the death check instead of only
    // forking, which is the style gtest offers for processes that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second argument is a regular expression matched against what the dying call writes to
    // stderr.
    EXPECT_DEATH(images.image("no-such-picture"), "No picture named \"no-such-picture\"");
}

TEST(TintedSilhouette, KeepsTheShapeAndSizeAndTakesTheColour) {
    // Three cases in one image: an opaque pixel, a half-transparent pixel, and transparent pixels
    // left by the fill.
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixel(0, 0, qRgba(10, 200, 30, 255));
    source.setPixel(1, 0, qRgba(250, 250, 250, 128));
    source.setDevicePixelRatio(2);
    QImage tinted = tintedSilhouette(source, QColor(255, 0, 0));
    ASSERT_EQ(tinted.size(), source.size());
    EXPECT_EQ(tinted.devicePixelRatio(), 2);
    // The tinted result may use another pixel format, so it is converted to straight ARGB32 before
    // comparing against qRgba values.
    QImage straight = tinted.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(straight.pixel(0, 0), qRgba(255, 0, 0, 255));
    // Alpha 128 survives while the colour becomes full red in unpremultiplied terms; only the
    // shape, not the source colour, is kept.
    EXPECT_EQ(qAlpha(straight.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(straight.pixel(1, 0)), 255);
    EXPECT_EQ(qGreen(straight.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(straight.pixel(2, 1)), 0);
}

TEST(NamedColors, EveryRoleHasALightAndADarkValue) {
    NamedColors colors = NamedColors::fromResources();
    // Walks the enum by integer value, which relies on the roles being contiguous from text to
    // systemPink; a role outside that range is not checked.
    for (int role = int(ColorRole::text); role <= int(ColorRole::systemPink); ++role) {
        SCOPED_TRACE(colorRoleName(ColorRole(role)).toStdString());
        EXPECT_TRUE(colors.color(ColorRole(role), ColorScheme::light).isValid());
        EXPECT_TRUE(colors.color(ColorRole(role), ColorScheme::dark).isValid());
    }
    // Text is dark on light windows and light on dark ones.
    EXPECT_LT(colors.color(ColorRole::text, ColorScheme::light).lightness(), 60);
    // QColor lightness runs 0 to 255, so these bounds require clearly dark and clearly light text.
    EXPECT_GT(colors.color(ColorRole::text, ColorScheme::dark).lightness(), 200);
}

TEST(NamedColors, TheActivePaletteChoosesTheValue) {
    NamedColors colors = NamedColors::fromResources();
    // A palette built from one colour; colorSchemeOf must call light grey light and near-black
    // dark.
    QPalette light(QColor(240, 240, 240));
    QPalette dark(QColor(30, 30, 32));
    EXPECT_EQ(colorSchemeOf(light), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(dark), ColorScheme::dark);
    // Asking with a palette gives the same colour as asking with the scheme that palette maps to.
    EXPECT_EQ(colors.color(ColorRole::link, dark),
              colors.color(ColorRole::link, ColorScheme::dark));
    EXPECT_EQ(colors.color(ColorRole::link, light),
              colors.color(ColorRole::link, ColorScheme::light));
}

TEST(NamedColors, TablesAreReadWithAlphaLastAndCheckedForEveryRole) {
    QString complete;
    // One entry per role with the same values; the light value has eight hex digits, the dark one
    // six.
    for (int role = int(ColorRole::text); role <= int(ColorRole::systemPink); ++role)
        complete += QStringLiteral("\"%1\": {\"light\": \"#11223380\", \"dark\": \"#445566\"},")
                        .arg(colorRoleName(ColorRole(role)));
    // Wraps the members in braces and drops the trailing comma the loop above leaves, so the
    // result is valid JSON.
    auto table = [](const QString& members) {
        QString json = QStringLiteral("{") + members;
        if (json.endsWith(QLatin1Char(','))) json.chop(1);
        return (json + QStringLiteral("}")).toUtf8();
    };
    auto colors = NamedColors::fromJson(table(complete));
    ASSERT_TRUE(colors) << colors.error().toStdString();
    // "#11223380" is read as red 0x11, green 0x22, blue 0x33 and then alpha 0x80, with alpha last.
    EXPECT_EQ(colors->color(ColorRole::text, ColorScheme::light), QColor(0x11, 0x22, 0x33, 0x80));
    // Six digits give an opaque colour.
    EXPECT_EQ(colors->color(ColorRole::text, ColorScheme::dark), QColor(0x44, 0x55, 0x66));

    QString withoutLink = complete;
    // Removes exactly the link entry; the error must then quote the missing role's name.
    withoutLink.remove(
        QStringLiteral("\"link\": {\"light\": \"#11223380\", \"dark\": \"#445566\"},"));
    auto missing = NamedColors::fromJson(table(withoutLink));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains("\"link\""));

    // Adds an entry whose light value is a colour word rather than hex; the load fails and the
    // error quotes that entry's key.
    auto malformed = NamedColors::fromJson(
        table(complete + QStringLiteral("\"odd\": {\"light\": \"red\", \"dark\": \"#000\"}")));
    ASSERT_FALSE(malformed);
    EXPECT_TRUE(malformed.error().contains("\"odd\""));
    // Unterminated JSON fails to load at all.
    EXPECT_FALSE(NamedColors::fromJson("[1, 2"));
}

}  // namespace
