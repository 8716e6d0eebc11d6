#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace lulib {

// The program's own help window: the library's HTML reference in a text
// browser, its links followed inside the window, and the page handed to
// the desktop's outside viewer on request where there is one.
class CHelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CHelpWindow(QWidget* parent);

    void ShowPage(const QString& path);

    QTextBrowser* m_browser;
    QPushButton* m_backButton;
    QPushButton* m_forwardButton;
    QPushButton* m_outsideButton;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnAnchorClicked(const QUrl& link);
    void OnOpenOutside();
};

} // namespace lulib
