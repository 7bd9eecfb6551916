/*
 * Builds the appearance service from the application's fonts or supplied ones, and derives
 * Markdown styling from those fonts plus a size adjustment.
 */
#include "Tavrin/presentation/AppearanceService.h"

namespace Tavrin {

AppearanceService::AppearanceService() : AppearanceService(SystemFonts::fromApplication()) {}

AppearanceService::AppearanceService(SystemFonts fonts) : fonts_(std::move(fonts)) {}

MarkdownStylingConfiguration AppearanceService::markdownStylingConfiguration(
    double adjustment) const {
    return Tavrin::markdownStylingConfiguration(fonts_, adjustment);
}

}  // namespace Tavrin
