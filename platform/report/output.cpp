/*
 * Replays a laid-out page's primitives on a QPainter and drives that drawing for PDF and for
 * printers. paintPage works in grid dots and leaves the device to its scale: pdfBytes sets the
 * writer to the grid's own resolution and draws at 1, while printPages derives the scale from the
 * printer. writePdf puts the bytes from pdfBytes into a file that replaces the target only on
 * commit. Device failures are reported as ReportError.
 */
#include "platform/report/output.h"
#include "platform/report/pdfinfo_p.h"

#include "platform/report/report.h"
#include "platform/report/units.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace platform::report {

// The painter must already be active, as its device is asked for the resolution, and `index` is
// 0-based. save() and restore() give the caller its painter back unchanged, including the scale.
void paintPage(QPainter &painter, const Document &document, int index, double scale)
{
    const Page &page = document.page(index);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);

    // Point sizes are for the 1200 dpi grid; the device turns points into its own pixels before
    // the scale above applies, so the size given to it is corrected by its resolution.
    const double dpi = painter.device()->logicalDpiY();
    // Built in the order of textStyles(), so p.style indexes both lists.
    std::vector<QFont> fonts;
    fonts.reserve(document.textStyles().size());
    for (const TextStyle &s : document.textStyles()) {
        QFont f = s.font;
        // At 96 dpi a 10 pt font becomes 125 pt, which is 166.7 units: exactly 10 pt on the 1200
        // dpi grid. The painter's scale then shrinks it with the rest.
        f.setPointSizeF(s.font.pointSizeF() * kDotsPerInch / dpi);
        fonts.push_back(f);
    }
    // These two remember what the painter holds, to skip repeated font and pen changes. They start
    // at values no style has, so the first text sets both.
    int currentFont = -1;
    QColor currentColor;
    const QString &pool = page.textPool();

    for (const Primitive &p : page.primitives()) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            if (p.textLength == 0)
                break;
            if (p.style != currentFont) {
                currentFont = p.style;
                painter.setFont(fonts[p.style]);
            }
            const QColor &color = document.textStyles()[p.style].color;
            if (color != currentColor || painter.pen().style() != Qt::SolidLine) {
                currentColor = color;
                painter.setPen(QPen(color));
            }
            // The point is the left end of the baseline, not a top corner. fromRawData does not
            // copy, so the page's text pool must stay alive and unchanged during the call.
            painter.drawText(QPointF(p.x, p.y),
                             QString::fromRawData(pool.constData() + p.textOffset, qsizetype(p.textLength)));
            break;
        }
        case PrimitiveKind::Line: {
            const PenStyle &ps = document.pens()[p.style];
            QPen pen(ps.color, ps.widthDots, ps.style, Qt::FlatCap);
            painter.setPen(pen);
            // The pen is no longer the text's; an invalid colour forces the next text to set it
            // again. Any new case that changes the pen must do the same.
            currentColor = QColor();
            // For a line, w and h hold the end point, not a size.
            painter.drawLine(QPointF(p.x, p.y), QPointF(p.w, p.h));
            break;
        }
        case PrimitiveKind::Rect: {
            const FillStyle &fs = document.fills()[p.style];
            const QRectF r(p.x, p.y, p.w, p.h);
            if (fs.fill.isValid() && fs.fill.alpha() > 0)
                painter.fillRect(r, fs.fill);
            // A negative index means no border.
            if (fs.border >= 0) {
                const PenStyle &ps = document.pens()[size_t(fs.border)];
                painter.setPen(QPen(ps.color, ps.widthDots, ps.style, Qt::SquareCap, Qt::MiterJoin));
                // Without this, drawRect would paint the current brush over the fill.
                painter.setBrush(Qt::NoBrush);
                const double half = ps.widthDots / 2;
                // The stroke is centred on its path, so moving in by half its width keeps the
                // border inside the rectangle: 3 dots on each side for a 6-dot pen.
                painter.drawRect(r.adjusted(half, half, -half, -half));
                currentColor = QColor();
            }
            break;
        }
        case PrimitiveKind::Image:
            // Stretches the image to the rectangle. The pen is untouched, so the remembered colour
            // still holds.
            painter.drawImage(QRectF(p.x, p.y, p.w, p.h), document.images()[p.style]);
            break;
        case PrimitiveKind::CheckBox: {
            const PenStyle &ps = document.pens()[p.style];
            painter.setPen(QPen(ps.color, ps.widthDots, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            currentColor = QColor();
            const double half = ps.widthDots / 2;
            const QRectF r = QRectF(p.x, p.y, p.w, p.h).adjusted(half, half, -half, -half);
            painter.drawRect(r);
            // Bit 0 of the flags means checked and adds the tick. Its points are fractions of the
            // box: in a 100 by 100 box they are (20,50), (42,75) and (80,25).
            if (p.flags & 1) {
                const QPointF pts[3] = {r.topLeft() + QPointF(r.width() * 0.2, r.height() * 0.5),
                                        r.topLeft() + QPointF(r.width() * 0.42, r.height() * 0.75),
                                        r.topLeft() + QPointF(r.width() * 0.8, r.height() * 0.25)};
                painter.drawPolyline(pts, 3);
            }
            break;
        }
        }
    }
    painter.restore();
}

QByteArray pdfBytes(const Document &document, const std::function<void(int, int)> &progress)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer and painter before the buffer is read below, so the PDF
        // is complete by then.
        QPdfWriter writer(&pdf);
        // One device pixel per grid dot, which is why paintPage gets a scale of 1.0.
        writer.setResolution(int(kDotsPerInch));
        writer.setPageLayout(document.pageLayout());
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("Korva"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gerar o PDF do relatório."));
        const int count = document.pageCount();
        for (int i = 0; i < count; ++i) {
            // Called before the page is drawn, with a 1-based number.
            if (progress)
                progress(i + 1, count);
            // The first page is open once painting begins; a new one is needed only between pages.
            if (i > 0 && !writer.newPage()) {
                painter.end();
                throw ReportError(QStringLiteral("Não foi possível gerar o PDF do relatório."));
            }
            paintPage(painter, document, i, 1.0);
        }
        painter.end();
    }
    // The subject is applied to the finished bytes, not through the writer.
    return detail::withSubject(pdf.data(), document.subject());
}

void writePdf(const Document &document, const QString &fileName,
              const std::function<void(int, int)> &progress)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
    // Opened before rendering, so a path that cannot be written fails early. QSaveFile writes to a
    // temporary file; if anything throws before commit(), that is discarded and an existing target
    // stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(shown, file.errorString()));
    const QByteArray bytes = pdfBytes(document, progress);
    // A short write (a full disk) must not be committed as if it were the document.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(shown, file.errorString()));
}

// The range is clamped to the document, so 0 to 99 on five pages prints 1 to 5.
void printPages(const Document &document, QPrinter &printer, int first, int last,
                const std::function<void(int, int)> &progress)
{
    const QString file = printer.outputFileName();
    // A printer with an output file name is writing to a file, so the message names the file
    // instead of the printer.
    auto failure = [&] {
        return file.isEmpty()
            ? ReportError(QStringLiteral("Não foi possível imprimir o relatório na impressora %1").arg(printer.printerName()))
            : ReportError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(file)));
    };
    first = std::max(1, first);
    last = std::min(document.pageCount(), last);
    if (!file.isEmpty()) {
        // QPrinter truncates the file only when painting begins; check the place first so a
        // failure leaves no doubt.
        QFile probe(file);
        // Opening for append leaves existing content alone but creates a missing file, so a file
        // made only by this check is removed again.
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::Append))
            throw failure();
        probe.close();
        if (!existed)
            probe.remove();
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw failure();
    // A 600 dpi printer gives 0.5: two grid dots for each device pixel.
    const double scale = printer.resolution() / kDotsPerInch;
    for (int i = first; i <= last; ++i) {
        // Reports the page's number in the document and the last page to print, not a count of
        // pages printed.
        if (progress)
            progress(i, last);
        if (i > first && !printer.newPage()) {
            painter.end();
            throw failure();
        }
        paintPage(painter, document, i - 1, scale);
    }
    // Some errors show only when the job is closed, so both the result of end() and the printer's
    // state are checked.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw failure();
}

} // namespace platform::report
