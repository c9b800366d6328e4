// Every routine keeps the bits it gave when these digests were taken: the
// results of 20,000 operand sets of every kind per routine, folded into one
// digest each. A faster step that changes any bit of any result fails here.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HPADigest.h"

namespace {

TEST(HPADigest, EveryRoutineKeepsItsBits)
{
    const std::map<std::string, uint64_t> expected = {
        {"add", 0xae86db9ab4f800a6ull},    {"subtract", 0x6b617d63ba9f684aull}, {"multiply", 0xcd7a93011de82ac2ull},
        {"divide", 0xf7fa0a3854642645ull}, {"fmod", 0x9cd45b1ed44347adull},     {"sqrt", 0xa90d79b70e2eb470ull},
        {"exp2", 0x6bcc109439b86057ull},   {"exp", 0x8d36ab3581c827e8ull},      {"exp10", 0xd003700c95e68f54ull},
        {"log", 0xdc2e733f27f0f815ull},    {"log2", 0x34b950baf0513e28ull},     {"log10", 0xbfbf0ae7c2b10294ull},
        {"sin", 0xbd9fc6bdb0d7dd4dull},    {"cos", 0x2a67cf2315e885b2ull},      {"tan", 0x1bc3db07f218542aull},
        {"atan", 0xf22e965ac0bb84e8ull},   {"asin", 0xdcf1864b124b3973ull},     {"acos", 0x0ab5e4b166996b4cull},
        {"sinh", 0x44600d5df13e2f6cull},   {"cosh", 0x1719c1e567ab98eaull},     {"tanh", 0xfa30f19258fb8012ull},
        {"asinh", 0x5d216f1c365f6755ull},  {"acosh", 0x72f7fce699e92afeull},    {"atanh", 0xf8c0f73a0770c8aaull},
        {"trunc", 0xb00e57b09fba33d3ull},  {"frac", 0x7a7f97f436c97b2cull},     {"floor", 0x6925dc1a5c1e5b30ull},
        {"rest", 0x468bf8683bed4248ull},
    };
    constexpr int kCount = 20000;
    constexpr uint64_t kSeed = 52;
    std::map<std::string, uint64_t> actual;
    for (const auto& r : HPADigest::kBinary)
        actual[r.name] = HPADigest::OfBinary(r.f, kCount, kSeed);
    for (const auto& r : HPADigest::kUnary)
        actual[r.name] = HPADigest::OfUnary(r.f, kCount, kSeed);
    actual["rest"] = HPADigest::OfTheRest(kCount, kSeed);
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, digest] : expected)
        EXPECT_EQ(actual.at(name), digest) << name;
}

} // namespace
