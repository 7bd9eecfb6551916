/*
 * Presents several sections as one flat row range. Each section's row count is kept as the views
 * know it, and total_ holds their sum. Sections of own rows change through setRows. Listed
 * sections are tracked by follow, which turns each of a list's signals into the same signal at
 * rows shifted by the sizes of the sections before it. Counts change only between a begin call and
 * its end call, and row followers are told there too, so every view and follower sees counts that
 * agree with what it was told. Finding a row's section walks the sections in order.
 */
#include "Tavrin/ui/support/SectionedListModel.h"

#include <algorithm>

namespace Tavrin {

SectionedListModel::SectionedListModel(QObject* parent) : QAbstractListModel(parent) {}

SectionedListModel::Section SectionedListModel::addRows(int rows) {
    // The new section's number is its index in sections_.
    const auto section = Section(sections_.size());
    sections_.push_back(Part{});
    // Added empty, so that setRows announces the rows as an insertion.
    setRows(section, rows);
    return section;
}

SectionedListModel::Section SectionedListModel::addList(QAbstractItemModel& list) {
    const auto section = Section(sections_.size());
    // Counted as empty until the insertion below announces the list's present rows.
    sections_.push_back(Part{&list, 0});
    follow(section, list);
    if (const int rows = list.rowCount(); rows > 0) {
        const int base = sectionRow(section);
        beginInsertRows({}, base, base + rows - 1);
        sections_.back().rows = rows;
        total_ += rows;
        tellFollowers([&](const RowFollower& f) {
            if (f.inserted) f.inserted(section, 0, rows - 1);
        });
        endInsertRows();
    }
    return section;
}

void SectionedListModel::setRows(Section section, int rows) {
    Q_ASSERT(!sections_.at(std::size_t(section)).list);
    const int before = sizeOf(section);
    if (rows == before) return;
    const int base = sectionRow(section);
    // Growth appends at the section's end: at base 3, going from 2 to 5 rows inserts rows 5 to 7.
    if (rows > before) {
        beginInsertRows({}, base + before, base + rows - 1);
        sections_[std::size_t(section)].rows = rows;
        total_ += rows - before;
        tellFollowers([&](const RowFollower& f) {
            if (f.inserted) f.inserted(section, before, rows - 1);
        });
        endInsertRows();
        return;
    }
    // Shrinking drops the tail: at base 3, going from 5 to 2 rows removes rows 5 to 7.
    beginRemoveRows({}, base + rows, base + before - 1);
    tellFollowers([&](const RowFollower& f) {
        if (f.removing) f.removing(section, rows, before - 1);
    });
    sections_[std::size_t(section)].rows = rows;
    total_ -= before - rows;
    tellFollowers([&](const RowFollower& f) {
        if (f.removed) f.removed(section, rows, before - 1);
    });
    endRemoveRows();
}

// Each handler works out the section's base when its signal arrives, because earlier sections may
// have grown or shrunk in the meantime.
void SectionedListModel::follow(Section section, QAbstractItemModel& list) {
    // A listed model's rows lie at the top level of this one; its children, if any, nowhere.
    connect(&list, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, section](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                const int base = sectionRow(section);
                beginInsertRows({}, base + first, base + last);
            });
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this, section](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                // Counts change only now, between begin and end, so rowCount matches what the
                // views were promised.
                sections_[std::size_t(section)].rows += last - first + 1;
                total_ += last - first + 1;
                tellFollowers([&](const RowFollower& f) {
                    if (f.inserted) f.inserted(section, first, last);
                });
                endInsertRows();
            });
    connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, section](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                const int base = sectionRow(section);
                // The rows keep counting until rowsRemoved, so followers told they are removing
                // still find them.
                beginRemoveRows({}, base + first, base + last);
                tellFollowers([&](const RowFollower& f) {
                    if (f.removing) f.removing(section, first, last);
                });
            });
    connect(&list, &QAbstractItemModel::rowsRemoved, this,
            [this, section](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                sections_[std::size_t(section)].rows -= last - first + 1;
                total_ -= last - first + 1;
                tellFollowers([&](const RowFollower& f) {
                    if (f.removed) f.removed(section, first, last);
                });
                endRemoveRows();
            });
    connect(&list, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this, section](const QModelIndex& from, int first, int last, const QModelIndex& to,
                            int destination) {
                if (from.isValid() || to.isValid()) return;
                const int base = sectionRow(section);
                // The list's own move was a valid one: so is the same move further down.
                beginMoveRows({}, base + first, base + last, {}, base + destination);
            });
    connect(&list, &QAbstractItemModel::rowsMoved, this,
            [this, section](const QModelIndex& from, int, int, const QModelIndex& to, int) {
                if (from.isValid() || to.isValid()) return;
                // A move keeps every count, so followers only hear that the section was
                // renumbered.
                tellFollowers([&](const RowFollower& f) {
                    if (f.renumbered) f.renumbered(section);
                });
                endMoveRows();
            });
    connect(
        &list, &QAbstractItemModel::dataChanged, this,
        [this, section](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // Changes to a list's child rows have no row here and are dropped.
            if (from.parent().isValid()) return;
            const int base = sectionRow(section);
            emit dataChanged(index(base + from.row()), index(base + to.row()), roles);
        });
    connect(&list, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this, section, &list](const QList<QPersistentModelIndex>&,
                                   QAbstractItemModel::LayoutChangeHint hint) {
                emit layoutAboutToBeChanged({}, hint);
                const int base = sectionRow(section);
                const int end = base + sizeOf(section);
                // Each of our persistent indexes inside the section is paired with the list's row
                // at the same place; that persistent index follows the row through the list's
                // reorder.
                for (const QModelIndex& ours : persistentIndexList()) {
                    if (ours.row() >= base && ours.row() < end)
                        relaidOut_.emplace_back(ours, list.index(ours.row() - base, 0));
                }
            });
    connect(&list, &QAbstractItemModel::layoutChanged, this,
            [this, section](const QList<QPersistentModelIndex>&,
                            QAbstractItemModel::LayoutChangeHint hint) {
                const int base = sectionRow(section);
                // exchange leaves relaidOut_ empty for the next layout change.
                for (const auto& [ours, theirs] : std::exchange(relaidOut_, {})) {
                    changePersistentIndex(
                        ours, theirs.isValid() ? index(base + theirs.row()) : QModelIndex());
                }
                tellFollowers([&](const RowFollower& f) {
                    if (f.renumbered) f.renumbered(section);
                });
                emit layoutChanged({}, hint);
            });
    // A reset of any listed model resets the whole flat model.
    connect(&list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &QAbstractItemModel::modelReset, this, [this, section, &list] {
        // The total is adjusted before the section's count is overwritten: 4 rows becoming 6 adds
        // 2.
        total_ += list.rowCount() - sizeOf(section);
        sections_[std::size_t(section)].rows = list.rowCount();
        tellFollowers([](const RowFollower& f) {
            if (f.reset) f.reset();
        });
        endResetModel();
    });
}

void SectionedListModel::addRowFollower(const QObject* owner, RowFollower follower) {
    followers_.emplace_back(owner, std::move(follower));
}

template <typename Call>
void SectionedListModel::tellFollowers(Call call) {
    // Followers whose owner was destroyed are dropped here, before any follower is called.
    std::erase_if(followers_, [](const auto& follower) { return follower.first.isNull(); });
    // Each called through a copy: a follower may add another.
    for (std::size_t i = 0; i < followers_.size(); ++i) {
        const RowFollower follower = followers_[i].second;
        call(follower);
    }
}

int SectionedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : total_;
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or one from another model, answers nothing.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Place place = placeOf(index.row());
    const Part& part = sections_[std::size_t(place.section)];
    return part.list ? part.list->data(part.list->index(place.at, 0), role) : QVariant();
}

Qt::ItemFlags SectionedListModel::flags(const QModelIndex& index) const {
    // Views ask for no row at all too.
    const Place place = index.isValid() && index.model() == this ? placeOf(index.row()) : Place{};
    // A request for no row here, such as the root a view asks about, gets the base flags.
    if (place.section < 0) return QAbstractListModel::flags(index);
    const Part& part = sections_[std::size_t(place.section)];
    // Listed rows take their list's flags and never show children; own rows get the base flags.
    return part.list ? part.list->flags(part.list->index(place.at, 0)) | Qt::ItemNeverHasChildren
                     : QAbstractListModel::flags(index);
}

int SectionedListModel::sectionRow(Section section, int at) const {
    int row = at;
    // Sums the sizes of the sections before it: with sizes 2, 3 and 4, sectionRow(2, 1) is 6.
    for (Section before = 0; before < section; ++before) row += sections_[std::size_t(before)].rows;
    return row;
}

int SectionedListModel::placeIn(Section section, int row) const {
    const int at = row - sectionRow(section);
    // With sizes 2 and 3, placeIn(1, 4) is 2 and placeIn(1, 1) is -1.
    return at >= 0 && at < sizeOf(section) ? at : -1;
}

SectionedListModel::Place SectionedListModel::placeOf(int row) const {
    if (row < 0) return {};
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        // Subtracts each section's size until the row fits: with sizes 2 and 3, row 4 is section 1
        // at 2, and row 5 lies past the end.
        if (row < sections_[section].rows) return {Section(section), row};
        row -= sections_[section].rows;
    }
    return {};
}

}  // namespace Tavrin
