#pragma once

#include <memory>

#include "Basalt/stream/Scheduler.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/detail/ChangeReports.h"
#include "Tavrin/store/graph/detail/CommitOrder.h"
#include "Tavrin/store/graph/detail/Editor.h"
#include "Tavrin/store/graph/detail/Fetcher.h"
#include "Tavrin/store/graph/detail/Merger.h"
#include "Tavrin/store/graph/detail/RowCache.h"
#include "Tavrin/store/graph/detail/RowLoader.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/Saver.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/ToManyRelationships.h"
#include "Tavrin/store/graph/detail/TurnEnd.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph {

// A context's parts, each over those it needs (declared first). The turn ties them together: a
// context reads one snapshot of the store per turn of its thread, taken by its first query; at
// the turn's end the local changes are reported and the snapshot let go.
class Context::Impl {
public:
    Impl(Context& self, std::weak_ptr<ContextStore> store, std::shared_ptr<const Schema> schema,
         std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
         bool mergesAutomatically);

    void scheduleEndOfTurn();
    void endTurn();

    Context& self;
    const Basalt::SchedulerPtr scheduler;
    const bool mergesAutomatically;
    detail::TurnEnd turnEnd;
    detail::SchemaNames names;
    detail::ChangeReports reports;
    detail::UnsavedChanges unsaved;
    detail::StoreAccess access;
    detail::RowQueries queries;
    detail::RowCache rows;
    detail::RowLoader loader;
    detail::Fetcher fetcher;
    detail::Editor editor;
    detail::ToManyRelationships toMany;
    detail::CommitOrder commits;
    detail::Saver saver;
    detail::Merger merger;
};

}  // namespace Tavrin::Graph
