// Looks the program's icon up by its name in the hicolor theme of the icon
// folders given (the install's first), as a desktop's menu does, and prints
// "found: <size> ..." with the sizes the theme has it in; then, for each
// size the program's window icon has, "<size>: same" when the install's
// hicolor file of that size holds the same image, else "<size>: different".
// Sizes go smallest first. Exits 1 when the theme has no icon of that name.
#include "DesktopIdentity.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTextStream>

#include <algorithm>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList folders = application.arguments().mid(1);
    QTextStream out(stdout);
    if (folders.isEmpty()) {
        QTextStream(stderr) << "usage: " << application.arguments().value(0) << " <icon folder>...\n";
        return 2;
    }
    const QString name = QString::fromLatin1(lulib::kDesktopName);
    QIcon::setThemeSearchPaths(folders);
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon found = QIcon::fromTheme(name);
    if (found.isNull()) {
        out << "no icon named " << name << " in the hicolor theme of " << folders.join(' ') << '\n';
        return 1;
    }
    QList<QSize> sizes = found.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    out << "found:";
    for (const QSize& size : sizes)
        out << ' ' << size.width() << 'x' << size.height();
    out << '\n';

    // The window icon's images, by the hicolor folders they lie in.
    const QDir own(QStringLiteral(":/icons/hicolor"));
    const QDir installed(folders.first() + QStringLiteral("/hicolor"));
    QStringList ownSizes = own.entryList(QDir::Dirs);
    std::sort(ownSizes.begin(), ownSizes.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('x'), 0, 0).toInt() < b.section(QLatin1Char('x'), 0, 0).toInt();
    });
    for (const QString& size : ownSizes) {
        const QString image = size + QStringLiteral("/apps/") + name + QStringLiteral(".png");
        const QByteArray bytes = FileBytes(own.filePath(image));
        const bool same = !bytes.isEmpty() && bytes == FileBytes(installed.filePath(image));
        out << size << ": " << (same ? "same" : "different") << '\n';
    }
    return 0;
}
