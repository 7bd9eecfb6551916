/*
 * Tests that links in a post's body, in a comment row and on a link card open only where the link
 * policy allows. File and script links neither load into the text view nor reach the desktop
 * opener, and they show a "Not opened" tip. Site paths resolve against the web base URL and open
 * once. DesktopOpener records whatever would reach the system opener, pointOn scans an area for a
 * point on a given link, and hoverText sends a tooltip event and reads the tip that shows.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QHelpEvent>
#include <QMainWindow>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>
#include <fstream>
#include <functional>

#include "DetailTesting.h"
#include "Tavrin/ui/detail/PostDetailHeaderView.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/StyledTextView.h"
#include "Tavrin/ui/media/LinkView.h"
#include "TavrinConfig.h"

using namespace Tavrin;
using namespace DetailTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

// Whatever reaches the desktop's opener, for any of the schemes a link may carry.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // Registers this object's open slot for each listed scheme, so URLs the program hands to
    // QDesktopServices land in `opened`; the destructor removes the handlers.
    DesktopOpener() {
        for (const char* scheme : schemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopOpener() override {
        for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }

private:
    static constexpr const char* schemes[] = {"http", "https", "file", "javascript", "data", "smb"};
};

// The first point of the area whose link is `link`, by the given lookup.
std::optional<QPoint> pointOn(QRect area, const QString& link,
                              const std::function<QString(QPoint)>& linkAt) {
    // Samples every second pixel, row by row from the top, so the result is the first sampled
    // point on the link; gives nullopt when none matches.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (linkAt({x, y}) == link) return QPoint(x, y);
    return std::nullopt;
}

QString hoverText(QWidget* viewport, QPoint at) {
    // Hides any earlier tip first, so a tip that is visible afterwards comes from this event; an
    // empty string means no tip was shown.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QUrl onWebSite(const char* path) {
    // A path resolves against the configured web base URL, so "/r/AskScience" becomes that path on
    // the web site.
    return QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl)).resolved(QUrl(path));
}

class Links : public DetailTest {
protected:
    Links() {
        // Writes a real file, so a file link points at something that could be loaded.
        std::ofstream(secret.toStdString()) << "a private note of the user";
        // Serves an empty comment list so the detail view finishes loading with no comments.
        service.on("/comments/45xjdr", Reply::json(200, json.comments({})));
    }

    // A text post whose body is the Markdown, shown in a window.
    StyledTextView* showPost(const std::string& markdown) {
        auto p = post();
        p.setSelftext(markdown);
        store->save();
        // The window owns the controller once it becomes the central widget.
        controller = postView(p).release();
        window.setCentralWidget(controller);
        window.resize(600, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        StyledTextView* body = controller->header()->bodyView();
        // Its text, laid out in the header.
        EXPECT_TRUE(waitUntil(
            [&] {
                return body->toPlainText().contains("Read") && !body->viewport()->rect().isEmpty();
            },
            10s));
        return body;
    }

    QPoint linkIn(StyledTextView* body, const QString& link) {
        auto point =
            pointOn(body->viewport()->rect(), link, [&](QPoint at) { return body->anchorAt(at); });
        // A link that is not found fails the test and yields the origin point.
        EXPECT_TRUE(point) << "no link to " << link.toStdString();
        return point.value_or(QPoint());
    }

    QTemporaryDir files;
    const QString secret = files.filePath("notes.txt");
    QMainWindow window;
    PostDetailViewController* controller = nullptr;
    DesktopOpener desktop;
};

TEST_F(Links, AFileLinkInAPostsBodyNeitherLoadsTheFileNorReachesTheOpener) {
    const QString fileLink = QUrl::fromLocalFile(secret).toString();
    const QString link2 = QStringLiteral("javascript:alert(1)");
    auto* body = showPost("Read [my notes](" + fileLink.toStdString() + ") or [this](" +
                          link2.toStdString() + ").");
    const QString shown = body->toPlainText();
    for (const QString& link : {fileLink, link2}) {
        const QPoint at = linkIn(body, link);
        // Both hovering and clicking must show the refusal tip, and the text and source must stay
        // unchanged, which shows nothing was loaded into the view.
        EXPECT_TRUE(hoverText(body->viewport(), at).startsWith("Not opened")) << link.toStdString();
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QToolTip::isVisible()) << link.toStdString();
        EXPECT_TRUE(QToolTip::text().startsWith("Not opened")) << QToolTip::text().toStdString();
        TestSupport::spin(50ms);
        EXPECT_EQ(body->toPlainText(), shown) << link.toStdString();
        EXPECT_TRUE(body->source().isEmpty());
    }
    // From the keyboard: the first link, then Return.
    body->setFocus();
    // Tab moves focus to the first link, the file link, and Return activates it.
    QTest::keyClick(body, Qt::Key_Tab);
    QTest::keyClick(body, Qt::Key_Return);
    TestSupport::spin(50ms);
    EXPECT_EQ(body->toPlainText(), shown);
    // Neither the clicks nor the keyboard passed anything to the opener.
    EXPECT_TRUE(desktop.opened.empty()) << desktop.opened.front().toString().toStdString();
}

TEST_F(Links, ASitePathInABodyOpensOnTheWebSiteAndEveryTargetShowsOnHover) {
    auto* body = showPost(
        "Read [the sub](/r/AskScience), [a page](https://example.com/page) and "
        "[r/python](r/python).");
    const QString shown = body->toPlainText();
    struct Case {
        QString link;
        QUrl opens;
    };
    // "r/python" has no leading slash but still resolves as a path on the web site.
    const std::vector<Case> cases{
        {"/r/AskScience", onWebSite("/r/AskScience")},
        {"https://example.com/page", QUrl("https://example.com/page")},
        {"r/python", onWebSite("/r/python")},
    };
    for (const Case& c : cases) {
        const QPoint at = linkIn(body, c.link);
        // The hover tip shows, fully encoded, the same target that the click opens.
        EXPECT_EQ(hoverText(body->viewport(), at), c.opens.toString(QUrl::FullyEncoded));
        desktop.opened.clear();
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(desktop.opened.size(), 1u) << c.link.toStdString();
        EXPECT_EQ(desktop.opened[0], c.opens);
        EXPECT_EQ(body->toPlainText(), shown) << c.link.toStdString();
    }
}

TEST_F(Links, AFileLinkInACommentIsRefusedAndItsTargetShowsOnHover) {
    const QString fileLink = QUrl::fromLocalFile(secret).toString();
    service.on("/comments/45xjdr",
               Reply::json(200, json.comments({json.comment(
                                    "a", 0, "t3_45xjdr", {},
                                    "Read [my notes](" + fileLink.toStdString() + ") now.")})));
    controller = postView(post()).release();
    window.setCentralWidget(controller);
    window.resize(600, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& model = controller->model();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 1; }, 10s));
    auto* list = controller->listView();
    const QModelIndex comment = model.index(model.commentRow(0));
    // Asking the list to repaint keeps it drawing until the row's body is rendered, so its links
    // have positions.
    ASSERT_TRUE(waitUntil(
        [&] {
            list->viewport()->update();
            return model.snapshot(comment.row())->bodyRendered;
        },
        10s));
    TestSupport::spin(50ms);
    const auto at = pointOn(list->visualRect(comment), fileLink,
                            [&](QPoint point) { return list->linkAt(point); });
    ASSERT_TRUE(at) << "no link drawn in the row";
    EXPECT_TRUE(hoverText(list->viewport(), *at).contains(fileLink));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *at);
    EXPECT_TRUE(QToolTip::text().startsWith("Not opened")) << QToolTip::text().toStdString();

    // The comment's text opened for selecting: its link is refused too, and nothing loads.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(comment).topLeft() + QPoint(30, 5));
    auto* editor = qobject_cast<QTextBrowser*>(list->indexWidget(comment));
    ASSERT_TRUE(editor);
    const QString shown = editor->toPlainText();
    const auto inEditor = pointOn(editor->viewport()->rect(), fileLink,
                                  [&](QPoint point) { return editor->anchorAt(point); });
    ASSERT_TRUE(inEditor);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, *inEditor);
    TestSupport::spin(50ms);
    EXPECT_EQ(editor->toPlainText(), shown);
    EXPECT_TRUE(desktop.opened.empty()) << desktop.opened.front().toString().toStdString();
}

TEST(LinkCards, ACardForAnotherSchemeOpensNothingAndSaysWhy) {
    DesktopOpener desktop;
    std::vector<QUrl> browsed;
    LinkView card(LinkView::Orientation::horizontal, 400, 200);
    // The policy's base address resolves relative links, and the callback records each URL the
    // card opens.
    card.setLinkOpener(LinkOpener(LinkPolicy(QUrl("https://www.reddit.com")), [&](const QUrl& url) {
        browsed.push_back(url);
        return true;
    }));
    // For a script link the tooltip says "Not opened" before any click, and a click reaches
    // neither the callback nor the desktop opener.
    card.setUrl(QUrl("javascript:alert(1)"));
    card.resize(400, 72);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_TRUE(card.toolTip().startsWith("Not opened"));
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 36));
    EXPECT_TRUE(QToolTip::text().startsWith("Not opened"));
    EXPECT_TRUE(browsed.empty());
    EXPECT_TRUE(desktop.opened.empty());

    // A site path resolves against the policy's base address, the tooltip shows the full address,
    // and a click passes it to the callback exactly once.
    card.setUrl(QUrl("/r/AskScience"));
    EXPECT_EQ(card.toolTip(), "https://www.reddit.com/r/AskScience");
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 36));
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0], QUrl("https://www.reddit.com/r/AskScience"));
}

}  // namespace

#include "LinkClickTests.moc"
