#pragma once

#include "TavrinConfig.h"

namespace TavrinConfig {
// A build whose configuration has no demo flag is not the demo: a flag declared in the
// configuration itself hides this one (a qualified name looks at the namespace's own members
// before the namespaces it uses).
namespace fallback {
inline constexpr bool isDemo = false;
}
using namespace fallback;
}  // namespace TavrinConfig

namespace Tavrin {

inline constexpr bool isDemoBuild = TavrinConfig::isDemo;

}  // namespace Tavrin
