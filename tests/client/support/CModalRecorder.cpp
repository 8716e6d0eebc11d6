#include "CModalRecorder.h"

namespace lulib::test {

CModalRecorder::CModalRecorder()
{
    // The hook already in the seam is captured by value before it is replaced, so a question
    // without a default can still be shown as that hook showed it.
    Modal().messageBox = [this, shown = Modal().messageBox](
                             QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
        boxes.append({icon, title, text});
        if (showQuestionsWithoutDefault && defaultButton == QMessageBox::NoButton)
            return shown(parent, icon, title, text, buttons, defaultButton);
        return answer;
    };
    // Only the mode picks the answer: Open gets openFileName and every other mode gets
    // saveFileName, whatever directory is passed.
    Modal().fileName = [this](QWidget*, ModalSeam::FileMode mode, const QString& caption, const QString&,
                              const QString& filter) {
        captions.append(caption);
        filters.append(filter);
        return mode == ModalSeam::FileMode::Open ? openFileName : saveFileName;
    };
}

CModalRecorder::~CModalRecorder()
{
    ResetModal();
}

void AnswerBoxesWithYes(QStringList* titles)
{
    Modal().messageBox = [titles](QWidget*, QMessageBox::Icon, const QString& title, const QString&,
                                  QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        if (titles)
            *titles << title;
        return QMessageBox::Yes;
    };
}

} // namespace lulib::test
