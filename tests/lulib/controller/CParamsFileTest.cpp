/*
 * Tests reading and writing parameter files with CParamsXMLWriter and CParamsXMLReader, in memory
 * through QBuffer and on disk through SaveToFile and LoadFromFile. Snapshot turns every value a
 * file covers into one string, so a whole model can be compared before and after a load.
 * FillValues sets values for those comparisons to detect, most of them different from the
 * defaults. The tests pin element order and number format, the defaults for absent elements, the
 * handling of out-of-range or unparsable values, and that a refused document leaves the model
 * unchanged.
 */
#include "ParamsTestController.h"

#include "controller/CParamsXMLReader.h"
#include "controller/CParamsXMLWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace lulib {
namespace {

using test::CParamsTestController;

// Writes the controller to an in-memory buffer and returns the bytes; a failed write is only
// reported, and whatever bytes were written are still returned.
QByteArray Saved(CParamsTestController& controller)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(CParamsXMLWriter(&controller).Write(&buffer));
    return buffer.data();
}

// Reads the document into the controller from a read-only buffer; when error is given, it receives
// the reader's errorString whether or not the read succeeded.
bool Load(CParamsTestController& controller, const QByteArray& document, QString* error = nullptr)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    CParamsXMLReader reader(&controller);
    const bool ok = reader.Read(&buffer);
    if (error)
        *error = reader.errorString();
    return ok;
}

// Wraps the content in a version 1.0 lulib_params root with its doctype.
QByteArray Document(const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_params>\n"
           "<lulib_params version=\"1.0\">" + content + "</lulib_params>\n";
}

// Every value a parameter file carries, as a comparable text.
QString Snapshot(CParamsTestController& c)
{
    // Starts with the running mode and edge, then lists the records by index, so an extra, missing
    // or shifted record changes the text.
    QString s = QString::number(c.GetRunningMode()) + '/' + QString::number(c.GetTriggerEdge());
    for (int i = 0; i < c.GetTriggerInputCount(); ++i)
        s += QStringLiteral("|T%1:%2,%3,%4,%5").arg(i).arg(c.GetTriggerMode(i))
                 .arg(c.GetTriggerDelayTime(i)->GetValue()).arg(c.GetTriggerOnTime(i)->GetValue())
                 .arg(c.GetTriggerOffTime(i)->GetValue());
    for (int i = 0; i < c.GetCurrentOutputsCount(); ++i)
        s += QStringLiteral("|C%1:%2,%3").arg(i).arg(c.Current(i)).arg(c.GetTriggerIndex(i));
    for (int i = 0; i < c.GetVoltageOutputsCount(); ++i)
        s += QStringLiteral("|V%1:%2,%3").arg(i).arg(c.GetVoltageOutputParams(i)->GetValue())
                 .arg(c.GetVoltageOutputAutosense(i));
    return s;
}

// Most values differ from the defaults that MissingValuesTakeTheirDefaults checks, such as voltage
// 24.0 and autosense on.
void FillValues(CParamsTestController& c)
{
    c.SetRunningMode(RUNNING_MODE_SOFTWARE_TRIGGER);
    c.SetTriggerEdge(TRIGGER_EDGE_NEGATIVE);
    c.SetTriggerMode(0, TRIGGER_MODE_ENABLED);
    c.SetTriggerMode(1, TRIGGER_MODE_DISABLED);
    c.GetTriggerDelayTime(0)->SetValue(2e-06);
    c.GetTriggerOnTime(0)->SetValue(0.0002);
    c.GetTriggerOffTime(1)->SetValue(0.25);
    // Seven significant digits, so the written 0.123457 shows rounding to six.
    c.SetCurrent(0, 0.1234567);
    c.SetTriggerIndex(0, -1);
    c.GetVoltageOutputParams(0)->SetValue(48.5);
    c.SetVoltageOutputAutosense(0, false);
}

// Pins the whole written document after newlines and indentation are removed: element order, mode
// and edge names, and numbers with six significant digits. Times that FillValues does not set are
// written as 1e-06.
TEST(CParamsFile, WrittenDocumentInOrderWithSixDigits)
{
    CParamsTestController controller(1, 1, 2);
    FillValues(controller);
    const QString text = QString::fromUtf8(Saved(controller));
    QString compact = text;
    // Removes each newline together with the spaces that follow it.
    compact.remove(QRegularExpression(QStringLiteral("\\n *")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE lulib_params>\n")));
    // section takes the text after the doctype, so only the root element is compared.
    EXPECT_EQ(compact.section(QStringLiteral("<!DOCTYPE lulib_params>"), 1),
              QStringLiteral("<lulib_params version=\"1.0\">"
                             "<running_mode>software_trigger</running_mode>"
                             "<timing><trigger_edge>negative_edge</trigger_edge>"
                             "<trigger_input><trigger_index>0</trigger_index><trigger_mode>enabled</trigger_mode>"
                             "<delay_time>2e-06</delay_time><on_time>0.0002</on_time><off_time>1e-06</off_time>"
                             "</trigger_input>"
                             "<trigger_input><trigger_index>1</trigger_index><trigger_mode>disabled</trigger_mode>"
                             "<delay_time>0</delay_time><on_time>1e-06</on_time><off_time>0.25</off_time>"
                             "</trigger_input></timing>"
                             "<phys_output><current_output><channel_index>0</channel_index>"
                             "<current>0.123457</current><trigger_index>-1</trigger_index></current_output>"
                             "<voltage_output><supply_index>0</supply_index><voltage>48.5</voltage>"
                             "<autosense>false</autosense></voltage_output></phys_output>"
                             "</lulib_params>"));
    // One element per line, four spaces per level.
    EXPECT_TRUE(text.contains(QStringLiteral("\n    <timing>\n        <trigger_edge>")));
}

// The loaded model must match the saved one field for field; the 3.0 set on channel 1 beforehand
// must be overwritten from the file.
TEST(CParamsFile, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("set.lulib_par"));
    CParamsTestController saved(2, 1, 2);
    FillValues(saved);
    ASSERT_TRUE(CParamsXMLWriter::SaveToFile(&saved, fileName));

    CParamsTestController loaded(2, 1, 2);
    loaded.SetCurrent(1, 3.0);
    ASSERT_TRUE(CParamsXMLReader::LoadFromFile(&loaded, fileName));
    EXPECT_EQ(Snapshot(loaded), Snapshot(saved));
}

// RUNNING_MODE_TRIGGER has no name in the file, so it is written as off and reads back as off.
TEST(CParamsFile, ModesWithoutNameAreWrittenAsOff)
{
    CParamsTestController controller(1, 1, 1);
    controller.SetRunningMode(RUNNING_MODE_TRIGGER);
    const QByteArray document = Saved(controller);
    EXPECT_TRUE(document.contains("<running_mode>off</running_mode>"));
    ASSERT_TRUE(Load(controller, document));
    EXPECT_EQ(controller.GetRunningMode(), RUNNING_MODE_OFF);
}

// A document with only a running mode sets every other value to its default, matching a fresh
// controller after ResetParamsToDefault.
TEST(CParamsFile, MissingValuesTakeTheirDefaults)
{
    CParamsTestController controller(2, 1, 2);
    FillValues(controller);
    ASSERT_TRUE(Load(controller, Document("<running_mode>continuous</running_mode>")));
    CParamsTestController defaults(2, 1, 2);
    defaults.ResetParamsToDefault();
    defaults.SetRunningMode(RUNNING_MODE_CONTINUOUS);
    EXPECT_EQ(Snapshot(controller), Snapshot(defaults));
    EXPECT_EQ(controller.GetTriggerMode(0), TRIGGER_MODE_DISABLED);
    EXPECT_TRUE(controller.GetVoltageOutputAutosense(0));
    EXPECT_DOUBLE_EQ(controller.GetVoltageOutputParams(0)->GetValue(), 24.0);
}

// Channel 7, supply -1 and trigger input 1 are outside the controller and are skipped. Records
// without an index go to index 0. A repeated on_time keeps the last value, 0.75. The mis-cased
// Positive_edge is not read as the positive edge. A running mode inside an unknown element is
// skipped, so the mode stays off.
TEST(CParamsFile, IndicesOutsideTheControllerAreIgnoredAndMissingOnesMeanZero)
{
    CParamsTestController controller(4, 1, 1);
    ASSERT_TRUE(Load(controller, Document(
        "<phys_output>"
        "<current_output><channel_index>7</channel_index><current>1.5</current></current_output>"
        "<current_output><current>2.5</current><trigger_index>3</trigger_index></current_output>"
        "<voltage_output><supply_index>-1</supply_index><voltage>100</voltage></voltage_output>"
        "<voltage_output><voltage>500</voltage><autosense>true</autosense><extra><x/></extra></voltage_output>"
        "</phys_output>"
        "<timing><trigger_input><trigger_index>1</trigger_index><on_time>0.5</on_time></trigger_input>"
        "<trigger_input><trigger_mode>enabled</trigger_mode><on_time>0.25</on_time><on_time>0.75</on_time></trigger_input>"
        "<trigger_edge>Positive_edge</trigger_edge></timing>"
        "<unknown><running_mode>continuous</running_mode></unknown>")));
    EXPECT_DOUBLE_EQ(controller.Current(0), 2.5);
    EXPECT_EQ(controller.GetTriggerIndex(0), 3);
    for (int channel = 1; channel < 4; ++channel)
        EXPECT_DOUBLE_EQ(controller.Current(channel), 0.0);
    // The 500 given in the file reads back as 200.0.
    EXPECT_DOUBLE_EQ(controller.GetVoltageOutputParams(0)->GetValue(), 200.0);
    EXPECT_TRUE(controller.GetVoltageOutputAutosense(0));
    EXPECT_EQ(controller.GetTriggerMode(0), TRIGGER_MODE_ENABLED);
    EXPECT_DOUBLE_EQ(controller.GetTriggerOnTime(0)->GetValue(), 0.75);
    EXPECT_EQ(controller.GetTriggerEdge(), TRIGGER_EDGE_NEGATIVE);
    EXPECT_EQ(controller.GetRunningMode(), RUNNING_MODE_OFF);
}

// "1,5" with a comma and "x" do not parse, so they give 0.0 and 0.
TEST(CParamsFile, NumbersThatDoNotParseGiveZero)
{
    CParamsTestController controller(1, 1, 1);
    ASSERT_TRUE(Load(controller, Document(
        "<phys_output><current_output><channel_index>0</channel_index><current>1,5</current>"
        "<trigger_index>x</trigger_index></current_output></phys_output>")));
    EXPECT_DOUBLE_EQ(controller.Current(0), 0.0);
    EXPECT_EQ(controller.GetTriggerIndex(0), 0);
}

// Texts that parse to NaN or infinity, including the overflowing 1e999, also give 0.0.
TEST(CParamsFile, NonFiniteNumbersGiveZero)
{
    for (const char* text : { "nan", "inf", "-inf", "1e999" }) {
        CParamsTestController controller(1, 1, 1);
        ASSERT_TRUE(Load(controller, Document(QByteArray(
            "<phys_output><current_output><channel_index>0</channel_index><current>") + text +
            "</current></current_output></phys_output>"))) << text;
        EXPECT_DOUBLE_EQ(controller.Current(0), 0.0) << text;
    }
}

// Each refused document leaves the snapshot unchanged. The broken case shows this holds even for
// values read before the break, so nothing is applied until the whole document is accepted.
TEST(CParamsFile, BadFilesLeaveTheModelUntouched)
{
    const struct { const char* name; QByteArray document; bool wrongRoot; } cases[] = {
        { "definition file", "<?xml version=\"1.0\"?><!DOCTYPE lulib_did><lulib_did version=\"1.0\"/>", true },
        { "other version", "<lulib_params version=\"1.1\"><running_mode>continuous</running_mode></lulib_params>", true },
        { "no version", "<lulib_params><running_mode>continuous</running_mode></lulib_params>", true },
        { "empty", "", false },
        { "broken after values", "<lulib_params version=\"1.0\"><running_mode>continuous</running_mode>"
                                 "<phys_output><current_output><current>1</current></current_output>"
                                 "<voltage_output><voltage>30</voltage", false },
        { "element in a text", "<lulib_params version=\"1.0\"><running_mode>continuous<b/></running_mode></lulib_params>",
          false },
        { "second root", "<lulib_params version=\"1.0\"><running_mode>continuous</running_mode></lulib_params><x/>",
          false },
    };
    for (const auto& c : cases) {
        CParamsTestController controller(2, 1, 2);
        FillValues(controller);
        const QString before = Snapshot(controller);
        QString error;
        EXPECT_FALSE(Load(controller, c.document, &error)) << c.name;
        EXPECT_EQ(Snapshot(controller), before) << c.name;
        // Only root and version problems have a fixed message; the other cases are checked for
        // failure only.
        if (c.wrongRoot) {
            EXPECT_EQ(error, QStringLiteral("The file is not an LuLibParams version 1.0 file.")) << c.name;
        }
    }
}

// A missing file, a path in a directory that does not exist and a directory path all fail without
// changing the model.
TEST(CParamsFile, FilesThatCannotBeOpened)
{
    QTemporaryDir dir;
    CParamsTestController controller(1, 1, 2);
    FillValues(controller);
    const QString before = Snapshot(controller);
    EXPECT_FALSE(CParamsXMLReader::LoadFromFile(&controller, dir.filePath(QStringLiteral("missing.lulib_par"))));
    EXPECT_FALSE(CParamsXMLWriter::SaveToFile(&controller, dir.filePath(QStringLiteral("no/such/dir/set.lulib_par"))));
    EXPECT_FALSE(CParamsXMLWriter::SaveToFile(&controller, dir.path()));
    EXPECT_EQ(Snapshot(controller), before);
}

// A 20000-byte file is replaced whole: no run of its old bytes remains after the shorter document.
TEST(CParamsFile, SavingReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("set.lulib_par"));
    {
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    CParamsTestController controller(1, 1, 1);
    ASSERT_TRUE(CParamsXMLWriter::SaveToFile(&controller, fileName));
    QFile saved(fileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_TRUE(content.startsWith("<?xml"));
    EXPECT_FALSE(content.contains(QByteArray(5, 'x')));
}

} // namespace
} // namespace lulib
