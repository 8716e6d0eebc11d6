#pragma once

#include "CPageResources.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>

namespace lulib {

struct LayoutTrialRequest;

// A page of the reference set up as the help window's browser sets up its
// document (font, resolution, wrapping, margin, width), its style sheets
// and images loaded by the browser's own rules from the reference's folder.
class CTrialDocument : public QTextDocument
{
public:
    CTrialDocument(const CReferenceRoot& root, const LayoutTrialRequest& request);

    // Reads 'html' (with its style sheets), lays it out whole, and paints
    // what the browser shows of it first, as showing it in the window does.
    void LayOut(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QUrl m_page;
    CPageResources m_resources;
    QSize m_shown;
    int m_dpiX;
    int m_dpiY;
    // The resolution the layout measures fonts by.
    QImage m_resolution;
};

} // namespace lulib
