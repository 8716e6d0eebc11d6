// Parameter and definition files of every shape within the size bound,
// loaded through the C API: each is read or refused within the reading
// budget, however its bytes are spent (attributes on one element, long
// values, deep nesting, many elements, long texts, declarations of the
// document type, namespaces in scope of every name). A refused file leaves
// the old values as they were.
#include "NetworkFaultFixture.h"
#include "TimeBound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace lulib::faults {

namespace {

// What reading any file within the size bound may take.
constexpr qint64 kReadBudgetMs = 2000;
// The readers' size bound, less room for the document around the part.
constexpr int kPartBytes = 16 * 1024 * 1024 - 4096;
// Real files carry a few hundred elements, a few levels deep, and an
// attribute on the root only; the readers' bounds are far above.
constexpr int kNesting = 256;
constexpr int kElements = 100000;
constexpr int kAttributesPerElement = 64;
constexpr int kAttributes = 100000;
// Real files declare no namespace at all.
constexpr int kNamespaceDeclarations = 64;
constexpr int kNamespaceNameLength = 256;

// One start tag with 'count' attributes.
QByteArray ElementWithAttributes(int count)
{
    QByteArray element = "<x";
    for (int i = 0; i < count; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    return element + "/>";
}

// The element repeated to fill about 'bytes'.
QByteArray Repeated(const QByteArray& element, int bytes)
{
    return element.repeated(bytes / element.size());
}

QByteArray Nested(int levels)
{
    return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
}

// A name of its own for each index, all of one length, so that the parser
// compares each prefix or namespace name with the others to its last
// character.
QByteArray NumberedName(int index, int length)
{
    const QByteArray number = QByteArray::number(index);
    return QByteArray(length - number.size(), 'n') + number;
}

// 'inner' inside 'levels' nested elements that each declare 'perLevel'
// prefixes of 'length' characters; the outermost is NumberedName(0, length).
QByteArray InScopeOfPrefixes(int levels, int perLevel, int length, const QByteArray& inner)
{
    QByteArray declaring;
    for (int level = 0; level < levels; ++level) {
        declaring += "<x";
        for (int i = 0; i < perLevel; ++i)
            declaring += " xmlns:" + NumberedName(level * perLevel + i, length) + "=\"u\"";
        declaring += ">";
    }
    return declaring + inner + QByteArray("</x>").repeated(levels);
}

// An empty element, and one with an attribute, named with the prefix.
QByteArray PrefixedElement(const QByteArray& prefix)
{
    return "<" + prefix + ":y/>";
}

QByteArray PrefixedElementWithAttribute(const QByteArray& prefix)
{
    return "<" + prefix + ":y " + prefix + ":a=\"\"/>";
}

// An element declaring 'count' prefixes for namespace names of 'length'
// characters that differ in their last, around 'inner'.
QByteArray InScopeOfNamespaceNames(int count, int length, const QByteArray& inner)
{
    QByteArray declaring = "<x";
    for (int i = 0; i < count; ++i)
        declaring += " xmlns:p" + QByteArray::number(i) + "=\"" + NumberedName(i, length) + "\"";
    return declaring + ">" + inner + "</x>";
}

// Elements that each carry an attribute "a" in each of 'count' namespaces,
// as many as the bounds on attributes let.
QByteArray LikeNamedAttributes(int count)
{
    QByteArray element = "<y";
    for (int i = 0; i < count; ++i)
        element += " p" + QByteArray::number(i) + ":a=\"\"";
    return (element + "/>").repeated((kAttributes - count) / count);
}

struct FileShape
{
    const char* name;
    // The document type line: the plain one, or one with declarations.
    QByteArray doctype;
    // Placed inside the root, where the readers skip what they do not know.
    QByteArray part;
    bool read;
};

QList<FileShape> Shapes(const QByteArray& root)
{
    const QByteArray plain = "<!DOCTYPE " + root + ">";
    QByteArray attributeDefaults = "<!DOCTYPE " + root + " [<!ATTLIST x";
    for (int i = 0; i < 20000; ++i)
        attributeDefaults += " a" + QByteArray::number(i) + " CDATA \"v\"";
    attributeDefaults += ">]>";
    const QByteArray entities = "<!DOCTYPE " + root + " [<!ENTITY t \"" + QByteArray(4000, 't') + "\">]>";
    const QByteArray shortPrefix = NumberedName(0, 6);
    const QByteArray longPrefix = NumberedName(0, 100);
    const int declarationsBytes = kNamespaceDeclarations * (longPrefix.size() + 16);
    // Like-named attributes on one element, each in a namespace of its own.
    const int alike = qMin(kNamespaceDeclarations, kAttributesPerElement);
    return {
        {"60,000 attributes on one element (575 kB)", plain, ElementWithAttributes(60000), false},
        {"attributes one above the bound of an element", plain, ElementWithAttributes(kAttributesPerElement + 1),
         false},
        {"attributes at the bound of an element, in all at the document's", plain,
         ElementWithAttributes(kAttributesPerElement).repeated(kAttributes / kAttributesPerElement), true},
        {"attributes at the bound on every element", plain,
         Repeated(ElementWithAttributes(kAttributesPerElement), kPartBytes), false},
        {"one attribute value of 16 MiB", plain, "<x a=\"" + QByteArray(kPartBytes, 'v') + "\"/>", true},
        {"a value of 16 MiB of '=', '>', '[' and quotes", plain, "<x a=\"" + Repeated("=>['", kPartBytes) + "\"/>",
         true},
        {"nesting at the bound, elements at the document's", plain,
         Nested(kNesting - 1).repeated((kElements - 10) / (kNesting - 1)), true},
        {"nested 100,000 levels", plain, Nested(100000), false},
        {"16 MiB of empty elements", plain, Repeated("<x/>", kPartBytes), false},
        {"a text of 16 MiB", plain, "<x>" + QByteArray(kPartBytes, 't') + "</x>", true},
        {"a comment of 16 MiB", plain, "<!--" + QByteArray(kPartBytes, ' ') + "-->", true},
        {"attribute defaults declared for every element", attributeDefaults, Repeated("<x/>", kPartBytes / 2), false},
        {"entities expanded over and over", entities, "<x>" + Repeated("&t;", kPartBytes / 2) + "</x>", false},
        {"250 nested elements that each declare 64 prefixes, 99,000 elements and 80,000 attributes with the "
         "outermost (2.8 MB)",
         plain,
         InScopeOfPrefixes(250, 64, 6,
                           PrefixedElementWithAttribute(shortPrefix).repeated(80000)
                               + PrefixedElement(shortPrefix).repeated(19000)),
         false},
        {"prefixes at the document's bound, long, in scope of names that fill the file", plain,
         InScopeOfPrefixes(1, kNamespaceDeclarations, 100,
                           Repeated(PrefixedElementWithAttribute(longPrefix), kPartBytes - declarationsBytes)),
         true},
        {"attributes alike but for long namespace names, on every element", plain,
         InScopeOfNamespaceNames(alike, 100000, LikeNamedAttributes(alike)), false},
        {"attributes alike but for namespace names at their bound, on every element", plain,
         InScopeOfNamespaceNames(alike, kNamespaceNameLength, LikeNamedAttributes(alike)), true},
        {"a prefix declared on each element, one more than the document's bound", plain,
         QByteArray("<p:y xmlns:p=\"u\"/>").repeated(kNamespaceDeclarations + 1), false},
    };
}

QByteArray ParameterFile(const QByteArray& doctype, const QByteArray& part)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
           + "\n<lulib_params version=\"1.0\"><running_mode>continuous</running_mode>" + part + "</lulib_params>\n";
}

QByteArray DefinitionFile(const QByteArray& doctype, const QByteArray& part)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
           + "\n<lulib_did version=\"1.0\"><vendor>Flood</vendor><model>Head</model><serial_number>7</serial_number>"
             "<circuit><circuit_index>0</circuit_index><joined_channel_count>1</joined_channel_count>"
             "<serial_count>1</serial_count><parallel_count>1</parallel_count>"
             "<led_max_pulse_current>1.5</led_max_pulse_current></circuit>"
           + part + "</lulib_did>\n";
}

QString Vendor(ILuController* c)
{
    ILuLighthead* lighthead = lulib_ILuController_GetLighthead(c, 0);
    return lighthead ? QString::fromUtf8(lulib_ILuLighthead_GetVendor(lighthead)) : QString();
}

} // namespace

class FileFloodFaultTest : public NetworkFaultFixture
{
protected:
    QString Write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("shape.file"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(content), content.size());
        EXPECT_LE(content.size(), 16 * 1024 * 1024);
        return path;
    }

    // Loads the file and checks its time against the reading budget.
    bool TimedLoad(bool (*load)(ILuController*, const char*), ILuController* c, const char* call,
                   const char* shape, const QByteArray& content)
    {
        const QByteArray path = Write(content).toUtf8();
        QElapsedTimer clock;
        clock.start();
        const bool loaded = load(c, path.constData());
        EXPECT_WITHIN_BUDGET(std::string(call) + " of a file with " + shape, clock.elapsed(), kReadBudgetMs);
        return loaded;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileFloodFaultTest, ParameterFilesOfEveryShapeAreDoneInTime)
{
    CFaultyNetworkSim& device = AddDevice(0);
    ILuController* c = Find(device);
    ASSERT_NE(c, nullptr);
    for (const FileShape& shape : Shapes("lulib_params")) {
        SCOPED_TRACE(shape.name);
        lulib_ILuController_SetRunningMode(c, LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
        const bool loaded = TimedLoad(lulib_ILuController_LoadParamsFromFile, c, "LoadParamsFromFile", shape.name,
                                      ParameterFile(shape.doctype, shape.part));
        EXPECT_EQ(loaded, shape.read);
        EXPECT_EQ(lulib_ILuController_GetRunningMode(c),
                  shape.read ? LULIB_RUNNING_MODE_CONTINUOUS : LULIB_RUNNING_MODE_SOFTWARE_TRIGGER);
    }
}

TEST_F(FileFloodFaultTest, DefinitionFilesOfEveryShapeAreDoneInTime)
{
    // A high-power controller takes its lighthead from files.
    CFaultyNetworkSim& device = AddDevice(0, QStringLiteral("HVLUX"));
    ILuController* c = Find(device);
    ASSERT_NE(c, nullptr);
    const QByteArray old = DefinitionFile("<!DOCTYPE lulib_did>", {}).replace("Flood", "Old");
    for (const FileShape& shape : Shapes("lulib_did")) {
        SCOPED_TRACE(shape.name);
        const QByteArray path = Write(old).toUtf8();
        ASSERT_TRUE(lulib_ILuController_LoadLightheadDefFromFile(c, path.constData()));
        ASSERT_EQ(Vendor(c), QStringLiteral("Old"));
        const bool loaded = TimedLoad(lulib_ILuController_LoadLightheadDefFromFile, c, "LoadLightheadDefFromFile",
                                      shape.name, DefinitionFile(shape.doctype, shape.part));
        EXPECT_EQ(loaded, shape.read);
        EXPECT_EQ(Vendor(c), shape.read ? QStringLiteral("Flood") : QStringLiteral("Old"));
    }
}

} // namespace lulib::faults
