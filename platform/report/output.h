#pragma once
// Drawing a laid-out page, and the file and printer devices.

#include "platform/report/document.h"

#include <QByteArray>

#include <functional>

class QPainter;
class QPrinter;

namespace platform::report {

// Draws page `index` with `scale` device pixels per dot (1200 dpi grid) from the painter's
// current origin. The same call draws the viewer's pages, the printer's and the PDF's.
void paintPage(QPainter &painter, const Document &document, int index, double scale);

// The document as the bytes of a PDF file (what writePdf() writes), for a caller that writes the
// file itself. Throws ReportError.
QByteArray pdfBytes(const Document &document, const std::function<void(int page, int count)> &progress = {});

// Writes the document as a PDF file named exactly `fileName`: vector text, fonts embedded, no
// encryption. The file appears only when complete. Throws ReportError.
void writePdf(const Document &document, const QString &fileName,
              const std::function<void(int page, int count)> &progress = {});

// Prints pages first..last (1-based) on a configured printer. Throws ReportError.
void printPages(const Document &document, QPrinter &printer, int first, int last,
                const std::function<void(int page, int count)> &progress = {});

} // namespace platform::report
