// The line reader of every device protocol (CLuLibAPI::ReadLine) over a byte
// stream fed with the input, in chunks as bytes arrive on a line. Setting
// bytes: the terminator set (CR, CR or LF, LF) and the chunk size (0: all at
// once).
#include "FuzzConnection.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lulib;
    fuzz::CFuzzInput input(data, size);
    static const QString terminatorSets[] = {QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral("\n")};
    const QString& terminators = terminatorSets[input.TakeByte() % 3];
    const int chunkSize = input.TakeByte();
    fuzz::CFuzzConnection connection(input.Rest(), chunkSize);

    for (const QString& line : fuzz::ReadLines(connection, terminators)) {
        // A line is never longer than what the reader looks at, and holds a
        // terminator only as its last character.
        LULIB_FUZZ_CHECK(line.size() <= 1024);
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            LULIB_FUZZ_CHECK(!terminators.contains(line.at(i)));
        LULIB_FUZZ_CHECK(!line.contains(QChar(0)));
    }
    return 0;
}
