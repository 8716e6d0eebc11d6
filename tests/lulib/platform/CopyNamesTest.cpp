#include "platform/CopyNames.h"

#include <gtest/gtest.h>

namespace lulib {

namespace {

constexpr int kNameMax = 255;
const QByteArray kUnique = "k3x9q0zt";

struct CopyNameCase
{
    const char* what;
    QByteArray name;      // the file's name, or its whole path in the copies folder
    bool inCopiesFolder;
    QByteArray expected;  // empty: only its length and end are known
};

} // namespace

TEST(CopyNamesTest, NameTellsTheFileAndFitsItsFolder)
{
    const QByteArray longName = QByteArray(300, 'p') + ".lulib_par";
    // Two bytes a character: a cut at an odd place would split one.
    const QByteArray longUtf8Name = QByteArray("\xC3\xA9").repeated(150);
    const CopyNameCase cases[] = {
        {"beside the file", "set.lulib_par", false, "set.lulib_par.lulib-old-k3x9q0zt"},
        {"in the copies folder", "/home/ann/line 2/set.lulib_par", true,
         "%home%ann%line 2%set.lulib_par.lulib-old-k3x9q0zt"},
        {"a name too long for its folder", longName, false, {}},
        {"a path too long for a name", "/srv" + longName, true, {}},
        {"a cut inside a character", longUtf8Name, false, {}},
    };
    for (const CopyNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray name = c.inCopiesFolder ? CopyNameInCopiesFolder(c.name, kUnique, kNameMax)
                                                 : CopyNameBeside(c.name, kUnique, kNameMax);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(name, c.expected);
        }
        EXPECT_LE(name.size(), kNameMax);
        EXPECT_TRUE(name.endsWith(QByteArray(kCopyNameMark) + kUnique)) << name.constData();
        // The end of the file's name stays, and whole characters only.
        const QByteArray stem = name.left(name.size() - qsizetype(sizeof kCopyNameMark - 1) - kUnique.size());
        EXPECT_TRUE(QByteArray(c.name).replace('/', c.inCopiesFolder ? '%' : '/').endsWith(stem));
        EXPECT_TRUE(QString::fromUtf8(stem).toUtf8() == stem) << stem.constData();
    }
}

} // namespace lulib
