// draws_test.cpp: the random realisation of truth degrees. PROBABLE_R decides
// a degree by one draw; BOOLEAN's BOOL_R decides one half (and NaN) by that
// same draw and every other degree by its side of one half, with no draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/structures.h"
#include "monadic/boolean.h"
#include "number/draws.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Draws, BooleanDrawsOneHalfAsProbablyDoes) {
    const double degrees[] = {0.5, nan, 0.5, 0.5, nan, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    for (unsigned seed : {1u, 16u, 20240u}) {
        std::vector<int32_t> probably, boolean;
        ::srandom(seed);
        for (double degree : degrees) probably.push_back(PROBABLE_R(degree));
        const long nextafterprobably = ::random();

        ::srandom(seed);
        pointer value{};
        for (double degree : degrees) boolean.push_back(BOOL_R(degree, &value));
        EXPECT_EQ(boolean, probably) << "seed " << seed;
        EXPECT_EQ(::random(), nextafterprobably) << "seed " << seed << ": the same number of draws";
        EXPECT_TRUE(value.type_details & ISPROBABLE);
    }
}

TEST(Draws, DegreesDecidedWithoutADraw) {
    struct {
        double degree;
        int32_t boolean, probably;  // probably -1: a degree that PROBABLE_R draws
    } rows[] = {
        {-inf, 0, 0}, {-1.0, 0, 0}, {0.0, 0, 0}, {0.49, 0, -1}, {0.51, 1, -1},
        {1.0, 1, 1},  {7.0, 1, 1},  {inf, 1, 1},
    };
    ::srandom(3);
    const long first = ::random();
    ::srandom(3);
    pointer value{};
    for (const auto& row : rows) {
        EXPECT_EQ(BOOL_R(row.degree, &value), row.boolean) << row.degree;
        if (row.probably >= 0) {
            EXPECT_EQ(PROBABLE_R(row.degree), row.probably) << row.degree;
        }
    }
    EXPECT_EQ(::random(), first);
    EXPECT_FALSE(value.type_details & ISPROBABLE);
}

}  // namespace
