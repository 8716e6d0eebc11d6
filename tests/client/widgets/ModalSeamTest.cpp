// The seam's real message boxes, shown and answered with keys and clicks as
// a user does: a question with no default answers nothing on Return, Yes
// and No each take their own key or a click, Escape answers No; a box with
// a default keeps it.
#include "ClientTestMain.h"
#include "MessageBoxPresses.h"
#include "ModalSeam.h"
#include "ShowActive.h"

#include <QWidget>

using namespace lulib;
using namespace lulib::test;

// QTest::addColumn and QFETCH need these column types registered with the meta-type system.
Q_DECLARE_METATYPE(QList<lulib::test::BoxPress>)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class ModalSeamTest : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test function and each data row, so every box gets a fresh parent
    // window.
    void init();
    void cleanup();

    void questionWithoutDefaultAnswers_data();
    void questionWithoutDefaultAnswers();
    void questionWithoutDefaultShowsNone();
    void boxWithDefaultKeepsIt_data();
    void boxWithDefaultKeepsIt();

private:
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QList<BoxPress>& presses,
                                    SeenBox* seen);

    // Parent of every box shown by Ask; released in cleanup after each test.
    std::unique_ptr<QWidget> m_window;
};

void ModalSeamTest::init()
{
    ResetModal();
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 200);
    // The test stops here if the window cannot be shown and made active, because the key presses
    // go to the active window.
    QVERIFY(ShowActive(*m_window));
}

void ModalSeamTest::cleanup()
{
    m_window.reset();
}

QMessageBox::StandardButton ModalSeamTest::Ask(QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QList<BoxPress>& presses, SeenBox* seen)
{
    // The answerer is built before the box is shown so it can press into it once the modal loop
    // runs; messageBox returns only after some press closes the box.
    CNextBoxAnswer answer(presses);
    const QMessageBox::StandardButton result =
        Modal().messageBox(m_window.get(), icon, QStringLiteral("LuLibClient"), QStringLiteral("Write it?\n"),
                           buttons, defaultButton);
    *seen = answer.Seen();
    return result;
}

void ModalSeamTest::questionWithoutDefaultAnswers_data()
{
    QTest::addColumn<QList<BoxPress>>("presses");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Escape ends rows whose earlier presses must not answer, so the box still closes when they do
    // nothing.
    const BoxPress escape = PressKey(Qt::Key_Escape);
    QTest::newRow("Return") << QList<BoxPress>{PressKey(Qt::Key_Return), escape} << QMessageBox::No;
    QTest::newRow("Return, Return") << QList<BoxPress>{PressKey(Qt::Key_Return), PressKey(Qt::Key_Return), escape}
                                    << QMessageBox::No;
    QTest::newRow("Enter") << QList<BoxPress>{PressKey(Qt::Key_Enter, Qt::KeypadModifier), escape}
                           << QMessageBox::No;
    // Return with the focus on Yes still ends in No, so Return presses no button even when one
    // holds the focus.
    QTest::newRow("Return on Yes") << QList<BoxPress>{PressKeyOn(QMessageBox::Yes, Qt::Key_Return), escape}
                                   << QMessageBox::No;
    QTest::newRow("Return on No") << QList<BoxPress>{PressKeyOn(QMessageBox::No, Qt::Key_Return), escape}
                                  << QMessageBox::No;
    QTest::newRow("Escape") << QList<BoxPress>{escape} << QMessageBox::No;
    // Space presses the focused button, and the focus starts on No.
    QTest::newRow("Space where the focus starts") << QList<BoxPress>{PressKey(Qt::Key_Space)} << QMessageBox::No;
    QTest::newRow("Y") << QList<BoxPress>{PressKey(Qt::Key_Y)} << QMessageBox::Yes;
    QTest::newRow("N") << QList<BoxPress>{PressKey(Qt::Key_N)} << QMessageBox::No;
    // Alt+Y and Alt+N are the buttons' mnemonics and answer like the plain letters.
    QTest::newRow("Alt+Y") << QList<BoxPress>{PressKey(Qt::Key_Y, Qt::AltModifier)} << QMessageBox::Yes;
    QTest::newRow("Alt+N") << QList<BoxPress>{PressKey(Qt::Key_N, Qt::AltModifier)} << QMessageBox::No;
    // Return leaves the box open, so the Y after it still answers Yes.
    QTest::newRow("Return, then Y") << QList<BoxPress>{PressKey(Qt::Key_Return), PressKey(Qt::Key_Y)}
                                    << QMessageBox::Yes;
    QTest::newRow("click Yes") << QList<BoxPress>{ClickOn(QMessageBox::Yes)} << QMessageBox::Yes;
    QTest::newRow("click No") << QList<BoxPress>{ClickOn(QMessageBox::No)} << QMessageBox::No;
}

void ModalSeamTest::questionWithoutDefaultAnswers()
{
    QFETCH(QList<BoxPress>, presses);
    QFETCH(QMessageBox::StandardButton, answer);
    SeenBox seen;
    // Yes and No with NoButton as the default: a question shown without a default.
    const QMessageBox::StandardButton result = Ask(QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                                   QMessageBox::NoButton, presses, &seen);
    QVERIFY(seen.shown);
    // The answerer reports anything it found wrong with the box here; a nonempty fault is printed
    // when the check fails.
    QVERIFY2(seen.fault.isEmpty(), qPrintable(seen.fault));
    QCOMPARE(result, answer);
}

void ModalSeamTest::questionWithoutDefaultShowsNone()
{
    SeenBox seen;
    Ask(QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
        {PressKey(Qt::Key_Escape)}, &seen);
    QVERIFY(seen.shown);
    // No frame on a button, and none takes Return when it gets the focus.
    QVERIFY2(seen.defaultButtons.isEmpty(), qPrintable(seen.defaultButtons.join(", ")));
    QVERIFY2(seen.autoDefaultButtons.isEmpty(), qPrintable(seen.autoDefaultButtons.join(", ")));
    // Space answers the focused button: the focus starts on the answer that changes nothing.
    QCOMPARE(seen.firstFocus, QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::No).button(QMessageBox::No)->text());
    // A screen reader reads the question out with the box.
    QVERIFY2(seen.accessibleDescription.contains(QStringLiteral("Write it?")), qPrintable(seen.accessibleDescription));
}

void ModalSeamTest::boxWithDefaultKeepsIt_data()
{
    // Icon and buttons are stored as plain ints, so these columns need no registered meta-type;
    // they are cast back in the test.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::newRow("information with OK") << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                         << QMessageBox::Ok;
    QTest::newRow("question with No as default") << int(QMessageBox::Question)
                                                 << int(QMessageBox::Yes | QMessageBox::No) << QMessageBox::No;
}

void ModalSeamTest::boxWithDefaultKeepsIt()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    SeenBox seen;
    const QMessageBox::StandardButton result =
        Ask(QMessageBox::Icon(icon), QMessageBox::StandardButtons(buttons), defaultButton,
            {PressKey(Qt::Key_Return)}, &seen);
    QVERIFY(seen.shown);
    QVERIFY2(seen.fault.isEmpty(), qPrintable(seen.fault));
    // With a default set, Return answers that default button.
    QCOMPARE(result, defaultButton);
}

LULIB_CLIENT_TEST_MAIN(ModalSeamTest)
#include "ModalSeamTest.moc"
