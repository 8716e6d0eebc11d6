#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QUrl;

namespace lulib {

class COutsideViewer;
class CReferenceBrowser;

// The program's own help window: the library's HTML reference in a text
// browser that shows the reference's own files only, its links followed
// inside the window, a link out of it only to a web browser and only when
// the user says so, and the page handed to the desktop's outside viewer on
// request where there is one. What is not shown, and a browser that could
// not be started, is said in the window's message line.
class CHelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CHelpWindow(QWidget* parent);

    // Shows the reference's entry page; the reference is the folder it lies in.
    void ShowPage(const QString& entryPage);
    // Says 'why' there is no reference to show, in a window that has shown
    // none.
    void ShowNoReference(const QString& why);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnAnchorClicked(const QUrl& link);
    void OnOpenOutside();
    void OnRefused(const QUrl& what, const QString& why);
    void ShowMessage(const QString& text);

private:
    void OpenOutsideLink(const QUrl& link);

    CReferenceBrowser* m_browser;
    QLabel* m_messageLabel;
    QPushButton* m_backButton;
    QPushButton* m_forwardButton;
    QPushButton* m_outsideButton;

    COutsideViewer* m_viewer;
};

} // namespace lulib
