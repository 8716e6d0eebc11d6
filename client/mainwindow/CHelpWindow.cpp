/*
 * Builds the help dialog: a text browser over a row of Back, Forward, Open in Web Browser and
 * Close. The window follows links itself. A local target is shown only if it is an existing file,
 * and http or https links go to the outside viewer. The browser's history availability drives the
 * two navigation buttons. The outside button is re-checked on every show and disabled once a start
 * fails.
 */
#include "CHelpWindow.h"

#include "HelpViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lulib {

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHelpWindow"));
    setWindowTitle(tr("LuLibSDK API Reference"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    // Links are followed here: inside the reference in the window, others
    // only through the outside viewer.
    m_browser->setOpenLinks(false);
    // Disabled until the browser reports history through backwardAvailable or forwardAvailable.
    m_backButton = new QPushButton(tr("Back"), this);
    m_backButton->setObjectName(QStringLiteral("m_backButton"));
    m_backButton->setEnabled(false);
    m_forwardButton = new QPushButton(tr("Forward"), this);
    m_forwardButton->setObjectName(QStringLiteral("m_forwardButton"));
    m_forwardButton->setEnabled(false);
    m_outsideButton = new QPushButton(tr("Open in Web Browser"), this);
    m_outsideButton->setObjectName(QStringLiteral("m_outsideButton"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* row = new QHBoxLayout;
    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(m_outsideButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addLayout(row);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnAnchorClicked);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QWidget::setEnabled);
    // The buttons move through the browser's own history directly.
    connect(m_backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_outsideButton, &QPushButton::clicked, this, &CHelpWindow::OnOpenOutside);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QSize wanted(900, 700);
    // The parent's screen, or the primary one; with no screen at all, the plain 900 by 700 size is
    // used.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Capped at nine tenths of the available area: a 1000 by 700 area gives 900 by 630.
    resize(screen ? wanted.boundedTo(screen->availableGeometry().size() * 9 / 10) : wanted);
}

void CHelpWindow::ShowPage(const QString& path)
{
    const QUrl page = QUrl::fromLocalFile(path);
    // Loaded only when it differs from the page shown, so asking again for the same page keeps the
    // reader's place.
    if (m_browser->source() != page)
        m_browser->setSource(page);
    // Focused so the keyboard scrolls and navigates the page at once.
    m_browser->setFocus(Qt::OtherFocusReason);
}

void CHelpWindow::showEvent(QShowEvent* event)
{
    // A viewer installed or removed while the program runs counts.
    m_outsideButton->setVisible(HasOutsideViewer());
    QDialog::showEvent(event);
}

void CHelpWindow::OnAnchorClicked(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile()) {
        // A missing target or a folder is ignored without a word.
        if (QFileInfo(target.toLocalFile()).isFile())
            m_browser->setSource(target);
        return;
    }
    const QString scheme = target.scheme();
    // Only web links leave the window; any other scheme, such as mailto, is dropped.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        StartOutsideViewer(target.toString());
}

void CHelpWindow::OnOpenOutside()
{
    const QUrl page = m_browser->source();
    // An empty or non-local source counts as a failed start, just like a viewer that does not
    // start.
    if (page.isLocalFile() && StartOutsideViewer(page.toLocalFile()))
        return;
    m_outsideButton->setEnabled(false);
    m_outsideButton->setToolTip(tr("No web browser could be started."));
}

} // namespace lulib
