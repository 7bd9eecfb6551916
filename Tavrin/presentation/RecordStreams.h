#pragma once

#include "Basalt/stream/Single.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/store/Record.h"

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin {

// A record's attribute or to-one relationship as a typed stream: its value at once, then again
// after each change. Subscribe on the record's context thread; the context is held weakly.
Basalt::Stream<std::optional<std::string>> observeText(const Record& record, const char* attribute);
Basalt::Stream<std::int64_t> observeInteger(const Record& record, const char* attribute);
Basalt::Stream<std::optional<double>> observeDate(const Record& record, const char* attribute);
Basalt::Stream<std::optional<bool>> observeOptionalBool(const Record& record,
                                                        const char* attribute);
Basalt::Stream<std::optional<Graph::ObjectID>> observeToOne(const Record& record,
                                                            const char* relationship);

// A text attribute's value now.
std::optional<std::string> currentText(const Record& record, const char* attribute);

// An address as the store keeps it (encoded): none when absent, an invalid QUrl when the text
// does not read as an address.
std::optional<QUrl> readStoredAddress(const std::optional<std::string>& text);

// The single's value as a stream of one value; nothing when it fails.
template <typename T, typename E>
Basalt::Stream<T> streamOf(Basalt::Single<T, E> single) {
    return Basalt::Stream<T>([single](Basalt::StreamEmitter<T> out) {
        out.hold(single.subscribe([out](T value) { out.send(value); }, nullptr));
    });
}

// A stream that never sends anything.
template <typename T>
Basalt::Stream<T> silentStream() {
    return Basalt::Stream<T>([](Basalt::StreamEmitter<T>) {});
}

}  // namespace Tavrin
