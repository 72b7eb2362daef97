/*
 * Turns page settings into paper geometry and takes a report from layout to its output. generate()
 * stamps the time, runs the before-print hook and has a Paginator build the document, which is
 * kept for later use. print() chooses the route by device: the attached viewer, a PDF file, or
 * printDocument(), which also accepts a document generated earlier. Progress from each route goes
 * through status().
 */
#include "platform/report/report.h"

#include "platform/report/output.h"
#include "platform/report/paginator.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace platform::report {

// ---- page setup --------------------------------------------------------------------------

void PageSetup::setCustomPaper(Length width, Length height)
{
    // ExactMatch keeps a custom size that is merely close to a standard one from being replaced by
    // it.
    m_paper = QPageSize(QSizeF(width.mm(), height.mm()), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void PageSetup::setMargins(Length left, Length top, Length right, Length bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

QSizeF PageSetup::paperSizeMm() const
{
    // The orientation alone decides which side is the width: a custom 297 x 210 mm paper in
    // portrait still gives 210 x 297.
    const QSizeF s = m_paper.size(QPageSize::Millimeter);
    const bool landscape = m_orientation == QPageLayout::Landscape;
    return landscape ? QSizeF(std::max(s.width(), s.height()), std::min(s.width(), s.height()))
                     : QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height()));
}

Length PageSetup::printableWidth() const
{
    // A4 portrait with the default 6.35 mm margins leaves 210 - 12.7 = 197.3 mm.
    return mm(paperSizeMm().width()) - m_left - m_right;
}

Length PageSetup::printableHeight() const
{
    return mm(paperSizeMm().height()) - m_top - m_bottom;
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(m_paper, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// ---- report ------------------------------------------------------------------------------

Report::Report()
    : m_pageHeader(std::make_unique<Band>(BandKind::PageHeader, this)),
      m_pageFooter(std::make_unique<Band>(BandKind::PageFooter, this))
{
}

Report::~Report()
{
    // Told from the destructor body, while the report's members still exist.
    if (m_screen)
        m_screen->reportDestroyed();
}

void Report::collectBands(std::vector<Band *> &out) const
{
    out.push_back(m_pageHeader.get());
    ReportBody::collectBands(out);
    out.push_back(m_pageFooter.get());
}

void Report::status(const QString &text) const
{
    if (m_status)
        m_status(text);
}

QString Report::defaultPrintFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Report.pdf"));
}

std::shared_ptr<const Document> Report::generate()
{
    // Set before the hook runs, so the hook and the layout see the same print time.
    m_printTime = m_fixedPrintTime.isValid() ? m_fixedPrintTime : QDateTime::currentDateTime();
    if (m_beforePrint)
        m_beforePrint();
    Paginator paginator(*this);
    // An attached viewer hears of pages only when it is the current device; a PDF or printer run
    // does not touch it.
    ScreenTarget *screen = m_device == Device::Screen ? m_screen : nullptr;
    paginator.setPageStarted([this, screen](int page) {
        status(QStringLiteral("Gerando página %1...").arg(page));
        if (screen)
            screen->pageGenerated(page);
    });
    // Assigned only once the layout has finished: if a hook throws, the previous document stays.
    m_document = paginator.run();
    return m_document;
}

bool Report::print()
{
    switch (m_device) {
    case Device::Screen: {
        if (!m_screen)
            throw ReportError(QStringLiteral("Nenhum visualizador de páginas está ligado ao relatório."));
        // Held locally so that the viewer told of the start is also the one told of the outcome,
        // even if a hook attaches another.
        ScreenTarget *screen = m_screen;
        screen->generationStarted();
        std::shared_ptr<const Document> doc;
        try {
            doc = generate();
        } catch (...) {
            screen->generationAborted();
            throw;
        }
        screen->setDocument(doc);
        return true;
    }
    case Device::PDFFile: {
        // Checked before generating, so a missing file name runs no hook.
        if (m_outputFileName.isEmpty())
            throw ReportError(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
        auto doc = generate();
        writePdf(*doc, m_outputFileName, [this](int page, int count) {
            status(QStringLiteral("Gravando página %1 de %2...").arg(page).arg(count));
        });
        // Reached only if writePdf did not throw, so a failed write is not announced as saved.
        status(QStringLiteral("Arquivo gravado: %1").arg(QDir::toNativeSeparators(m_outputFileName)));
        return true;
    }
    case Device::Printer:
        return printDocument(nullptr);
    }
    return false;
}

bool Report::printDocument(const std::shared_ptr<const Document> &given)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_documentName);
    printer.setCreator(QStringLiteral("Korva"));
    // Positions count from the paper's edge, margins included, so the printer must not shift the
    // origin to its own printable area.
    printer.setFullPage(true);
    // An existing document keeps the layout it was generated with, even if the page setup has
    // changed since.
    printer.setPageLayout(given ? given->pageLayout() : m_pageSetup.pageLayout());
    // With no printer installed the only way out is a file: PDF, "Report.pdf" in Documents.
    if (QPrinterInfo::availablePrinters().isEmpty() || printer.printerName().isEmpty()) {
        const QString file = defaultPrintFileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        printer.setOutputFileName(file);
    }

    // The whole document unless the dialog narrows it; INT_MAX is cut to the page count below,
    // which may not be known yet.
    int first = 1, last = INT_MAX;
    if (m_showPrintDialog) {
        QPrintDialog dialog(&printer, m_dialogParent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, m_allowPrintToFile);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Without a document the page count is still unknown, so 9999 stands as the upper bound;
        // max keeps the range valid for an empty document.
        dialog.setMinMax(1, given ? std::max(1, given->pageCount()) : 9999);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer.printRange() == QPrinter::PageRange) {
            first = printer.fromPage();
            last = printer.toPage();
        }
    }
    // Generated only after the dialog is accepted, so cancelling runs no hook and leaves the last
    // document in place.
    std::shared_ptr<const Document> doc = given ? given : generate();
    // Pages 3 to 50 asked of a 10-page document print as 3 to 10.
    printPages(*doc, printer, first, std::min(last, doc->pageCount()), [this](int page, int count) {
        status(QStringLiteral("Imprimindo página %1 de %2...").arg(page).arg(count));
    });
    return true;
}

} // namespace platform::report
