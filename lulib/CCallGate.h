#pragma once

#include <QMutex>
#include <QWaitCondition>

namespace lulib {

// Counts the host calls that are inside the API object, so that Exit can
// refuse new ones and wait until the admitted ones have returned before it
// frees what they use.
class CCallGate
{
public:
    CCallGate() = default;
    CCallGate(const CCallGate&) = delete;
    CCallGate& operator=(const CCallGate&) = delete;

    // False once the gate is closed; an admitted call must Leave.
    bool Enter();
    void Leave();
    bool IsClosed() const;
    // Refuses every later call and returns when the last admitted one has left.
    void CloseAndWaitUntilEmpty();

private:
    mutable QMutex m_lock;
    QWaitCondition m_empty;
    int m_inside = 0;
    bool m_closed = false;
};

// One call's pass through the gate, left when it goes out of scope.
class CCallPass
{
public:
    explicit CCallPass(CCallGate& gate)
        : m_gate(gate)
        , m_admitted(gate.Enter())
    {
    }
    ~CCallPass()
    {
        if (m_admitted)
            m_gate.Leave();
    }
    CCallPass(const CCallPass&) = delete;
    CCallPass& operator=(const CCallPass&) = delete;

    bool IsAdmitted() const { return m_admitted; }

private:
    CCallGate& m_gate;
    const bool m_admitted;
};

} // namespace lulib
