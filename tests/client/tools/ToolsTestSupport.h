#pragma once

// What the tool dialogs' tests share: the library started for one case,
// controllers found by their connection, and the client's modal seam
// answered and recorded.
#include "ILuLibAPIInterface.h"
#include "ModalSeam.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <string>
#include <vector>

namespace lulib::test {

struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Records every box and answers each with the current answer.
class CModalRecorder
{
public:
    CModalRecorder()
    {
        Modal().messageBox = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            boxes.append({icon, title, text});
            return answer;
        };
        Modal().fileName = [this](QWidget*, ModalSeam::FileMode mode, const QString& caption, const QString&,
                                  const QString& filter) {
            captions.append(caption);
            filters.append(filter);
            return mode == ModalSeam::FileMode::Open ? openFileName : saveFileName;
        };
    }
    ~CModalRecorder() { ResetModal(); }

    CModalRecorder(const CModalRecorder&) = delete;
    CModalRecorder& operator=(const CModalRecorder&) = delete;

    QList<ShownBox> boxes;
    QStringList captions;
    QStringList filters;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString openFileName;
    QString saveFileName;
};

// The library for one test case, stopped again at its end.
class CScopedLibrary
{
public:
    CScopedLibrary()
    {
        InitLuLibAPI();
        api = GetLuLibAPI();
    }
    ~CScopedLibrary() { ExitLuLibAPI(); }

    CScopedLibrary(const CScopedLibrary&) = delete;
    CScopedLibrary& operator=(const CScopedLibrary&) = delete;

    // Searches the given connections and returns the controller whose first
    // connection parameter (address or port) is connection; null if none.
    ILuController Find(unsigned int connectionTypes, const QString& connection) const
    {
        api.FindControllers(int(connectionTypes), "LU1,LU6,ENLUX,HVLUX,ENLU4");
        for (const ILuController& controller : api.GetAllControllers()) {
            if (controller.GetConnectionParam(0) == connection.toStdString())
                return controller;
        }
        return ILuController();
    }

    void SetOperationTimeout(double seconds) const
    {
        lulib_ILuLibAPI_SetOperationTimeout(static_cast<::ILuLibAPI*>(api.GetHandle()), seconds);
    }

    ILuLibAPIValue api;
};

} // namespace lulib::test
