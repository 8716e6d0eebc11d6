/*
 * Checks CRangeValue's clamping rules through its setters and getters. A new object sits at 0 in
 * [0, 0]. A reversed range collapses onto its upper bound. Values are clamped into the range when
 * set, and moving the range pulls the stored value along. LimitRange, reached through IRangeValue,
 * returns a clamped number without storing it, and NaN is expected to pass through unclamped.
 */
#include "controller/CRangeValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lulib {
namespace {

TEST(CRangeValueTest, NewValueIsZeroInZeroRange)
{
    CRangeValue value;
    EXPECT_EQ(value.GetMin(), 0.0);
    EXPECT_EQ(value.GetMax(), 0.0);
    EXPECT_EQ(value.GetValue(), 0.0);
}

TEST(CRangeValueTest, RangesAndValuesAreNormalised)
{
    // One setter call: for Range, a and b are the new min and max; for Value, a is the value and b
    // is unused.
    struct Step {
        enum { Range, Value } kind;
        double a;
        double b;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double min, max, value;
    };
    const Case cases[] = {
        {"reversed range collapses onto its upper bound", {{Step::Range, 5, 2}}, 2, 2, 2},
        {"value above the range", {{Step::Range, 1, 3}, {Step::Value, 7, 0}}, 1, 3, 3},
        {"value below the range", {{Step::Range, 1, 3}, {Step::Value, -1, 0}}, 1, 3, 1},
        {"value inside the range", {{Step::Range, 1, 3}, {Step::Value, 2, 0}}, 1, 3, 2},
        {"range moved above the value", {{Step::Range, 1, 3}, {Step::Value, 2, 0}, {Step::Range, 2.5, 4}}, 2.5, 4, 2.5},
        {"range moved below the value", {{Step::Range, 1, 3}, {Step::Value, 2, 0}, {Step::Range, 0, 1.5}}, 0, 1.5, 1.5},
        {"value stays inside a new range", {{Step::Range, 1, 3}, {Step::Value, 2, 0}, {Step::Range, 0, 10}}, 0, 10, 2},
        {"bounds are included", {{Step::Range, 1, 3}, {Step::Value, 3, 0}}, 1, 3, 3},
    };
    // Each case runs on a fresh object, so the steps of one case never carry into another; e.g.
    // range (1, 3) then value 7 ends with value 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRangeValue value;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Range)
                value.SetRange(step.a, step.b);
            else
                value.SetValue(step.a);
        }
        EXPECT_EQ(value.GetMin(), c.min);
        EXPECT_EQ(value.GetMax(), c.max);
        EXPECT_EQ(value.GetValue(), c.value);
    }
}

TEST(CRangeValueTest, LimitRangeChangesNothing)
{
    CRangeValue value;
    value.SetRange(1, 3);
    value.SetValue(2);
    // Through the IRangeValue reference, 10 and -10 clamp to 3 and 1 and 2.5 passes, while the
    // stored 2 stays unchanged.
    IRangeValue& range = value;
    EXPECT_EQ(range.LimitRange(10), 3);
    EXPECT_EQ(range.LimitRange(-10), 1);
    EXPECT_EQ(range.LimitRange(2.5), 2.5);
    EXPECT_EQ(range.GetValue(), 2);
}

TEST(CRangeValueTest, NaNPassesEveryComparison)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CRangeValue value;
    value.SetRange(1, 3);
    // Every comparison with NaN is false, so neither bound replaces it, whether it is only limited
    // or also stored.
    EXPECT_TRUE(std::isnan(value.LimitRange(nan)));
    value.SetValue(nan);
    EXPECT_TRUE(std::isnan(value.GetValue()));
}

} // namespace
} // namespace lulib
