#pragma once

#include <string>

namespace Tavrin {

// Why an image did not load.
struct ImageError {
    enum class Kind {
        network,  // the transfer failed; transportError says how
        invalid,  // bytes arrived but are no image this program decodes
    };

    Kind kind;
    std::string transportError;

    static ImageError network(std::string transportError) {
        return {Kind::network, std::move(transportError)};
    }
    static ImageError invalid() { return {Kind::invalid, {}}; }

    // "network(Connection refused)", "invalid"
    std::string description() const {
        return kind == Kind::network ? "network(" + transportError + ")" : "invalid";
    }
};

}  // namespace Tavrin
