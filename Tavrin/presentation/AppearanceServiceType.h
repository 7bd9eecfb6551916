#pragma once

#include "Tavrin/presentation/GeneralAppearance.h"
#include "Tavrin/presentation/MarkdownStylingConfiguration.h"
#include "Tavrin/presentation/PostDetailAppearance.h"
#include "Tavrin/presentation/PostListAppearance.h"
#include "Tavrin/presentation/SystemFonts.h"

#include <memory>

namespace Tavrin {

// The appearance settings every view model and view follows. They live in memory for the run;
// the objects are shared and their fields are assigned and observed on the GUI thread.
class AppearanceServiceType {
public:
    virtual ~AppearanceServiceType() = default;

    virtual GeneralAppearance& general() const = 0;
    virtual PostListAppearance& postList() const = 0;
    virtual PostDetailAppearance& postDetail() const = 0;

    // The base size the text styles add their adjustment to, and the code font.
    virtual SystemFonts systemFonts() const = 0;
    // Safe from any thread (it only reads values fixed at construction).
    virtual MarkdownStylingConfiguration markdownStylingConfiguration(double adjustment) const = 0;
};

class HasAppearanceService {
public:
    virtual ~HasAppearanceService() = default;
    virtual std::shared_ptr<AppearanceServiceType> appearanceService() const = 0;
};

}  // namespace Tavrin
