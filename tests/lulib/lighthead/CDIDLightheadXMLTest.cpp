/*
 * Checks the XML reader and writer for lighthead definition documents. It covers the exact written
 * layout and round trips through memory and a file. It also covers how reading handles a wrong
 * root or version, size and nesting bounds, attribute and namespace floods in four encodings,
 * malformed input, unknown elements, circuit indices, value conversions and Latin-1 text. Helpers
 * write a format to a buffer, read bytes back into a format with the reader's error text, and wrap
 * bodies in a valid root. A scoped German locale shows that numbers keep a decimal point both
 * ways, whatever the default locale.
 */
#include "lighthead/CDIDLightheadFormat.h"
#include "lighthead/CDIDLightheadXMLReader.h"
#include "lighthead/CDIDLightheadXMLWriter.h"
#include "lighthead/XmlDocumentLimits.h"

#include "LedDataExpectations.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

using lulib::CDIDLightheadFormat;
using lulib::CDIDLightheadXMLReader;
using lulib::CDIDLightheadXMLWriter;
using lulib::CLightheadLEDData;

namespace {

// The exact message the reader gives when the root element or its version attribute does not
// match; it is compared character for character.
const char kWrongFileText[] = "The file is not an LuLibDid version 1.0 file.";

// Every field is set away from its default, so a round trip that drops or swaps a field shows up.
// The power and on-time values carry more than six significant digits to exercise rounding in the
// writer.
CLightheadLEDData SampleCircuit(int joined)
{
    CLightheadLEDData c;
    c.description = "BLUE 470";
    c.user_data = 65535;
    c.joined_channel_count = joined;
    c.serial_count = 4;
    c.parallel_count = 2;
    c.led_type_id = 513;
    c.led_wavelength = 47;
    c.led_uf = 3.35;
    c.led_rf = 0.8;
    c.led_max_dc_current = 0.35;
    c.led_max_pulse_current = 1.5;
    c.led_max_dc_power = 1.23456789;
    c.led_rc_thermal = 0.00001;
    c.led_max_on_time = 1234567;
    return c;
}

// Joined counts 2, 3 and 1 make the first channels come out as 0, 2 and 5. The model ends in a
// Latin-1 byte that must be written as UTF-8.
CDIDLightheadFormat SampleFormat()
{
    CDIDLightheadFormat f;
    f.m_vendor = "Brivona";
    f.m_model = "RL-120 \xfc";  // Latin-1 u umlaut
    f.m_serialNumber = "0042";
    f.m_circuits = {SampleCircuit(2), SampleCircuit(3), SampleCircuit(1)};
    return f;
}

// A failed Write is recorded as a test failure, but whatever bytes reached the buffer are still
// returned.
QByteArray WriteToBytes(CDIDLightheadFormat& format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly | QIODevice::Text);
    CDIDLightheadXMLWriter writer(&format);
    EXPECT_TRUE(writer.Write(&buffer));
    return buffer.data();
}

// The reader's success flag together with its error text, so failures can be checked for a message
// and printed.
struct ReadResult
{
    bool ok;
    QString error;
};

// Reads a copy of the bytes in text mode. The error string is taken from the reader after Read,
// whatever the outcome.
ReadResult ReadFromBytes(const QByteArray& document, CDIDLightheadFormat& format)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    CDIDLightheadXMLReader reader(&format);
    const bool ok = reader.Read(&buffer);
    return {ok, reader.errorString()};
}

// A document with the given circuits' content inside a valid root.
QByteArray Document(const QByteArray& body)
{
    // Includes the DOCTYPE line and the accepted root and version, so only the body decides
    // whether a document reads.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_did>\n"
           "<lulib_did version=\"1.0\">\n" + body + "</lulib_did>\n";
}

// extra is placed after the index inside the same circuit element.
QByteArray Circuit(int index, const QByteArray& extra = QByteArray())
{
    return "<circuit><circuit_index>" + QByteArray::number(index) + "</circuit_index>" + extra + "</circuit>";
}

// A locale with a decimal comma must not change how numbers are written.
class GermanLocale
{
public:
    // Keeps the previous default locale and restores it on destruction, so a failing test cannot
    // leave later tests running in German.
    GermanLocale() : m_saved(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(CDIDLightheadXML, WriterProducesTheDocumentLayout)
{
    GermanLocale german;
    CDIDLightheadFormat f = SampleFormat();
    // A single circuit keeps the expected text short.
    f.m_circuits.resize(1);
    const QString text = QString::fromUtf8(WriteToBytes(f));
    // Each level is indented by four spaces, and the decimal separator is a point despite the
    // German locale. Doubles use six significant digits, so 1.23456789 becomes 1.23457, 0.00001
    // becomes 1e-05 and 1234567 becomes 1.23457e+06.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE lulib_did>\n"
        "<lulib_did version=\"1.0\">\n"
        "    <vendor>Brivona</vendor>\n"
        "    <model>RL-120 \u00fc</model>\n"
        "    <serial_number>0042</serial_number>\n"
        "    <circuit>\n"
        "        <circuit_index>0</circuit_index>\n"
        "        <description>BLUE 470</description>\n"
        "        <user_data>65535</user_data>\n"
        "        <joined_channel_count>2</joined_channel_count>\n"
        "        <serial_count>4</serial_count>\n"
        "        <parallel_count>2</parallel_count>\n"
        "        <led_type_id>513</led_type_id>\n"
        "        <led_wavelength>47</led_wavelength>\n"
        "        <led_uf>3.35</led_uf>\n"
        "        <led_rf>0.8</led_rf>\n"
        "        <led_max_dc_current>0.35</led_max_dc_current>\n"
        "        <led_max_pulse_current>1.5</led_max_pulse_current>\n"
        "        <led_max_dc_power>1.23457</led_max_dc_power>\n"
        "        <led_rc_thermal>1e-05</led_rc_thermal>\n"
        "        <led_max_on_time>1.23457e+06</led_max_on_time>\n"
        "    </circuit>\n"
        "</lulib_did>\n");
    EXPECT_EQ(text, expected);
}

TEST(CDIDLightheadXML, RoundTrip)
{
    GermanLocale german;
    CDIDLightheadFormat f = SampleFormat();
    CDIDLightheadFormat d;
    // Set before reading to show that reading replaces the whole format: the id string comes back
    // empty and m_isValid false.
    d.m_signatureIdString = "stays";
    const ReadResult r = ReadFromBytes(WriteToBytes(f), d);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(d.m_vendor, f.m_vendor);
    EXPECT_EQ(d.m_model, f.m_model);
    EXPECT_EQ(d.m_serialNumber, f.m_serialNumber);
    EXPECT_FALSE(d.m_isValid);
    EXPECT_TRUE(d.m_signatureIdString.isEmpty());
    ASSERT_EQ(d.m_circuits.size(), 3);
    // First channels are derived while reading from the joined counts 2, 3 and 1, giving 0, 0+2
    // and 2+3.
    const int firstChannels[] = {0, 2, 5};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CLightheadLEDData expected = f.m_circuits.at(i);
        // Six significant digits.
        expected.led_max_dc_power = 1.23457;
        expected.led_max_on_time = 1234570.0;
        ExpectSameRecord(expected, d.m_circuits.at(i));
        EXPECT_EQ(d.m_circuits.at(i).first_channel, firstChannels[i]);
    }
}

TEST(CDIDLightheadXML, FileRoundTripThroughSaveFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("head.lulib_did");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing");
    }
    CDIDLightheadFormat f = SampleFormat();
    CDIDLightheadXMLWriter writer(&f);
    ASSERT_TRUE(writer.WriteFile(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    CDIDLightheadFormat d;
    CDIDLightheadXMLReader reader(&d);
    EXPECT_TRUE(reader.Read(&file));
    EXPECT_EQ(d.m_vendor, f.m_vendor);
    EXPECT_EQ(d.m_circuits.size(), 3);
}

TEST(CDIDLightheadXML, WritingReportsErrors)
{
    CDIDLightheadFormat f = SampleFormat();
    CDIDLightheadXMLWriter writer(&f);
    // A file in a folder that does not exist cannot be opened, so WriteFile must return false.
    EXPECT_FALSE(writer.WriteFile(QStringLiteral("/nonexistent-dir-of-lulib/x.lulib_did")));

    // A device that refuses every byte.
    class CBrokenDevice : public QIODevice
    {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64) override { return -1; }
    } broken;
    // Opening the device lets the writer reach writeData, whose -1 must turn into a false result
    // from Write.
    broken.open(QIODevice::WriteOnly);
    CDIDLightheadXMLWriter second(&f);
    EXPECT_FALSE(second.Write(&broken));
}

TEST(CDIDLightheadXML, WrongRootOrVersionLeavesTheFormatUnchanged)
{
    // The documents have a wrong root name, an unsupported version, no version, and a version with
    // a leading space. Each must be refused with the same message.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\"?><lulib_params version=\"1.0\"><vendor>x</vendor></lulib_params>",
        "<?xml version=\"1.0\"?><lulib_did version=\"1.1\"><vendor>x</vendor></lulib_did>",
        "<?xml version=\"1.0\"?><lulib_did><vendor>x</vendor></lulib_did>",
        "<?xml version=\"1.0\"?><lulib_did version=\" 1.0\"><vendor>x</vendor></lulib_did>",
    };
    for (const QByteArray& doc : documents) {
        SCOPED_TRACE(doc.toStdString());
        CDIDLightheadFormat f = SampleFormat();
        const ReadResult r = ReadFromBytes(doc, f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromLatin1(kWrongFileText));
        // Refusal happens before any field is taken, so the sample content stays untouched.
        EXPECT_EQ(f.m_vendor, QByteArray("Brivona"));
        EXPECT_EQ(f.m_circuits.size(), 3);
    }
}

TEST(CDIDLightheadXML, DocumentsBeyondTheBoundsFailUnread)
{
    // Well-formed, and far deeper or larger than any definition file: the
    // bounds refuse them before the vendor is taken.
    const QByteArray deepest = QByteArray("<x>").repeated(lulib::kMaxXmlNesting) + QByteArray("</x>").repeated(lulib::kMaxXmlNesting);
    // kMaxXmlNesting elements inside the root already reach one level past the bound, and tooDeep
    // adds one more.
    const QByteArray tooDeep = "<x>" + deepest + "</x>";
    // A comment of kMaxXmlFileBytes spaces alone makes the whole document larger than the byte
    // bound.
    const QByteArray tooLarge = "<!--" + QByteArray(int(lulib::kMaxXmlFileBytes), ' ') + "-->";
    // Each oversized part follows a vendor element, so a reader that took fields before checking
    // would change the vendor.
    for (const QByteArray& part : {tooDeep, tooLarge}) {
        CDIDLightheadFormat f;
        f.m_vendor = "Old";
        const ReadResult r = ReadFromBytes(Document("<vendor>New</vendor>" + part), f);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(f.m_vendor, QByteArray("Old"));
    }
    // Just within the bounds the document reads (the root is one level).
    CDIDLightheadFormat f;
    EXPECT_TRUE(ReadFromBytes(Document("<vendor>New</vendor>" + QByteArray("<x>").repeated(lulib::kMaxXmlNesting - 1)
                                       + QByteArray("</x>").repeated(lulib::kMaxXmlNesting - 1)), f).ok);
    EXPECT_EQ(f.m_vendor, QByteArray("New"));
}

TEST(CDIDLightheadXML, AttributeFloodsAndTypeDeclarationsFailUnreadInEveryEncoding)
{
    // An element with exactly kMaxXmlAttributesPerElement attributes, each valued '=', so that
    // counting '=' signs would overshoot. beyond adds one more attribute.
    QByteArray bound = "<x";
    for (int i = 0; i < lulib::kMaxXmlAttributesPerElement; ++i)
        bound += " a" + QByteArray::number(i) + "='='";
    const QByteArray within = bound + "/>";
    const QByteArray beyond = bound + " last='1'/>";
    // Namespace declarations at the document's bound, spread over elements,
    // written each way: the default namespace, a prefix, white space
    // around '='.
    QByteArray declarations;
    for (int i = 0; i < lulib::kMaxXmlNamespaceDeclarations; ++i)
        declarations += i % 2 ? "<y xmlns:p" + QByteArray::number(i) + " = 'u'/>" : QByteArray("<y xmlns='u'/>");
    const QByteArray declarationBeyond = declarations + "<y\txmlns:q\n=\t'u'/>";
    // A namespace name exactly at the length bound; the next one is a character longer and written
    // with double quotes.
    const QByteArray longestNamespace = "<y xmlns:p='" + QByteArray(lulib::kMaxXmlNamespaceNameLength, 'u') + "'/>";
    const QByteArray longerNamespace = "<y xmlns=\"" + QByteArray(lulib::kMaxXmlNamespaceNameLength + 1, 'u') + "\"/>";
    struct Shape
    {
        const char* name;
        QByteArray doctype;
        QByteArray part;
        bool read;
    };
    // Each part follows the vendor; read says whether the document must load. A loaded document
    // changes the vendor to New, a refused one leaves Old. The last two shapes declare an entity
    // or attribute defaults in an internal DOCTYPE subset, and both must be refused.
    const Shape shapes[] = {
        {"attributes at the bound", "<!DOCTYPE lulib_did>", within, true},
        {"one attribute more", "<!DOCTYPE lulib_did>", beyond, false},
        {"quoted markup is no attribute", "<!DOCTYPE lulib_did>", within + "<y b='a=b>c=d[\"'/>", true},
        {"commented attributes are none", "<!DOCTYPE lulib_did>", "<!--" + beyond + "--><![CDATA[" + beyond + "]]>",
         true},
        {"namespace declarations at the bound", "<!DOCTYPE lulib_did>", declarations, true},
        {"one namespace declaration more", "<!DOCTYPE lulib_did>", declarationBeyond, false},
        {"quoted and commented namespace declarations are none", "<!DOCTYPE lulib_did>",
         declarations + "<y b='xmlns:q=\"u\"'/><!--" + declarationBeyond + "-->", true},
        {"a namespace name at its bound", "<!DOCTYPE lulib_did>", longestNamespace, true},
        {"a namespace name one character longer", "<!DOCTYPE lulib_did>", longerNamespace, false},
        {"declared entities", "<!DOCTYPE lulib_did [<!ENTITY e 'x'>]>", "<x>&e;</x>", false},
        {"declared attribute defaults", "<!DOCTYPE lulib_did [<!ATTLIST x a CDATA 'v'>]>", "<x/>", false},
    };
    // Each shape is tried in four encodings, named in the prolog to match the bytes, so the bounds
    // must hold whatever the byte width of a character.
    const QList<QPair<const char*, QStringConverter::Encoding>> encodings = {
        {"UTF-8", QStringConverter::Utf8},
        {"UTF-16", QStringConverter::Utf16LE},
        {"UTF-16BE", QStringConverter::Utf16BE},
        {"ISO-8859-1", QStringConverter::Latin1},
    };
    for (const auto& [encodingName, encoding] : encodings) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(encodingName) + ", " + shape.name);
            const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encodingName))
                                 + QString::fromLatin1(shape.doctype)
                                 + QStringLiteral("<lulib_did version=\"1.0\"><vendor>New</vendor>")
                                 + QString::fromLatin1(shape.part) + QStringLiteral("</lulib_did>");
            // Only the little-endian form gets a byte order mark; the big-endian one has none.
            QStringEncoder encoder(encoding, encoding == QStringConverter::Utf16LE ? QStringConverter::Flag::WriteBom
                                                                                  : QStringConverter::Flag::Default);
            CDIDLightheadFormat f;
            f.m_vendor = "Old";
            const ReadResult r = ReadFromBytes(QByteArray(encoder(text)), f);
            // The reader's message is printed when the outcome differs from what the shape
            // expects.
            EXPECT_EQ(r.ok, shape.read) << r.error.toStdString();
            EXPECT_EQ(f.m_vendor, QByteArray(shape.read ? "New" : "Old"));
        }
    }
}

TEST(CDIDLightheadXML, MalformedDocumentsFail)
{
    // Empty input, a prolog with no root, an unclosed element, a stray end tag, an element inside
    // a text field, text after the root, a second root, and a bare ampersand.
    const QByteArray documents[] = {
        "",
        "<?xml version=\"1.0\"?>",
        Document("<vendor>A</vendor><model>B").replace("</lulib_did>\n", ""),
        Document("<vendor>A</vendor></model>"),
        Document("<vendor>A<b>bold</b></vendor>"),
        Document("") + "trailing text",
        Document("") + "<lulib_did version=\"1.0\"/>",
        "<lulib_did version=\"1.0\"><vendor>A & B</vendor></lulib_did>",
    };
    for (const QByteArray& doc : documents) {
        SCOPED_TRACE(doc.toStdString());
        CDIDLightheadFormat f;
        const ReadResult r = ReadFromBytes(doc, f);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(CDIDLightheadXML, ContentReadBeforeAnErrorIsKept)
{
    CDIDLightheadFormat f = SampleFormat();
    const QByteArray doc = Document(
        "<vendor>A</vendor>" + Circuit(0, "<joined_channel_count>4</joined_channel_count>")
        + Circuit(1, "<joined_channel_count>2</joined_channel_count>") + "<circuit><circuit_index>2</circuit_index>");
    // The input is cut before the closing root tag, so the third circuit is never closed.
    const ReadResult r = ReadFromBytes(doc.left(doc.indexOf("</lulib_did>")), f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(f.m_vendor, QByteArray("A"));
    // Empty rather than the sample model: reading clears the format before taking fields, and
    // fields read before the failure stay.
    EXPECT_TRUE(f.m_model.isEmpty());
    // The circuit cut off by the end of the input is not stored.
    ASSERT_EQ(f.m_circuits.size(), 2);
    // First channels are still derived for the kept circuits: circuit 1 starts after the four
    // channels of circuit 0.
    EXPECT_EQ(f.m_circuits.at(1).first_channel, 4);
}

TEST(CDIDLightheadXML, UnknownElementsAreSkippedWithTheirContent)
{
    // The attribute on vendor is ignored, and serial_number and circuit inside the unknown extra
    // element are skipped with it. A note inside a circuit hides its led_uf, and circuit_index may
    // follow the other fields.
    const QByteArray doc = Document(
        "<vendor a=\"1\">V</vendor><model>M</model>"
        "<extra><serial_number>wrong</serial_number><deeper><circuit/></deeper>text</extra>"
        "<serial_number>S</serial_number>"
        "<circuit><note><led_uf>9</led_uf></note><led_uf>3.5</led_uf><circuit_index>0</circuit_index></circuit>");
    CDIDLightheadFormat f;
    const ReadResult r = ReadFromBytes(doc, f);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(f.m_vendor, QByteArray("V"));
    EXPECT_EQ(f.m_model, QByteArray("M"));
    EXPECT_EQ(f.m_serialNumber, QByteArray("S"));
    ASSERT_EQ(f.m_circuits.size(), 1);
    EXPECT_EQ(f.m_circuits.at(0).led_uf, 3.5);
}

TEST(CDIDLightheadXML, CircuitIndices)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        int size;
        int taggedAt;  // position of the record with user_data 7, or -1
    };
    const QByteArray tag = "<user_data>7</user_data>";
    // The index picks the position in the list and grows it with fresh records, so index 2 first
    // gives three records. Indices outside 0 to 255 drop the circuit, a repeated index overwrites
    // the record, and a number too large to parse counts as 0.
    const Case cases[] = {
        {"2 then 0", Circuit(2, tag) + Circuit(0), 3, 2},
        {"no index lands at 0", "<circuit>" + tag + "</circuit>", 1, 0},
        {"negative dropped", Circuit(-1, tag), 0, -1},
        {"same index twice keeps the second", Circuit(0) + Circuit(0, tag), 1, 0},
        {"255 is the last position", Circuit(255, tag), 256, 255},
        {"256 dropped", Circuit(256, tag), 0, -1},
        {"huge dropped", Circuit(2147483647, tag), 0, -1},
        {"beyond 32 bits parses as 0", "<circuit><circuit_index>99999999999</circuit_index>" + tag + "</circuit>", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIDLightheadFormat f;
        const ReadResult r = ReadFromBytes(Document(c.body), f);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(f.m_circuits.size(), c.size);
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ(f.m_circuits.at(i).user_data, i == c.taggedAt ? 7 : 0) << "record " << i;
    }
}

TEST(CDIDLightheadXML, FreshRecordsHoldZerosAndCountsOfOne)
{
    CDIDLightheadFormat f;
    // Index 1 forces a default record into position 0, whose fields are then checked.
    ASSERT_TRUE(ReadFromBytes(Document(Circuit(1, "<led_uf>2</led_uf>")), f).ok);
    ASSERT_EQ(f.m_circuits.size(), 2);
    const CLightheadLEDData& fresh = f.m_circuits.at(0);
    EXPECT_TRUE(fresh.description.isEmpty());
    EXPECT_EQ(fresh.joined_channel_count, 0);
    EXPECT_EQ(fresh.serial_count, 1);
    EXPECT_EQ(fresh.parallel_count, 1);
    EXPECT_EQ(fresh.led_uf, 0.0);
    EXPECT_EQ(fresh.led_max_on_time, 0.0);
    EXPECT_EQ(f.m_circuits.at(1).led_uf, 2.0);
}

TEST(CDIDLightheadXML, ValueConversions)
{
    struct Case
    {
        const char* element;
        const char* text;
        double expected;
    };
    // led_type_id keeps the whole part and wraps to 16 bits (70000 - 65536 = 4464, -1 gives
    // 65535); values out of range or NaN give 0. user_data wraps alike but rejects a fraction, and
    // joined_channel_count is capped at 256 but keeps negatives. Doubles accept only a point as
    // separator and turn NaN, infinities, overflow and empty text into 0.
    const Case cases[] = {
        {"led_type_id", "12.7", 12},
        {"led_type_id", "70000", 4464},
        {"led_type_id", "-1", 65535},
        {"led_type_id", "1e300", 0},
        {"led_type_id", "nan", 0},
        {"user_data", "12.7", 0},
        {"user_data", "70000", 4464},
        {"user_data", "abc", 0},
        {"serial_count", "2147483647", 2147483647},
        // A count of 0 or less means one LED, as in an EEPROM page.
        {"serial_count", "2147483648", 1},
        {"serial_count", "-5", 1},
        {"serial_count", "0", 1},
        {"parallel_count", "0x10", 1},
        {"parallel_count", "-2147483648", 1},
        {"parallel_count", "3", 3},
        {"joined_channel_count", "1000000", 256},
        {"joined_channel_count", "-3", -3},
        {"led_uf", "3,2", 0},
        {"led_uf", "3.2", 3.2},
        {"led_uf", "1e-05", 0.00001},
        {"led_uf", "nan", 0},
        {"led_uf", "inf", 0},
        {"led_uf", "-inf", 0},
        {"led_uf", "1e999", 0},
        {"led_uf", "", 0},
        {"led_rf", "0.25", 0.25},
        {"led_wavelength", "47.9", 47.9},
        {"led_max_dc_current", "0.35", 0.35},
        {"led_max_pulse_current", "NaN", 0},
        {"led_max_dc_power", "1.5", 1.5},
        {"led_rc_thermal", "0.0012", 0.0012},
        {"led_max_on_time", "0.005", 0.005},
    };
    // Under the German locale a comma still must not be read as a decimal separator, so '3,2'
    // gives 0.
    GermanLocale german;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.element << " = '" << c.text << "'");
        const QByteArray element(c.element);
        CDIDLightheadFormat f;
        const ReadResult r = ReadFromBytes(
            Document(Circuit(0, "<" + element + ">" + c.text + "</" + element + ">")), f);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(f.m_circuits.size(), 1);
        const CLightheadLEDData& d = f.m_circuits.at(0);
        // values and names must stay in the same order. known catches a case naming an element
        // missing from the list, which would otherwise pass unchecked.
        const double values[] = {double(d.led_type_id), double(d.user_data), double(d.serial_count),
                                 double(d.parallel_count), double(d.joined_channel_count), d.led_uf,
                                 d.led_rf, d.led_wavelength, d.led_max_dc_current, d.led_max_pulse_current,
                                 d.led_max_dc_power, d.led_rc_thermal, d.led_max_on_time};
        const char* names[] = {"led_type_id", "user_data", "serial_count", "parallel_count",
                               "joined_channel_count", "led_uf", "led_rf", "led_wavelength",
                               "led_max_dc_current", "led_max_pulse_current", "led_max_dc_power",
                               "led_rc_thermal", "led_max_on_time"};
        bool known = false;
        for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
            if (element == names[i]) {
                known = true;
                EXPECT_EQ(values[i], c.expected);
            }
        }
        EXPECT_TRUE(known);
    }
}

TEST(CDIDLightheadXML, FirstChannelsFromJoinedCounts)
{
    auto joined = [](int n) {
        return "<joined_channel_count>" + QByteArray::number(n) + "</joined_channel_count>";
    };
    CDIDLightheadFormat f;
    // The circuits are given out of order, but first channels follow the index order: counts 2, 3,
    // 1 give 0, 2, 5.
    ASSERT_TRUE(ReadFromBytes(Document(Circuit(2, joined(1)) + Circuit(0, joined(2)) + Circuit(1, joined(3))), f).ok);
    ASSERT_EQ(f.m_circuits.size(), 3);
    EXPECT_EQ(f.m_circuits.at(0).first_channel, 0);
    EXPECT_EQ(f.m_circuits.at(1).first_channel, 2);
    EXPECT_EQ(f.m_circuits.at(2).first_channel, 5);

    // The largest counts a file can give still sum without overflow.
    QByteArray body;
    // Each of the 256 circuits claims the int maximum, but counts are capped at 256, so the last
    // first channel is 255 * 256 = 65280.
    for (int i = 0; i < 256; ++i)
        body += Circuit(i, joined(2147483647));
    ASSERT_TRUE(ReadFromBytes(Document(body), f).ok);
    ASSERT_EQ(f.m_circuits.size(), 256);
    EXPECT_EQ(f.m_circuits.at(255).joined_channel_count, 256);
    EXPECT_EQ(f.m_circuits.at(255).first_channel, 255 * 256);
}

TEST(CDIDLightheadXML, TextsAreLatin1Bytes)
{
    CDIDLightheadFormat f;
    // The input is UTF-8, but fields keep Latin-1 bytes. Each character outside Latin-1 becomes
    // one question mark, even one beyond 16 bits.
    const QByteArray doc = Document(
        "<vendor>M\xc3\xbcller</vendor>"           // u umlaut: one Latin-1 byte
        "<model>\xe2\x82\xac" "5</model>"          // euro sign: outside Latin-1
        "<serial_number>\xf0\x9f\x92\xa1</serial_number>"  // one character beyond 16 bits
        + Circuit(0, "<description>&lt;A&amp;B&gt;</description>"));
    ASSERT_TRUE(ReadFromBytes(doc, f).ok);
    EXPECT_EQ(f.m_vendor, QByteArray("M\xfcller"));
    EXPECT_EQ(f.m_model, QByteArray("?5"));
    EXPECT_EQ(f.m_serialNumber, QByteArray("?"));
    // Entity references are decoded into the raw characters.
    EXPECT_EQ(f.m_circuits.at(0).description, QByteArray("<A&B>"));

    // Written back, the Latin-1 byte travels as UTF-8 and markup is escaped.
    const QByteArray written = WriteToBytes(f);
    EXPECT_TRUE(written.contains("<vendor>M\xc3\xbcller</vendor>"));
    EXPECT_TRUE(written.contains("<description>&lt;A&amp;B&gt;</description>"));
}
