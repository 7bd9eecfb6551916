#include "Tavrin/ui/detail/PostDetailRowDelegate.h"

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
    return Kind(index.data(PostDetailListModel::rowKindRole).toInt());
}

int documentHeight(const QTextDocument* document) {
    return document ? int(std::ceil(document->size().height())) : 0;
}

constexpr int loadingRowHeight = PostDetailRowDelegate::spinnerSide + 2 * 20;
constexpr int headingBodyGap = 4;

}  // namespace

PostDetailRowDelegate::PostDetailRowDelegate(PostDetailListModel& model,
                                             StyledTextDocument documents, NamedColors colors,
                                             QObject* parent)
    : QStyledItemDelegate(parent),
      model_(model),
      documents_(std::move(documents)),
      colors_(std::move(colors)) {
    followRows();
}

void PostDetailRowDelegate::followRows() {
    // Told by the model as the rows change rather than through its signals: the entries have
    // moved with their rows whenever a view asks, whichever connected to the model first.
    using Section = SectionedListModel::Section;
    SectionedListModel::RowFollower follower;
    follower.inserted = [this](Section section, int first, int last) {
        if (section != model_.commentSection() || std::size_t(first) > rowHeights_.size()) return;
        rowHeights_.insert(rowHeights_.begin() + first, std::size_t(last - first + 1), RowHeight{});
    };
    follower.removing = [this](Section section, int first, int last) {
        if (section != model_.commentSection()) return;
        for (int at = first; at <= last; ++at) {
            // By identifier, not snapshot: a removed row's object may be gone from the store.
            const Graph::ObjectID element = model_.comments().objectId(at);
            cache_.forget(element);
            estimated_.erase(element);
        }
    };
    follower.removed = [this](Section section, int first, int last) {
        if (section != model_.commentSection()) return;
        const auto from = std::min(std::size_t(first), rowHeights_.size());
        const auto to = std::min(std::size_t(last + 1), rowHeights_.size());
        rowHeights_.erase(rowHeights_.begin() + std::ptrdiff_t(from),
                          rowHeights_.begin() + std::ptrdiff_t(to));
    };
    follower.renumbered = [this](Section section) {
        if (section == model_.commentSection()) rowHeights_.clear();
    };
    follower.reset = [this] { rowHeights_.clear(); };
    model_.addRowFollower(this, std::move(follower));
}

std::optional<int> PostDetailRowDelegate::knownRowHeight(int row, int width) const {
    const int at = model_.commentIndex(row);
    const auto& elements = model_.comments().objectIds();
    if (at < 0 || std::size_t(at) >= rowHeights_.size() || std::size_t(at) >= elements.size())
        return std::nullopt;
    const RowHeight& known = rowHeights_[std::size_t(at)];
    if (known.width != width || known.element != elements[std::size_t(at)]) return std::nullopt;
    return known.height;
}

void PostDetailRowDelegate::noteRowHeight(int row, Graph::ObjectID element, int width,
                                          int height) const {
    const int at = model_.commentIndex(row);
    if (at < 0) return;
    if (std::size_t(at) >= rowHeights_.size())
        rowHeights_.resize(std::size_t(model_.comments().rowCount()));
    rowHeights_[std::size_t(at)] = {element, width, height};
}

void PostDetailRowDelegate::forgetRowHeight(int row) const {
    const int at = model_.commentIndex(row);
    if (at >= 0 && std::size_t(at) < rowHeights_.size()) rowHeights_[std::size_t(at)] = RowHeight{};
}

PostDetailRowDelegate::Geometry PostDetailRowDelegate::geometryOf(const CommentRowSnapshot& row,
                                                                  int width) {
    Geometry geometry;
    geometry.contentLeft = int(row.indentation) + ribbonWidth + margin;
    geometry.contentWidth = std::max(40, width - geometry.contentLeft - margin);
    return geometry;
}

StyledText PostDetailRowDelegate::headingOf(const CommentRowSnapshot& row,
                                            const QModelIndex& index) const {
    if (row.isMore) return row.moreText;
    StyledText heading = row.author;
    const TextStyle subtitleStyle =
        row.subtitle.paragraphs().empty() || row.subtitle.paragraphs().front().runs.empty()
            ? TextStyle()
            : row.subtitle.paragraphs().front().runs.front().style;
    if (row.originalPosterMarker) {
        heading.append(StyledRun{QStringLiteral(" "), subtitleStyle, {}});
        heading.append(*row.originalPosterMarker);
    }
    heading.append(StyledRun{QStringLiteral("  "), subtitleStyle, {}});
    heading.append(row.subtitle);
    const int hidden = index.data(PostDetailListModel::hiddenReplyCountRole).toInt();
    if (index.data(PostDetailListModel::collapsedRole).toBool()) {
        heading.append(StyledRun{hidden == 1
                                     ? QStringLiteral("  [+] 1 reply hidden")
                                     : QStringLiteral("  [+] %1 replies hidden").arg(hidden),
                                 subtitleStyle,
                                 {}});
    }
    return heading;
}

std::shared_ptr<const CommentLayout> PostDetailRowDelegate::layoutFor(
    const CommentRowSnapshot& row, const QModelIndex& index, int width,
    const QPalette& palette) const {
    auto cached = cache_.layout(row.objectId, width);
    if (cached && cached->bodyRendered == row.bodyRendered) return cached;
    const Geometry geometry = geometryOf(row, width);
    auto layout = std::make_shared<CommentLayout>();
    layout->heading = documents_.make(headingOf(row, index), palette, geometry.contentWidth);
    if (!row.isMore) layout->body = documents_.make(row.body, palette, geometry.contentWidth);
    layout->bodyRendered = row.bodyRendered;
    const int height = heightOf(*layout, row.isMore);
    cache_.store(row.objectId, width, height, layout);
    noteRowHeight(index.row(), row.objectId, width, height);
    return layout;
}

int PostDetailRowDelegate::heightOf(const CommentLayout& layout, bool isMore) const {
    const int heading = documentHeight(layout.heading.get());
    if (isMore) return std::max(heading, spinnerSide) + 2 * margin;
    return margin + heading + headingBodyGap + documentHeight(layout.body.get()) + margin;
}

int PostDetailRowDelegate::estimatedHeight(const CommentRowSnapshot& row, int width) const {
    const QFontMetrics metrics(QGuiApplication::font());
    const int line = metrics.lineSpacing();
    if (row.isMore) return std::max(line, int(spinnerSide)) + 2 * margin;
    const qsizetype length = row.body.plainText().size();
    const int perLine =
        std::max(1, geometryOf(row, width).contentWidth / std::max(1, metrics.averageCharWidth()));
    const int lines = std::max<int>(1, int((length + perLine - 1) / perLine));
    return margin + line + headingBodyGap + lines * line + margin;
}

std::vector<Graph::ObjectID> PostDetailRowDelegate::takeEstimated() {
    std::vector<Graph::ObjectID> taken(estimated_.begin(), estimated_.end());
    estimated_.clear();
    return taken;
}

bool PostDetailRowDelegate::measureEstimated(int row, int width, const QPalette& palette) {
    const CommentRowSnapshot* shown = model_.snapshot(row);
    if (!shown) return false;
    auto layout = layoutFor(*shown, model_.index(row), width, palette);
    return heightOf(*layout, shown->isMore) != estimatedHeight(*shown, width);
}

bool PostDetailRowDelegate::remeasure(int row, int width, const QPalette& palette) {
    const CommentRowSnapshot* shown = model_.snapshot(row);
    if (!shown) return false;
    const auto before = cache_.height(shown->objectId, width);
    cache_.forget(shown->objectId);
    forgetRowHeight(row);
    if (!before) return true;
    auto layout = layoutFor(*shown, model_.index(row), width, palette);
    return heightOf(*layout, shown->isMore) != *before;
}

QSize PostDetailRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    if (auto known = knownRowHeight(index.row(), width)) return {width, *known};
    // The list asks every row at each layout: straight from the model, not through a variant.
    switch (model_.kind(index.row())) {
        case Kind::header:
            return {width, headerHeight_ ? headerHeight_(width) : 0};
        case Kind::loading:
            return {width, loadingRowHeight};
        case Kind::comment:
        case Kind::more:
            break;
    }
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!row) return {width, 0};
    if (auto height = cache_.height(row->objectId, width)) {
        noteRowHeight(index.row(), row->objectId, width, *height);
        return {width, *height};
    }
    if (estimated_.count(row->objectId)) return {width, estimatedHeight(*row, width)};
    auto layout = layoutFor(*row, index, width, option.palette);
    return {width, heightOf(*layout, row->isMore)};
}

void PostDetailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const Kind kind = kindOf(index);
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    if (kind == Kind::header) return;
    if (kind == Kind::loading) {
        paintSpinner(painter,
                     QRectF(rect.center().x() - spinnerSide / 2.0, rect.top() + 20, spinnerSide,
                            spinnerSide),
                     palette.color(QPalette::WindowText));
        return;
    }
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!row) return;
    if (!row->isMore && !row->bodyRendered) model_.requestBody(index.row());

    painter->save();
    if (option.state & QStyle::State_Selected) {
        QColor highlight = palette.color(QPalette::Highlight);
        highlight.setAlphaF(0.12f);
        painter->fillRect(rect, highlight);
    }
    const Geometry geometry = geometryOf(*row, rect.width());
    painter->fillRect(
        QRect(rect.left() + int(row->indentation), rect.top(), ribbonWidth, rect.height()),
        colors_.color(row->ribbonColor, palette));
    QColor separator = palette.color(QPalette::WindowText);
    separator.setAlphaF(0.12f);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), separator);

    auto layout = layoutFor(*row, index, rect.width(), palette);
    const bool expanding = index.data(PostDetailListModel::expandingRole).toBool();
    const QPoint origin(rect.left() + geometry.contentLeft, rect.top() + margin);
    if (row->isMore) {
        const int textHeight = documentHeight(layout->heading.get());
        const int lineHeight = std::max(textHeight, spinnerSide);
        painter->save();
        painter->translate(origin.x(), origin.y() + (lineHeight - textHeight) / 2);
        // A button that cannot be pressed again while its replies load.
        if (expanding) painter->setOpacity(0.5);
        layout->heading->drawContents(painter);
        painter->restore();
        const QString failure = index.data(PostDetailListModel::expansionFailureRole).toString();
        if (!expanding && !failure.isEmpty()) {
            paintExpansionFailure(painter, failure,
                                  QRect(origin.x() + int(layout->heading->idealWidth()) + margin,
                                        origin.y(), rect.right() - origin.x(), lineHeight),
                                  palette);
        }
        if (expanding) {
            const qreal textWidth = layout->heading->idealWidth();
            paintSpinner(
                painter,
                QRectF(origin.x() + textWidth + margin,
                       origin.y() + (lineHeight - spinnerSide) / 2.0, spinnerSide, spinnerSide),
                palette.color(QPalette::WindowText));
        }
        painter->restore();
        return;
    }
    painter->translate(origin);
    layout->heading->drawContents(painter);
    painter->translate(0, documentHeight(layout->heading.get()) + headingBodyGap);
    layout->body->drawContents(painter);
    painter->restore();
}

void PostDetailRowDelegate::paintExpansionFailure(QPainter* painter, const QString& failure,
                                                  QRect rect, const QPalette& palette) const {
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
    QPen pen(color, std::max<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        const int age = ((spinnerStep_ - i) % spokes + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        pen.setColor(color);
        painter->setPen(pen);
        painter->save();
        painter->rotate(360.0 * i / spokes);
        painter->drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter->restore();
    }
    painter->restore();
}

QRect PostDetailRowDelegate::bodyRect(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!row || row->isMore) return {};
    const QRect rect = option.rect;
    auto layout = layoutFor(*row, index, rect.width(), option.palette);
    const Geometry geometry = geometryOf(*row, rect.width());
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
    auto layout = layoutFor(*row, index, option.rect.width(), option.palette);
    return layout->body->documentLayout()->anchorAt(QPointF(point - body.topLeft()));
}

QWidget* PostDetailRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    if (kindOf(index) != Kind::comment || !links_) return nullptr;
    return new StyledTextView(documents_, *links_, parent);
}

void PostDetailRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* view = qobject_cast<StyledTextView*>(editor);
    const CommentRowSnapshot* row = model_.snapshot(index.row());
    if (!view || !row) return;
    view->setStyledText(row->body);
}

void PostDetailRowDelegate::updateEditorGeometry(QWidget* editor,
                                                 const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    // The header is the row's own widget; a comment's text browser lies over its body.
    editor->setGeometry(kindOf(index) == Kind::header ? option.rect : bodyRect(option, index));
}

}  // namespace Tavrin
