/*
 * Tests the media widgets of a post's detail view: the swipeable image gallery, the header picture
 * and the link card. A ControlledImageService loads nothing itself; it records each image request
 * in `started`, and the tests answer those requests by hand through each entry's emitter. They
 * then spin the event loop briefly so the answers reach the widgets. The gallery tests cover page
 * creation, dropped stale answers, page sizing, and how wheel events are split between the gallery
 * and an enclosing scroll area. The link-card tests cover the shown host and path, copying, clicks
 * and colours, with screenshots taken once per light and dark scheme.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "MediaTesting.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/ui/media/ImageGalleryView.h"
#include "Tavrin/ui/media/LinkView.h"
#include "Tavrin/ui/media/PostDetailMediaGalleryView.h"
#include "Tavrin/ui/media/PostDetailMediaImageView.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"
#include "support/WheelEvents.h"

using namespace Tavrin;
using MediaTesting::ControlledImageService;
using MediaTesting::filledImage;
using TestSupport::wheel;

namespace {

// Builds `count` distinct addresses numbered from 0. Two calls with the same count give equal
// lists, so tests compare results against a fresh call. A count of 0 or less gives an empty list.
QList<QUrl> pictures(int count) {
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl(QStringLiteral("https://i.example.test/%1.png").arg(i)));
    return urls;
}

// Pictures arrive in any order and each lands on its own page; the others keep the
// placeholder, and a failed one keeps it for good.
TEST(ImageGallery, PicturesLandOnTheirOwnPagesAsTheyArrive) {
    // Each request the gallery makes is appended to `started` in request order, so the test alone
    // decides when, and how, each picture arrives.
    auto images = std::make_shared<ControlledImageService>();
    ImageGalleryView gallery(images);
    gallery.resize(400, 300);
    gallery.setImageUrls(pictures(3));
    ASSERT_EQ(gallery.pageCount(), 3);
    // setImageUrls starts one load per address at once and in page order, even before the gallery
    // is shown.
    ASSERT_EQ(images->started.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(images->started[std::size_t(i)].url, pictures(3)[i]);
        EXPECT_TRUE(gallery.page(i)->showsPlaceholder());
    }

    // The answers come last first and the middle one fails. Pages must therefore match answers to
    // their own request, not to the order in which answers arrive.
    images->started[2].emitter.succeed(filledImage({30, 20}, Qt::red));
    images->started[1].emitter.fail(ImageError::invalid());
    images->started[0].emitter.succeed(filledImage({20, 30}, Qt::blue));
    // Answers reach the pages through the event loop, so nothing changes until it spins.
    TestSupport::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(gallery.page(0)->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(gallery.page(1)->showsPlaceholder());
    EXPECT_EQ(gallery.page(2)->image().pixelColor(0, 0), QColor(Qt::red));
}

// New addresses replace the pages, and a late answer for an old page changes nothing.
TEST(ImageGallery, NewAddressesRebuildThePagesAndLateAnswersAreDropped) {
    auto images = std::make_shared<ControlledImageService>();
    ImageGalleryView gallery(images);
    gallery.resize(400, 300);
    gallery.setImageUrls(pictures(3));
    // Keeps the emitter of a request that belongs to the page set about to be replaced.
    auto stale = images->started[0].emitter;

    gallery.setImageUrls(pictures(2));
    ASSERT_EQ(gallery.pageCount(), 2);
    EXPECT_EQ(gallery.imageUrls(), pictures(2));
    // pictures(2) begins with the same address as pictures(3), so the new page 0 has the stale
    // request's address. It must still stay a placeholder: an answer counts only for the request
    // that the current page made.
    stale.succeed(filledImage({10, 10}, Qt::green));
    TestSupport::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(gallery.page(0)->showsPlaceholder());

    // An empty list removes every page.
    gallery.setImageUrls({});
    EXPECT_EQ(gallery.pageCount(), 0);
}

// Each page is as large as the gallery: one picture at a time, swiped sideways.
TEST(ImageGallery, EachPageTakesTheGallerysSize) {
    auto images = std::make_shared<ControlledImageService>();
    ImageGalleryView gallery(images);
    // The addresses are set before resize and show, so page sizes must follow later resizes rather
    // than the size at setImageUrls time.
    gallery.setImageUrls(pictures(3));
    gallery.resize(400, 300);
    gallery.show();
    TestSupport::spin(std::chrono::milliseconds(20));
    const QSize viewport = gallery.scrollView()->viewport()->size();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gallery.page(i)->size(), viewport) << i;
    // The pages sit side by side. With 3 pages each one viewport wide, the scroll range is 3w - w
    // = 2w.
    EXPECT_EQ(gallery.scrollView()->horizontalScrollBar()->maximum(), 2 * viewport.width());
}

// A gallery inside a list, as in the post's header.
struct GalleryInList {
    // `images` is declared before `gallery`, so it is initialised first; the gallery's initialiser
    // needs it. The gallery is created with new and passed into the layout, which parents it to
    // the content widget and in turn to the scroll area.
    std::shared_ptr<ControlledImageService> images = std::make_shared<ControlledImageService>();
    QScrollArea list;
    ImageGalleryView* gallery = new ImageGalleryView(images);

    GalleryInList() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        // A 300-pixel gallery plus 2000 pixels of spacing makes the content far taller than the
        // 500-pixel list, so the vertical scroll bar has room to move.
        gallery->setFixedHeight(300);
        layout->addWidget(gallery);
        layout->addSpacing(2000);
        list.setWidget(content);
        list.setWidgetResizable(true);
        list.resize(500, 500);
        gallery->setImageUrls(pictures(4));
        list.show();
    }
    int listPosition() const { return list.verticalScrollBar()->value(); }
    int galleryPosition() const { return gallery->scrollView()->horizontalScrollBar()->value(); }
    // Events go straight to the gallery's scroll viewport, the widget under the pointer, so the
    // gallery itself must decide whether to keep an event or hand it to the list.
    void send(QWheelEvent event) {
        QApplication::sendEvent(gallery->scrollView()->viewport(), &event);
    }
};

// Mostly sideways scrolling moves the gallery; mostly vertical scrolling moves the list, for
// wheels and for trackpad gestures, which keep their first direction to their end.
TEST(ImageGallery, SidewaysScrollingMovesTheGalleryAndVerticalScrollingTheList) {
    {
        // Each case builds its own view so that both positions start at 0.
        GalleryInList view;
        // No scroll phase marks a plain mouse wheel. This step has only a vertical component.
        view.send(wheel(*view.gallery, {}, {0, -120}, Qt::NoScrollPhase));
        EXPECT_GT(view.listPosition(), 0) << "a vertical wheel step moves the list";
        EXPECT_EQ(view.galleryPosition(), 0);
    }
    {
        GalleryInList view;
        // The horizontal part (120) outweighs the vertical part (30), so the step counts as
        // sideways.
        view.send(wheel(*view.gallery, {}, {-120, -30}, Qt::NoScrollPhase));
        EXPECT_GT(view.galleryPosition(), 0) << "a sideways wheel step moves the gallery";
        EXPECT_EQ(view.listPosition(), 0);
    }
    {
        GalleryInList view;
        // The gesture begins mostly sideways (-40 against 5). The later update (-30 against -10)
        // and the momentum event (purely vertical) still go to the gallery, because the direction
        // chosen at ScrollBegin holds until the gesture ends.
        view.send(wheel(*view.gallery, {-40, 5}, {-320, 40}, Qt::ScrollBegin));
        view.send(wheel(*view.gallery, {-10, -30}, {-80, -240}, Qt::ScrollUpdate));
        view.send(wheel(*view.gallery, {0, -30}, {0, -240}, Qt::ScrollMomentum));
        EXPECT_GT(view.galleryPosition(), 0);
        EXPECT_EQ(view.listPosition(), 0) << "a sideways swipe stays with the gallery";
    }
    {
        GalleryInList view;
        // This is the mirror case: the gesture begins vertical, so its sideways update still
        // scrolls the list.
        view.send(wheel(*view.gallery, {5, -40}, {40, -320}, Qt::ScrollBegin));
        view.send(wheel(*view.gallery, {-40, -5}, {-320, -40}, Qt::ScrollUpdate));
        EXPECT_GT(view.listPosition(), 0);
        EXPECT_EQ(view.galleryPosition(), 0) << "a vertical swipe stays with the list";
    }
}

TEST(ImageGallery, Screenshots) {
    // inLightAndDark runs the body once per scheme and passes its name; "dark" selects the dark
    // colours below.
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        auto images = std::make_shared<ControlledImageService>();
        PostDetailMediaGalleryView view(images);
        view.resize(600, 340);
        view.galleryView()->setImageUrls(pictures(3));
        view.show();
        QImage picture = filledImage({480, 320}, QColor(0x2f, 0xa9, 0xbd));
        // Only the first of three pages gets a picture; the other two stay placeholders for the
        // second screenshot.
        images->started[0].emitter.succeed(picture);
        TestSupport::spin(std::chrono::milliseconds(20));
        const NamedColors colors = NamedColors::fromResources();
        const QImage shot = view.grab().toImage();
        // The pixel just inside the top-left corner must show the image view's named background
        // colour for the current scheme.
        EXPECT_EQ(shot.pixelColor(2, 2),
                  colors.color(PostDetailMediaImageView::backgroundColorName,
                               scheme == "dark" ? ColorScheme::dark : ColorScheme::light));
        TestSupport::saveScreenshot(view, "media-gallery-" + scheme);
        // Scrolling to page 1's x position brings the second page, which is still a placeholder,
        // into view.
        view.galleryView()->scrollView()->horizontalScrollBar()->setValue(
            view.galleryView()->page(1)->x());
        TestSupport::saveScreenshot(view, "media-gallery-placeholder-" + scheme);
    });
}

// A lookup of the gallery among other widgets finds the gallery, not whichever widget comes
// first.
TEST(ImageGallery, IsFoundByItsOwnType) {
    // `holder` parents both children and deletes them when it goes out of scope.
    QWidget holder;
    auto* other = new QWidget(&holder);
    auto* gallery =
        new PostDetailMediaGalleryView(std::make_shared<ControlledImageService>(), &holder);
    // `other` is added first and is not a gallery. findChild must skip it and return the gallery.
    EXPECT_EQ(qobject_cast<PostDetailMediaGalleryView*>(other), nullptr);
    EXPECT_EQ(holder.findChild<PostDetailMediaGalleryView*>(), gallery);
}

// The header's picture is as wide as the view and as tall as its proportions make it; a click
// reports itself.
TEST(PostDetailMediaImage, KeepsThePicturesProportionsAndReportsClicks) {
    PostDetailMediaImageView view;
    // With no image set, heightForWidth returns 0 for any width.
    EXPECT_EQ(view.heightForWidth(500), 0) << "nothing to show, no height";
    view.setImage(filledImage({400, 100}, Qt::red));
    // A 400×100 picture has a 4:1 ratio, so a width of 600 gives 600 × 100 / 400 = 150.
    EXPECT_EQ(view.heightForWidth(600), 150);
    view.resize(600, 150);
    EXPECT_EQ(view.imageRect(), QRect(0, 0, 600, 150));
    view.resize(600, 300);
    // In a 300-pixel-tall view the 150-pixel picture is centred: (300 - 150) / 2 = 75 from the
    // top.
    EXPECT_EQ(view.imageRect(), QRect(0, 75, 600, 150)) << "taller than the picture: centred";

    int clicks = 0;
    // `clicked` is a plain callback member. A left click in the middle of the view must call it
    // exactly once.
    view.clicked = [&] { ++clicks; };
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(clicks, 1);
}

// Returns a horizontal card for `address`, already sized to 400×72. The click test's centre point
// (200, 36) relies on this size.
std::unique_ptr<LinkView> linkTo(const QString& address) {
    auto view = std::make_unique<LinkView>(LinkView::Orientation::horizontal, 400, 200);
    view->setUrl(QUrl(address));
    view->resize(400, 72);
    return view;
}

// The card's line: the host without "www.", then the path; the tool tip and "Copy link" have the
// whole address, query and fragment included.
TEST(LinkCard, ShowsHostAndPathAndCopiesTheWholeAddress) {
    struct Case {
        QString address;
        QString host;
        QString path;
    };
    const std::vector<Case> cases = {
        {"https://www.example.com/articles/42?ref=feed#top", "example.com", "/articles/42"},
        {"https://news.example.org/", "news.example.org", "/"},
        {"http://wwwexample.net/a", "wwwexample.net", "/a"},
        {"https://example.com", "example.com", ""},
    };
    for (const auto& c : cases) {
        auto view = linkTo(c.address);
        EXPECT_EQ(view->hostText(), c.host) << c.address.toStdString();
        EXPECT_EQ(view->pathText(), c.path) << c.address.toStdString();
        EXPECT_EQ(view->toolTip(), c.address) << c.address.toStdString();

        // The clipboard is cleared first so that text left over from the previous case cannot
        // satisfy the check.
        QApplication::clipboard()->clear();
        // The card carries exactly one action, and it appears as the context menu through
        // ActionsContextMenu.
        ASSERT_EQ(view->actions().size(), 1);
        QAction* copy = view->actions().first();
        EXPECT_EQ(copy->text(), "Copy link");
        EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        copy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), c.address) << c.address.toStdString();
    }
}

TEST(LinkCard, AClickHandsOverTheAddressAndThePreviewReplacesThePlaceholder) {
    auto view = linkTo("https://www.example.com/articles/42");
    // Every call to linkClicked is recorded, so extra or missing calls show up in the size check.
    std::vector<std::optional<QUrl>> opened;
    view->linkClicked = [&](const std::optional<QUrl>& url) { opened.push_back(url); };
    view->show();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(200, 36));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://www.example.com/articles/42"));

    // The card starts on its placeholder image. setImage replaces it, and resetImage brings it
    // back.
    EXPECT_TRUE(view->showsPlaceholderImage());
    view->setImage(filledImage({40, 30}, Qt::red));
    EXPECT_FALSE(view->showsPlaceholderImage());
    view->resetImage();
    EXPECT_TRUE(view->showsPlaceholderImage());
}

// The host and the path are drawn in their own named colours.
TEST(LinkCard, HostAndPathTakeTheirColours) {
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        // Forty 'p' characters make the path long enough to fill the range sampled to the right of
        // the host.
        auto view = linkTo("https://www.example.com/" + QString(40, 'p'));
        QFont font = view->font();
        // The large pixel size makes the glyph strokes thick enough to contain fully covered
        // pixels.
        font.setPixelSize(24);
        view->setFont(font);
        view->show();
        const QImage shot = view->grab().toImage();
        TestSupport::saveScreenshot(*view, "media-link-" + scheme);
        const NamedColors colors = NamedColors::fromResources();
        const ColorScheme expected = scheme == "dark" ? ColorScheme::dark : ColorScheme::light;
        // The background is sampled 3 pixels in from the top-right corner, where the test expects
        // no text.
        const QColor background = shot.pixelColor(shot.width() - 3, 3);
        // Collects every pixel that differs from the background across all rows of the columns
        // from fromX up to, but not including, toX.
        auto inks = [&](int fromX, int toX) {
            std::vector<QColor> found;
            for (int x = fromX; x < toX; ++x)
                for (int y = 0; y < shot.height(); ++y)
                    if (shot.pixelColor(x, y) != background) found.push_back(shot.pixelColor(x, y));
            return found;
        };
        // The darkest (or brightest) ink of each part is its colour at full coverage.
        auto strongest = [&](const std::vector<QColor>& found) {
            QColor best = background;
            for (const QColor& c : found)
                if (std::abs(c.lightness() - background.lightness()) >
                    std::abs(best.lightness() - background.lightness()))
                    best = c;
            return best;
        };
        // Blends a possibly translucent named colour over the background, as drawing would. For
        // example, black at alpha 0.5 over white gives grey 0.5.
        auto over = [&](QColor ink) {
            const double a = ink.alphaF();
            return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                                    float(ink.greenF() * a + background.greenF() * (1 - a)),
                                    float(ink.blueF() * a + background.blueF() * (1 - a)));
        };
        const QFontMetrics metrics(font);
        // The host is taken to start at 80 pixels plus the card's spacing, and to end one measured
        // "example.com" later.
        const int hostStart = 80 + LinkView::spacing;
        const int hostEnd = hostStart + metrics.horizontalAdvance("example.com");
        // Keeping 2 pixels off each end of the ranges keeps anti-aliased edges of the neighbouring
        // text out of each sample. The path range also stops 20 pixels short of the right edge.
        const QColor host = strongest(inks(hostStart, hostEnd - 2));
        const QColor path = strongest(inks(hostEnd + 2, shot.width() - 20));
        const QColor hostExpected = over(colors.color(LinkView::hostColorName, expected));
        const QColor pathExpected = over(colors.color(LinkView::pathColorName, expected));
        // Comparing lightness with a tolerance of 12 leaves room for anti-aliasing and rounding in
        // the rendered ink.
        EXPECT_LE(std::abs(host.lightness() - hostExpected.lightness()), 12)
            << scheme.toStdString() << " host " << host.name().toStdString();
        EXPECT_LE(std::abs(path.lightness() - pathExpected.lightness()), 12)
            << scheme.toStdString() << " path " << path.name().toStdString();
    });
}

}  // namespace
