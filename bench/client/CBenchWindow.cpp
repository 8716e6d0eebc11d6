/*
 * Sets up the main window for measurement and two event-loop helpers. The constructor points the
 * page search at an empty temporary directory, makes every modal exec return Accepted, and answers
 * boxes, all before it creates and shows the window. The destructor undoes this in reverse order.
 */
#include "CBenchWindow.h"

#include "CModalRecorder.h"
#include "DescriptionPages.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace lulib::bench {

CBenchWindow::CBenchWindow()
{
    SetPageSearchStart(m_programDir.path());
    Modal().exec = [](QDialog*) { return int(QDialog::Accepted); };
    test::AnswerBoxesWithYes(nullptr);
    m_window = std::make_unique<CLuLibClient>();
    m_window->show();
    m_shown = QTest::qWaitForWindowExposed(m_window.get());
}

CBenchWindow::~CBenchWindow()
{
    // The window goes first, while the replaced modal exec and page search are still in place.
    m_window.reset();
    ResetModal();
    SetPageSearchStart(QString());
}

bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const int kCheckIntervalMs = 5;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(kCheckIntervalMs);
    // A condition that already holds returns without entering the loop. Otherwise the timer quits
    // the loop on the condition or the deadline, and the final check gives the result.
    if (!condition())
        loop.exec();
    return condition();
}

void RunEventLoopFor(int ms)
{
    // No checking timer: idle figures measure this loop.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace lulib::bench
