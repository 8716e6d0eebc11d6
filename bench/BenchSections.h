#pragma once

namespace lulib::bench {

struct BenchOptions
{
    // Fewer repetitions and shorter idle windows: CI runs this form so the
    // program keeps working; the figures are only indicative then.
    bool shortForm = false;
};

// Round trip of a blocking call and the cost of cached getters.
void BenchBlockingCalls(const BenchOptions& options);
// A read-all over TCP through Begin and Wait, beside a bare socket client.
void BenchNetworkReadAll(const BenchOptions& options);
// A read-all over a serial line paced at 9600 bit/s, beside its line time.
void BenchSerialReadAll(const BenchOptions& options);
// FindControllers for the masks and cases of the search's fixed waits.
void BenchFindDurations(const BenchOptions& options);
// One search with many controllers answering at once, and the library's idle
// CPU time and memory with many connected controllers.
void BenchManyControllers(const BenchOptions& options);
// Resident memory each cycle of a send, read-all, search or connect loop
// leaves behind after a warm-up, beside its bound.
void BenchLongRunMemory(const BenchOptions& options);
// A save of a 16 MiB file through each way a file is written whole: a new
// file renamed into place (plain, and with an ACL and extended attributes to
// carry over) and a write in place.
void BenchFileSaves(const BenchOptions& options);

} // namespace lulib::bench
