#pragma once

#include <memory>

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/sync/SearchServiceType.h"
#include "Tavrin/ui/support/BundleServiceType.h"
#include "Threadwork/client/RedditApiServiceType.h"

namespace Tavrin {

// Every service of the program, each behind its interface. A value: copies share the services.
class DependencyContainer final : public HasImageService,
                                  public HasRedditStore,
                                  public Threadwork::HasRedditApiService,
                                  public HasRedditService,
                                  public HasAppearanceService,
                                  public HasBundleService,
                                  public HasSearchService {
public:
    struct Services {
        std::shared_ptr<ImageServiceType> imageService;
        std::shared_ptr<RedditStoreType> redditStore;
        std::shared_ptr<Threadwork::RedditApiServiceType> redditApi;
        std::shared_ptr<RedditServiceType> redditService;
        std::shared_ptr<AppearanceServiceType> appearanceService;
        std::shared_ptr<BundleServiceType> bundleService;
        std::shared_ptr<SearchServiceType> searchService;
    };

    explicit DependencyContainer(Services services) : services_(std::move(services)) {}
    // The program's own services, built in the order they need each other: the store in the
    // application's data folder, the client with the user agent and the desktop's keyring.
    static DependencyContainer standard();

    std::shared_ptr<ImageServiceType> imageService() const override {
        return services_.imageService;
    }
    std::shared_ptr<RedditStoreType> redditStore() const override { return services_.redditStore; }
    std::shared_ptr<Threadwork::RedditApiServiceType> redditApi() const override {
        return services_.redditApi;
    }
    std::shared_ptr<RedditServiceType> redditService() const override {
        return services_.redditService;
    }
    std::shared_ptr<AppearanceServiceType> appearanceService() const override {
        return services_.appearanceService;
    }
    std::shared_ptr<BundleServiceType> bundleService() const override {
        return services_.bundleService;
    }
    std::shared_ptr<SearchServiceType> searchService() const override {
        return services_.searchService;
    }

private:
    Services services_;
};

}  // namespace Tavrin
