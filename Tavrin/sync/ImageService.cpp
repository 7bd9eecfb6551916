#include "Tavrin/sync/ImageService.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

#include "Tavrin/store/PrivateFiles.h"
#include "Tavrin/sync/TestImagePlaceholder.h"
#include "Threadwork/client/http/Session.h"

namespace Tavrin {

using Threadwork::Http::DataResponse;
using Threadwork::Http::HttpError;

namespace {

Basalt::Result<QImage, ImageError> imageFrom(const DataResponse<QByteArray>& response,
                                             std::int64_t allocationLimitBytes) {
    if (!response.result) {
        const HttpError& error = response.result.error();
        // The status plays no part: an empty body is simply no image.
        if (error.kind == HttpError::Kind::emptyBody || error.kind == HttpError::Kind::bodyTooLarge)
            return Basalt::fail(ImageError::invalid());
        return Basalt::fail(ImageError::network(error.description()));
    }
    auto image = decodeImage(response.result.value(), allocationLimitBytes);
    if (!image) return Basalt::fail(ImageError::invalid());
    return std::move(*image);
}

}  // namespace

ImageCacheSettings ImageCacheSettings::standard() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return {QDir(base).filePath(QStringLiteral("images")), defaultSizeBytes};
}

ImageService::ImageService(ImageCacheSettings cache, std::int64_t allocationLimitBytes)
    : session_(Threadwork::Http::Session::create([cache](QNetworkAccessManager& manager) {
          auto* diskCache = new QNetworkDiskCache(&manager);
          // The cache writes its entries as private temporary files, but its folders with the
          // umask's mode: they are narrowed once laid out.
          PrivateFiles::makeFolder(cache.directory);
          diskCache->setCacheDirectory(cache.directory);
          PrivateFiles::narrowTree(cache.directory);
          diskCache->setMaximumCacheSize(cache.sizeBytes);
          manager.setCache(diskCache);
      })),
      allocationLimitBytes_(allocationLimitBytes) {}

ImageService::~ImageService() = default;

ImageSingle ImageService::loadImage(const QUrl& url) {
    if (isTestImageAddress(url)) return placeholder(url);
    return fetch(url);
}

ImageSingle ImageService::placeholder(const QUrl& url) const {
    return ImageSingle([url, limit = allocationLimitBytes_](ImageSingle::Emitter out) {
        auto image = drawTestImagePlaceholder(url, limit);
        if (image)
            out.succeed(std::move(*image));
        else
            out.fail(ImageError::invalid());
    });
}

ImageSingle ImageService::fetch(const QUrl& url) const {
    Threadwork::Http::HttpRequest request;
    request.url = url;
    // Image hosts hand pictures on to other hosts; the request carries no credential.
    request.followsRedirectsAcrossOrigins = true;
    // A file larger than its decoded picture may be is refused while it arrives.
    request.maxBodyBytes = allocationLimitBytes_;
    // Decoded on the thread pool: never on the GUI thread, never on the network thread.
    auto transfer = session_->request(std::move(request)).responseData(Basalt::Scheduler::global());
    return ImageSingle([transfer, limit = allocationLimitBytes_](ImageSingle::Emitter out) {
               auto handle = std::make_shared<Basalt::Cancellable>(transfer.subscribe(
                   [out, limit](DataResponse<QByteArray> response) {
                       out.deliver(imageFrom(response, limit));
                   },
                   nullptr));
               out.onCancel([handle] { handle->cancel(); });
           })
        .receiveOn(Basalt::Scheduler::main());
}

}  // namespace Tavrin
