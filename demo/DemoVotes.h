#pragma once

#include <string>
#include <unordered_map>

namespace Tavrin::Demo {

// The user's votes, by full name, kept for as long as the demo runs: 1 up, -1 down.
class DemoVotes {
public:
    int direction(const std::string& fullName) const {
        auto found = votes_.find(fullName);
        return found == votes_.end() ? 0 : found->second;
    }
    void set(const std::string& fullName, int direction) {
        if (direction == 0)
            votes_.erase(fullName);
        else
            votes_[fullName] = direction;
    }

private:
    std::unordered_map<std::string, int> votes_;
};

}  // namespace Tavrin::Demo
