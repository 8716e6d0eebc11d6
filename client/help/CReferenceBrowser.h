#pragma once

#include "CPageResources.h"
#include "ReferenceFiles.h"

#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace lulib {

class CLayoutTrial;
struct LayoutTrialRequest;

// The text browser of the help window: it shows the API reference and
// nothing else. Pages, style sheets and images load only from regular files
// inside the reference's folder (see ReferenceFiles.h), images only up to a
// size (CPageResources.h); whatever is refused is told through
// signalRefused and never read. A page is laid out on trial first, in a
// process of its own (CLayoutTrial.h), and shown only when that ended
// within its budget, so that no page holds the window; meanwhile the window
// answers input, and a page asked for next, or the window's close, gives the
// trial up. The history's pages are tried the same way (Backward, Forward).
class CReferenceBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit CReferenceBrowser(QWidget* parent);

    // The folder whose files may be shown: the entry page's.
    void SetReference(const QString& entryPage);
    const CReferenceRoot& Root() const { return m_root; }

    // Whether a page is on trial: shown, or refused, when that ends.
    bool IsTrying() const { return !m_tryingUrl.isEmpty(); }
    const CLayoutTrial& LayoutTrial() const { return *m_trial; }

    QVariant loadResource(int type, const QUrl& name) override;

public slots:
    void Backward();
    void Forward();
    // Gives up the page on trial, if there is one.
    void CancelTrial();

signals:
    // 'what' was not shown or followed; 'why' says why.
    void signalRefused(const QUrl& what, const QString& why);
    // 'page' is on trial.
    void signalTrying(const QUrl& page);
    // The page on trial was given up for nothing else.
    void signalTrialCancelled();

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // How the history moves when the page on trial is shown.
    enum class Move { Open, Backward, Forward };

    void MoveInHistory(Move move);
    void Try(const QUrl& target, Move move);
    // Shows 'target' (a page that passed its trial, or a place on the page
    // shown), moving in the history as 'move' says.
    void Go(const QUrl& target, Move move);
    void OnLaidOut();
    void OnTrialFailed(const QString& why);
    // Ends the trial without a word; true when there was one.
    bool EndTrial();
    // The page's text when it may be tried; empty with 'why' set otherwise.
    QString CheckedPage(const QUrl& url, QString* why) const;
    // How this browser lays 'page' out: its width, font and resolution, and
    // the place it shows first.
    LayoutTrialRequest LayoutOf(const QUrl& page, Move move) const;
    // A page's style sheets and images are told once a page: the first
    // refused (a page of missing images would else tell each of them).
    void RefuseResource(const QUrl& what, const QString& why);

    CReferenceRoot m_root;
    CPageResources m_resources;
    CLayoutTrial* m_trial;
    QUrl m_tryingUrl;
    QString m_tryingPage;
    Move m_tryingMove = Move::Open;
    // The page that passed its trial, handed to the browser's load.
    QUrl m_checkedUrl;
    QString m_checkedPage;
    bool m_resourceRefused = false;
};

} // namespace lulib
