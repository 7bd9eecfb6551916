/*
 * Benchmarks decoding of recorded JSON payloads. For each fixture it registers three runs: a
 * simdjson DOM parse, a parse into the flat document, and a decode into typed records, where the
 * file name picks link listing or comments. A deep thread built from the first listing of one
 * recorded comments response adds a decode whose counters report peak resident memory against
 * input size. Every benchmark is registered before runWithAnchor runs them.
 */
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QCoreApplication>

#include "AnchorReporter.h"
#include "DeepThread.h"
#include "Fixtures.h"
#include "PeakMemory.h"
#include "SimdjsonAnchor.h"
#include "Threadwork/model/Comment.h"

namespace {

// Bytes to records, raw data of every record and validation included.
template <typename Record>
void decodeRecords(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto records = Basalt::decode<Record>(bytes);
        if (!records) state.SkipWithError("decode failed");
        // Validation runs inside the timed loop, so its cost counts in every iteration.
        benchmark::DoNotOptimize(records->validate());
    }
    // Bytes processed are iterations times payload size, e.g. 500 iterations of a 2 MB file give 1
    // GB.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

// The flat document alone: the share of parsing in the decoders above.
void parseDocument(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto document = Basalt::Document::parse(bytes);
        if (!document) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

// A thread nested 100 deep with 10 KB bodies, 1 MB in all. Beside the time, the counters give
// the peak of resident memory while one response is decoded, as a multiple of its size.
void decodeDeepThread(benchmark::State& state, const std::string& bytes) {
    // Measured once, before timing, in a child process, so neither the timed loop nor this
    // process's heap enters the figure.
    const long long peak = Bench::peakResidentIncrease([&] {
        auto comments = Basalt::decode<Threadwork::Comments>(bytes);
        // Runs in peakResidentIncrease's child; exiting before the figure is written makes the
        // parent's read fail, so peak becomes -1.
        if (!comments) std::_Exit(1);
        benchmark::DoNotOptimize(comments);
    });
    for (auto _ : state) {
        auto comments = Basalt::decode<Threadwork::Comments>(bytes);
        if (!comments) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(comments->validate());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["input_MB"] = double(bytes.size()) / 1e6;
    // A failed measurement leaves peak at -1, so both memory counters come out negative.
    state.counters["peak_rss_MB"] = double(peak) / 1e6;
    state.counters["peak_per_input"] = double(peak) / double(bytes.size());
}

// The response must parse and be a non-empty top-level array; its first element is written back as
// JSON.
std::string firstListingOf(const std::string& commentsResponse) {
    auto response = Basalt::readJSON(commentsResponse).value();
    return Basalt::writeJSON(response.asArray()->front());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* file : Bench::payloadFiles) {
        std::string bytes = Bench::readFixture(file);
        const std::string name(file);
        benchmark::RegisterBenchmark(("BM_SimdjsonDom/" + name).c_str(), Bench::simdjsonDom, bytes);
        benchmark::RegisterBenchmark(("BM_ParseDocument/" + name).c_str(), parseDocument, bytes);
        // Names starting with "listing" decode as link listings; every other payload decodes as a
        // comments response.
        if (name.starts_with("listing")) {
            benchmark::RegisterBenchmark(("BM_DecodeLinkListing/" + name).c_str(),
                                         decodeRecords<Threadwork::Listing<Threadwork::Link>>,
                                         bytes);
        } else {
            benchmark::RegisterBenchmark(("BM_DecodeComments/" + name).c_str(),
                                         decodeRecords<Threadwork::Comments>, bytes);
        }
    }
    // 100 levels of 10,000-byte bodies: 100 × 10,000 = 1,000,000 bytes, the 1 MB named above.
    const std::string deep = Bench::deepThreadResponse(
        firstListingOf(Bench::readFixture("comments-12.json")), 100, 10'000);
    benchmark::RegisterBenchmark("BM_SimdjsonDom/deep-thread", Bench::simdjsonDom, deep);
    benchmark::RegisterBenchmark("BM_DecodeDeepThread/deep-thread", decodeDeepThread, deep);
    return Bench::runWithAnchor(argc, argv, "BM_SimdjsonDom");
}
