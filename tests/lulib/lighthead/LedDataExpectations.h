/*
 * Compares two circuit records field by field with GoogleTest, so each field that differs is
 * reported on its own.
 */
#pragma once

#include "lighthead/CLightheadLEDData.h"

#include <gtest/gtest.h>

// Every stored field of two circuit records (the first channel is computed by
// the readers and checked on its own).
inline void ExpectSameRecord(const lulib::CLightheadLEDData& expected, const lulib::CLightheadLEDData& actual)
{
    EXPECT_EQ(actual.description, expected.description);
    EXPECT_EQ(actual.user_data, expected.user_data);
    EXPECT_EQ(actual.joined_channel_count, expected.joined_channel_count);
    EXPECT_EQ(actual.serial_count, expected.serial_count);
    EXPECT_EQ(actual.parallel_count, expected.parallel_count);
    EXPECT_EQ(actual.led_type_id, expected.led_type_id);
    // EXPECT_DOUBLE_EQ accepts values within 4 units in the last place instead of requiring
    // identical bits.
    EXPECT_DOUBLE_EQ(actual.led_wavelength, expected.led_wavelength);
    EXPECT_DOUBLE_EQ(actual.led_uf, expected.led_uf);
    EXPECT_DOUBLE_EQ(actual.led_rf, expected.led_rf);
    EXPECT_DOUBLE_EQ(actual.led_max_dc_current, expected.led_max_dc_current);
    EXPECT_DOUBLE_EQ(actual.led_max_pulse_current, expected.led_max_pulse_current);
    EXPECT_DOUBLE_EQ(actual.led_max_dc_power, expected.led_max_dc_power);
    EXPECT_DOUBLE_EQ(actual.led_rc_thermal, expected.led_rc_thermal);
    EXPECT_DOUBLE_EQ(actual.led_max_on_time, expected.led_max_on_time);
}
