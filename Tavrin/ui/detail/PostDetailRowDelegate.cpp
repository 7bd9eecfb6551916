/*
 * Measures and paints the rows of the post view's list: the header row, whose height comes from a
 * callback, comment rows, "more replies" rows, and one state row that shows a spinner or a notice.
 * A comment's layout (a heading document and a body document) is built on demand through a
 * RowLayoutStore. Its key is the object identifier, generation and width (for the header, also the
 * visible height), so a changed comment or a new width gets a fresh layout. sizeHint answers from
 * a known height, then from a cheap text-length estimate for rows listed in estimated_, and
 * otherwise from the store's measurement. takeEstimated hands that list out and clears it, and
 * measureEstimated reports whether a row's real height differs from its estimate. paint draws only
 * rows that prepare has already laid out, and draws a body clipped to the part inside the
 * viewport. The model reports removed comment rows so that their layouts and estimate marks are
 * let go.
 */
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "Tavrin/ui/detail/StyledTextView.h"

#include <algorithm>

namespace Tavrin {

namespace {

using Kind = PostDetailListModel::RowKind;

Kind kindOf(const QModelIndex& index) {
    // The model stores the kind as an int under rowKindRole; it is cast back to RowKind here.
    return Kind(index.data(PostDetailListModel::rowKindRole).toInt());
}

// The part of the view rows are drawn in, in the rows' coordinates.
QRect visibleArea(const QStyleOptionViewItem& option) {
    // When the option comes from an item view, the viewport's rect is used; otherwise the row's
    // own rect, so the whole row counts as visible.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->rect();
    return option.rect;
}

int documentHeight(const QTextDocument* document) {
    // Rounded up so a height of 37.2 gives 38 and the last line is not cut; a null document, as
    // with a "more" row's body, counts as 0.
    return document ? int(std::ceil(document->size().height())) : 0;
}

// The spinner plus 20 pixels above and below; paint places the spinner 20 pixels below the row's
// top.
constexpr int loadingRowHeight = PostDetailRowDelegate::spinnerSide + 2 * 20;
constexpr int headingBodyGap = 4;

}  // namespace

PostDetailRowDelegate::PostDetailRowDelegate(PostDetailListModel& model,
                                             StyledTextDocument documents, NamedColors colors,
                                             QObject* parent, std::size_t layoutsKept)
    : QStyledItemDelegate(parent),
      model_(model),
      documents_(std::move(documents)),
      colors_(std::move(colors)),
      palette_(QGuiApplication::palette()),
      layouts_(layoutsKept, [this](int row, const RowKey& key) { return measure(row, key); }) {
    followRows();
}

void PostDetailRowDelegate::followRows() {
    // Told by the model as rows go rather than through its signals, whichever view connected
    // first: a row that left is let go of (by identifier: its object may be gone from the store).
    using Section = SectionedListModel::Section;
    SectionedListModel::RowFollower follower;
    follower.removing = [this](Section section, int first, int last) {
        // Rows of other sections are ignored.
        if (section != model_.commentSection()) return;
        for (int at = first; at <= last; ++at) {
            // The identifier is read while the row is still in the model, because removal has not
            // happened yet.
            const Graph::ObjectID element = model_.comments().objectId(at);
            layouts_.forget(element);
            estimated_.erase(element);
        }
    };
    model_.addRowFollower(this, std::move(follower));
}

void PostDetailRowDelegate::setPalette(const QPalette& palette) {
    // Every stored layout carries the old palette's colours, so a real change forgets them all,
    // and an equal palette changes nothing.
    if (palette == palette_) return;
    palette_ = palette;
    forgetAll();
}

std::optional<RowKey> PostDetailRowDelegate::keyOf(int row, int width) const {
    // The header is keyed by ownRow(0) and the header generation, with visibleHeight_ as its
    // bound, so a new width, generation or visible height gives a new key.
    if (row == model_.headerRow())
        return RowKey{RowKey::ownRow(0), model_.headerGeneration(), width, visibleHeight_};
    const int at = model_.commentIndex(row);
    // A negative comment index means a row that is not a comment, such as the state row; it has no
    // key.
    if (at < 0) return std::nullopt;
    // The generation is part of the key, so after a comment changes its old layout no longer
    // matches.
    return RowKey{model_.comments().objectIds()[std::size_t(at)], model_.comments().generation(at),
                  width, 0};
}

std::optional<int> PostDetailRowDelegate::knownRowHeight(int row, int width) const {
    const auto key = keyOf(row, width);
    return key ? layouts_.knownHeight(*key) : std::nullopt;
}

RowLayoutStore<CommentLayout>::Measured PostDetailRowDelegate::measure(int row,
                                                                       const RowKey& key) const {
    if (row == model_.headerRow())
        return {headerHeight_ ? headerHeight_(key.width, key.bound) : 0, nullptr};
    const CommentRowSnapshot* shown = model_.snapshot(row);
    // A row without a snapshot gives an empty measurement.
    if (!shown) return {};
    const Geometry geometry = geometryOf(*shown, key.width);
    auto layout = std::make_shared<CommentLayout>();
    layout->heading =
        documents_.make(headingOf(*shown, model_.index(row)), palette_, geometry.contentWidth);
    // A "more" row has only a heading; its body stays null and counts as 0 high.
    if (!shown->isMore)
        layout->body = documents_.make(shown->body, palette_, geometry.contentWidth);
    // The height comes from the finished documents, so the store holds the height that paint will
    // actually use.
    return {heightOf(*layout, shown->isMore), std::move(layout)};
}

std::shared_ptr<const CommentLayout> PostDetailRowDelegate::layoutOf(int row, int width) const {
    const auto key = keyOf(row, width);
    return key ? layouts_.layout(row, *key) : nullptr;
}

void PostDetailRowDelegate::prepare(int row, int width) const {
    // The header is a widget of its own: nothing of it is painted here.
    if (row == model_.headerRow()) return;
    // Lays out only when this key has no layout yet; paint then finds it through laidOut without
    // building anything.
    if (const auto key = keyOf(row, width); key && !layouts_.laidOut(*key))
        layouts_.layout(row, *key);
}

PostDetailRowDelegate::Geometry PostDetailRowDelegate::geometryOf(const CommentRowSnapshot& row,
                                                                  int width) {
    Geometry geometry;
    // Content starts after the indentation, the ribbon and one margin, and keeps a margin on the
    // right. It is never narrower than 40: with width 300 and contentLeft 280 the difference is
    // negative, so 40 is used.
    geometry.contentLeft = int(row.indentation) + ribbonWidth + margin;
    geometry.contentWidth = std::max(40, width - geometry.contentLeft - margin);
    return geometry;
}

StyledText PostDetailRowDelegate::headingOf(const CommentRowSnapshot& row,
                                            const QModelIndex& index) const {
    if (row.isMore) return row.moreText;
    StyledText heading = row.author;
    // Spaces and the hidden-replies note take the style of the subtitle's first run, or a default
    // style when the subtitle has no runs.
    const TextStyle subtitleStyle =
        row.subtitle.paragraphs().empty() || row.subtitle.paragraphs().front().runs.empty()
            ? TextStyle()
            : row.subtitle.paragraphs().front().runs.front().style;
    if (row.originalPosterMarker) {
        // One space before the original-poster marker, then two spaces before the subtitle.
        heading.append(StyledRun{QStringLiteral(" "), subtitleStyle, {}});
        heading.append(*row.originalPosterMarker);
    }
    heading.append(StyledRun{QStringLiteral("  "), subtitleStyle, {}});
    heading.append(row.subtitle);
    const int hidden = index.data(PostDetailListModel::hiddenReplyCountRole).toInt();
    if (index.data(PostDetailListModel::collapsedRole).toBool()) {
        // A count of 1 reads "  [+] 1 reply hidden"; a count of 3 reads "  [+] 3 replies hidden".
        heading.append(StyledRun{hidden == 1
                                     ? QStringLiteral("  [+] 1 reply hidden")
                                     : QStringLiteral("  [+] %1 replies hidden").arg(hidden),
                                 subtitleStyle,
                                 {}});
    }
    return heading;
}

int PostDetailRowDelegate::heightOf(const CommentLayout& layout, bool isMore) const {
    const int heading = documentHeight(layout.heading.get());
    // A "more" row is as tall as its text or the spinner, whichever is taller, plus a margin above
    // and below; paint centres both within that line.
    if (isMore) return std::max(heading, spinnerSide) + 2 * margin;
    // Top margin, heading, gap, body, bottom margin: the same order that bodyRect uses to place
    // the body.
    return margin + heading + headingBodyGap + documentHeight(layout.body.get()) + margin;
}

int PostDetailRowDelegate::estimatedHeight(const CommentRowSnapshot& row, int width) const {
    // The estimate uses the application font's metrics and builds no documents.
    const QFontMetrics metrics(QGuiApplication::font());
    const int line = metrics.lineSpacing();
    if (row.isMore) return std::max(line, int(spinnerSide)) + 2 * margin;
    const qsizetype length = row.body.plainText().size();
    // With 400 pixels of content and an 8-pixel average character there are 50 characters per
    // line; a 120-character body gives (120 + 49) / 50 = 3 lines. The max(1, …) guards keep the
    // division defined.
    const int perLine =
        std::max(1, geometryOf(row, width).contentWidth / std::max(1, metrics.averageCharWidth()));
    // An empty body still counts as one line.
    const int lines = std::max<int>(1, int((length + perLine - 1) / perLine));
    return margin + line + headingBodyGap + lines * line + margin;
}

std::vector<Graph::ObjectID> PostDetailRowDelegate::takeEstimated() {
    // The list is copied and then cleared, so each estimated row is handed over once.
    std::vector<Graph::ObjectID> taken(estimated_.begin(), estimated_.end());
    estimated_.clear();
    return taken;
}

bool PostDetailRowDelegate::measureEstimated(int row, int width) {
    const CommentRowSnapshot* shown = model_.snapshot(row);
    const auto key = keyOf(row, width);
    if (!shown || !key) return false;
    // True when the row's real height from the store differs from the estimate it was given,
    // meaning the row's size has changed.
    return layouts_.height(row, *key) != estimatedHeight(*shown, width);
}

bool PostDetailRowDelegate::remeasure(int row, int width) {
    const auto key = keyOf(row, width);
    return key && layouts_.remeasure(row, *key);
}

QSize PostDetailRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Before the view gives the row a width, 400 is used.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const int row = index.row();
    const auto key = keyOf(row, width);
    // The state row: the only one without a key.
    if (!key) {
        // A keyless row other than the state row takes no height.
        if (row != model_.stateRow()) return {width, 0};
        if (model_.kind(row) == Kind::notice)
            return {width, noticeHeight_ ? noticeHeight_(width) : loadingRowHeight};
        return {width, loadingRowHeight};
    }
    // A height already known for this key is used without laying anything out.
    if (auto known = layouts_.knownHeight(*key)) return {width, *known};
    // The empty check skips the lookup when nothing is marked; a marked row without a snapshot
    // falls through to full measuring.
    if (!estimated_.empty() && estimated_.count(key->row)) {
        if (const CommentRowSnapshot* shown = model_.snapshot(row))
            return {width, estimatedHeight(*shown, width)};
    }
    // Last resort: the store measures the row, building its layout.
    return {width, layouts_.height(row, *key)};
}

void PostDetailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const Kind kind = kindOf(index);
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    // The header and a notice are widgets of their own.
    if (kind == Kind::header || kind == Kind::notice) return;
    if (kind == Kind::loading) {
        paintSpinner(painter,
                     QRectF(rect.center().x() - spinnerSide / 2.0, rect.top() + 20, spinnerSide,
                            spinnerSide),
                     palette.color(QPalette::WindowText));
        return;
    }
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!row) return;
    // A comment's body is asked for only when its row is painted and the body is not yet rendered.
    if (!row->isMore && !row->bodyRendered) model_.requestBody(index.row());

    // Every return below this point restores the painter first.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        QColor highlight = palette.color(QPalette::Highlight);
        // A selected row is washed with the highlight colour at 12% opacity under its content.
        highlight.setAlphaF(0.12f);
        painter->fillRect(rect, highlight);
    }
    const Geometry geometry = geometryOf(*row, rect.width());
    // The ribbon sits at the row's indentation and runs its full height.
    painter->fillRect(
        QRect(rect.left() + int(row->indentation), rect.top(), ribbonWidth, rect.height()),
        colors_.color(row->ribbonColor, palette));
    QColor separator = palette.color(QPalette::WindowText);
    separator.setAlphaF(0.12f);
    // A one-pixel line on the row's bottom edge separates it from the next.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), separator);

    const auto key = keyOf(index.row(), rect.width());
    // laidOut only looks a layout up; painting never builds one.
    const auto layout = key ? layouts_.laidOut(*key) : nullptr;
    // Laid out before painting (prepare); a row that was not shows its ribbon only.
    if (!layout) {
        painter->restore();
        return;
    }
    const bool expanding = index.data(PostDetailListModel::expandingRole).toBool();
    const QPoint origin(rect.left() + geometry.contentLeft, rect.top() + margin);
    if (row->isMore) {
        const int textHeight = documentHeight(layout->heading.get());
        // The text is centred on the taller of text and spinner: with 16-pixel text and a 20-pixel
        // spinner it moves down 2.
        const int lineHeight = std::max(textHeight, spinnerSide);
        painter->save();
        painter->translate(origin.x(), origin.y() + (lineHeight - textHeight) / 2);
        // A button that cannot be pressed again while its replies load.
        if (expanding) painter->setOpacity(0.5);
        layout->heading->drawContents(painter);
        painter->restore();
        const QString failure = index.data(PostDetailListModel::expansionFailureRole).toString();
        // A failure is shown only while no new expansion is under way, placed just right of the
        // heading.
        if (!expanding && !failure.isEmpty()) {
            paintExpansionFailure(painter, failure,
                                  QRect(origin.x() + int(layout->heading->idealWidth()) + margin,
                                        origin.y(), rect.right() - origin.x(), lineHeight),
                                  palette);
        }
        if (expanding) {
            const qreal textWidth = layout->heading->idealWidth();
            // The spinner follows the heading text, one margin to its right.
            paintSpinner(
                painter,
                QRectF(origin.x() + textWidth + margin,
                       origin.y() + (lineHeight - spinnerSide) / 2.0, spinnerSide, spinnerSide),
                palette.color(QPalette::WindowText));
        }
        // Matches the save made before the selection fill.
        painter->restore();
        return;
    }
    painter->translate(origin);
    layout->heading->drawContents(painter);
    const int bodyTop = documentHeight(layout->heading.get()) + headingBodyGap;
    // The body starts below the heading by the heading's height plus the gap, the same offset
    // bodyRect uses.
    painter->translate(0, bodyTop);
    // Only the part in view: a long body (a table of thousands of cells) is drawn in full
    // otherwise, on every frame that shows a bit of it.
    const QRect body(origin + QPoint(0, bodyTop),
                     QSize(rect.right() + 1 - origin.x(), documentHeight(layout->body.get())));
    // Both rects are in view coordinates; the overlap is moved into the body's own coordinates for
    // drawContents, which clips to it.
    const QRect shown = body.intersected(visibleArea(option));
    if (!shown.isEmpty()) layout->body->drawContents(painter, shown.translated(-body.topLeft()));
    painter->restore();
}

void PostDetailRowDelegate::paintExpansionFailure(QPainter* painter, const QString& failure,
                                                  QRect rect, const QPalette& palette) const {
    // A margin is kept at the right edge, and nothing is drawn when no width is left.
    rect.setRight(rect.right() - margin);
    if (rect.width() <= 0) return;
    const QFontMetrics metrics(painter->font());
    const QString retry = tr("Retry");
    const int retryWidth = metrics.horizontalAdvance(retry);
    const QString reason = metrics.elidedText(QStringLiteral("— ") + failure, Qt::ElideRight,
                                              std::max(0, rect.width() - retryWidth - margin));
    painter->save();
    painter->setPen(colors_.color(ColorRole::systemRed, palette));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, reason);
    // The row itself is the button: a press expands it again.
    painter->setPen(colors_.color(ColorRole::link, palette));
    // "Retry" starts right after the width the elided reason actually took.
    painter->drawText(rect.adjusted(metrics.horizontalAdvance(reason) + margin, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, retry);
    painter->restore();
}

void PostDetailRowDelegate::paintSpinner(QPainter* painter, QRectF rect, QColor color) const {
    constexpr int spokes = 12;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(rect.width(), rect.height());
    painter->translate(rect.center());
    // Pen width is a tenth of the side, but never under 1.5.
    QPen pen(color, std::max<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // Age is how far spoke i trails spinnerStep_, wrapped into 0..11 even when negative: step
        // 2 and spoke 5 give (-3 % 12 + 12) % 12 = 9, so alpha is 1 - 0.75 * 9 / 11, about 0.39.
        // Age 0 is opaque and age 11 is 0.25.
        const int age = ((spinnerStep_ - i) % spokes + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        pen.setColor(color);
        painter->setPen(pen);
        painter->save();
        painter->rotate(360.0 * i / spokes);
        // Each spoke runs from 25% to 45% of the side out from the centre, at a 30-degree step.
        painter->drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter->restore();
    }
    painter->restore();
}

QRect PostDetailRowDelegate::bodyRect(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    // A "more" row, a missing snapshot or a missing layout has no body rect.
    if (!row || row->isMore) return {};
    const QRect rect = option.rect;
    const auto layout = layoutOf(index.row(), rect.width());
    if (!layout) return {};
    const Geometry geometry = geometryOf(*row, rect.width());
    // Same vertical order as heightOf: margin, heading, gap.
    const int top = rect.top() + margin + documentHeight(layout->heading.get()) + headingBodyGap;
    return QRect(rect.left() + geometry.contentLeft, top, geometry.contentWidth,
                 documentHeight(layout->body.get()));
}

QString PostDetailRowDelegate::linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                      QPoint point) const {
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!row || row->isMore) return {};
    const QRect body = bodyRect(option, index);
    if (!body.contains(point)) return {};
    const auto layout = layoutOf(index.row(), option.rect.width());
    if (!layout) return {};
    // The point is moved into the body document's coordinates; anchorAt gives an empty string off
    // any link.
    return layout->body->documentLayout()->anchorAt(QPointF(point - body.topLeft()));
}

QWidget* PostDetailRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    // Only comment rows get an editor, and only once a link opener is set; otherwise nullptr and
    // no editor opens.
    if (kindOf(index) != Kind::comment || !links_) return nullptr;
    return new StyledTextView(documents_, *links_, parent);
}

void PostDetailRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* view = qobject_cast<StyledTextView*>(editor);
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!view || !row) return;
    // The editor gets the comment's full body, not only the part in view.
    view->setStyledText(row->body);
}

void PostDetailRowDelegate::updateEditorGeometry(QWidget* editor,
                                                 const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    // The header and a notice are their rows' own widgets; a comment's text browser lies over
    // its body.
    const Kind kind = kindOf(index);
    // The header and a notice take the whole row, and a comment's editor takes only its body rect,
    // which is empty for a "more" row.
    editor->setGeometry(kind == Kind::header || kind == Kind::notice ? option.rect
                                                                     : bodyRect(option, index));
}

}  // namespace Tavrin
