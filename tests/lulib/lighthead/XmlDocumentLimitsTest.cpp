/*
 * Tests the size and nesting bounds of the XML reading path. ReadXmlDocument reads a device into a
 * byte array, ReadXmlFile reads from a path, and CDIDLightheadXMLReader reads either a device or
 * bytes into a CDIDLightheadFormat. Two test devices are defined: one notes how much each read
 * asks for, and the other never ends. With them the tests check that a small document is read at
 * its own size and that a stream without a size stops just past kMaxXmlFileBytes. They also check
 * that parsing from a device gives the same result as parsing the same bytes directly.
 */
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/XmlDocumentLimits.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstring>

using lulib::CDIDLightheadFormat;
using lulib::CDIDLightheadXMLReader;

namespace {

// The smallest document here with a vendor and one circuit; the tests insert content before
// "<circuit>" to make it longer or deeper.
const QByteArray kDocument = "<?xml version=\"1.0\"?>\n<lulib_did version=\"1.0\"><vendor>Acme</vendor>"
                             "<circuit><circuit_index>0</circuit_index></circuit></lulib_did>\n";

// A buffer that notes the most bytes it was asked for at once.
class CRequestNotingBuffer : public QBuffer
{
public:
    qint64 m_largestRequest = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Keeps the largest maxSize over all reads, so a single large request anywhere is still
        // seen.
        m_largestRequest = qMax(m_largestRequest, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

// A stream of spaces without end, and without a size: a pipe or a device
// node that a caller handed over.
class CEndlessStream : public QIODevice
{
public:
    // Sequential and without a size, so a reader cannot learn the length up front and has to read
    // until its bound.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Every read is filled in full, and the end of the data is never reached.
        std::memset(data, ' ', size_t(maxSize));
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(XmlDocumentLimits, ADocumentIsReadAtItsOwnSizeNotAtTheBound)
{
    CRequestNotingBuffer device;
    device.setData(kDocument);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    CDIDLightheadFormat format;
    CDIDLightheadXMLReader reader(&format);
    EXPECT_TRUE(reader.Read(&device)) << reader.errorString().toStdString();
    EXPECT_EQ(format.m_vendor, QByteArray("Acme"));
    // Asking for the bound allocates it, for every document however small.
    EXPECT_LE(device.m_largestRequest, 64 * 1024);
}

TEST(XmlDocumentLimits, AStreamWithoutSizeIsReadWholeOrUpToOneByteBeyondTheBound)
{
    // Longer than any one read, in pieces of a size no read asks for.
    QByteArray document = kDocument;
    // Each of the 300000 dashes becomes "ab", giving a 600000-byte comment with no "--" in its
    // text, so the document stays well-formed.
    document.insert(document.indexOf("<circuit>"), "<!--" + QByteArray(300000, '-').replace('-', "ab") + "-->");
    QBuffer source(&document);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray content;
    QXmlStreamReader reader;
    ASSERT_TRUE(lulib::ReadXmlDocument(&source, &content, &reader));
    EXPECT_EQ(content, document);

    CEndlessStream endless;
    ASSERT_TRUE(endless.open(QIODevice::ReadOnly));
    ASSERT_TRUE(lulib::ReadXmlDocument(&endless, &content, &reader));
    // Even an endless stream returns: reading stops one byte past kMaxXmlFileBytes.
    EXPECT_EQ(content.size(), lulib::kMaxXmlFileBytes + 1);
}

TEST(XmlDocumentLimits, ADeviceThatCannotBeReadIsTheReadersError)
{
    QBuffer closed;
    CDIDLightheadFormat format;
    format.m_vendor = "Old";
    CDIDLightheadXMLReader reader(&format);
    // The buffer was never opened, so the read fails with this message and leaves the vendor that
    // was already in the format.
    EXPECT_FALSE(reader.Read(&closed));
    EXPECT_EQ(reader.errorString(), QStringLiteral("The file could not be read."));
    EXPECT_EQ(format.m_vendor, QByteArray("Old"));
}

TEST(XmlDocumentLimits, AFileReadsToTheBytesItHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.did"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDocument);
    file.close();
    QByteArray content;
    EXPECT_TRUE(lulib::ReadXmlFile(path, &content));
    EXPECT_EQ(content, kDocument);
    // Only a regular file is read; what is not there reads as nothing.
    for (const QString& refused : {dir.path(), dir.filePath(QStringLiteral("missing.did"))}) {
        content = "old";
        EXPECT_FALSE(lulib::ReadXmlFile(refused, &content)) << refused.toStdString();
        EXPECT_TRUE(content.isEmpty());
    }
}

TEST(XmlDocumentLimits, AReadDocumentParsesAsItsDevice)
{
    // Inserted inside the root element, kMaxXmlNesting levels of <x> take the depth one past
    // kMaxXmlNesting.
    const QByteArray deep = QByteArray("<x>").repeated(lulib::kMaxXmlNesting) + QByteArray("</x>").repeated(lulib::kMaxXmlNesting);
    QByteArray beyondTheBounds = kDocument;
    beyondTheBounds.insert(beyondTheBounds.indexOf("<circuit>"), deep);
    QByteArray malformed = kDocument;
    // Dropping the last 8 bytes cuts the closing root tag short, so the document is unfinished.
    malformed.chop(8);
    for (const QByteArray& document : {kDocument, beyondTheBounds, malformed}) {
        SCOPED_TRACE(document.left(200).toStdString());
        QByteArray copy = document;
        QBuffer device(&copy);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        CDIDLightheadFormat fromDevice;
        CDIDLightheadXMLReader deviceReader(&fromDevice);
        CDIDLightheadFormat fromBytes;
        CDIDLightheadXMLReader bytesReader(&fromBytes);
        // For valid, too deep and unfinished input alike, reading through a device and reading the
        // bytes must agree on the result, the message, the vendor and the circuit count.
        EXPECT_EQ(deviceReader.Read(&device), bytesReader.Read(document));
        EXPECT_EQ(deviceReader.errorString(), bytesReader.errorString());
        EXPECT_EQ(fromDevice.m_vendor, fromBytes.m_vendor);
        EXPECT_EQ(fromDevice.m_circuits.size(), fromBytes.m_circuits.size());
    }
}

} // namespace
