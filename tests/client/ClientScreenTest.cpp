// The main window and the signature editor on a real X server's screen, run
// once per screen size: a window placed near the screen's lower right
// corner that widens for a connected controller's editors stays wholly on
// the screen, and so does the signature editor opened over it. Without a
// window manager no frame surrounds a window, so Qt's frame geometry is the
// window's own; the X server's record of each window is checked beside it.
#include "ClientSimFixture.h"
#include "ClientTestMain.h"
#include "LightheadImage.h"
#include "ModalSeam.h"
#include "WindowChild.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace lulib;
using namespace lulib::test;

namespace {

// The window's rectangle as the X server holds it, in Qt's scaled pixels
// (QT_SCALE_FACTOR); empty when not known.
QRect XServerGeometry(const QWidget* window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window->winId())});
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0)
        return QRect();
    QMap<QString, int> values;
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromLatin1(line.left(equals)), line.mid(equals + 1).toInt());
    }
    const qreal scale = window->devicePixelRatioF();
    return QRectF(values.value("X") / scale, values.value("Y") / scale, values.value("WIDTH") / scale,
                  values.value("HEIGHT") / scale)
        .toRect();
}

// Empty when the window lies wholly inside the screen's available area as
// Qt and the X server see it; otherwise the rectangles.
QString OffScreen(const QWidget* window)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect server = XServerGeometry(window);
    if (available.contains(frame) && available.contains(server) && server == window->geometry())
        return QString();
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4 (right %5, bottom %6)")
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(r.right()).arg(r.bottom());
    };
    return QStringLiteral("%1: frame %2, window %3, X server %4, screen %5")
        .arg(window->windowTitle(), text(frame), text(window->geometry()), text(server), text(available));
}

// Waits (bounded) until the window is on the screen; the last fault otherwise.
QString WaitUntilOnScreen(const QWidget* window)
{
    QString fault;
    const bool onScreen = QTest::qWaitFor([&] { return (fault = OffScreen(window)).isEmpty(); }, 5000);
    return onScreen ? QString() : fault;
}

} // namespace

class ClientScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void grownWindowStaysOnScreen_data();
    void grownWindowStaysOnScreen();
    void signatureEditorStaysOnScreen_data();
    void signatureEditorStaysOnScreen();

private:
    // The window shown near the screen's lower right corner, then connected
    // to a controller of the class with a digital lighthead (one circuit per
    // output, so that the signature editor shows a page for each).
    void ShowNearTheCornerAndConnect(const QString& classToken);

    std::unique_ptr<sim::CNetworkProtocolSim> m_device;
    std::unique_ptr<CLuLibClient> m_window;
    QSize m_startSize;
};

void ClientScreenTest::initTestCase()
{
    QString reason;
    QVERIFY2(sim::InPrivateNetwork(&reason), qPrintable(reason));
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server only");
}

void ClientScreenTest::cleanup()
{
    m_window.reset();
    m_device.reset();
    ResetModal();
}

void ClientScreenTest::ShowNearTheCornerAndConnect(const QString& classToken)
{
    const sim::NetworkDeviceIdentity identity = sim::MakeNetworkDevice(0, classToken);
    sim::NetworkDeviceState state = sim::CNetworkProtocolSim::DefaultState(identity);
    MakeLightheadImage(QByteArray::fromHex("2353494D00000001"), QList<int>(identity.currentOutputs, 1)).ApplyTo(state);
    m_device = std::make_unique<sim::CNetworkProtocolSim>(identity);
    m_device->SetState(state);
    QVERIFY(m_device->Start());
    m_window = std::make_unique<CLuLibClient>();
    CLuLibClient& window = *m_window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    m_startSize = window.frameGeometry().size();
    QVERIFY2(m_startSize.width() <= available.width() && m_startSize.height() <= available.height(),
             qPrintable(OffScreen(&window)));
    window.move(available.right() - m_startSize.width() - 4, available.bottom() - m_startSize.height() - 4);
    QTRY_COMPARE(XServerGeometry(&window), window.geometry());
    QVERIFY(FindAndConnect(window, m_device->Identity().serialNumber));
}

void ClientScreenTest::grownWindowStaysOnScreen_data()
{
    QTest::addColumn<QString>("classToken");
    QTest::newRow("ENLU1") << QStringLiteral("ENLUX");
    QTest::newRow("ENLU4") << QStringLiteral("ENLU4");
    QTest::newRow("HVLU1") << QStringLiteral("HVLUX");
}

void ClientScreenTest::grownWindowStaysOnScreen()
{
    QFETCH(QString, classToken);
    ShowNearTheCornerAndConnect(classToken);
    if (QTest::currentTestFailed())
        return;
    CLuLibClient& window = *m_window;
    QTRY_VERIFY2(window.width() > m_startSize.width(), qPrintable(OffScreen(&window)));
    const QString fault = WaitUntilOnScreen(&window);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Grown as far as the editors need, or as the screen allows.
    QVERIFY(!test::Child<QScrollArea>(window, "m_editorsArea")->horizontalScrollBar()->isVisible()
            || window.frameGeometry().width() == window.screen()->availableGeometry().width());
}

void ClientScreenTest::signatureEditorStaysOnScreen_data()
{
    grownWindowStaysOnScreen_data();
}

void ClientScreenTest::signatureEditorStaysOnScreen()
{
    QFETCH(QString, classToken);
    ShowNearTheCornerAndConnect(classToken);
    if (QTest::currentTestFailed())
        return;
    QString fault = QStringLiteral("the signature editor was not opened");
    Modal().exec = [&](QDialog* dialog) {
        dialog->show();
        // It grows for its circuit pages once it shows.
        if (QTest::qWaitForWindowExposed(dialog)
            && QTest::qWaitFor([&] { return dialog->size() == dialog->size().expandedTo(dialog->minimumSizeHint()); }))
            fault = WaitUntilOnScreen(dialog);
        return int(QDialog::Rejected);
    };
    m_window->OnShowDid();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

LULIB_CLIENT_TEST_MAIN(ClientScreenTest)
#include "ClientScreenTest.moc"
