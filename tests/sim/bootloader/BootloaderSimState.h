#pragma once

#include <QByteArray>
#include <QSet>

namespace lulib::sim {

// Faults a simulated bootloader device can be given before Start.
struct BootloaderSimFaults
{
    bool silentApplication = false;   // the firmware ignores its commands
    bool silentBootloader = false;    // the bootloader ignores every record or frame
    int failedSlice = -1;             // this program slice (from 0) is refused
    bool badReplies = false;          // every bootloader answer is malformed
    // Serial: the first answers of the bootloader come damaged, each with a
    // stray byte behind it, as after noise on the line.
    int damagedAnswers = 0;
    // Serial record types the bootloader leaves unanswered (7, 9, 3, ...).
    QSet<int> silentRecordTypes;
};

// What the device did, for the tests to assert on.
struct BootloaderSimState
{
    bool inBootloader = false;
    int eepromErases = 0;           // "Brivona#E#" commands obeyed
    int bootloaderEntries = 0;      // "Brivona#B#" commands obeyed
    int programErases = 0;
    int resets = 0;                 // bootloader resets into the new firmware
    int slices = 0;                 // program slices taken
    QByteArray programMemory;       // everything "flashed" since the last erase
};

} // namespace lulib::sim
