#pragma once

#include "LayoutTrialRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QProcess;

namespace lulib {

class CReferenceRoot;

// What a page may cost, in CPU time: the trial's own (its start and the
// first use of its fonts not counted) and the window's show. The window
// shows a page by doing again what the trial did before its first screen
// was painted (reading the page, laying out what that screen needs, more
// for an anchor or a place in the history); the rest it lays out in steps
// afterwards, answering input between them. So a page passes when what
// comes before its first screen, counted twice, and the rest, once, stay
// within this budget: the click, the helper's start (about 60 ms), the
// trial and the window's show then fit within a second, a fifth of it to
// spare. The reference's largest page takes 0.19 to 0.39 s of it, depending
// on how fast the machine runs at the moment.
inline constexpr int kLayoutTrialCpuMs = 650;
// Whatever the machine's load, the trial is given up this long after it
// was started: a refusal comes within a second. A trial that ends in time
// still passes only when what the window's show takes fits in this too.
inline constexpr int kLayoutTrialWallMs = 1000;
// The sanitizer build lays a page out about five times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kLayoutTrialSlowdown = 6;
#else
inline constexpr int kLayoutTrialSlowdown = 1;
#endif
// The two as this build gives them.
inline constexpr int kLayoutTrialCpuBudgetMs = kLayoutTrialCpuMs * kLayoutTrialSlowdown;
inline constexpr int kLayoutTrialDeadlineMs = kLayoutTrialWallMs * kLayoutTrialSlowdown;

// The helper program that lays pages out: beside the program's own
// executable, or where SetLayoutTrialProgram put it (tests, which run from
// their own folder).
QString LayoutTrialProgram();
void SetLayoutTrialProgram(const QString& path);

// One page laid out by the helper program, in a process of its own that
// can be given up on: a page whose layout takes minutes is refused at the
// deadline and the process ended, not left to run. The helper ends itself
// at its CPU budget; this ends it at the wall-clock deadline, on Cancel,
// and when it goes, and refuses a page whose show would end past that
// deadline. An ended trial's process is always reaped at once.
class CLayoutTrial : public QObject
{
    Q_OBJECT

public:
    explicit CLayoutTrial(QObject* parent);
    ~CLayoutTrial() override;

    // Lays 'html' out as 'request' says, its style sheets and images read
    // from 'root' (its descriptor handed to the helper); a trial still
    // running is ended first. Its outcome comes as one of the signals.
    void Start(const CReferenceRoot& root, const QString& html, LayoutTrialRequest request);
    void Cancel();
    bool IsRunning() const { return m_process != nullptr; }

    // What the last trial that laid its page out measured: the CPU time of
    // what the window does before it shows the page, and of the rest.
    int LastShowCpuMs() const { return m_showCpuMs; }
    int LastRestCpuMs() const { return m_restCpuMs; }
    qint64 LastPeakKiB() const { return m_peakKiB; }
    qint64 LastWallMs() const { return m_wallMs; }

signals:
    void signalLaidOut();
    // Why the page is not shown.
    void signalFailed(const QString& why);

private:
    void OnOutput();
    void OnFinished();
    void OnStartFailed();
    void OnDeadline();
    // Ends the process (killed when it still runs) and reaps it.
    void End();
    // The helper's line, when it has written one: true when it laid out.
    bool TakeLaidOutLine();

    QProcess* m_process = nullptr;
    QByteArray m_output;
    QTimer m_deadline;
    QElapsedTimer m_since;
    int m_showCpuMs = 0;
    int m_restCpuMs = 0;
    qint64 m_peakKiB = 0;
    qint64 m_wallMs = 0;
    // Counts the trials ended, so that an outcome told later belongs to
    // the trial it was told for.
    quint64 m_trialNumber = 0;
};

} // namespace lulib
