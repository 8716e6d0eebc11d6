#include "CLayoutTrial.h"

#include "FileDescriptor.h"
#include "ReferenceFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lulib {

namespace {

// The helper writes one short line; more is not read.
constexpr qsizetype kMaxTrialOutputBytes = 256;
// A killed process is gone within this; waited for, so it is reaped.
constexpr int kTrialReapWaitMs = 5000;

QString& LayoutTrialProgramOverride()
{
    static QString path;
    return path;
}

// The page's text, UTF-16, in a file in memory read from its start; -1
// when it cannot be made.
int PageInMemory(const QString& html)
{
    CFileDescriptor file(::memfd_create("LuLibLayoutTrial page", MFD_CLOEXEC));
    const char* bytes = reinterpret_cast<const char*>(html.utf16());
    qint64 left = html.size() * qint64(sizeof(char16_t));
    while (file.Get() >= 0 && left > 0) {
        const ssize_t written = ::write(file.Get(), bytes, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        bytes += written;
        left -= written;
    }
    if (file.Get() < 0 || ::lseek(file.Get(), 0, SEEK_SET) != 0)
        return -1;
    return file.Release();
}

QString TrialTookTooLong()
{
    return CLayoutTrial::tr("it takes too long to lay out");
}

} // namespace

QString LayoutTrialProgram()
{
    if (!LayoutTrialProgramOverride().isEmpty())
        return LayoutTrialProgramOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LuLibLayoutTrial"));
}

void SetLayoutTrialProgram(const QString& path)
{
    LayoutTrialProgramOverride() = path;
}

CLayoutTrial::CLayoutTrial(QObject* parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &CLayoutTrial::OnDeadline);
}

CLayoutTrial::~CLayoutTrial()
{
    End();
}

void CLayoutTrial::Start(const CReferenceRoot& root, const QString& html, LayoutTrialRequest request)
{
    End();
    m_output.clear();
    // The page in a file in memory: handed over whole, where a pipe would
    // take a turn of both processes for every part of it.
    CFileDescriptor page(PageInMemory(html));
    if (page.Get() < 0) {
        // Told from the event loop, as every outcome is; a trial started or
        // cancelled before then supersedes this one, and its failure with it.
        const quint64 trial = m_trialNumber;
        QMetaObject::invokeMethod(
            this,
            [this, trial] {
                if (trial == m_trialNumber)
                    emit signalFailed(tr("it could not be handed to the layout trial"));
            },
            Qt::QueuedConnection);
        return;
    }
    request.pageFd = page.Get();
    request.rootPath = root.Path();
    request.rootFd = root.Descriptor();
    request.cpuBudgetMs = kLayoutTrialCpuBudgetMs;
    m_process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Its warnings and a sanitizer's reports belong with the program's.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The page, and the reference's folder held open by the window: the
    // helper reads beneath the very folder the window reads beneath.
    const int inherited[] = {request.pageFd, request.rootFd};
    m_process->setChildProcessModifier([inherited] {
        for (const int fd : inherited) {
            if (fd >= 0)
                ::fcntl(fd, F_SETFD, 0);
        }
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CLayoutTrial::OnOutput);
    connect(m_process, &QProcess::finished, this, &CLayoutTrial::OnFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            OnStartFailed();
    });
    m_deadline.start(kLayoutTrialDeadlineMs);
    m_since.start();
    m_process->start(LayoutTrialProgram(), LayoutTrialArguments(request));
}

void CLayoutTrial::Cancel()
{
    End();
}

void CLayoutTrial::OnOutput()
{
    if (!m_process)
        return;
    m_output += m_process->read(kMaxTrialOutputBytes - m_output.size());
    if (!m_output.contains('\n') && m_output.size() < kMaxTrialOutputBytes)
        return;
    const bool laidOut = TakeLaidOutLine();
    End();
    if (!laidOut)
        emit signalFailed(tr("it could not be laid out"));
    else if (m_wallMs + m_showCpuMs > kLayoutTrialDeadlineMs)
        emit signalFailed(TrialTookTooLong());   // a busy machine: the show would end too late
    else
        emit signalLaidOut();
}

bool CLayoutTrial::TakeLaidOutLine()
{
    const QList<QByteArray> words = m_output.left(m_output.indexOf('\n')).split(' ');
    const QByteArray expected(kLaidOutLine);
    if (words.size() != 5 || words.at(0) + ' ' + words.at(1) != expected)
        return false;
    bool showOk = false;
    bool restOk = false;
    bool peakOk = false;
    m_wallMs = m_since.elapsed();
    m_showCpuMs = words.at(2).toInt(&showOk);
    m_restCpuMs = words.at(3).toInt(&restOk);
    m_peakKiB = words.at(4).toLongLong(&peakOk);
    return showOk && restOk && peakOk;
}

void CLayoutTrial::OnFinished()
{
    if (!m_process)
        return;
    // The line may have come with the end.
    m_output += m_process->read(kMaxTrialOutputBytes - m_output.size());
    if (m_output.contains('\n')) {
        OnOutput();
        return;
    }
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    const int code = m_process->exitCode();
    End();
    // It ends itself with SIGPROF when its CPU budget is spent.
    if (crashed && code == SIGPROF)
        emit signalFailed(TrialTookTooLong());
    else if (crashed)
        emit signalFailed(tr("it could not be laid out (the layout trial was ended by signal %1)").arg(code));
    else
        emit signalFailed(tr("it could not be laid out (the layout trial ended with exit status %1)").arg(code));
}

void CLayoutTrial::OnStartFailed()
{
    if (!m_process)
        return;
    const QString why = m_process->errorString();
    End();
    emit signalFailed(tr("the layout trial %1 could not be started (%2)").arg(LayoutTrialProgram(), why));
}

void CLayoutTrial::OnDeadline()
{
    if (!m_process)
        return;
    End();
    emit signalFailed(TrialTookTooLong());
}

void CLayoutTrial::End()
{
    ++m_trialNumber;
    m_deadline.stop();
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kTrialReapWaitMs);
    }
    // Reaped by now; the object may be the one whose signal is being handled.
    process->deleteLater();
}

} // namespace lulib
