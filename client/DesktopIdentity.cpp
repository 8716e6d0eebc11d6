#include "DesktopIdentity.h"

#include <QDir>
#include <QGuiApplication>

namespace lulib {

QIcon ProgramIcon()
{
    // The resource holds hicolor's apps folders, one per size.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size + QStringLiteral("/apps/") + kDesktopName + QStringLiteral(".png")));
    return icon;
}

void ShowAsDesktopProgram()
{
    QGuiApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
}

} // namespace lulib
