#pragma once

#include "CLuLibClient.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace lulib::bench {

// The main window in this process, shown, with every modal box and nested
// dialog answered at once (Find runs with the dialog's settings as they
// are), so a figure measures the window and the library alone.
class CBenchWindow
{
public:
    CBenchWindow();
    ~CBenchWindow();

    CBenchWindow(const CBenchWindow&) = delete;
    CBenchWindow& operator=(const CBenchWindow&) = delete;

    // False when the window was not shown within the time.
    bool Shown() const { return m_shown; }
    CLuLibClient& Window() { return *m_window; }

private:
    QTemporaryDir m_programDir;   // no "defs" near it: no page is looked for
    std::unique_ptr<CLuLibClient> m_window;
    bool m_shown = false;
};

// Runs a plain event loop, as the program's own does, until the condition
// holds (checked every few milliseconds by a timer) or the time runs out;
// whether it held. Unlike QTest::qWait it never sleeps on the GUI thread.
bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs);
// Runs a plain event loop for the time, waking for nothing else.
void RunEventLoopFor(int ms);

} // namespace lulib::bench
