#pragma once

#include "ModalSeam.h"
#include "ShownBox.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace lulib::test {

// Takes the client's modal seam for as long as it lives: records every
// message box and answers each with the current answer, and answers the file
// dialogs with the names set here (empty: cancelled). Dialogs run through
// the seam are left to the test (Modal().exec).
class CModalRecorder
{
public:
    CModalRecorder();
    ~CModalRecorder();

    CModalRecorder(const CModalRecorder&) = delete;
    CModalRecorder& operator=(const CModalRecorder&) = delete;

    QList<ShownBox> boxes;
    QStringList captions;   // of the file dialogs, as they were asked for
    QStringList filters;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Set: a question with no default is recorded and then shown for real,
    // as the seam had it when the recorder took it, for the test to answer
    // with keys (CNextBoxAnswer).
    bool showQuestionsWithoutDefault = false;
    QString openFileName;
    QString saveFileName;
};

// Every message box answered at once with Yes (the send question) or OK;
// the titles are kept when titles is given. Until ResetModal.
void AnswerBoxesWithYes(QStringList* titles);

} // namespace lulib::test
