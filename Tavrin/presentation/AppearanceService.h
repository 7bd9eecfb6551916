#pragma once

#include "Tavrin/presentation/AppearanceServiceType.h"

#include <memory>

namespace Tavrin {

// The settings with their defaults: medium previews, voting buttons shown, unadjusted text.
class AppearanceService final : public AppearanceServiceType {
public:
    // Fonts read from the running application (on the GUI thread).
    AppearanceService();
    explicit AppearanceService(SystemFonts fonts);

    GeneralAppearance& general() const override { return *general_; }
    PostListAppearance& postList() const override { return *postList_; }
    PostDetailAppearance& postDetail() const override { return *postDetail_; }
    SystemFonts systemFonts() const override { return fonts_; }
    MarkdownStylingConfiguration markdownStylingConfiguration(double adjustment) const override;

private:
    SystemFonts fonts_;
    std::unique_ptr<GeneralAppearance> general_ = std::make_unique<GeneralAppearance>();
    std::unique_ptr<PostListAppearance> postList_ = std::make_unique<PostListAppearance>();
    std::unique_ptr<PostDetailAppearance> postDetail_ = std::make_unique<PostDetailAppearance>();
};

}  // namespace Tavrin
