#include "CReferenceBrowser.h"

#include "CLayoutTrial.h"

#include <QKeyEvent>
#include <QStringDecoder>

namespace lulib {

namespace {

QUrl WithoutFragment(QUrl url)
{
    url.setFragment(QString());
    return url;
}

} // namespace

CReferenceBrowser::CReferenceBrowser(QWidget* parent)
    : QTextBrowser(parent), m_resources(m_root), m_trial(new CLayoutTrial(this))
{
    // Links are the help window's to follow (see CHelpWindow).
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A page's length never changes the width it is laid out at: a scroll
    // bar that came with a long page would have it laid out twice, once
    // more than its trial.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_trial, &CLayoutTrial::signalLaidOut, this, &CReferenceBrowser::OnLaidOut);
    connect(m_trial, &CLayoutTrial::signalFailed, this, &CReferenceBrowser::OnTrialFailed);
}

void CReferenceBrowser::SetReference(const QString& entryPage)
{
    // A page on trial was read from the reference before.
    CancelTrial();
    m_root = CReferenceRoot(entryPage);
}

QString CReferenceBrowser::CheckedPage(const QUrl& url, QString* why) const
{
    const ReferenceFile file = ReadReferenceFile(m_root, url);
    if (file.refusal != ReferenceRefusal::None) {
        *why = RefusalText(file.refusal);
        return QString();
    }
    // Decoded as the browser would.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(file.content);
    QString page = decoder.isValid() ? decoder.decode(file.content) : QString::fromUtf8(file.content);
    // An empty page would make the browser look for the file itself.
    return page.isEmpty() ? QStringLiteral(" ") : page;
}

LayoutTrialRequest CReferenceBrowser::LayoutOf(const QUrl& page, Move move) const
{
    LayoutTrialRequest request;
    request.pagePath = WithoutFragment(page).toLocalFile();
    // Shown at an anchor, or where the history left it: laid out up to
    // there before it shows.
    request.wholeFirst = move != Move::Open || page.hasFragment() ? 1 : 0;
    request.font = document()->defaultFont().toString();
    // The document is laid out at the width of what shows it.
    request.width = std::max(1, viewport()->width());
    request.height = std::max(1, viewport()->height());
    request.dpiX = viewport()->logicalDpiX();
    request.dpiY = viewport()->logicalDpiY();
    request.wrapMode = int(wordWrapMode());
    request.margin = document()->documentMargin();
    return request;
}

void CReferenceBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    const QUrl target = source().resolved(name);
    if (WithoutFragment(target) == WithoutFragment(source()) && !source().isEmpty()) {
        CancelTrial();
        QTextBrowser::doSetSource(name, type);   // an anchor on the page shown
        return;
    }
    Try(target, Move::Open);
}

void CReferenceBrowser::Backward()
{
    MoveInHistory(Move::Backward);
}

void CReferenceBrowser::Forward()
{
    MoveInHistory(Move::Forward);
}

void CReferenceBrowser::MoveInHistory(Move move)
{
    const bool back = move == Move::Backward;
    const QUrl target = historyUrl(back ? -1 : 1);
    if (!(back ? isBackwardAvailable() : isForwardAvailable()) || target.isEmpty())
        return;
    if (WithoutFragment(target) != WithoutFragment(source())) {
        Try(target, move);
        return;
    }
    // Another place on the page shown.
    CancelTrial();
    Go(target, move);
}

void CReferenceBrowser::Go(const QUrl& target, Move move)
{
    switch (move) {
    case Move::Open:
        QTextBrowser::doSetSource(target, QTextDocument::HtmlResource);
        break;
    case Move::Backward:
        QTextBrowser::backward();
        break;
    case Move::Forward:
        QTextBrowser::forward();
        break;
    }
}

void CReferenceBrowser::Try(const QUrl& target, Move move)
{
    // A page asked for next supersedes the one on trial.
    EndTrial();
    QString why;
    const QString page = CheckedPage(target, &why);
    if (page.isEmpty()) {
        emit signalRefused(target, why);
        return;
    }
    m_tryingUrl = target;
    m_tryingPage = page;
    m_tryingMove = move;
    emit signalTrying(target);
    m_trial->Start(m_root, page, LayoutOf(target, move));
}

void CReferenceBrowser::OnLaidOut()
{
    const QUrl target = m_tryingUrl;
    const Move move = m_tryingMove;
    m_checkedUrl = WithoutFragment(target);
    m_checkedPage = m_tryingPage;
    m_tryingUrl.clear();
    m_tryingPage.clear();
    Go(target, move);
    m_checkedUrl.clear();
    m_checkedPage.clear();
}

void CReferenceBrowser::OnTrialFailed(const QString& why)
{
    const QUrl target = m_tryingUrl;
    m_tryingUrl.clear();
    m_tryingPage.clear();
    emit signalRefused(target, why);
}

void CReferenceBrowser::CancelTrial()
{
    if (EndTrial())
        emit signalTrialCancelled();
}

bool CReferenceBrowser::EndTrial()
{
    if (!IsTrying())
        return false;
    m_trial->Cancel();
    m_tryingUrl.clear();
    m_tryingPage.clear();
    return true;
}

void CReferenceBrowser::keyPressEvent(QKeyEvent* event)
{
    // The browser's own keys for the history, through the trial.
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((alt && event->key() == Qt::Key_Left) || event->key() == Qt::Key_Back) {
        Backward();
        event->accept();
        return;
    }
    if ((alt && event->key() == Qt::Key_Right) || event->key() == Qt::Key_Forward) {
        Forward();
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void CReferenceBrowser::hideEvent(QHideEvent* event)
{
    // A closed window lays nothing out.
    CancelTrial();
    QTextBrowser::hideEvent(event);
}

QVariant CReferenceBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = source().resolved(name);
    if (type == QTextDocument::HtmlResource) {
        // A page begins: its images and style sheets are counted afresh.
        m_resources.BeginPage();
        m_resourceRefused = false;
        if (!m_checkedUrl.isEmpty() && WithoutFragment(url) == m_checkedUrl)
            return m_checkedPage;
        // Only a page that passed its trial is read: given nothing, the
        // document would read the file itself, whatever it is.
        const QString why = tr("it was not laid out on trial first");
        emit signalRefused(url, why);
        return tr("<p>This page is not shown: %1.</p>").arg(why.toHtmlEscaped());
    }
    QString why;
    const QVariant resource = m_resources.Load(type, url, &why);
    if (!why.isEmpty())
        RefuseResource(url, why);
    return resource;
}

void CReferenceBrowser::RefuseResource(const QUrl& what, const QString& why)
{
    if (m_resourceRefused)
        return;
    m_resourceRefused = true;
    emit signalRefused(what, why);
}

} // namespace lulib
