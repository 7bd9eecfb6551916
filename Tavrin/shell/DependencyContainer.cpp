/*
 * Builds the program's standard services and wires them together. The bundle service comes first,
 * because the API client needs its user agent. The API client is shared by the search and reddit
 * services. The store's persistent container gives the reddit service its view context and its
 * background context. Every service is held through a shared_ptr inside one Services value, so
 * copies of the container share them.
 */
#include "Tavrin/shell/DependencyContainer.h"

#include <QSettings>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/shell/BundleService.h"
#include "Tavrin/shell/CompiledConfiguration.h"
#include "Tavrin/store/PrivateFiles.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/sync/SearchService.h"
#include "Threadwork/client/RedditApi.h"

namespace Tavrin {

DependencyContainer DependencyContainer::standard() {
    // Window frames and toolbars are written through a copy of the file's permissions: a private
    // file made before the first write stays private.
    PrivateFiles::makeFile(QSettings().fileName());
    Services services;
    auto bundle = std::make_shared<BundleService>();
    services.bundleService = bundle;
    // The same api pointer goes into the services field, the search service and the reddit
    // service, so all three work through one client.
    auto api = Threadwork::RedditApi::create(bundle->userAgent(),
                                             std::make_shared<Threadwork::SecretServiceKeychain>(),
                                             compiledApiConfiguration());
    services.redditApi = api;
    services.imageService = std::make_shared<ImageService>();
    auto store = std::make_shared<RedditStore>();
    services.redditStore = store;
    services.appearanceService = std::make_shared<AppearanceService>();
    services.searchService = std::make_shared<SearchService>(api);
    auto container = store->persistentContainer();
    auto background = container->newBackgroundContext();
    // Making the background context can fail, and a failure goes to RedditStore::stopProcess. The
    // context's value is taken only after this check.
    if (!background) RedditStore::stopProcess("Failed to make the store's background context");
    services.redditService = std::make_shared<RedditService>(
        container->viewContext(), std::move(background).value(), api, bundle->bundleIdentifier());
    return DependencyContainer(std::move(services));
}

}  // namespace Tavrin
