/*
 * Collects the Markdown bodies found in a recorded JSON response so tests can render real service
 * text. recordedBodies reads a fixture by name and hands the parsed tree to collectBodies.
 * collectBodies walks every array and object depth-first and keeps bodies in the order they
 * appear. An object whose "kind" is "t1" or "t3" adds the "body" or "selftext" string of its
 * "data", along with the fixture name and the id.
 */
#pragma once

#include "Basalt/json/JSONReader.h"
#include "support/Fixtures.h"

#include <QString>

#include <string>
#include <vector>

namespace TestSupport {

// A Markdown text the service sent: a comment's body or a self post's text.
struct RecordedBody {
    std::string fixture;
    QString id;
    QString markdown;
};

namespace detail {
// Gives null when the value is not an object, lacks the key, or holds something other than a
// string there.
inline const std::string* stringMember(const Basalt::JSON& value, const char* key) {
    const auto* object = value.asObject();
    const Basalt::JSON* member = object ? object->find(key) : nullptr;
    return member ? member->asString() : nullptr;
}

inline void collectBodies(const Basalt::JSON& value, const std::string& fixture,
                          std::vector<RecordedBody>& bodies) {
    if (const auto* array = value.asArray()) {
        for (const auto& element : *array) collectBodies(element, fixture, bodies);
        return;
    }
    const auto* object = value.asObject();
    if (!object) return;
    const std::string* kind = stringMember(value, "kind");
    const Basalt::JSON* data = object->find("data");
    // Objects of other kinds add nothing themselves, but their members are still walked below.
    if (kind && data && (*kind == "t1" || *kind == "t3")) {
        const std::string* text = stringMember(*data, *kind == "t1" ? "body" : "selftext");
        const std::string* id = stringMember(*data, "id");
        // Empty texts are skipped. A missing id leaves an empty QString rather than dropping the
        // body.
        if (text && !text->empty())
            bodies.push_back({fixture, id ? QString::fromStdString(*id) : QString(),
                              QString::fromStdString(*text)});
    }
    // A matched object is walked too, so replies nested inside its data are collected after it.
    for (const auto& [key, member] : *object) collectBodies(member, fixture, bodies);
}
}  // namespace detail

// Every comment body and self-post text of a recorded response.
inline std::vector<RecordedBody> recordedBodies(const std::string& fixtureName) {
    std::vector<RecordedBody> bodies;
    auto json = Basalt::readJSON(fixture(fixtureName));
    // A fixture that fails to parse gives an empty list, not an error. The callers' own assertions
    // then report it.
    if (json) detail::collectBodies(*json, fixtureName, bodies);
    return bodies;
}

}  // namespace TestSupport
