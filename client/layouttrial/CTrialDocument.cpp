#include "CTrialDocument.h"

#include "LayoutTrialRequest.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>

namespace lulib {

namespace {

// A device of the browser's resolution, which the layout measures fonts by.
QImage DeviceOfResolution(const QSize& size, int dpiX, int dpiY)
{
    constexpr double kInchesPerMeter = 1 / 0.0254;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpiX * kInchesPerMeter));
    image.setDotsPerMeterY(qRound(dpiY * kInchesPerMeter));
    return image;
}

} // namespace

CTrialDocument::CTrialDocument(const CReferenceRoot& root, const LayoutTrialRequest& request)
    : m_page(QUrl::fromLocalFile(request.pagePath)),
      m_resources(root),
      m_shown(request.width, request.height),
      m_dpiX(request.dpiX),
      m_dpiY(request.dpiY),
      m_resolution(DeviceOfResolution(QSize(1, 1), request.dpiX, request.dpiY))
{
    QFont font;
    font.fromString(request.font);
    setDefaultFont(font);
    QTextOption option = defaultTextOption();
    option.setWrapMode(QTextOption::WrapMode(request.wrapMode));
    setDefaultTextOption(option);
    setDocumentMargin(request.margin);
    setBaseUrl(m_page);
    setTextWidth(request.width);
}

void CTrialDocument::Show(const QString& html, bool whole)
{
    documentLayout()->setPaintDevice(&m_resolution);
    m_resources.BeginPage();
    setHtml(html);
    if (whole)
        LayOutRest();
    PlaceCursor();
    // The clip lays out what it shows, as the browser's paint does.
    QImage shown = DeviceOfResolution(m_shown, m_dpiX, m_dpiY);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, 0), QSizeF(m_shown));
    documentLayout()->draw(&painter, context);
}

void CTrialDocument::PlaceCursor() const
{
    // The browser's text cursor, at the start, is made visible: its line and
    // place in it are looked up, which for a long first paragraph costs.
    const QTextBlock first = begin();
    if (QTextLayout* layout = first.layout()) {
        const QTextLine line = layout->lineForTextPosition(0);
        if (line.isValid())
            line.cursorToX(0);
    }
}

void CTrialDocument::LayOutRest()
{
    size();
}

QVariant CTrialDocument::loadResource(int type, const QUrl& name)
{
    // Everything gets a value, as in the browser: the document's own
    // loading would read any file.
    QString refused;
    return m_resources.Load(type, m_page.resolved(name), &refused);
}

} // namespace lulib
