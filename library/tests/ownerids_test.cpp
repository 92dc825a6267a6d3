// The router's owner-to-slot table against a standard map, over long runs of insertions and
// erasures: an erasure moves later owners back into the gap, and one moved wrongly is lost.
#include "ownerids.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Mix
{
    const char* name;
    std::size_t owners;   // distinct addresses used
    int insertPercent;    // of the steps; the rest erase
};

class OwnerIdsTest : public ::testing::TestWithParam<Mix>
{
};

TEST_P(OwnerIdsTest, findsWhatAStandardMapFindsAfterEveryStep)
{
    const Mix mix = GetParam();
    std::vector<char> storage(mix.owners);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, mix.owners - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    libQuend::OwnerIds ids;
    std::unordered_map<const void*, int> expected;
    for (int step = 0; step < 200000; ++step) {
        const void* owner = &storage[pick(random)];
        if (percent(random) < mix.insertPercent) {
            ids.insert(owner, step);
            expected.emplace(owner, step);
        } else {
            ids.erase(owner);
            expected.erase(owner);
        }
        ASSERT_EQ(ids.size(), expected.size()) << "step " << step;
        // The owner touched and one other: an erasure can only lose owners near it.
        for (const void* probe : {owner, static_cast<const void*>(&storage[pick(random)])}) {
            const auto found = expected.find(probe);
            ASSERT_EQ(ids.find(probe), found == expected.end() ? -1 : found->second) << "step " << step;
        }
    }
    for (std::size_t i = 0; i < mix.owners; ++i) {
        const auto found = expected.find(&storage[i]);
        EXPECT_EQ(ids.find(&storage[i]), found == expected.end() ? -1 : found->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, OwnerIdsTest,
                         ::testing::Values(Mix{"fewOwnersChurning", 40, 50}, Mix{"growingPastManyDoublings", 20000, 80},
                                           Mix{"shrinkingToNearlyEmpty", 3000, 30}),
                         [](const ::testing::TestParamInfo<Mix>& info) { return std::string(info.param.name); });

} // namespace
