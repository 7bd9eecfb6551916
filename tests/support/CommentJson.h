/*
 * Builds comment-tree response bodies for tests from one recorded comments response. The
 * constructor keeps two parts of that fixture: the link element as JSON text, and the data object
 * of the first top-level comment as a template. comment() and more() each produce one thing as
 * JSON text. comments() and moreChildren() wrap such texts in the body shape of a comments
 * response or a morechildren response.
 */
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "support/Fixtures.h"
#include "support/ListingJson.h"

namespace TestSupport {

// Comment trees shaped from a recorded response, for the link t3_45xjdr.
class CommentJson {
public:
    // Needs the fixture to be an array whose element 1 holds a listing with at least one child;
    // the dereferences assume that shape.
    CommentJson() {
        auto json = Basalt::readJSON(fixture("comments-06.json"));
        link_ = Basalt::writeJSON((*json->asArray())[0]);
        const auto& first =
            (*member(*member((*json->asArray())[1], "data"), "children")->asArray())[0];
        comment_ = *member(first, "data");
    }

    // Copies the template comment and overwrites only its identity fields, so every other field
    // keeps the recorded values. For example comment("c2", 1, "t1_c1") gives id "c2", name
    // "t1_c2", depth 1 and parent_id "t1_c1".
    std::string comment(const std::string& id, int depth, const std::string& parent,
                        const std::vector<std::string>& replies = {},
                        const std::string& body = {}) const {
        auto data = *comment_.asObject();
        data.set("id", Basalt::JSON(id));
        data.set("name", Basalt::JSON("t1_" + id));
        data.set("depth", Basalt::JSON(Basalt::Decimal::fromInteger(depth)));
        data.set("parent_id", Basalt::JSON(parent));
        if (!body.empty()) data.set("body", Basalt::JSON(body));
        // With no replies the field is an empty string, not an empty listing. Otherwise each reply
        // text is put into a listing and parsed back into JSON.
        data.set("replies",
                 replies.empty() ? Basalt::JSON("") : *Basalt::readJSON(listingText(replies)));
        return R"({"kind": "t1", "data": )" + Basalt::writeJSON(Basalt::JSON(data)) + "}";
    }
    // Text is built directly, so ids are quoted but not escaped: children {"a","b"} become
    // "a","b". The parent is always the link t3_45xjdr.
    static std::string more(const std::string& id, int depth, std::int64_t count,
                            const std::vector<std::string>& children) {
        std::string ids;
        for (const auto& c : children) ids += (ids.empty() ? "\"" : ",\"") + c + "\"";
        return R"({"kind": "more", "data": {"count": )" + std::to_string(count) +
               R"(, "name": "t1_)" + id + R"(", "id": ")" + id +
               R"(", "parent_id": "t3_45xjdr", "depth": )" + std::to_string(depth) +
               R"(, "children": [)" + ids + "]}}";
    }
    QByteArray comments(const std::vector<std::string>& topLevel) const {
        return QByteArray::fromStdString("[" + link_ + "," + listingText(topLevel) + "]");
    }
    // Things are joined with commas as they are, so each must already be JSON text, such as the
    // output of comment() or more().
    static QByteArray moreChildren(const std::vector<std::string>& things) {
        std::string list;
        for (const auto& t : things) list += (list.empty() ? "" : ",") + t;
        return QByteArray::fromStdString(R"({"json": {"errors": [], "data": {"things": [)" + list +
                                         "]}}}");
    }

private:
    // Returns null when the value is not an object or has no such key.
    static const Basalt::JSON* member(const Basalt::JSON& object, const char* key) {
        return object.asObject() ? object.asObject()->find(key) : nullptr;
    }
    static std::string listingText(const std::vector<std::string>& children) {
        return listing(children).toStdString();
    }

    std::string link_;
    Basalt::JSON comment_;
};

}  // namespace TestSupport
