#pragma once

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace Tavrin {

// A flat list model made of sections laid end to end: rows of its own (a header, a state row)
// and list models whose rows it shows. A listed model's insertions, removals, moves, layout
// changes and changed rows reach the views as such, renumbered, so that they keep their scroll
// position, selection and row heights across them; a reset of a listed model resets this one.
// Callers ask where a section's rows lie rather than counting the rows before it: another
// section is one more addRows or addList. Use on the GUI thread.
class SectionedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Numbered in the order the sections were added.
    using Section = int;

    // What keeps state of its own by row (a delegate's measured heights), with rows numbered
    // within their section. It hears of a change as the rows change: after the views heard that
    // rows would go and before they hear that rows came or went, however they connected to this
    // model. Any call may be left empty.
    struct RowFollower {
        std::function<void(Section, int first, int last)> inserted;  // the rows are in
        std::function<void(Section, int first, int last)> removing;  // the rows are still there
        std::function<void(Section, int first, int last)> removed;   // the rows are gone
        std::function<void(Section)> renumbered;  // the same rows in another order
        std::function<void()> reset;              // other rows altogether
    };

    explicit SectionedListModel(QObject* parent = nullptr);

    // Appends `rows` rows this model answers for itself (data() answers nothing for them).
    Section addRows(int rows);
    // Appends the rows of a flat list model that outlives this one.
    Section addList(QAbstractItemModel& list);
    // A section of this model's own rows grows or shrinks at its end.
    void setRows(Section section, int rows);

    // Until `owner` is destroyed; followers hear of a change in the order they were added.
    void addRowFollower(const QObject* owner, RowFollower follower);

    int rowCount(const QModelIndex& parent = {}) const override;
    // A listed row answers as its list's row does.
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int sizeOf(Section section) const { return sections_.at(std::size_t(section)).rows; }
    // The row showing a section's row `at`; `at` may be the section's size (the row after it).
    int sectionRow(Section section, int at = 0) const;
    // Where `row` lies in `section`; -1 when it lies elsewhere.
    int placeIn(Section section, int row) const;
    struct Place {
        Section section = -1;
        int at = -1;
    };
    // The section of a row and the row's place in it; section -1 for no row of this model.
    Place placeOf(int row) const;

private:
    struct Part {
        QAbstractItemModel* list = nullptr;  // none: the rows are this model's own
        int rows = 0;                        // as the views know them
    };
    template <typename Call>
    void tellFollowers(Call call);
    void follow(Section section, QAbstractItemModel& list);

    std::vector<Part> sections_;
    int total_ = 0;
    std::vector<std::pair<QPointer<const QObject>, RowFollower>> followers_;
    // A listed model's persistent rows during its layout change: ours beside its own.
    std::vector<std::pair<QPersistentModelIndex, QPersistentModelIndex>> relaidOut_;
};

}  // namespace Tavrin
