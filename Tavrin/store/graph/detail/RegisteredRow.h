#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph::detail {

// A row's values: its attributes and to-one relationships, by their index in the entity.
struct RowValues {
    std::vector<Value> attributes;
    std::vector<std::optional<ObjectID>> toOnes;  // per relationship; unused for to-many
    // Attributes left in the store (a bit per attribute): read when asked for.
    std::uint64_t unread = 0;

    bool isRead(std::size_t attribute) const { return !((unread >> attribute) & 1u); }
    void setRead(std::size_t attribute, bool read) {
        const std::uint64_t bit = std::uint64_t(1) << attribute;
        unread = read ? unread & ~bit : unread | bit;
    }
};

// A row a context holds in memory.
struct RegisteredRow {
    RowValues values;
    bool fromStore = false;
    // The store's values this context's unsaved changes started from, to tell at save
    // whether another context changed a property meanwhile.
    std::optional<RowValues> base;
    // Where the row sits among those that may be let go, most recently used first.
    std::optional<std::list<ObjectID>::iterator> cached;
    // The commits the store had made at least when the row was read.
    std::uint64_t readAfter = 0;
};

}  // namespace Tavrin::Graph::detail
