#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "support/Fixtures.h"

namespace TestSupport {

// A listing of the given children (each a thing's JSON text) and cursor.
inline QByteArray listing(const std::vector<std::string>& children,
                          const std::optional<std::string>& after = std::nullopt) {
    std::string body = R"({"kind": "Listing", "data": {"after": )";
    body += after ? "\"" + *after + "\"" : "null";
    body += R"(, "before": null, "children": [)";
    for (std::size_t i = 0; i < children.size(); ++i) body += (i ? "," : "") + children[i];
    return QByteArray::fromStdString(body + "]}}");
}

// The children of a recorded listing, each as JSON text.
inline std::vector<std::string> childrenOf(const std::string& fixtureName) {
    auto json = Basalt::readJSON(fixture(fixtureName));
    std::vector<std::string> out;
    if (!json) return out;
    const auto* data = json->asObject()->find("data");
    for (const auto& child : *data->asObject()->find("children")->asArray())
        out.push_back(Basalt::writeJSON(child));
    return out;
}

}  // namespace TestSupport
