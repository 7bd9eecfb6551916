/*
 * Decodes the posts of four recorded listing fixtures into Threadwork::Link values. A fixture that
 * does not parse is skipped. Each child's data object is written back to JSON and decoded on its
 * own, so a child that fails to decode is dropped without losing the rest of its listing.
 */
#pragma once

#include <vector>

#include "Basalt/json/Coding.h"
#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "Fixtures.h"
#include "Threadwork/model/Link.h"

namespace Bench {

// The links of the recorded listings: text, image, gallery, video and link posts.
inline std::vector<Threadwork::Link> recordedLinks() {
    std::vector<Threadwork::Link> links;
    for (const char* name : {"listing-best-01.json", "listing-all-new-01.json",
                             "listing-frontpage-01.json", "listing-popular-hot-01.json"}) {
        auto json = Basalt::readJSON(readFixture(name));
        if (!json) continue;
        const auto* data = json->asObject()->find("data");
        for (const auto& child : *data->asObject()->find("children")->asArray()) {
            auto link = Basalt::decode<Threadwork::Link>(
                Basalt::writeJSON(*child.asObject()->find("data")));
            if (link) links.push_back(std::move(link).value());
        }
    }
    return links;
}

}  // namespace Bench
