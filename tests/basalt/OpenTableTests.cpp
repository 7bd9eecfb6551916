#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Basalt/containers/OpenTable.h"

namespace {

// Keys crowd into few home slots, so that runs are long and removals move entries back.
struct CrowdedKeys {
    static int empty() { return -1; }
    static bool isEmpty(int key) { return key < 0; }
    static std::size_t hash(int key) { return std::size_t(key % 7); }
};
using Table = Basalt::OpenTable<int, int, CrowdedKeys>;

// Set, replaced, inserted and let go in a random order beside a plain map: letting an entry go
// moves the later ones of its run back, and each must still be found.
TEST(OpenTable, AgreesWithAMap) {
    Table table;
    std::map<int, int> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const int key = int(random() % 3000);
        switch (random() % 4) {
            case 0:
            case 1:
                table.set(key, step);
                expected[key] = step;
                break;
            case 2:
                ASSERT_EQ(table.insert(key, step), expected.emplace(key, step).second);
                break;
            case 3:
                ASSERT_EQ(table.erase(key).has_value(), expected.erase(key) == 1);
                break;
        }
    }
    ASSERT_EQ(table.size(), expected.size());
    for (int key = 0; key < 3000; ++key) {
        const int* found = table.find(key);
        const auto wanted = expected.find(key);
        ASSERT_EQ(found != nullptr, wanted != expected.end()) << key;
        if (found) EXPECT_EQ(*found, wanted->second) << key;
    }
    std::size_t visited = 0;
    table.forEach([&](int key, int value) {
        ++visited;
        EXPECT_EQ(expected.at(key), value);
    });
    EXPECT_EQ(visited, expected.size());
    table.clear();
    EXPECT_EQ(table.find(expected.begin()->first), nullptr);
    EXPECT_EQ(table.erase(expected.begin()->first), std::nullopt);
}

TEST(OpenTable, SetAnswersTheValueItReplaced) {
    Table table;
    EXPECT_EQ(table.set(3, 30), std::nullopt);
    EXPECT_EQ(table.set(3, 31), 30);
    EXPECT_FALSE(table.insert(3, 32)) << "insert keeps what is there";
    EXPECT_EQ(*table.find(3), 31);
    EXPECT_EQ(table.erase(3), 31);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
