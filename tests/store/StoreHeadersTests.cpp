// The store's headers its callers include bring no SQLite header along, which every caller would
// compile: were one of them to bring a SQLiteCpp header back, this file would not compile.
#include "Tavrin/store/ManagedContextScheduler.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditSchema.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/store/StoreChanges.h"
#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/LiveQuery.h"

namespace SQLite {
// Declared as a class by every SQLiteCpp header that declares anything.
using Exception = void;
}  // namespace SQLite
