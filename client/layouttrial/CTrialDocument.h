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

    // What the window does before it shows the page: reads 'html' (with its
    // style sheets) and paints the first screen of it, laying out what that
    // needs. With 'whole', the page is laid out whole first: the window shows
    // a place inside it, laying out all before that place.
    void Show(const QString& html, bool whole);
    // What the window lays out in steps once it shows the page: the rest.
    void LayOutRest();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void PlaceCursor() const;

    QUrl m_page;
    CPageResources m_resources;
    QSize m_shown;
    int m_dpiX;
    int m_dpiY;
    // The resolution the layout measures fonts by.
    QImage m_resolution;
};

} // namespace lulib
