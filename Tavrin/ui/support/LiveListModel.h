#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Tavrin/store/graph/LiveQuery.h"
#include "Tavrin/ui/support/LiveListModelBase.h"

namespace Tavrin {

// The rows one batch of a live query's changes added, in the new order.
struct LiveListBatch {
    std::vector<int> insertedRows;
    std::vector<int> updatedRows;
};

// A list model over a live query of the view context. It keeps its own copy of the rows, each
// a snapshot built by `makeRow` when the row is first read after its object arrived or changed
// (a thread of ten thousand comments builds the rows in view, not all of them), and replays
// every diff as removals (descending) and insertions (ascending) followed by updates, so that
// views keep their scroll position and selection. A moved object is removed and inserted again.
//
// An update whose snapshot equals the one held (for rows that can be compared) changes nothing,
// and an update of properties the rows do not show (setPropertiesNotShown) builds no snapshot.
//
// data() answers from the snapshots only (never from the store); a subclass or `rowData` says
// what a role shows. Use on the GUI thread.
template <typename Row>
class LiveListModel : public LiveListModelBase {
public:
    using MakeRow = std::function<Row(Graph::ObjectID)>;
    using RowData = std::function<QVariant(const Row&, int role)>;

    LiveListModel(MakeRow makeRow, RowData rowData = {}, QObject* parent = nullptr)
        : LiveListModelBase(parent), makeRow_(std::move(makeRow)), rowData_(std::move(rowData)) {}

    // Shows the results of `request` from now on, replacing whatever was shown (one reset).
    void show(std::shared_ptr<Graph::Context> context, Graph::FetchRequest request) {
        beginResetModel();
        forgetRelated();
        query_ = std::make_unique<Graph::LiveQuery>(context, std::move(request));
        query_->setDelegate(delegate());
        query_->setPropertiesNotReported(propertiesNotShown_);
        query_->performFetch();
        ids_ = query_->objects();
        rows_.clear();
        rows_.resize(ids_.size());
        generations_.clear();
        for (std::size_t i = 0; i < ids_.size(); ++i) generations_.push_back(++lastGeneration_);
        // After the query's own subscription: the rows are in their new places by then.
        relatedChanges_ = context->objectsDidChange().subscribe(
            [this](const Graph::ChangeSet& changes) { relatedChanged(changes); });
        endResetModel();
    }

    // Shows nothing and stops following the query.
    void clear() {
        beginResetModel();
        query_.reset();
        relatedChanges_.cancel();
        forgetRelated();
        ids_.clear();
        rows_.clear();
        generations_.clear();
        endResetModel();
    }

    // The record a row's snapshot shows besides the row's own (a comment row shows its
    // comment): a change of that record builds the row again, as a change of the row would.
    void setRelatedOf(std::function<std::optional<Graph::ObjectID>(Graph::ObjectID)> relatedOf) {
        relatedOf_ = std::move(relatedOf);
    }

    // Properties of the query's objects that no snapshot shows (a sort key, say): a change of
    // only these leaves the row as it is, without building its snapshot again.
    void setPropertiesNotShown(std::set<std::string> properties) {
        propertiesNotShown_ = std::move(properties);
        if (query_) query_->setPropertiesNotReported(propertiesNotShown_);
    }

    // Called when the store could not answer the query: the rows stay as they were (none after
    // a failed first fetch).
    void setFetchFailed(std::function<void(const Graph::StoreError&)> fetchFailed) {
        fetchFailed_ = std::move(fetchFailed);
    }
    bool hasFetchFailed() const { return query_ && query_->lastError().has_value(); }

    // Called after each replayed batch, once the rows are current.
    void setBatchApplied(std::function<void(const LiveListBatch&)> batchApplied) {
        batchApplied_ = std::move(batchApplied);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !rowData_) return {};
        return rowData_(row(index.row()), role);
    }

    // Builds the snapshot if it was not read since its object arrived or changed.
    const Row& row(int index) const {
        std::unique_ptr<Row>& held = rows_.at(std::size_t(index));
        if (!held) {
            const Graph::ObjectID id = ids_[std::size_t(index)];
            held = std::make_unique<Row>(makeRow_(id));
            noteRelated(id);
        }
        return *held;
    }
    bool isRowBuilt(int index) const { return rows_.at(std::size_t(index)) != nullptr; }
    Graph::ObjectID objectId(int index) const { return ids_.at(std::size_t(index)); }
    const std::vector<Graph::ObjectID>& objectIds() const { return ids_; }
    // Changes whenever the row comes to show something else: a layout made for one generation
    // of a row is stale for the next.
    std::uint64_t generation(int index) const { return generations_.at(std::size_t(index)); }
    // -1 when the object is not listed.
    int indexOf(Graph::ObjectID id) const {
        auto it = std::find(ids_.begin(), ids_.end(), id);
        return it == ids_.end() ? -1 : int(it - ids_.begin());
    }

    // The rows built so far whose related record is `related`.
    std::vector<Graph::ObjectID> itemsShowing(Graph::ObjectID related) const {
        std::vector<Graph::ObjectID> rows;
        auto [from, to] = rowsByRelated_.equal_range(related);
        for (auto it = from; it != to; ++it) rows.push_back(it->second);
        return rows;
    }

    // Builds the snapshot of a row again (a setting it shows changed).
    void refreshRow(int index) {
        rows_.at(std::size_t(index)).reset();
        generations_.at(std::size_t(index)) = ++lastGeneration_;
        emit dataChanged(this->index(index), this->index(index));
    }
    // The row shows something else that is not in its snapshot (a display state kept beside
    // it): a new generation, the snapshot kept.
    void markChanged(int index, const QList<int>& roles = {}) {
        generations_.at(std::size_t(index)) = ++lastGeneration_;
        emit dataChanged(this->index(index), this->index(index), roles);
    }
    void refreshAll() {
        for (auto& held : rows_) held.reset();
        for (auto& generation : generations_) generation = ++lastGeneration_;
        if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
    }

private:
    struct Pending {
        std::vector<int> removed;                               // old indexes
        std::vector<std::pair<int, Graph::ObjectID>> inserted;  // new indexes
        std::vector<std::pair<int, Graph::ObjectID>> updated;   // new indexes
    };

    Graph::LiveQueryDelegate delegate() {
        Graph::LiveQueryDelegate d;
        d.willChange = [this] { pending_ = Pending(); };
        d.didDelete = [this](Graph::ObjectID, int oldIndex) {
            pending_.removed.push_back(oldIndex);
        };
        d.didInsert = [this](Graph::ObjectID id, int newIndex) {
            pending_.inserted.emplace_back(newIndex, id);
        };
        d.didMove = [this](Graph::ObjectID id, int oldIndex, int newIndex) {
            pending_.removed.push_back(oldIndex);
            pending_.inserted.emplace_back(newIndex, id);
        };
        d.didUpdate = [this](Graph::ObjectID id, int newIndex,
                             const std::set<std::string>& properties) {
            if (showsAnyOf(properties)) pending_.updated.emplace_back(newIndex, id);
        };
        d.didChange = [this] { apply(std::exchange(pending_, Pending())); };
        d.didFail = [this](const Graph::StoreError& error) {
            if (fetchFailed_) fetchFailed_(error);
        };
        return d;
    }

    // Properties not named may be anything.
    bool showsAnyOf(const std::set<std::string>& properties) const {
        if (properties.empty()) return true;
        return std::any_of(properties.begin(), properties.end(),
                           [this](const std::string& p) { return !propertiesNotShown_.count(p); });
    }

    void noteRelated(Graph::ObjectID row) const {
        if (!relatedOf_) return;
        const auto related = relatedOf_(row);
        auto known = relatedByRow_.find(row);
        if (known != relatedByRow_.end()) {
            if (related && known->second == *related) return;
            unnoteRelated(known);
        }
        if (!related) return;
        relatedByRow_.emplace(row, *related);
        rowsByRelated_.emplace(*related, row);
    }
    void unnoteRelated(Graph::ObjectID row) const {
        auto known = relatedByRow_.find(row);
        if (known != relatedByRow_.end()) unnoteRelated(known);
    }
    template <typename Iterator>
    void unnoteRelated(Iterator known) const {
        auto [from, to] = rowsByRelated_.equal_range(known->second);
        for (auto it = from; it != to; ++it) {
            if (it->second == known->first) {
                rowsByRelated_.erase(it);
                break;
            }
        }
        relatedByRow_.erase(known);
    }
    void forgetRelated() {
        relatedByRow_.clear();
        rowsByRelated_.clear();
    }

    // Rows whose related record changed, while their own did not.
    void relatedChanged(const Graph::ChangeSet& changes) {
        if (rowsByRelated_.empty()) return;
        std::vector<Graph::ObjectID> rows;
        for (const auto& object : changes.updated) {
            auto [from, to] = rowsByRelated_.equal_range(object);
            for (auto it = from; it != to; ++it) rows.push_back(it->second);
        }
        for (const auto& id : rows) {
            const int index = indexOf(id);
            if (index >= 0) rebuild(index, id);
        }
    }

    // Builds a row that has been shown again, and tells the views when it changed: nothing has
    // shown a row that was never read, and a change the row does not show (its sort key, say)
    // leaves the views alone.
    bool rebuild(int index, Graph::ObjectID id) {
        std::unique_ptr<Row>& held = rows_.at(std::size_t(index));
        if (!held) return false;
        Row made = makeRow_(id);
        if constexpr (std::equality_comparable<Row>) {
            if (made == *held) return false;
        }
        held = std::make_unique<Row>(std::move(made));
        generations_[std::size_t(index)] = ++lastGeneration_;
        emit dataChanged(this->index(index), this->index(index));
        return true;
    }

    void apply(Pending batch) {
        std::sort(batch.removed.begin(), batch.removed.end(), std::greater<>());
        for (int index : batch.removed) {
            unnoteRelated(ids_[std::size_t(index)]);
            beginRemoveRows({}, index, index);
            ids_.erase(ids_.begin() + index);
            rows_.erase(rows_.begin() + index);
            generations_.erase(generations_.begin() + index);
            endRemoveRows();
        }
        std::sort(batch.inserted.begin(), batch.inserted.end());
        LiveListBatch done;
        // Neighbouring insertions go in as one range: a page of posts is one insertion.
        for (std::size_t i = 0; i < batch.inserted.size();) {
            std::size_t end = i + 1;
            while (end < batch.inserted.size() &&
                   batch.inserted[end].first == batch.inserted[end - 1].first + 1) {
                ++end;
            }
            const int first = batch.inserted[i].first;
            std::vector<Graph::ObjectID> ids;
            ids.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) {
                ids.push_back(batch.inserted[k].second);
                done.insertedRows.push_back(batch.inserted[k].first);
            }
            beginInsertRows({}, first, first + int(end - i) - 1);
            // One range at once: the rows after it move once, not once per row.
            ids_.insert(ids_.begin() + first, ids.begin(), ids.end());
            std::vector<std::unique_ptr<Row>> unbuilt(end - i);
            rows_.insert(rows_.begin() + first, std::make_move_iterator(unbuilt.begin()),
                         std::make_move_iterator(unbuilt.end()));
            std::vector<std::uint64_t> fresh(end - i);
            for (auto& generation : fresh) generation = ++lastGeneration_;
            generations_.insert(generations_.begin() + first, fresh.begin(), fresh.end());
            endInsertRows();
            i = end;
        }
        for (const auto& [index, id] : batch.updated)
            if (rebuild(index, id)) done.updatedRows.push_back(index);
        if (batchApplied_) batchApplied_(done);
    }

    MakeRow makeRow_;
    RowData rowData_;
    std::function<void(const LiveListBatch&)> batchApplied_;
    std::function<void(const Graph::StoreError&)> fetchFailed_;
    std::set<std::string> propertiesNotShown_;
    std::unique_ptr<Graph::LiveQuery> query_;
    Basalt::Cancellable relatedChanges_;
    std::function<std::optional<Graph::ObjectID>(Graph::ObjectID)> relatedOf_;
    mutable std::unordered_map<Graph::ObjectID, Graph::ObjectID, Graph::ObjectIDHash> relatedByRow_;
    mutable std::unordered_multimap<Graph::ObjectID, Graph::ObjectID, Graph::ObjectIDHash>
        rowsByRelated_;
    std::vector<Graph::ObjectID> ids_;
    // Held by pointer: an insertion into a long thread moves pointers, not ten thousand rows.
    mutable std::vector<std::unique_ptr<Row>> rows_;
    std::vector<std::uint64_t> generations_;
    std::uint64_t lastGeneration_ = 0;
    Pending pending_;
};

}  // namespace Tavrin
