/*
 * Tests RowLayoutStore with a fake measurer in which a row's height is its text's length, its
 * layout is a shared copy of that text, and a counter records every measurement. The tests check
 * four things. Heights stay known for every key measured, while only a bounded number of recently
 * used layouts are kept. A key differing in generation, width or bound is a miss. remeasure
 * reports whether a height may have changed. forget and clear drop entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Tavrin/ui/support/RowLayoutStore.h"

using namespace Tavrin;

namespace {

// Rows whose height is their text's length: the test says what each row shows.
struct Rows {
    // at() throws for a row the test never set, so measuring an unexpected row fails loudly.
    std::map<int, std::string> texts;
    int measured = 0;

    RowLayoutStore<std::string> store(std::size_t kept) {
        // The lambda captures this, so the Rows object must outlive every store it makes.
        return RowLayoutStore<std::string>(kept, [this](int row, const RowKey&) {
            ++measured;
            auto text = std::make_shared<const std::string>(texts.at(row));
            return RowLayoutStore<std::string>::Measured{int(text->size()), text};
        });
    }
};

// Only the row varies by default: generation 1, width 300, bound 0. Row 2 becomes object {0, 3}.
RowKey keyOf(int row, std::uint64_t generation = 1, int width = 300) {
    return {Graph::ObjectID{0, row + 1}, generation, width, 0};
}

TEST(RowLayoutStore, KeepsEveryHeightButOnlyTheRecentlyUsedLayouts) {
    Rows rows;
    for (int row = 0; row < 10; ++row) rows.texts[row] = std::string(std::size_t(row + 1), 'x');
    auto store = rows.store(4);
    // Looking up keyOf(0) each pass keeps row 0 most recently used. With room for 4 layouts, the
    // layouts of older rows such as row 2 are let go.
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(store.height(row, keyOf(row)), row + 1);
        ASSERT_NE(store.laidOut(keyOf(0)), nullptr) << "in use all along: " << row;
    }
    EXPECT_EQ(rows.measured, 10);
    EXPECT_EQ(store.layoutCount(), 4u);
    EXPECT_EQ(store.laidOut(keyOf(2)), nullptr);
    EXPECT_EQ(store.knownHeight(keyOf(2)), 3) << "the height outlives the layout";
    EXPECT_EQ(store.height(2, keyOf(2)), 3);
    EXPECT_EQ(rows.measured, 10) << "a known height is not measured again";
    // Asking for a let-go layout measures the row again, taking the counter from 10 to 11.
    EXPECT_EQ(*store.layout(2, keyOf(2)), "xxx");
    EXPECT_EQ(rows.measured, 11) << "a layout let go is made again";
    EXPECT_EQ(store.measuredCount(300), 10u);
}

// A key differing in any part is another layout: the row is measured again when asked, and
// what was laid out for the old key is never handed out for the new one.
TEST(RowLayoutStore, AnotherGenerationWidthOrBoundIsMeasuredAgain) {
    // Each key differs from keyOf(0) in one part: generation 2, width 200, or bound 500.
    const RowKey changed[] = {keyOf(0, 2), keyOf(0, 1, 200), {keyOf(0).row, 1, 300, 500}};
    for (const RowKey& key : changed) {
        Rows rows;
        rows.texts[0] = "before";
        auto store = rows.store(8);
        ASSERT_EQ(store.height(0, keyOf(0)), 6);
        // The text changes after the first measurement, so a wrongly reused entry would still give
        // 6 instead of 9.
        rows.texts[0] = "and after";
        EXPECT_EQ(store.knownHeight(key), std::nullopt);
        EXPECT_EQ(store.laidOut(key), nullptr);
        EXPECT_EQ(store.height(0, key), 9);
        EXPECT_EQ(*store.laidOut(key), "and after");
        EXPECT_EQ(store.laidOut(keyOf(0)), nullptr) << "one entry a row";
        EXPECT_EQ(store.measuredCount(), 1u);
    }
}

TEST(RowLayoutStore, RemeasuringSaysWhetherTheHeightMayHaveChanged) {
    Rows rows;
    rows.texts[0] = "same";
    auto store = rows.store(8);
    // An unknown row reports a possible change without being measured.
    EXPECT_TRUE(store.remeasure(0, keyOf(0))) << "never measured: the view must ask";
    EXPECT_EQ(rows.measured, 0) << "and it is measured when asked, not now";
    store.height(0, keyOf(0));
    EXPECT_FALSE(store.remeasure(0, keyOf(0))) << "the same generation";
    EXPECT_EQ(rows.measured, 1);
    rows.texts[0] = "same";
    // A new generation is measured at once. "same" is still 4 long, so the height is unchanged and
    // the answer is false.
    EXPECT_FALSE(store.remeasure(0, keyOf(0, 2))) << "a new generation of the same height";
    EXPECT_EQ(rows.measured, 2);
    rows.texts[0] = "longer";
    // "longer" measures 6 against the stored 4, so the call reports a change and stores the new
    // height.
    EXPECT_TRUE(store.remeasure(0, keyOf(0, 3)));
    EXPECT_EQ(store.knownHeight(keyOf(0, 3)), 6);
    EXPECT_TRUE(store.remeasure(0, keyOf(0, 3, 200))) << "another width is left to the view";
}

TEST(RowLayoutStore, ARowThatLeftIsForgotten) {
    Rows rows;
    rows.texts = {{0, "a"}, {1, "bb"}};
    auto store = rows.store(8);
    store.height(0, keyOf(0));
    store.height(1, keyOf(1, 1, 200));
    // Forgetting by the row's object removes its entries. Row 1, measured at width 200, stays.
    store.forget(keyOf(0).row);
    EXPECT_EQ(store.knownHeight(keyOf(0)), std::nullopt);
    EXPECT_EQ(store.laidOut(keyOf(0)), nullptr);
    EXPECT_EQ(store.measuredCount(300), 0u);
    EXPECT_EQ(store.measuredCount(200), 1u);
    store.clear();
    EXPECT_EQ(store.measuredCount(), 0u);
    EXPECT_EQ(store.layoutCount(), 0u);
}

}  // namespace
